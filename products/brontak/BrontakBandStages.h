#pragma once

#include "products/brontak/BrontakFramework.h"
#include "products/brontak/BrontakLanes.h"
#include "products/brontak/WeightedTripleMix.h"
#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralOversampler.h"

#include <array>
#include <memory>

namespace brontak
{
/** tanh to within a few units in the last place of a float (the error stays below 4e-7),
    four values at a time: a 13/6 rational fit on [-7.9, 7.9], where tanh meets +-1 to float
    precision, with the input clamped to that range. No branches or library calls, so the
    block loops over it run in vector registers. */
FloatLanes tanhForBlocks (FloatLanes x) noexcept;
float tanhForBlocks (float x) noexcept;

/** The "growl" side signal: the band, 8x oversampled, through a saturating full-wave
    rectifier, tanh (1.5 x)^2 (0 to 1), back down, rid of its DC and lowest partials by two
    100 Hz high-passes, then ramped across the block from the last gain to `gain`.

    While the gain is and was 0 its output is silence whatever its filters hold, so it does
    not run (the growl is off in most settings, and this is the costliest stage). It keeps
    the band's last input instead, and when the gain rises again it first runs that history
    through from cleared filters: their memory fades within `warmUpSeconds` (the 100 Hz
    high-passes ring longest), so it then resumes as if it had run all along, to far below
    the float resolution of the signal. The catch-up is spread over the next blocks, at most
    three times a block's length of history per block, so no block costs more than about
    four normal ones; the growl stays silent until it has caught up (at most 25 ms).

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

    /** True while the rectifier does not run (silent) or still catches up on its history. */
    bool isResting() const noexcept { return resting || catchingUp; }

    /** True when the next block would be silence: the gain is and was 0. */
    bool restsNext() const noexcept { return restsWhileSilent && gain == 0.0f && lastGain == 0.0f; }

    /** For a block that restsNext: only keeps the input as history (its output would be
        silence), so the owner need not hand over a copy to be cleared. */
    void restOn (const juce::AudioBuffer<float>& input) noexcept;

    static constexpr double warmUpSeconds = 0.05;

    float gain = 1.0f;
    float lastGain = 0.0f;
    BiquadCascade<2> highPasses; // the two 100 Hz high-passes
    NimbralOversampler oversampler { 2, 3 };

    /** Off only in tests that compare the resumed output with a rectifier that always runs. */
    bool restsWhileSilent = true;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;
    void processPart (juce::dsp::AudioBlock<float> part) noexcept;
    void remember (const juce::dsp::AudioBlock<const float>& part) noexcept;
    /** Runs history from the catch-up position towards `end`, at most `budget` samples;
        true once it has reached `end`. */
    bool catchUp (juce::int64 end, int budget, int channels) noexcept;
    void clearFilters() noexcept;

    size_t maximumBlockSize = 0;
    int warmUpLength = 0;
    juce::AudioBuffer<float> history, scratch;
    juce::int64 samplesSeen = 0, catchUpPosition = 0;
    bool resting = false, catchingUp = false;
};

/** A hard compressor with peak detection, then a make-up gain that ramps across each block
    from the last make-up to `outputGainDb`; -100 dB or below is silence, and the first block
    fades in from it.

    The compressor computes exactly what JUCE's dsp::Compressor<float> computes (its
    envelope: |x| through a one-pole follower with attack coefficient while the level rises
    above it, release otherwise, exp (-2 pi 1000 / (rate x ms)), 0 below 0.001 ms; its gain:
    1 below the threshold, else (envelope / threshold)^(1 / ratio - 1)), with both channels
    worked through together. Audio thread after prepare. */
class GlommetMaximizer : public juce::dsp::ProcessorBase
{
public:
    GlommetMaximizer (float ratio, float attackMs, float releaseMs, float thresholdDb);

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    /** Clears the detector memory of every channel. */
    void reset() override { envelope = { 0.0f, 0.0f }; }

    /** Clears the detector, takes the rate, then the ratio, attack, release and threshold
        settings. */
    void prepareMaximizer (const juce::dsp::ProcessSpec& spec);
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    /** Threshold of the compressor and of the setting a later prepare applies. */
    void setThreshold (float thresholdDb);

    float ratioSetting, attackSetting, releaseSetting, thresholdSetting;
    float outputGainDb = 0.0f;
    float lastOutputGainDb = -100.0f;

    // The compressor's working values, as JUCE derives them from the settings.
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    std::array<float, 2> envelope {};

private:
    float coefficientFor (float timeMs) const noexcept;

    double expFactor = 0.0;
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
