/*
 * Keeps a gain, frequency and Q for each tone band and turns them into filter coefficients, then
 * runs the filters in series over a block. Setters write those members through the references that
 * band() hands out and redesign the affected filter at the rate stored by prepare, so prepare has
 * to come first. The process method picks the filters in use anew for each block, which lets the
 * optional stages be switched between blocks.
 */
#include "framework/dsp/utilities/NimbralToneStack.h"

#include <cmath>

void prepareIIRFilterWithCoefficients (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec, int type,
                                       float frequency, float gainDecibels, float q)
{
    prepareIIRFilter (bank, spec);
    setIIRFilterCoefficients (bank, type, spec.sampleRate, frequency, gainDecibels, q);
}

namespace nimbral
{
// Only stores the values; no filter is designed until prepare supplies a sample rate.
NimbralToneStack::NimbralToneStack (float lowF, float lowMidF, float highMidF, float highF,
                                    float lowQValue, float lowMidQValue, float highMidQValue, float highQValue)
    : lowFrequency (lowF), lowMidFrequency (lowMidF), highMidFrequency (highMidF), highFrequency (highF),
      lowQ (lowQValue), lowMidQ (lowMidQValue), highMidQ (highMidQValue), highQ (highQValue)
{
}

// The filter, gain, frequency and q in the result refer to the members, so writing through them
// changes the tone stack. The ranges, slopes and base Q are copies, and writing to those would
// change nothing.
NimbralToneStack::BandRefs NimbralToneStack::band (Band b) noexcept
{
    switch (b)
    {
        case Band::low:
            return { lowFilter, IIRFilterType::lowShelf, lowGain, lowFrequency, lowQ,
                     lowCutRange, lowBoostRange, lowCutQSlope, lowBoostQSlope, lowBaseQ };
        case Band::lowMid:
            return { lowMidFilter, IIRFilterType::peak, lowMidGain, lowMidFrequency, lowMidQ,
                     lowMidCutRange, lowMidBoostRange, lowMidCutQSlope, lowMidBoostQSlope, lowMidBaseQ };
        case Band::highMid:
            return { highMidFilter, IIRFilterType::peak, highMidGain, highMidFrequency, highMidQ,
                     highMidCutRange, highMidBoostRange, highMidCutQSlope, highMidBoostQSlope, highMidBaseQ };
        // Sharing the default label gives every path a return value, since the references cannot
        // be left empty.
        case Band::high:
        default:
            return { highFilter, IIRFilterType::highShelf, highGain, highFrequency, highQ,
                     highCutRange, highBoostRange, highCutQSlope, highBoostQSlope, highBaseQ };
    }
}

int NimbralToneStack::activeHighPasses() const noexcept
{
    // Limits the count to the filters that exist: 5 becomes 2 and -1 becomes 0. The chain array in
    // process relies on this bound.
    return juce::jlimit (0, (int) highPassFilters.size(), numHighPasses);
}

void NimbralToneStack::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (auto b : { Band::low, Band::lowMid, Band::highMid, Band::high })
    {
        auto r = band (b);
        prepareIIRFilterWithCoefficients (r.filter, spec, r.type, r.frequency, r.gain, r.q);
    }

    // Both high-passes are prepared whatever numHighPasses says, so the count can be raised later
    // without another prepare. No setter here redesigns them, so a new highPassFrequency or
    // highPassQ takes effect at the next prepare.
    for (auto& hp : highPassFilters)
        prepareIIRFilterWithCoefficients (hp, spec, IIRFilterType::highPass, highPassFrequency, 0.0f, highPassQ);
}

void NimbralToneStack::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const auto& block = context.getOutputBlock();

    // Room for the four bands plus both high-passes, six pointers on the stack, so building the
    // list allocates nothing.
    IIRFilterBank* chain[4 + std::tuple_size_v<decltype (highPassFilters)>];
    int length = 0;
    chain[length++] = &lowFilter;
    chain[length++] = &lowMidFilter;
    if (highMidEnabled)
        chain[length++] = &highMidFilter;
    chain[length++] = &highFilter;

    for (int i = 0; i < activeHighPasses(); ++i)
        chain[length++] = &highPassFilters[(size_t) i];

    processIIRFilters (block, chain, length);
}

void NimbralToneStack::reset()
{
    lowFilter.reset();
    lowMidFilter.reset();
    // Cleared even while highMidEnabled is false, so no old signal remains in it when the band is
    // switched on.
    highMidFilter.reset();
    highFilter.reset();
    for (auto& hp : highPassFilters)
        hp.reset();
}

void NimbralToneStack::updateCoefficients (Band b) noexcept
{
    auto r = band (b);
    setIIRFilterCoefficients (r.filter, r.type, sampleRate, r.frequency, r.gain, r.q);
}

// Bypasses the control law and redesigns all four bands, including those whose gain did not
// change.
void NimbralToneStack::setGains (float low, float lowMid, float highMid, float high)
{
    lowGain = low;
    lowMidGain = lowMid;
    highMidGain = highMid;
    highGain = high;

    for (auto b : { Band::low, Band::lowMid, Band::highMid, Band::high })
        updateCoefficients (b);
}

void NimbralToneStack::applyControl (Band b, float x)
{
    auto r = band (b);
    // A magnitude without sign; the cut or boost range supplies the direction. It is not clamped,
    // so x = 18 with a range of 12 gives n = 1.5. A zero controlRange gives n = 0, which means 0
    // dB at the base Q.
    const float n = controlRange != 0.0f ? std::abs (x / controlRange) : 0.0f;

    if (x > 0.0f)
    {
        r.gain = n * r.boostRange;
        r.q = r.baseQ + n * r.boostQSlope;
    }
    else
    {
        // With the defaults, x = -6 gives n = 0.5 and 0.5 * -12 = -6 dB. x = 0 also lands here and
        // gives a flat band at the base Q.
        r.gain = n * r.cutRange;
        r.q = r.baseQ + n * r.cutQSlope;
    }

    updateCoefficients (b);
}

void NimbralToneStack::setLowGain (float x)     { applyControl (Band::low, x); }
void NimbralToneStack::setLowMidGain (float x)  { applyControl (Band::lowMid, x); }
void NimbralToneStack::setHighMidGain (float x) { applyControl (Band::highMid, x); }
void NimbralToneStack::setHighGain (float x)    { applyControl (Band::high, x); }

// The values hold until the band's next control setter, which overwrites both gain and Q.
void NimbralToneStack::setBand (Band b, float gainDecibels, float q)
{
    auto r = band (b);
    r.gain = gainDecibels;
    r.q = q;
    updateCoefficients (b);
}

void NimbralToneStack::setBandFrequency (Band b, float frequency)
{
    // The returned struct is temporary, but its frequency refers to the member, so the new value
    // is in place when updateCoefficients reads it.
    band (b).frequency = frequency;
    updateCoefficients (b);
}
}
