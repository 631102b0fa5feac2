/*
 * Builds the designs of the 51-filter bank and runs single filters of it. One function fills the
 * table for a sample rate and flags nine positions as parameter-driven; another turns the current
 * parameter values into seven designs for those nine, since the bass low-pass and the glommet
 * shelf each occupy two positions. These functions only describe filters, and turning a design
 * into coefficients happens elsewhere. The section runner takes the finished coefficients from the
 * bank, while the caller owns the running state and must pass the same one for a position from
 * block to block.
 */
#include "products/glommet/GlommetFilterBank.h"

#include <cmath>

namespace glommet
{
namespace
{
constexpr float butterworthQ = 0.70710678f;

FilterDesign lowPass (float frequency, float q = butterworthQ)  { return { IIRFilterType::lowPass, frequency, 0.0f, q }; }
FilterDesign highPass (float frequency, float q = butterworthQ) { return { IIRFilterType::highPass, frequency, 0.0f, q }; }
FilterDesign peak (float frequency, float q, float gainDb)      { return { IIRFilterType::peak, frequency, gainDb, q }; }
FilterDesign highShelf (float frequency, float q, float gainDb) { return { IIRFilterType::highShelf, frequency, gainDb, q }; }

// Takes the design by value and returns the flagged copy, so the frequency and gain given in the
// table are only placeholders at these positions.
FilterDesign followingParameters (FilterDesign design)
{
    design.followsParameters = true;
    return design;
}

/** 20 log10 (0.5): the glommet filters run at half their nominal gain factor. */
const float halfGainDecibels = (float) (20.0 * std::log10 (0.5));
}

std::array<FilterDesign, filterBankSize> fixedFilterDesigns (float sampleRate) noexcept
{
    // Stays 10 Hz under Nyquist. At 44100 Hz it is 22040 and limits nothing; at 22050 Hz it is
    // 11015, which pulls the 18000 and 12000 Hz filters down to 11015 but leaves 10000 Hz alone.
    const float h = sampleRate * 0.5f - 10.0f;
    std::array<FilterDesign, filterBankSize> bank;

    bank[0] = highPass (35.0f);
    bank[1] = highPass (35.0f);
    bank[2] = highPass (100.0f);
    bank[3] = highPass (100.0f);
    bank[4] = followingParameters (lowPass (200.0f));
    bank[5] = followingParameters (lowPass (200.0f));
    bank[6] = followingParameters (highPass (200.0f));
    bank[7] = lowPass (juce::jmin (h, 18000.0f), 0.2f);
    bank[8] = highPass (40.0f, 0.1f);
    bank[9] = followingParameters (peak (100.0f, 1.0f, 0.0f));
    bank[10] = followingParameters (peak (500.0f, 1.0f, 0.0f));
    bank[11] = followingParameters (peak (1200.0f, 1.0f, 0.0f));
    bank[12] = followingParameters (peak (500.0f, 0.7f, 0.0f));
    bank[13] = followingParameters (highShelf (2000.0f, 1.0f, 0.0f));
    bank[14] = followingParameters (highShelf (2000.0f, 1.0f, 0.0f));

    const FilterDesign fiveBands[] { lowPass (900.0f), highPass (1000.0f), lowPass (1800.0f), highPass (2000.0f),
                                     lowPass (3600.0f), highPass (4000.0f), lowPass (juce::jmin (h, 10000.0f)),
                                     highPass (juce::jmin (h, 12000.0f)) };
    // Each design goes to two positions, for example i = 6 to 21 and 29, because each position has
    // a state of its own.
    for (int i = 0; i < 8; ++i)
        bank[(size_t) (FilterSlot::fiveBandFirst + i)] = bank[(size_t) (FilterSlot::fiveBandSecond + i)] = fiveBands[i];

    const FilterDesign threeBands[] { lowPass (350.0f), highPass (400.0f), lowPass (1500.0f), highPass (2000.0f) };
    for (int i = 0; i < 4; ++i)
        bank[(size_t) (FilterSlot::threeBandFirst + i)] = bank[(size_t) (FilterSlot::threeBandSecond + i)] = threeBands[i];

    bank[39] = peak (500.0f, 0.5f, -6.0f);
    bank[40] = peak (3000.0f, 0.7f, -12.0f);
    bank[41] = peak (1500.0f, 0.7f, 9.0f);
    bank[42] = highShelf (2100.0f, 1.0f, 6.0f);
    bank[43] = highShelf (1600.0f, 1.0f, 9.0f);
    bank[44] = highShelf (2000.0f, 0.7f, 18.0f);
    bank[45] = highShelf (2000.0f, 0.7f, -12.0f);
    bank[46] = highPass (200.0f);
    bank[47] = peak (500.0f, 0.7f, -12.0f);
    bank[48] = lowPass (juce::jmin (h, 10000.0f), 0.7f);
    bank[49] = highShelf (1000.0f, 0.7f, -10.0f);
    bank[50] = highShelf (3000.0f, 0.7f, 10.0f);
    return bank;
}

ParameterFilterDesigns parameterFilterDesigns (float splitFrequency, float toneLow, float toneMid,
                                               float toneHigh, float glommetGain) noexcept
{
    ParameterFilterDesigns d;
    // The offsets keep both corners above 0 Hz at a split of 0 (4 and 12 Hz). A split of 200 gives
    // 164 and 252 Hz, leaving a gap between the bands.
    d.bassLowPass = lowPass ((splitFrequency + 5.0f) * 0.8f);
    d.trebleHighPass = highPass ((float) ((double) (splitFrequency + 10.0f) * 1.2));
    d.toneLow = peak (100.0f, 1.0f, toneLow);
    d.toneMid = peak (500.0f, 1.0f, toneMid);
    d.toneHigh = peak (1200.0f, 1.0f, toneHigh);
    // Adding about -6.02 dB halves the gain factor: a glommetGain of 1 gives -7.02 dB here and
    // -5.02 dB for the shelf.
    d.glommetPeak = peak (500.0f, 0.7f, -glommetGain + halfGainDecibels);
    d.glommetShelf = highShelf (2000.0f, 1.0f, glommetGain + halfGainDecibels);
    return d;
}

void processSection (const IIRFilterBank& bank, SectionState& state, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), bank.preparedChannels, (size_t) 2);
    const auto n = block.getNumSamples();

    if (channels == 0 || n == 0)
        return;

    // Five coefficients mean a second-order section; reading five from a shorter array would run
    // past its end.
    if (bank.state == nullptr || bank.state->coefficients.size() != 5)
    {
        for (size_t ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::clear (block.getChannelPointer (ch), (int) n);
        return;
    }

    const auto* raw = bank.state->getRawCoefficients();
    const detail::SectionCoefficients c { raw[0], raw[1], raw[2], raw[3], raw[4] };

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        // Works on local copies of the state, which are written back after the last sample so that
        // the next block continues without a jump.
        float s1 = state.s1[ch], s2 = state.s2[ch];

        for (size_t i = 0; i < n; ++i)
            x[i] = detail::tickSection (c, s1, s2, x[i]);

        // Flushes the tiny remainder of a decaying tail, so that denormal values are not carried
        // into the next block.
        juce::dsp::util::snapToZero (s1);
        juce::dsp::util::snapToZero (s2);
        state.s1[ch] = s1;
        state.s2[ch] = s2;
    }
}
}
