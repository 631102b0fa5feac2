/*
 * Runs the whole processor and checks what a host can observe: its description, layouts and tail,
 * then the audio under bypass, reset, odd block lengths and moving parameters. The audio tests
 * prepare a Murkvane at a given rate and block size, bring it to known settings and compare
 * samples with values worked out by hand or with a second run. The processor keeps its state
 * between render calls, so the order of set, render and reset within a test is part of what is
 * checked.
 */
#include <gtest/gtest.h>

#include "products/murkvane/tests/MurkvaneFixture.h"
#include "tests/support/AllocationCounter.h"

using namespace murkvane::test;
using namespace nimbral::test;

TEST (MurkvaneProcessor, DescribesItselfToHosts)
{
    murkvane::BrackwellProcessor p;
    EXPECT_EQ (p.getName(), "Murkvane");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.editorWasOpened);

    // The bus counts are asserted because the name checks below dereference bus 0 on either side.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);

    // Mono and stereo combine freely; a third input or six outputs must be refused.
    for (auto [in, out, supported] : { std::tuple { 1, 1, true }, std::tuple { 1, 2, true }, std::tuple { 2, 1, true },
                                       std::tuple { 3, 2, false }, std::tuple { 2, 6, false } })
        EXPECT_EQ (prepareWithLayout (p, 44100.0, 256, in, out), supported) << in << " in, " << out << " out";
}

TEST (MurkvaneProcessor, TailIsFourteenSecondsAtEveryRateAndDecay)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float decay : { 0.15f, 3.0f, 14.0f })
        {
            Murkvane m (rate, 256);
            m.settle ({ { &id::decay, decay } });
            // The reported length stays at 14 s even with Decay at 0.15 s: it does not follow the
            // setting.
            EXPECT_DOUBLE_EQ (m.processor.getTailLengthSeconds(), 14.0) << rate << " Hz, Decay " << decay;
        }
}

TEST (MurkvaneProcessor, BypassPassesTheInputAndFreezesTheChainUntilItGoesOff)
{
    // 100 ms of pre-delay at 44.1 kHz holds an impulse for 4410 samples.
    Murkvane m (44100.0, 500);
    m.makeTransparent();
    m.settle ({ { &id::predelay, 100.0f } });

    // Moves the pre-delay line on by 1000 samples in two blocks of 500, which leaves 4410 - 1000 =
    // 3410 to go.
    auto first = m.render (impulse (2, 1000, 0));
    EXPECT_LT (peak (first), 1.0e-6f) << "the impulse is still in the pre-delay";

    // Bypassed: the input comes out untouched, the line keeps the impulse.
    m.set (id::bypass, 1.0f);
    const auto input = makeNoise (2, 5000, 0.3f, 11);
    const auto bypassed = m.render (input);
    // Exact equality, with no tolerance: even a unity-gain pass through the chain could round
    // differently.
    EXPECT_EQ (maxDifference (bypassed, input), 0.0f);

    // Back on: the impulse leaves after the remaining 3410 samples of its delay.
    m.set (id::bypass, 0.0f);
    // An impulse of height 0 is plain silence, so whatever comes out was held in the line. Had the
    // line kept running through the 5000 bypassed samples, the impulse would have left during them
    // and nothing would appear here.
    auto resumed = m.render (impulse (2, 5000, 0, 0.0f));
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (firstAbove (resumed, ch, 0.1f), 3410) << ch;
        EXPECT_GT (resumed.getSample (ch, 3410), 0.5f);
    }
}

TEST (MurkvaneProcessor, BypassLeavesExtraOutputsSilentAndChangesApplyAfterIt)
{
    // Mix 0: the output is the input times the output gain.
    Murkvane m (44100.0, 256, 1, 2);
    m.settle ({ { &id::mix, 0.0f }, { &id::out, 0.0f } });

    // Bypassed through the parameter or through a caller's bypassed block, the same.
    auto signal = constant (2, 512, 0.5f);
    // Copied first because processBlockBypassed works in place, and called while the Bypass
    // parameter is still off, so that the call alone has to do the bypassing.
    auto viaBypassedCall = signal;
    juce::MidiBuffer midi;
    m.processor.processBlockBypassed (viaBypassedCall, midi);
    m.set (id::bypass, 1.0f);
    auto bypassed = m.render (signal);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (bypassed.getSample (0, i), 0.5f);
        // The buffer's second channel came in at 0.5 although the layout has one input, so 0 shows
        // that the extra output was cleared.
        ASSERT_EQ (bypassed.getSample (1, i), 0.0f);
    }
    EXPECT_EQ (maxDifference (viaBypassedCall, bypassed), 0.0f);

    // A change made while bypassed ramps in across the first block after Bypass goes off.
    m.set (id::out, -24.0f);
    m.set (id::bypass, 0.0f);
    const auto after = m.render (constant (2, 512, 1.0f));
    // -24 dB as a gain: 10^(-24/20) = 10^-1.2, about 0.063.
    const auto target = std::pow (10.0f, -1.2f);
    EXPECT_FLOAT_EQ (after.getSample (0, 0), 1.0f);
    // Sample 128 is halfway through the 256-sample block, hence halfway along the ramp: 1 + 0.5 x
    // (0.063 - 1), about 0.53. Sample 300 lies in the second block, after the ramp has ended.
    EXPECT_NEAR (after.getSample (0, 128), 1.0f + 0.5f * (target - 1.0f), 1.0e-5f);
    EXPECT_NEAR (after.getSample (0, 300), target, 1.0e-6f);
    EXPECT_NEAR (after.getSample (1, 300), target, 1.0e-6f) << "a mono input leaves as dual mono";
}

TEST (MurkvaneProcessor, ChannelLayoutsFoldAndSpreadAsExpected)
{
    const auto stereo = makeNoise (2, 4096, 0.3f, 5);

    {
        SCOPED_TRACE ("mono in, stereo out: the processed signal on both outputs");
        Murkvane m (48000.0, 512, 1, 2);
        m.settle ({ { &id::murk, 12.0f } });
        const auto out = m.render (stereo);
        // Two silent outputs would also be equal, so the signal has to be there first.
        EXPECT_GT (rms (out, 0), 0.01f);
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
    }
    {
        SCOPED_TRACE ("stereo in, mono out: left plus right");
        Murkvane m (48000.0, 512, 2, 1);
        // With Mix at 0 and Out at 0 dB nothing but the fold is left, a plain sum that is not
        // halved.
        m.settle ({ { &id::mix, 0.0f }, { &id::out, 0.0f } });
        const auto out = m.render (stereo);
        // 97 shares no factor with the block length of 512, so the checked samples fall at
        // changing offsets within the blocks.
        for (int i = 0; i < 4096; i += 97)
            ASSERT_NEAR (out.getSample (0, i), stereo.getSample (0, i) + stereo.getSample (1, i), 1.0e-6f);
    }
    {
        SCOPED_TRACE ("no input channels: the buffer is left alone");
        Murkvane m (48000.0, 512, 0, 2);
        const auto out = m.render (stereo);
        EXPECT_EQ (maxDifference (out, stereo), 0.0f);
    }
}

TEST (MurkvaneProcessor, ResetClearsThePredelayLine)
{
    Murkvane m (44100.0, 512);
    m.makeTransparent();
    // 50 ms is 2205 samples. After the 512 rendered below, an impulse that survived the reset
    // would appear at sample 1693 of the next render, well within its 4096.
    m.settle ({ { &id::predelay, 50.0f } });

    m.render (impulse (2, 512, 0));
    m.processor.reset();
    const auto after = m.render (impulse (2, 4096, 0, 0.0f));
    EXPECT_LT (peak (after), 1.0e-6f);
}

TEST (MurkvaneProcessor, BlocksLongerThanPreparedAreProcessedInPieces)
{
    const auto signal = makeNoise (2, 4000, 0.3f, 3);

    Murkvane reference (48000.0, 256);
    reference.settle ({ { &id::murk, 8.0f }, { &id::predelay, 20.0f } });
    reference.settleConvolutions();
    const auto expected = reference.render (signal, 256);

    // Settled exactly like the reference, so that the block length passed to render is the one
    // difference between the runs.
    Murkvane m (48000.0, 256);
    m.settle ({ { &id::murk, 8.0f }, { &id::predelay, 20.0f } });
    m.settleConvolutions();
    const auto out = m.render (signal, 1000);

    // Pieces of 256, 256, 256 and 232 samples against host blocks of 256: the convolutions
    // round differently, nothing more.
    EXPECT_LT (maxDifference (out, expected), 1.0e-4f);
}

TEST (MurkvaneProcessor, BlocksAllocateNothingOnceRunningAlsoWhenParametersMove)
{
    for (bool preamp : { true, false })
    {
        SCOPED_TRACE (preamp ? "PelmarkScreamer" : "DSScreamer");
        Murkvane m (48000.0, 512);
        m.settle ({ { &id::murk, 6.0f }, { &id::preamp, preamp ? 1.0f : 0.0f } });

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        // Building the noise may allocate, so fill has to run outside the counter's scope.
        auto fill = [&block] (int seed) { block.makeCopyOf (makeNoise (2, 512, 0.3f, seed)); };

        // The first blocks hand the screamer's response to its convolution.
        for (int k = 0; k < 8; ++k)
        {
            fill (k);
            m.processor.processBlock (block, midi);
        }
        juce::Thread::sleep (50);

        // The moves add up: none is taken back, so later blocks run with all the earlier changes
        // in place.
        const std::pair<const juce::String*, float> moves[] {
            { &id::murk, 14.0f }, { &id::mix, 80.0f }, { &id::out, -3.0f }, { &id::predelay, 120.0f },
            { &id::lowCutFreq, 200.0f }, { &id::highCutFreq, 6.0f }, { &id::level, 3.0f }, { &id::meat, 7.0f },
            { &id::prePostFilter, 1.0f }, { &id::decay, 2.0f }, { &id::farClose, 0.0f }, { &id::rawSmoked, 1.0f },
        };

        for (auto [parameterID, value] : moves)
        {
            m.set (*parameterID, value);
            fill (3);
            // Created after set and fill, so that the count starts with the processing. The first
            // block meets the new value, the second covers what the change leaves to do
            // afterwards.
            ScopedAllocationCounter counter;
            m.processor.processBlock (block, midi);
            m.processor.processBlock (block, midi);
            EXPECT_EQ (counter.count(), 0u) << *parameterID;
            // Leaves other threads, such as the reverb's builder, time to work before the next
            // move is counted.
            juce::Thread::sleep (10);
        }
    }
}
