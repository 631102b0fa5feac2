// The amplifier tone stack: band frequencies, the gain-to-Q law and the mid switch, checked
// against JUCE's coefficient makers; the closing high-passes and the processing order.

#include "products/corvald/dsp/PelmarkToneStack.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

// Compares magnitude at eight frequencies and not the coefficients themselves, so a filter passes
// whatever form its coefficients are stored in. Phase is not checked.
void expectSameToneStackResponse (const IIRFilterBank& bank, const Coefficients::Ptr& expected, double rate)
{
    for (double hz : { 30.0, 100.0, 200.0, 500.0, 700.0, 1200.0, 3000.0, 10000.0 })
        EXPECT_NEAR (bank.state->getMagnitudeForFrequency (hz, rate), expected->getMagnitudeForFrequency (hz, rate), 1.0e-4)
            << "at " << hz << " Hz";
}

float gainOf (float dB) { return juce::Decibels::decibelsToGain (dB); }
}

TEST (PelmarkToneStack, GainToQLawOfEachBand)
{
    constexpr double rate = 48000.0;
    pelmark::PelmarkToneStack stack;
    stack.prepare ({ rate, 256, 2 });

    struct Case { float gain, bassQ, midQ, trebleQ; };
    // Q falls as gain rises, in a straight line through these three points: for the bass 0.8 at
    // -12 dB, 0.65 at 0 dB and 0.5 at 12 dB.
    for (const auto& c : { Case { -12.0f, 0.8f, 0.7f, 0.6f }, Case { 0.0f, 0.65f, 0.65f, 0.5f },
                           Case { 12.0f, 0.5f, 0.6f, 0.4f } })
    {
        SCOPED_TRACE (c.gain);
        // The stack is already prepared, so each setter has to redesign its filter at once;
        // nothing later in the loop would do it.
        stack.setBass (c.gain);
        stack.setMid (c.gain);
        stack.setTreble (c.gain);
        EXPECT_FLOAT_EQ (stack.lowQ, c.bassQ);
        EXPECT_FLOAT_EQ (stack.lowMidQ, c.midQ);
        EXPECT_FLOAT_EQ (stack.highQ, c.trebleQ);
        expectSameToneStackResponse (stack.lowFilter, Coefficients::makeLowShelf (rate, 200.0f, c.bassQ, gainOf (c.gain)), rate);
        // The mid switch is untouched here, so the peak belongs at 1200 Hz.
        expectSameToneStackResponse (stack.lowMidFilter, Coefficients::makePeakFilter (rate, 1200.0f, c.midQ, gainOf (c.gain)), rate);
        expectSameToneStackResponse (stack.highFilter, Coefficients::makeHighShelf (rate, 800.0f, c.trebleQ, gainOf (c.gain)), rate);
    }
}

TEST (PelmarkToneStack, MidSwitchMovesThePeakAndPrepareKeepsTheSettings)
{
    constexpr double rate = 44100.0;
    pelmark::PelmarkToneStack stack;
    stack.setMid (12.0f);          // set before the rate is known: stored, designed at prepare
    stack.setMidSwitch (true);
    stack.prepare ({ rate, 128, 1 });

    EXPECT_FLOAT_EQ (stack.lowMidFrequency, 700.0f);
    // The expected Q of 0.6 is what the gain-to-Q law gives the mid band at 12 dB.
    expectSameToneStackResponse (stack.lowMidFilter, Coefficients::makePeakFilter (rate, 700.0f, 0.6f, gainOf (12.0f)), rate);
    // At its centre a peak filter's magnitude equals its gain, which checks the design without a
    // second filter to compare with.
    EXPECT_NEAR (juce::Decibels::gainToDecibels ((float) stack.lowMidFilter.state->getMagnitudeForFrequency (700.0, rate)),
                 12.0f, 0.01f);

    // Switching after prepare moves the peak straight away and must leave gain and Q as they were.
    stack.setMidSwitch (false);
    expectSameToneStackResponse (stack.lowMidFilter, Coefficients::makePeakFilter (rate, 1200.0f, 0.6f, gainOf (12.0f)), rate);
    EXPECT_FALSE (stack.highMidEnabled);

    // Two 40 Hz high-passes (Q 0.7) close the stack.
    for (const auto& hp : stack.highPassFilters)
        expectSameToneStackResponse (hp, Coefficients::makeHighPass (rate, 40.0f, 0.7f), rate);
}

TEST (PelmarkToneStack, ProcessRunsTheBandsThenBothHighPasses)
{
    constexpr double rate = 48000.0;
    pelmark::PelmarkToneStack stack;
    // Gains away from -12, 0 and 12 dB, and different for each band, so that swapped bands would
    // show.
    stack.setBass (6.1f);
    stack.setMid (-2.7f);
    stack.setTreble (4.0f);
    stack.setMidSwitch (true);
    stack.prepare ({ rate, 512, 2 });

    auto signal = nimbral::test::makeNoise (2, 512, 0.3f);
    // Copied before the stack runs, because the stack overwrites signal in place.
    auto expected = signal;

    // The same chain built from JUCE filters directly.
    juce::dsp::IIR::Filter<float> chain[5];
    // The last two arguments of qFor are the change in Q from -12 to 12 dB and the Q at -12 dB:
    // the bass goes from 0.8 by -0.3 to 0.5.
    chain[0].coefficients = Coefficients::makeLowShelf (rate, 200.0f, pelmark::PelmarkToneStack::qFor (6.1f, -0.3f, 0.8f), gainOf (6.1f));
    chain[1].coefficients = Coefficients::makePeakFilter (rate, 700.0f, pelmark::PelmarkToneStack::qFor (-2.7f, -0.1f, 0.7f), gainOf (-2.7f));
    chain[2].coefficients = Coefficients::makeHighShelf (rate, 800.0f, pelmark::PelmarkToneStack::qFor (4.0f, -0.2f, 0.6f), gainOf (4.0f));
    chain[3].coefficients = Coefficients::makeHighPass (rate, 40.0f, 0.7f);
    chain[4].coefficients = Coefficients::makeHighPass (rate, 40.0f, 0.7f);
    for (int ch = 0; ch < 2; ++ch)
    {
        // One chain serves both channels in turn, so its memory has to be cleared or the end of
        // the first channel would leak into the start of the second.
        for (auto& f : chain)
            f.reset();
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            auto x = expected.getSample (ch, i);
            for (auto& f : chain)
                x = f.processSample (x);
            expected.setSample (ch, i, x);
        }
    }

    // The block only refers to signal's samples, so the stack's output lands in signal.
    juce::dsp::AudioBlock<float> block (signal);
    {
        // The counter lives just around the process call, which must not allocate since it stands
        // for work on the audio thread.
        nimbral::test::ScopedAllocationCounter allocations;
        stack.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_EQ (allocations.count(), 0u);
    }

    // ASSERT stops at the first wrong sample; a broken chain could otherwise report up to 1024 of
    // them.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_NEAR (signal.getSample (ch, i), expected.getSample (ch, i), 1.0e-4f) << "channel " << ch << " sample " << i;
}
