#pragma once

#include "products/brontak/BrontakFramework.h"

#include <array>

namespace brontak
{
/** The set-up of one preamp model: the drive stage's constants and the embedded tone
    responses (start, mid and end, crossfaded by the drive) of its enabled stages. */
struct PreampModelSetup
{
    /** An embedded WAV image. */
    struct Response
    {
        const char* data;
        int size;
    };

    /** Start, mid and end response of a stage. */
    using ResponseSet = std::array<Response, 3>;

    struct Stage
    {
        bool on = false;
        float gainDb = 0.0f;                     // trim after the stage
        ResponseSet (*responses)() = nullptr;    // none for a stage that is off
    };

    const char* name;
    float driveRange, dryShare, preGainScale;
    float filterFrequency, filterGainDb, filterQ; // the emphasis pair around the shaper
    Stage stage1, stage2, stage3;
};

/** One of the six preamp models: the framework's oversampled drive stage with the set-up of
    its row and the tone responses it reads in loadImpulseResponses. */
class BrontakPreampModel : public NimbralDistortionModern
{
public:
    explicit BrontakPreampModel (const PreampModelSetup& setup);

    void loadImpulseResponses() override;

    const PreampModelSetup& setup;
};

/** The drive stage: three preamp models, each in a drive and a clean form, and a wet/dry
    mix. Only the selected model runs; the others keep their state and resume from it.

    Audio thread after prepareProcessor. A drive or model change re-mixes the selected
    models' tone responses (no allocation; the convolution takes them at the next block). */
class BrontakPreampProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakPreampProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    /** The models' phase (see WorkPhase), three staggers each. */
    void setWorkPhase (WorkPhase phase) noexcept;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    /** Processes a buffer (the work buffer, or the part above the bass crossover) in place. */
    void process (juce::AudioBuffer<float>& buffer);
    using ParameterConnectedProcessor::process;

    /** Model index k owns entries 2k (drive form) and 2k + 1 (clean form). */
    std::array<std::unique_ptr<BrontakPreampModel>, 6> models;
    IIRFilterBank preamp2HighPass; // before the drive form of model 2 only
    float preampMix = 1.0f;        // wet share
    float lastWetGain = 1.0f, lastDryGain = 1.0f;
    juce::AudioBuffer<float> wetBuffer;

    int currentModelIndex() const noexcept;

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<float>* preampOn = nullptr;
    std::atomic<float>* preampHotDrive = nullptr;
    std::atomic<float>* preampClean = nullptr;
    ConnectedParameter preampModel, preampGain, preampMixParameter;
};
}
