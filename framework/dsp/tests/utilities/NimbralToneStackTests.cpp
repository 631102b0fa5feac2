#include <gtest/gtest.h>

#include "framework/dsp/utilities/NimbralToneStack.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <cmath>
#include <functional>

using namespace nimbral;
using namespace nimbral::test;

namespace
{
using Band = NimbralToneStack::Band;

float responseDb (const IIRFilterBank& bank, double frequency, double rate)
{
    return (float) juce::Decibels::gainToDecibels (bank.state->getMagnitudeForFrequency (frequency, rate), -300.0);
}

const IIRFilterBank& filterOf (const NimbralToneStack& s, Band b)
{
    switch (b)
    {
        case Band::low: return s.lowFilter;
        case Band::lowMid: return s.lowMidFilter;
        case Band::highMid: return s.highMidFilter;
        case Band::high: default: return s.highFilter;
    }
}

float gainOf (const NimbralToneStack& s, Band b)
{
    return b == Band::low ? s.lowGain : b == Band::lowMid ? s.lowMidGain : b == Band::highMid ? s.highMidGain : s.highGain;
}

float qOf (const NimbralToneStack& s, Band b)
{
    return b == Band::low ? s.lowQ : b == Band::lowMid ? s.lowMidQ : b == Band::highMid ? s.highMidQ : s.highQ;
}

/** Where a band's gain shows in full: far below a low shelf, at a peak, far above a high shelf. */
double probeFrequency (const NimbralToneStack& s, Band b)
{
    return b == Band::low ? 10.0 : b == Band::lowMid ? s.lowMidFrequency : b == Band::highMid ? s.highMidFrequency : 20000.0;
}

void setControl (NimbralToneStack& s, Band b, float x)
{
    switch (b)
    {
        case Band::low: s.setLowGain (x); break;
        case Band::lowMid: s.setLowMidGain (x); break;
        case Band::highMid: s.setHighMidGain (x); break;
        case Band::high: s.setHighGain (x); break;
    }
}

void process (NimbralToneStack& s, juce::AudioBuffer<float>& b)
{
    juce::dsp::AudioBlock<float> block (b);
    s.process (juce::dsp::ProcessContextReplacing<float> (block));
}

/** The stack of one of the bass amplifier's models: frequencies 200, 350, 1250, 2100 Hz;
    every band cuts 18 dB and boosts 12 dB, Q slopes per band. */
void configureWideBassStack (NimbralToneStack& s)
{
    s.lowBaseQ = 0.8f; s.lowMidBaseQ = 0.5f; s.highMidBaseQ = 0.5f; s.highBaseQ = 0.5f;
    s.lowCutRange = s.lowMidCutRange = s.highMidCutRange = s.highCutRange = -18.0f;
    s.lowBoostRange = s.lowMidBoostRange = s.highMidBoostRange = s.highBoostRange = 12.0f;
    s.lowCutQSlope = -0.1f;    s.lowBoostQSlope = 0.2f;
    s.lowMidCutQSlope = -0.3f; s.lowMidBoostQSlope = 0.5f;
    s.highMidCutQSlope = -0.3f; s.highMidBoostQSlope = 0.2f;
    s.highCutQSlope = -0.1f;   s.highBoostQSlope = 0.2f;
}
}

TEST (NimbralToneStack, ControlLawGivesBandGainAndQ)
{
    struct Case
    {
        const char* what;
        std::function<void (NimbralToneStack&)> configure;
        Band band;
        float control, gainDb, q;
    };

    const auto defaults = [] (NimbralToneStack&) {};
    const Case cases[] = {
        { "default, +6 low", defaults, Band::low, 6.0f, 6.0f, 0.7f },
        { "default, -12 low", defaults, Band::low, -12.0f, -12.0f, 0.7f },
        { "default, 0", defaults, Band::highMid, 0.0f, 0.0f, 0.7f },
        { "default, +9 high", defaults, Band::high, 9.0f, 9.0f, 0.7f },
        { "default, -4.5 low-mid", defaults, Band::lowMid, -4.5f, -4.5f, 0.7f },
        { "boost 3 / cut -9, +12", [] (NimbralToneStack& s) { s.lowBoostRange = 3.0f; s.lowCutRange = -9.0f; }, Band::low, 12.0f, 3.0f, 0.7f },
        { "boost 3 / cut -9, -12", [] (NimbralToneStack& s) { s.lowBoostRange = 3.0f; s.lowCutRange = -9.0f; }, Band::low, -12.0f, -9.0f, 0.7f },
        { "boost 3 / cut -9, +6", [] (NimbralToneStack& s) { s.lowBoostRange = 3.0f; s.lowCutRange = -9.0f; }, Band::low, 6.0f, 1.5f, 0.7f },
        { "boost slope 0.2, base 0.8", [] (NimbralToneStack& s) { s.highBoostQSlope = 0.2f; s.highBaseQ = 0.8f; }, Band::high, 12.0f, 12.0f, 1.0f },
        { "cut slope only on cuts", [] (NimbralToneStack& s) { s.highCutQSlope = -0.3f; }, Band::high, 6.0f, 6.0f, 0.7f },
        { "wide stack, low -12", configureWideBassStack, Band::low, -12.0f, -18.0f, 0.7f },
        { "wide stack, low +12", configureWideBassStack, Band::low, 12.0f, 12.0f, 1.0f },
        { "wide stack, low-mid +6", configureWideBassStack, Band::lowMid, 6.0f, 6.0f, 0.75f },
        { "wide stack, high-mid -6", configureWideBassStack, Band::highMid, -6.0f, -9.0f, 0.35f },
        { "range 24, +12", [] (NimbralToneStack& s) { s.controlRange = 24.0f; }, Band::lowMid, 12.0f, 6.0f, 0.7f },
    };

    for (const double rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            NimbralToneStack stack (200.0f, 350.0f, 1250.0f, 2100.0f);
            c.configure (stack);
            stack.prepare ({ rate, 512, 2 });
            setControl (stack, c.band, c.control);

            SCOPED_TRACE (testing::Message() << c.what << " at " << rate << " Hz");
            EXPECT_NEAR (gainOf (stack, c.band), c.gainDb, 1.0e-5f);
            EXPECT_NEAR (qOf (stack, c.band), c.q, 1.0e-5f);
            EXPECT_NEAR (responseDb (filterOf (stack, c.band), probeFrequency (stack, c.band), rate), c.gainDb, 0.15f);
        }
}

TEST (NimbralToneStack, BandsShapeTheSignalInSeries)
{
    constexpr double rate = 48000.0;
    NimbralToneStack stack; // 200, 400, 700, 1200 Hz
    stack.prepare ({ rate, 256, 2 });
    stack.setGains (6.0f, 0.0f, -12.0f, 3.0f);

    struct Probe { double frequency; float expectedDb; float tolerance; };
    const Probe probes[] = { { 20.0, 6.0f, 0.3f }, { 15000.0, 3.0f, 0.3f } };

    for (const auto& p : probes)
    {
        auto tone = makeSine (2, 48000, rate, p.frequency, 0.25f);
        const float before = tone.getRMSLevel (1, 24000, 24000);
        process (stack, tone);
        const float after = tone.getRMSLevel (1, 24000, 24000);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (after / before), p.expectedDb, p.tolerance) << p.frequency << " Hz";
        stack.reset();
    }

    // Every band's response multiplies: at 700 Hz the -12 dB peak dominates.
    float total = 0.0f;
    for (auto b : { Band::low, Band::lowMid, Band::highMid, Band::high })
        total += responseDb (filterOf (stack, b), 700.0, rate);
    auto tone = makeSine (2, 48000, rate, 700.0, 0.25f);
    process (stack, tone);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (tone.getRMSLevel (0, 24000, 24000) / (0.25f / std::sqrt (2.0f))), total, 0.2f);
    EXPECT_LT (total, -9.0f);
}

TEST (NimbralToneStack, ThreeBandFormSkipsHighMidAndEndsWithHighPasses)
{
    constexpr double rate = 44100.0;
    NimbralToneStack stack (200.0f, 1200.0f, 700.0f, 800.0f, 0.8f, 0.7f, 0.7f, 0.6f);
    stack.highMidEnabled = false;
    stack.numHighPasses = 2;
    stack.highPassFrequency = 40.0f;
    stack.highPassQ = 0.7f;
    stack.highMidGain = 12.0f; // would boost 700 Hz if it ran
    stack.prepare ({ rate, 512, 1 });

    // Mid switch: the peak moves with its gain and Q.
    stack.setBand (Band::lowMid, -6.0f, 0.65f);
    stack.setBandFrequency (Band::lowMid, 700.0f);
    EXPECT_NEAR (responseDb (stack.lowMidFilter, 700.0, rate), -6.0f, 0.05f);
    EXPECT_FLOAT_EQ (stack.lowMidQ, 0.65f);
    stack.setBand (Band::lowMid, 0.0f, 0.7f);

    struct Probe { double frequency; float minDb, maxDb; };
    const Probe probes[] = {
        { 10.0, -200.0f, -40.0f },  // two second-order high-passes at 40 Hz
        { 700.0, -1.0f, 1.0f },     // no high-mid boost
        { 2000.0, -1.0f, 1.0f },
    };
    for (const auto& p : probes)
    {
        auto tone = makeSine (1, 44100, rate, p.frequency, 0.25f);
        const float before = tone.getRMSLevel (0, 22050, 22050);
        process (stack, tone);
        const float db = juce::Decibels::gainToDecibels (tone.getRMSLevel (0, 22050, 22050) / before, -300.0f);
        EXPECT_GT (db, p.minDb) << p.frequency << " Hz";
        EXPECT_LT (db, p.maxDb) << p.frequency << " Hz";
        stack.reset();
    }
}

TEST (NimbralToneStack, FiniteAtEveryRateAndBlockSizeWithoutAllocating)
{
    for (const double rate : standardRates)
        for (const int block : standardBlocks)
        {
            NimbralToneStack stack;
            configureWideBassStack (stack);
            stack.numHighPasses = 1;
            stack.prepare ({ rate, (juce::uint32) block, 2 });
            stack.setLowGain (12.0f);
            stack.setLowMidGain (-12.0f);
            stack.setHighMidGain (6.0f);
            stack.setHighGain (12.0f);

            auto signal = makeSweep (2, (int) (0.2 * rate), rate, 0.5f);
            std::size_t allocations = 0;
            renderBlocks (signal, block, [&] (juce::AudioBuffer<float>& b)
            {
                ScopedAllocationCounter counter;
                process (stack, b);
                allocations += counter.count();
            });

            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block);
            EXPECT_EQ (allocations, 0u);
            EXPECT_TRUE (allFiniteAndNormal (signal));
            EXPECT_GT (peak (signal), 0.1f);
        }
}

TEST (NimbralToneStack, SettersBeforePrepareAndExtraChannelsAreHarmless)
{
    NimbralToneStack stack;
    stack.setLowGain (6.0f);       // no rate yet: only the members change
    stack.setGains (6.0f, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ (stack.highGain, 3.0f);

    stack.prepare ({ 44100.0, 64, 1 });
    EXPECT_NEAR (responseDb (stack.lowFilter, 10.0, 44100.0), 6.0f, 0.1f) << "prepare designs from the stored gains";

    auto stereo = makeNoise (2, 64);
    const auto original = stereo;
    process (stack, stereo);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (stereo.getSample (1, i), original.getSample (1, i)) << "a channel it was not prepared for passes";
}
