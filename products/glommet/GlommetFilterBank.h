#pragma once

// Glommet's bank of 51 stereo IIR filters: which filter sits at which position and what it
// is designed as. Positions are fixed; the chain and the drive models address filters by
// them.

#include "framework/dsp/NimbralFilterBank.h"

#include <array>

namespace glommet
{
inline constexpr int filterBankSize = 51;

/** Positions in the bank. */
namespace FilterSlot
{
enum : int
{
    bassHighPass = 0,          // 35 Hz, before the bass crossover
    bassClosingHighPass = 1,   // 35 Hz, after the bass limiter
    growlHighPassA = 2,        // 100 Hz
    growlHighPassB = 3,
    bassLowPassA = 4,          // the crossover's low side, follows "splitFrequency"
    bassLowPassB = 5,
    trebleHighPass = 6,        // the crossover's high side, after the drive
    trebleInputLowPass = 7,
    trebleInputHighPass = 8,
    toneLow = 9,
    toneMid = 10,
    toneHigh = 11,
    glommetPeak = 12,          // after the cabinet
    glommetShelfBeforeLimiter = 13,
    glommetShelfAfterCabinet = 14,
    fiveBandFirst = 15,        // 15 to 22: drive model 2, first filter of each pair
    fiveBandSecond = 23,       // 23 to 30: the same eight again
    threeBandFirst = 31,       // 31 to 34: drive model 1, first filter of each pair
    threeBandSecond = 35,      // 35 to 38: the same four again
    threeBandInputPeak500 = 39,
    threeBandInputPeak3000 = 40,
    threeBandOutputPeak = 41,
    threeBandOutputShelf2100 = 42,
    threeBandOutputShelf1600 = 43,
    singleBandInputShelf = 44,
    singleBandOutputShelf = 45,
    singleBandInputHighPass = 46,
    singleBandInputPeak = 47,
    singleBandInputLowPass = 48,
    meltShelf = 49,
    bruteShelf = 50
};
}

/** The running state of one bank filter, for up to two channels. */
struct SectionState
{
    std::array<float, 2> s1 {}, s2 {};
    void reset() noexcept { s1 = {}; s2 = {}; }
};

/** Runs a bank filter (a second-order section, as every filter of this bank is) over
    channels 0 and 1 of the block in place, with the bank's shared coefficients and the
    given state, in JUCE's transposed direct form (its feed-forward term of the first state
    added before the feedback one, which keeps the recursion short). Channels beyond two or
    beyond those the bank was prepared for are left as they are; a bank without a
    second-order design silences them, as JUCE's would. Audio thread; allocates nothing. */
void processSection (const IIRFilterBank& bank, SectionState& state, const juce::dsp::AudioBlock<float>& block) noexcept;

/** Runs the bank filters at `positions`, in that order, over channels 0 and 1 of the block
    in place: the same result as processSection for each in turn, but every sample goes
    through all of them (and both channels) before the next, so their recursions overlap
    instead of waiting on each other (about three times as fast in stereo as JUCE's filters,
    one channel and one filter after the other). */
template <size_t N>
void processSectionChain (const std::array<IIRFilterBank, filterBankSize>& bank,
                          std::array<SectionState, filterBankSize>& states, const std::array<int, N>& positions,
                          const juce::dsp::AudioBlock<float>& block) noexcept;

/** One filter's design for `setIIRFilterCoefficients`. */
struct FilterDesign
{
    int type = IIRFilterType::lowPass;
    float frequency = 1000.0f;
    float gainDecibels = 0.0f;
    float q = 0.70710678f;
    /** Redesigned every block from the parameters; the fixed design is not used. */
    bool followsParameters = false;
};

/** The fixed designs of the whole bank at a sample rate. Frequencies that could reach
    Nyquist are limited to h = rate / 2 - 10 Hz. */
std::array<FilterDesign, filterBankSize> fixedFilterDesigns (float sampleRate) noexcept;

/** The parameter-driven designs of one block. */
struct ParameterFilterDesigns
{
    FilterDesign bassLowPass, trebleHighPass, toneLow, toneMid, toneHigh, glommetPeak, glommetShelf;
};

/** The crossover at (splitFrequency + 5) x 0.8 and (splitFrequency + 10) x 1.2 Hz, the three
    tone peaks (Q 1) at their dB gains, the 500 Hz peak (Q 0.7) at 0.5 x dB(-glommetGain) and
    the 2000 Hz shelves (Q 1) at 0.5 x dB(glommetGain). */
ParameterFilterDesigns parameterFilterDesigns (float splitFrequency, float toneLow, float toneMid,
                                               float toneHigh, float glommetGain) noexcept;

//==============================================================================
namespace detail
{
struct SectionCoefficients
{
    float b0, b1, b2, a1, a2;
};

/** One sample through one section (transposed direct form II; the feed-forward term of the
    first state is added before the feedback one, which keeps the recursion short). */
inline float tickSection (const SectionCoefficients& c, float& s1, float& s2, float input) noexcept
{
    const float output = (input * c.b0) + s1;
    s1 = ((input * c.b1) + s2) - (output * c.a1);
    s2 = (input * c.b2) - (output * c.a2);
    return output;
}
}

template <size_t N>
void processSectionChain (const std::array<IIRFilterBank, filterBankSize>& bank,
                          std::array<SectionState, filterBankSize>& states, const std::array<int, N>& positions,
                          const juce::dsp::AudioBlock<float>& block) noexcept
{
    size_t channels = juce::jmin (block.getNumChannels(), (size_t) 2);
    std::array<detail::SectionCoefficients, N> c {};

    for (size_t k = 0; k < N; ++k)
    {
        const auto& section = bank[(size_t) positions[k]];
        channels = juce::jmin (channels, section.preparedChannels);

        // A filter without a second-order design (never the case once prepared): one at a
        // time, as processSection handles it.
        if (section.state == nullptr || section.state->coefficients.size() != 5)
        {
            for (int position : positions)
                processSection (bank[(size_t) position], states[(size_t) position], block);
            return;
        }

        const auto* raw = section.state->getRawCoefficients();
        c[k] = { raw[0], raw[1], raw[2], raw[3], raw[4] };
    }

    const auto n = block.getNumSamples();
    if (channels == 0 || n == 0)
        return;

    std::array<std::array<float, 2>, N> s1 {}, s2 {};
    for (size_t k = 0; k < N; ++k)
        for (size_t ch = 0; ch < channels; ++ch)
        {
            s1[k][ch] = states[(size_t) positions[k]].s1[ch];
            s2[k][ch] = states[(size_t) positions[k]].s2[ch];
        }

    if (channels == 2)
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (size_t i = 0; i < n; ++i)
        {
            float l = left[i], r = right[i];
            for (size_t k = 0; k < N; ++k)
            {
                l = detail::tickSection (c[k], s1[k][0], s2[k][0], l);
                r = detail::tickSection (c[k], s1[k][1], s2[k][1], r);
            }
            left[i] = l;
            right[i] = r;
        }
    }
    else
    {
        auto* x = block.getChannelPointer (0);

        for (size_t i = 0; i < n; ++i)
        {
            float v = x[i];
            for (size_t k = 0; k < N; ++k)
                v = detail::tickSection (c[k], s1[k][0], s2[k][0], v);
            x[i] = v;
        }
    }

    for (size_t k = 0; k < N; ++k)
        for (size_t ch = 0; ch < channels; ++ch)
        {
            juce::dsp::util::snapToZero (s1[k][ch]);
            juce::dsp::util::snapToZero (s2[k][ch]);
            states[(size_t) positions[k]].s1[ch] = s1[k][ch];
            states[(size_t) positions[k]].s2[ch] = s2[k][ch];
        }
}
}
