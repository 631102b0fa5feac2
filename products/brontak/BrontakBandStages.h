#pragma once

#include "products/brontak/BrontakFramework.h"
#include "products/brontak/BrontakLanes.h"
#include "products/brontak/WeightedTripleMix.h"
#include "framework/dsp/NimbralOversampler.h"

#include <memory>

namespace brontak
{
/** tanh to within a few units in the last place of a float (the error stays below 3e-7),
    four values at a time: a 13/6 rational fit on [-7.9, 7.9], where tanh meets +-1 to float
    precision, with the input clamped to that range. No branches or library calls, so the
    block loops over it run in vector registers. */
FloatLanes tanhForBlocks (FloatLanes x) noexcept;
float tanhForBlocks (float x) noexcept;

/** The "growl" side signal: the band, 8x oversampled, through a saturating full-wave
    rectifier, tanh (1.5 x)^2 (0 to 1), back down, rid of its DC and lowest partials by two
    100 Hz high-passes, then ramped across the block from the last gain to `gain`.

    prepare and process here are the owner's working operations (the ProcessorBase pair is
    empty). Audio thread after prepare; blocks of one or two channels, any length. */
class GlommetRectifier : public juce::dsp::ProcessorBase
{
public:
    GlommetRectifier();

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override;

    void prepareRectifier (const juce::dsp::ProcessSpec& spec);
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    float gain = 1.0f;
    float lastGain = 0.0f;
    IIRFilterBank highPass1, highPass2;
    NimbralOversampler oversampler { 2, 3 };

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;

    size_t maximumBlockSize = 0;
};

/** A hard compressor (JUCE's, peak detection) followed by a make-up gain that ramps across
    each block from the last make-up to `outputGainDb`; -100 dB or below is silence, and the
    first block fades in from it. Audio thread after prepare. */
class GlommetMaximizer : public juce::dsp::ProcessorBase
{
public:
    GlommetMaximizer (float ratio, float attackMs, float releaseMs, float thresholdDb);

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override { compressor.reset(); }

    void prepareMaximizer (const juce::dsp::ProcessSpec& spec);
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    /** Threshold of the compressor and of the setting a later prepare applies. */
    void setThreshold (float thresholdDb);

    juce::dsp::Compressor<float> compressor;
    float ratioSetting, attackSetting, releaseSetting, thresholdSetting;
    float outputGainDb = 0.0f;
    float lastOutputGainDb = -100.0f;
};

/** The processing of the bass or the mid band: the growl added to the band, then the
    maximizer. Growl g and maximizer m (0 to 10) give the growl gain g, a threshold of
    -3 m dB and a make-up of makeUpPerStep x m - 0.2 g dB (the bass band's maximizer lifts
    three times as much as the mid band's). Runs only while its band is heard; its filter,
    oversampler and compressor states pause meanwhile. Audio thread after prepare. */
class BrontakBandProcessor : public ParameterConnectedProcessor
{
public:
    BrontakBandProcessor (juce::AudioProcessorValueTreeState& tree, const juce::String& growlID,
                          const juce::String& maximizerID, float makeUpPerStep);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    /** The band's processing, run by the processor on the band buffer. */
    void processBand (juce::AudioBuffer<float>& band) noexcept;

    GlommetRectifier growl;
    GlommetMaximizer maximizer { 70.0f, 50.0f, 250.0f, 0.0f };
    juce::AudioBuffer<float> growlBuffer;

private:
    void apply (float growlValue, float maximizerValue);

    juce::AudioProcessorValueTreeState& parameters;
    const juce::String growlParameterID, maximizerParameterID;
    const float makeUpPerStep;
    ConnectedParameter growlAmount, maximizerAmount;
};

class BrontakBassProcessor : public BrontakBandProcessor
{
public:
    explicit BrontakBassProcessor (juce::AudioProcessorValueTreeState& tree);
};

class BrontakMidProcessor : public BrontakBandProcessor
{
public:
    explicit BrontakMidProcessor (juce::AudioProcessorValueTreeState& tree);
};

/** The band weights: "BassAmount", "MidAmount" and "TrebleAmount" in percent, normalised by
    their sum. The processor applies `bandMix` to the three band buffers and sums them; with
    all weights at 0 it skips the mix and keeps the signal that entered the splitter. */
class BrontakMixerProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakMixerProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec&) override { initialiseFromParameters(); }
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    WeightedTripleMix bandMix; // A = bass, B = mid, C = treble

private:
    void takeWeights();

    juce::AudioProcessorValueTreeState& parameters;
    ConnectedParameter bassAmount, midAmount, trebleAmount;
};
}
