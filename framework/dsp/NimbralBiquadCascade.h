#pragma once

// Chains of second-order sections run sample by sample through every section and both
// channels at once: the same arithmetic as the framework's filter banks, faster where a
// stage runs several filters in a row. A fixed chain (BiquadCascade) owns its sections; a
// chain of filters kept elsewhere (processBiquads) runs them in the order given.

#include "framework/dsp/NimbralFilterBank.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <initializer_list>

/** b0, b1, b2, a1, a2 of a second-order section, divided by a0. */
using BiquadSectionCoefficients = std::array<float, 5>;

/** JUCE's six design values (b0, b1, b2, a0, a1, a2, as designIIRCoefficients gives them)
    divided by a0 as juce::dsp::IIR::Coefficients divides them, to the bit. */
inline BiquadSectionCoefficients normaliseBiquadDesign (const std::array<float, 6>& design) noexcept
{
    const float a0Inv = design[3] != 0.0f ? 1.0f / design[3] : 0.0f;
    return { design[0] * a0Inv, design[1] * a0Inv, design[2] * a0Inv, design[4] * a0Inv, design[5] * a0Inv };
}

/** The two transposed direct form II states of one section on one channel. */
using BiquadSectionState = std::array<float, 2>;

namespace biquad_detail
{
/** One sample through one section: exactly what juce::dsp::IIR::Filter computes. */
inline float tick (const BiquadSectionCoefficients& c, BiquadSectionState& s, float input) noexcept
{
    const float output = (input * c[0]) + s[0];
    s[0] = (input * c[1]) - (output * c[3]) + s[1];
    s[1] = (input * c[2]) - (output * c[4]);
    return output;
}

template <size_t Count>
void runMono (float* samples, size_t n, const BiquadSectionCoefficients* c, BiquadSectionState* state) noexcept
{
    std::array<BiquadSectionState, Count> s;
    for (size_t k = 0; k < Count; ++k)
        s[k] = state[k];

    for (size_t i = 0; i < n; ++i)
    {
        float x = samples[i];
        for (size_t k = 0; k < Count; ++k)
            x = tick (c[k], s[k], x);
        samples[i] = x;
    }

    for (size_t k = 0; k < Count; ++k)
        state[k] = s[k];
}

// Left and right of every section in lanes of wide vectors, as a wavefront: at step t
// section k works on sample t - k, so all the sections of a step are independent and run
// side by side, and each takes the output its predecessor made one step before (the lanes
// move up by one section per step). The chain's latency per sample is then one section's
// recursion, not the whole chain's. Each lane rounds as the scalar arithmetic does (no fused
// multiply-adds), so the result is runMono's on each channel, to the bit.
typedef float WavefrontLanes __attribute__ ((vector_size (16)));
typedef int WavefrontMask __attribute__ ((vector_size (16)));

template <size_t Count>
void runStereo (float* left, float* right, size_t n, const BiquadSectionCoefficients* coefficients,
                BiquadSectionState* leftState, BiquadSectionState* rightState) noexcept
{
    static_assert (Count > 0);

    if constexpr (Count == 1)
    {
        // One section has no chain to overlap: both channels in two lanes, sample by sample.
        typedef float PairLanes __attribute__ ((vector_size (16)));
        PairLanes c[5];
        for (size_t j = 0; j < 5; ++j)
            c[j] = PairLanes {} + coefficients[0][j];
        PairLanes s0 { leftState[0][0], rightState[0][0], 0.0f, 0.0f };
        PairLanes s1 { leftState[0][1], rightState[0][1], 0.0f, 0.0f };

        for (size_t i = 0; i < n; ++i)
        {
            const PairLanes x { left[i], right[i], 0.0f, 0.0f };
            const PairLanes y = (x * c[0]) + s0;
            s0 = (x * c[1]) - (y * c[3]) + s1;
            s1 = (x * c[2]) - (y * c[4]);
            left[i] = y[0];
            right[i] = y[1];
        }

        leftState[0] = { s0[0], s1[0] };
        rightState[0] = { s0[1], s1[1] };
        return;
    }

    constexpr size_t width = 4;                                  // lanes per vector: two sections
    constexpr size_t vectors = (2 * Count + width - 1) / width;
    constexpr size_t lastLane = 2 * Count - 2;                   // the last section's left lane

    // Lane 2k + c holds section k on channel c; lanes past the last section stay zero.
    WavefrontLanes c0[vectors] {}, c1[vectors] {}, c2[vectors] {}, c3[vectors] {}, c4[vectors] {};
    WavefrontLanes s0[vectors] {}, s1[vectors] {}, y[vectors] {};
    WavefrontMask section[vectors] {};

    for (size_t k = 0; k < Count; ++k)
        for (size_t c = 0; c < 2; ++c)
        {
            const size_t v = (2 * k + c) / width, j = (2 * k + c) % width;
            c0[v][j] = coefficients[k][0];
            c1[v][j] = coefficients[k][1];
            c2[v][j] = coefficients[k][2];
            c3[v][j] = coefficients[k][3];
            c4[v][j] = coefficients[k][4];
            s0[v][j] = (c == 0 ? leftState : rightState)[k][0];
            s1[v][j] = (c == 0 ? leftState : rightState)[k][1];
        }

    for (size_t v = 0; v < vectors; ++v)
        for (size_t j = 0; j < width; ++j)
            section[v][j] = (int) ((v * width + j) / 2);

    // Step t feeds sample t (while there is one) to section 0 and takes sample
    // t - (Count - 1) from the last section. In the first and last Count - 1 steps some
    // sections have no sample: their states stay as they are.
    const size_t steps = n > 0 ? n + Count - 1 : 0;
    for (size_t t = 0; t < steps; ++t)
    {
        WavefrontLanes previous {};
        if (t < n)
        {
            previous[width - 2] = left[t];
            previous[width - 1] = right[t];
        }

        const bool partial = t + 1 < Count || t >= n;
        const int first = (int) t - (int) n;   // sections above this and not above t are working

        for (size_t v = 0; v < vectors; ++v)
        {
            const WavefrontLanes x = __builtin_shufflevector (previous, y[v], 2, 3, 4, 5);
            previous = y[v];

            const WavefrontLanes out = (x * c0[v]) + s0[v];
            const WavefrontLanes next0 = (x * c1[v]) - (out * c3[v]) + s1[v];
            const WavefrontLanes next1 = (x * c2[v]) - (out * c4[v]);
            y[v] = out;

            if (partial)
            {
                const WavefrontMask working = (section[v] <= (int) t) & (section[v] > first);
                s0[v] = (WavefrontLanes) (((WavefrontMask) next0 & working) | ((WavefrontMask) s0[v] & ~working));
                s1[v] = (WavefrontLanes) (((WavefrontMask) next1 & working) | ((WavefrontMask) s1[v] & ~working));
            }
            else
            {
                s0[v] = next0;
                s1[v] = next1;
            }
        }

        if (t + 1 >= Count)
        {
            left[t + 1 - Count] = y[lastLane / width][lastLane % width];
            right[t + 1 - Count] = y[lastLane / width][lastLane % width + 1];
        }
    }

    for (size_t k = 0; k < Count; ++k)
    {
        const size_t v = 2 * k / width, j = 2 * k % width;
        leftState[k] = { s0[v][j], s1[v][j] };
        rightState[k] = { s0[v][j + 1], s1[v][j + 1] };
    }
}
}

/** A fixed chain of second-order sections for one or two channels.

    Each section computes exactly what juce::dsp::IIR::Filter computes (transposed direct
    form II, states snapped to zero at the end of each block), but the block is run sample
    by sample through every section and both channels at once, so the sections' recursions
    overlap instead of waiting on each other: about twice the speed of filtering the block
    one section after another. Sections start with all-zero coefficients (silence), like a
    new framework filter bank. Audio thread only, no allocation. */
template <size_t NumSections>
class BiquadCascade
{
public:
    static constexpr size_t maxChannels = 2;

    /** Zeroes the states; blocks may then have up to numChannels (at most two) channels. */
    void prepare (size_t numChannels) noexcept
    {
        channels = juce::jmin (numChannels, maxChannels);
        reset();
    }

    void reset() noexcept  { state = {}; }

    /** JUCE's six design values (b0, b1, b2, a0, a1, a2), divided by a0 as
        juce::dsp::IIR::Coefficients does. They take effect from the next sample; the
        section's state is kept. */
    void setSection (size_t index, const std::array<float, 6>& design) noexcept
    {
        coefficients[index] = normaliseBiquadDesign (design);
    }

    const BiquadSectionCoefficients& getSection (size_t index) const noexcept    { return coefficients[index]; }

    void process (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto numChannels = juce::jmin (block.getNumChannels(), channels);
        const auto n = block.getNumSamples();

        if (numChannels == 2)
            biquad_detail::runStereo<NumSections> (block.getChannelPointer (0), block.getChannelPointer (1), n,
                                                   coefficients.data(), state[0].data(), state[1].data());
        else if (numChannels == 1)
            biquad_detail::runMono<NumSections> (block.getChannelPointer (0), n, coefficients.data(), state[0].data());

        for (auto& channelState : state)
            for (auto& s : channelState)
            {
                juce::dsp::util::snapToZero (s[0]);
                juce::dsp::util::snapToZero (s[1]);
            }
    }

private:
    std::array<BiquadSectionCoefficients, NumSections> coefficients {};
    std::array<std::array<BiquadSectionState, NumSections>, maxChannels> state {};
    size_t channels = maxChannels;
};

namespace biquad_detail
{
/** Sections a chain run in one pass may hold. */
constexpr size_t maxChainSections = 8;

/** Runs `count` sections (1 to maxChainSections) in the order given over one channel
    (right == nullptr) or two, in place, sample by sample through every section. The states
    (one per section and channel) are read and written back, not snapped. */
void runSections (float* left, float* right, size_t n, const BiquadSectionCoefficients* coefficients,
                  BiquadSectionState* leftState, BiquadSectionState* rightState, size_t count) noexcept;
}

//==============================================================================
/** A second-order filter whose design lives in a framework filter bank (designed with
    setIIRFilterCoefficients) and whose states live here, for chains run by processBiquads. */
struct Biquad
{
    /** Holds the design; prepare it once so that designs never allocate. */
    IIRFilterBank bank;
    /** Transposed direct form II state per channel (two channels at most). */
    std::array<BiquadSectionState, 2> state {};

    void reset() noexcept { state = {}; }
};

/** Runs the filters in the order given over the first two channels of the block, in place,
    in one pass (the states are not snapped). A filter without a second-order design passes
    the signal. At most 8 filters. Audio thread, no allocation. */
void processBiquads (const juce::dsp::AudioBlock<float>& block, Biquad* const* filters, int count) noexcept;
void processBiquads (const juce::dsp::AudioBlock<float>& block, std::initializer_list<Biquad*> filters) noexcept;
