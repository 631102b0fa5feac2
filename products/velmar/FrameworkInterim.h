#pragma once

// Stand-ins for framework pieces that are still being built elsewhere: only what Velmar uses,
// with the framework's names, so that switching to the framework is a change of includes.
// Kept in their own namespace so they can never collide with the framework's classes.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace velmar::interim
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

void addFloatParameter (ParameterList&, const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue);
void addBoolParameter (ParameterList&, const juce::String& id, const juce::String& name, bool defaultValue);

/** Linear ramp over the block from `stored` to `target`; stores the target. */
void applyBlockGainRamp (const juce::dsp::AudioBlock<float>& block, float target, float& stored) noexcept;

/** The state blob: "DA2!", a 32-bit little-endian length, UTF-8 XML and a zero. */
void writeStateBlob (const juce::XmlElement&, juce::MemoryBlock& destination);
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

float asymmetricSoftClip (float x) noexcept;

/** The drive stage without impulse-response stages: 8x oversampled gain, shaper, make-up. */
class NimbralDistortion : public juce::dsp::ProcessorBase
{
public:
    NimbralDistortion();
    ~NimbralDistortion() override = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override;
    void reset() override;
    virtual void loadImpulseResponses() {}
    virtual float updateMakeUpGain();

    void configure (const juce::dsp::ProcessSpec&);
    void setDrive (float d);

    float getDrive() const noexcept       { return drive; }
    float getMakeUpGain() const noexcept  { return makeUpGain; }
    float getPreGain() const noexcept     { return (drive + 1.0f) * preGainScale; }

protected:
    float drive = 1.0f, makeUpGain = 1.0f, maxDrive = 40.0f, makeUpDepth = 0.8f;
    double sampleRate = 44100.0;
    juce::uint32 numChannels = 2;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    float preGainScale = 200.0f;
    bool preStageOn = true, postStageOn = true, makeUpOn = true;
    bool constantBlockGains = false;
    float preGainState = 0.0f, makeUpState = 1.0f;
};

/** The reduced processor base: bus description, name, program and MIDI answers. */
class NimbralLegacyUpdatedProcessor : public juce::AudioProcessor
{
public:
    explicit NimbralLegacyUpdatedProcessor (const juce::String& productName);

    static BusesProperties createBusesProperties();

    const juce::String getName() const override         { return name; }
    double getTailLengthSeconds() const override        { return 0.0; }
    bool acceptsMidi() const override                   { return true; }
    bool producesMidi() const override                  { return true; }
    bool hasEditor() const override                     { return true; }
    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override    { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override;

protected:
    juce::AudioBuffer<float> workBuffer;

private:
    juce::String name;
};
}
