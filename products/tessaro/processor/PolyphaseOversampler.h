#pragma once

// Oversampling by cascaded 2x polyphase IIR half-band stages with exactly the filters of
// juce::dsp::Oversampling's filterHalfBandPolyphaseIIR in maximum quality (same designs,
// same arithmetic), for one or two channels, at a fraction of its cost: both channels and
// both allpass branches of a stage run together in one four-lane vector, so each sample
// costs one vector pass per allpass section instead of four scalar ones.
//
// Use it like juce::dsp::Oversampling: processSamplesUp returns the oversampled block, which
// the caller processes in place, then processSamplesDown writes the result back.
//
// Thread: initProcessing allocates (prepare time); up, down and reset run on the audio
// thread without allocating. Blocks must not exceed the size given to initProcessing.

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace tessaro
{
class PolyphaseOversampler
{
public:
    /** numChannels 1 or 2; order = number of 2x stages (2: 4x, 4: 16x). */
    PolyphaseOversampler (int numChannels, int order);

    void initProcessing (size_t maximumBlockSize);
    void reset() noexcept;

    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    size_t getOversamplingFactor() const noexcept { return (size_t) 1 << stages.size(); }
    size_t getMaximumBlockSize() const noexcept   { return maximumBlockSize; }

    /** The allpass coefficients of stage s, as JUCE orders them: direct path, then the
        delayed path without its leading delay. */
    const std::vector<float>& getUpCoefficients (int stage) const   { return stages[(size_t) stage].up.coefficients; }

private:
    struct Branches
    {
        std::vector<float> coefficients;   // as JUCE stores them
        int directStages = 0, delayedStages = 0;
        std::vector<float> lanes;          // 4 per section: direct, delayed, direct, delayed
        std::vector<float> state;          // 4 per section
    };

    struct Stage
    {
        Branches up, down;
        float delay[2] {};
        juce::AudioBuffer<float> buffer;   // this stage's oversampled samples
    };

    static Branches design (float transitionWidth, float stopbandDb);
    static void upsample (Branches&, const float* in0, const float* in1, float* out0, float* out1, size_t n) noexcept;
    static void downsample (Branches&, float* delay, const float* in0, const float* in1, float* out0, float* out1,
                            size_t n) noexcept;

    const int numChannels;
    std::vector<Stage> stages;
    size_t maximumBlockSize = 0;
    std::vector<float> silence, discard;
};
}
