#pragma once

// The effects section's output limiter, with an optional compressor on the 80 to 250 Hz
// band that keeps a boomy low end from pumping the limiter.

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralPeakLimiter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace pelmark
{
/** The limiter's three-band split: Linkwitz-Riley (fourth-order) crossovers at 80 and 250 Hz,
    low = all-pass 250 (low-pass 80 (x)), mid = low-pass 250 (high-pass 80 (x)),
    high = high-pass 250 (x), for one or two channels.

    The arithmetic is that of juce::dsp::LinkwitzRileyFilter, sample for sample (its
    state-variable sections, states snapped to zero at the end of each block), run once over
    the block for every band and both channels: the low- and high-pass at 80 Hz share their
    first section, which they would compute identically from the same input and states.

    Audio thread after prepare; no allocation. */
class ThreeBandCrossover
{
public:
    /** Designs both crossovers for the rate and clears every state. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Splits channels 0 .. numChannels - 1 (at most 2) of `input` into the three bands;
        `low` may be `input`. */
    void process (const float* const* input, float* const* low, float* const* mid, float* const* high,
                  int numChannels, int numSamples) noexcept;

private:
    struct Coefficients
    {
        float g = 0.0f, r2 = 0.0f, h = 0.0f;
    };

    /** One state-variable section's two states per channel. */
    using Section = std::array<std::array<float, 2>, 2>;

    static Coefficients design (double sampleRate, float frequency) noexcept;
    /** Both channels together, one in each of two vector lanes. */
    void processStereo (const float* const* input, float* const* low, float* const* mid, float* const* high, int n) noexcept;

    Coefficients low, high;
    // At 80 Hz: the shared first section, the low-pass's and the high-pass's second sections;
    // at 250 Hz: the all-pass, the mid low-pass's two sections, the high-pass's two sections.
    std::array<Section, 8> sections {};
};

/** Limiter ("fx-limiter-on", "fx-limiter-input", "fx-limiter-ceiling", "fx-limiter-low-end").

    Per block, while on: the input gain ramps from the previous block's value; when the
    low-end amount is above 0, the block is split by Linkwitz-Riley crossovers at 80 and
    250 Hz into low, mid and high bands (the low band through an all-pass at 250 Hz so the
    three stay in phase), the 80..250 Hz band alone is compressed (10:1, 20 ms, 100 ms) and
    the bands are summed again; then the limiter holds the ceiling.

    Both gain-reduction meters keep the largest reduction (dB) since the editor last took
    them; they are atomics because the editor's timer reads and clears them.

    Threads: `prepare` on the prepare thread; `process` and the setters on the audio thread
    between blocks, or while no block runs. Blocks have one or two channels and at most the
    prepared number of samples beyond which the band buffers would grow. */
class PelmarkLimiter : public juce::dsp::ProcessorBase
{
public:
    PelmarkLimiter();

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Stores the rate, prepares the crossovers, band buffers, low-end compressor (at the
        threshold the low-end amount last set) and the limiter at the stored ceiling. */
    void prepareLimiter (const juce::dsp::ProcessSpec& spec);

    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    /** "fx-limiter-on". */
    void setEnabled (bool on) noexcept { enabled = on; }
    /** "fx-limiter-input", dB; reached by a ramp over the next block. */
    void setInputGain (float decibels) noexcept { inputGainDecibels = decibels; }
    /** "fx-limiter-ceiling", dB. */
    void setCeiling (float decibels);
    /** "fx-limiter-low-end", 0..10: threshold = 3 - 5 x amount dB (0: no compression). */
    void setLowEnd (float amount);

    static float lowEndThresholdFor (float amount) noexcept { return 3.0f - 5.0f * amount; }

    /** The editor's timer: the largest reduction since the last call, then 0. */
    float takeLowEndReduction() noexcept { return lowEndReduction.exchange (0.0f); }
    float takeLimiterReduction() noexcept { return limiterReduction.exchange (0.0f); }

    static constexpr float noLowEndThreshold = 3.0f;
    static constexpr float lowCrossover = 80.0f, highCrossover = 250.0f;

    double sampleRate = 44100.0;
    float inputGainDecibels = -3.7f;
    float ceilingDecibels = 0.0f;
    float lowEndThreshold = noLowEndThreshold;
    bool enabled = false;

    std::atomic<float> lowEndReduction { 0.0f }, limiterReduction { 0.0f };

private:
    static void raise (std::atomic<float>& meter, float value) noexcept;

    float previousInputGain = 0.0f;   // linear; 0 = the -100 dB the first block fades in from

    ThreeBandCrossover crossover;
    juce::AudioBuffer<float> midBand, highBand;
    PeakCompressor lowEndCompressor;
    PeakLimiter limiter;
};
}
