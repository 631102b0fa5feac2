/*
 * Checks the band, mixer and output stages, mostly against a reference computed alongside instead
 * of stored samples: std::tanh, JUCE's compressor, or a second instance that never rests. Signals
 * are generated, cut into host-sized blocks by inBlocks and processed in place. Block order
 * matters, because the stages carry gains and filter states from one block to the next, and many
 * expectations concern the ramp in the first block. Each test builds its own stages, so no state
 * leaks between tests.
 */
#include <gtest/gtest.h>

#include "products/brontak/BrontakBandStages.h"
#include "products/brontak/BrontakOutputProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

using namespace brontak;
using namespace nimbral::test;

namespace
{
/** Renders a buffer through a buffer-processing callable in blocks. */
template <typename Fn>
void inBlocks (juce::AudioBuffer<float>& b, int block, Fn&& fn)
{
    for (int start = 0; start < b.getNumSamples(); start += block)
    {
        const int n = juce::jmin (block, b.getNumSamples() - start);
        // This buffer only refers to the samples of b, so what fn writes lands in b itself. The
        // last block may be shorter: 4800 samples in blocks of 256 end with one of 192.
        juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), b.getNumChannels(), start, n);
        fn (part);
    }
}

// The floor of -200 dB keeps silence a finite number.
float dbOf (float gain) { return juce::Decibels::gainToDecibels (gain, -200.0f); }
}

TEST (TanhForBlocks, StaysWithinAFewUnitsInTheLastPlaceOfTanh)
{
    double worst = 0.0;
    // Covers -20 to 20 in steps of 0.0001. The limit below is on the absolute error; just under 1
    // a float step is about 6e-8, so 4e-7 allows between six and seven steps.
    for (int i = -200000; i <= 200000; ++i)
    {
        const float x = (float) i * 1.0e-4f;
        worst = juce::jmax (worst, std::abs ((double) tanhForBlocks (x) - std::tanh ((double) x)));
    }
    EXPECT_LT (worst, 4.0e-7);

    // Out here tanh is 1 to within the tolerance: at 7.9 it falls short by about 2.7e-7. Huge and
    // infinite inputs must still give 1 and not NaN.
    for (float x : { 7.9f, 9.0f, 50.0f, 1.0e30f, std::numeric_limits<float>::infinity() })
    {
        EXPECT_NEAR (tanhForBlocks (x), 1.0f, 1.0e-6f) << x;
        EXPECT_NEAR (tanhForBlocks (-x), -1.0f, 1.0e-6f) << x;
    }
    EXPECT_EQ (tanhForBlocks (0.0f), 0.0f);
}

// The maximizer runs its own loop over the samples; it must still be JUCE's compressor.
TEST (GlommetMaximizer, CompressesExactlyAsJucesCompressorThenRampsItsMakeUp)
{
    struct Settings { float ratio, attack, release, threshold, makeUp; };
    for (auto s : { Settings { 70.0f, 50.0f, 250.0f, -15.0f, 14.0f }, Settings { 200.0f, 1.0f, 250.0f, -24.0f, 15.6f },
                    Settings { 200.0f, 0.0f, 250.0f, 0.0f, 0.0f } })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (s.threshold) + " dB, " + juce::String (channels) + " channels");
            GlommetMaximizer ours (s.ratio, s.attack, s.release, s.threshold);
            ours.prepareMaximizer (test::specFor (48000.0, 256, channels));
            ours.outputGainDb = s.makeUp;

            juce::dsp::Compressor<float> juces;
            juces.prepare (test::specFor (48000.0, 256, channels));
            juces.setRatio (s.ratio);
            juces.setAttack (s.attack);
            juces.setRelease (s.release);
            juces.setThreshold (s.threshold);

            auto signal = makePluck (channels, 4800, 48000.0, 55.0, 1.5f);
            auto expected = signal;
            float lastMakeUp = 0.0f;
            inBlocks (expected, 256, [&] (juce::AudioBuffer<float>& part)
            {
                juce::dsp::AudioBlock<float> block (part);
                juces.process (juce::dsp::ProcessContextReplacing<float> (block));
                const float makeUp = juce::Decibels::decibelsToGain (s.makeUp);
                // The make-up comes after the compression. It climbs from 0 in the first block;
                // later blocks ramp between equal gains and so are constant, about 5.01 for 14 dB.
                part.applyGainRamp (0, part.getNumSamples(), lastMakeUp, makeUp);
                lastMakeUp = makeUp;
            });
            inBlocks (signal, 256, [&] (juce::AudioBuffer<float>& part) { ours.processBuffer (part); });

            // Equality is exact, so even reordering the float arithmetic in the maximizer's loop
            // can fail this test.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    ASSERT_EQ (signal.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;
        }
}

namespace
{
/** A rectifier at 48 kHz whose gain follows `gainAt (block index)`. */
juce::AudioBuffer<float> rectify (bool rests, const std::function<float (int)>& gainAt, int block = 128)
{
    GlommetRectifier r;
    r.restsWhileSilent = rests;
    r.prepareRectifier (test::specFor (48000.0, block));

    auto signal = makePluck (2, 48000, 48000.0, 41.2, 0.6f);
    // Channel 0 alone gets the extra 97 Hz tone, so that the two channels do not rest on the pluck
    // alone.
    signal.addFrom (0, 0, makeSine (1, 48000, 48000.0, 97.0, 0.2f), 0, 0, 48000);
    int k = 0;
    inBlocks (signal, block, [&] (juce::AudioBuffer<float>& part)
    {
        r.gain = gainAt (k++);
        r.processBuffer (part);
    });
    return signal;
}
}

TEST (GlommetRectifier, RestsWhileSilentAndResumesAsIfItHadRunAllAlong)
{
    // Growl 4 for a while, off, then on again: the rectifier that rests must, once it has
    // caught up, give what the one that always runs gives, to within what a different host
    // block size alone changes (its oversampler and filters snap tiny states to zero at the
    // end of each block, as JUCE's do, so the output depends on where blocks end, by some
    // 1e-5 of full scale).
    auto gain = [] (int k) { return k < 40 ? 4.0f : (k < 120 ? 0.0f : 4.0f); };
    const auto always = rectify (false, gain);
    const auto resting = rectify (true, gain);

    // The gain returns at block 120, sample 15360. Catching up is given 25 ms, 1200 samples, which
    // puts caughtUp at 16560.
    const int resumed = 120 * 128;
    const int caughtUp = resumed + (int) (0.025 * 48000.0);
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 40 * 128; ++i)
            ASSERT_EQ (resting.getSample (c, i), always.getSample (c, i)) << "before the rest, sample " << i;
        // Block 40 is left out because it fades from gain 4 to 0; from sample 5248 on the output
        // must be exactly zero.
        for (int i = 41 * 128; i < resumed; ++i)
            ASSERT_EQ (resting.getSample (c, i), 0.0f) << "while resting, sample " << i;
        // Starts one block after the catch-up, at sample 16688, to leave out the fade-in, where
        // the two are meant to differ.
        for (int i = caughtUp + 128; i < resting.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (resting.getSample (c, i) - always.getSample (c, i)));
    }
    // Without this, two silent outputs would pass the comparison.
    EXPECT_GT (peak (always), 0.1f);
    EXPECT_LT (worst, 1.0e-4f);

    // While it catches up the growl stays silent, then fades in from 0 across one block.
    for (int i = resumed; i < resumed + 512; ++i)
        ASSERT_EQ (resting.getSample (0, i), 0.0f) << i;
    EXPECT_GT (std::abs (resting.getSample (0, caughtUp + 300)), 0.0f);
}

TEST (GlommetRectifier, GainZeroAddsNothingAndTheFirstBlockFadesIn)
{
    const auto silent = rectify (false, [] (int) { return 0.0f; });
    EXPECT_EQ (peak (silent), 0.0f);

    // From the last gain (0 before the first block) to the new one across the block.
    GlommetRectifier r;
    r.prepareRectifier (test::specFor (48000.0, 1024));
    r.gain = 2.0f;
    auto tone = makeSine (1, 1024, 48000.0, 110.0, 0.5f);
    r.processBuffer (tone);
    EXPECT_EQ (tone.getSample (0, 0), 0.0f);
    // Both are views into tone, its first and last quarter. A straight ramp from 0 to 2 stays
    // below 0.5 in the first and runs from 1.5 to 2 in the last.
    juce::AudioBuffer<float> start (tone.getArrayOfWritePointers(), 1, 0, 256), end (tone.getArrayOfWritePointers(), 1, 768, 256);
    EXPECT_GT (peak (end), 4.0f * peak (start));
    EXPECT_GT (peak (end), 0.05f);
    // The gain reached is kept as the start of the next block's ramp.
    EXPECT_FLOAT_EQ (r.lastGain, 2.0f);
}

TEST (BrontakBandStages, GrowlAndMaximizerSetThresholdMakeUpAndGain)
{
    test::ParameterTreeHost host;
    BrontakBassProcessor bass (host.tree);
    BrontakMidProcessor mid (host.tree);
    for (auto* stage : { static_cast<BrontakBandProcessor*> (&bass), static_cast<BrontakBandProcessor*> (&mid) })
        stage->prepareProcessor (test::specFor (48000.0));

    // Maximizer 0: threshold 0 dB; make-up 0 dB less 0.2 dB per growl step.
    EXPECT_FLOAT_EQ (bass.maximizer.thresholdSetting, 0.0f);
    EXPECT_FLOAT_EQ (mid.maximizer.outputGainDb, 0.0f);
    EXPECT_FLOAT_EQ (bass.growl.gain, 0.0f);

    host.set (ParameterIDs::bassMaximizer, 10.0f);
    host.set (ParameterIDs::midMaximizer, 10.0f);
    host.set (ParameterIDs::bassGrowl, 5.0f);
    host.set (ParameterIDs::midGrowl, 2.0f);
    // The stages take over the new parameter values in this call, so it must come before the
    // expectations.
    bass.updateFromParameters();
    mid.updateFromParameters();

    EXPECT_FLOAT_EQ (bass.maximizer.thresholdSetting, -30.0f);
    EXPECT_FLOAT_EQ (mid.maximizer.thresholdSetting, -30.0f);
    // Both bands reach a threshold of -30 dB at maximizer 10, but the make-up differs: 30 dB for
    // bass and 10 dB for mid. Growl then takes off 5 x 0.2 = 1 dB and 2 x 0.2 = 0.4 dB.
    EXPECT_FLOAT_EQ (bass.maximizer.outputGainDb, 30.0f - 1.0f);
    EXPECT_FLOAT_EQ (mid.maximizer.outputGainDb, 10.0f - 0.4f);
    EXPECT_FLOAT_EQ (bass.growl.gain, 5.0f);
    EXPECT_FLOAT_EQ (mid.growl.gain, 2.0f);
    // thresholdSetting is in dB, while threshold is the linear gain, here about 0.0316.
    EXPECT_NEAR (bass.maximizer.threshold, juce::Decibels::decibelsToGain (-30.0f), 1.0e-7f);
}

TEST (BrontakBandStages, GrowlTurnedUpLaterSoundsAsIfItHadRunAllAlong)
{
    auto run = [] (bool rests)
    {
        test::ParameterTreeHost host;
        BrontakBassProcessor bass (host.tree);
        bass.growl.restsWhileSilent = rests;
        bass.prepareProcessor (test::specFor (48000.0, 256));
        auto signal = makePluck (2, 48000, 48000.0, 41.2, 0.6f);
        int k = 0;
        inBlocks (signal, 256, [&] (juce::AudioBuffer<float>& part)
        {
            // Growl comes on at the 61st block, sample 15360. Nothing here calls
            // updateFromParameters, so processBand has to pick up the change itself.
            if (k++ == 60)
                host.set (ParameterIDs::bassGrowl, 3.0f);
            bass.processBand (part);
        });
        return signal;
    };

    const auto always = run (false), resting = run (true);
    float worst = 0.0f;
    // Skips 2400 samples, 50 ms, after the change, to leave room for the catch-up and the fade-in;
    // comparison starts at sample 17760.
    for (int c = 0; c < 2; ++c)
        for (int i = 60 * 256 + 2400; i < always.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (resting.getSample (c, i) - always.getSample (c, i)));
    EXPECT_LT (worst, 1.0e-4f);
    EXPECT_GT (peak (always), 0.1f);
}

TEST (BrontakBandStages, BandFadesInOverItsFirstBlockAndRunsWithoutAllocating)
{
    test::ParameterTreeHost host;
    host.set (ParameterIDs::bassGrowl, 3.0f);
    host.set (ParameterIDs::bassMaximizer, 4.0f);
    BrontakBassProcessor bass (host.tree);
    bass.prepareProcessor (test::specFor (48000.0, 512));

    auto band = makeSine (2, 512, 48000.0, 60.0, 0.3f);
    bass.processBand (band);
    EXPECT_EQ (band.getSample (0, 0), 0.0f); // the make-up ramps from -100 dB
    EXPECT_TRUE (allFiniteAndNormal (band));

    auto next = makeSine (2, 512, 48000.0, 60.0, 0.3f);
    // Created after the first block and after the test's own buffer, so that only the four
    // processBand calls are counted. They reuse one buffer, since its content does not matter
    // here.
    ScopedAllocationCounter counter;
    for (int i = 0; i < 4; ++i)
        bass.processBand (next);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (BrontakMixer, WeightsAreTheAmountsInPercent)
{
    test::ParameterTreeHost host;
    BrontakMixerProcessor mixer (host.tree);
    mixer.prepareProcessor (test::specFor (48000.0));

    juce::AudioBuffer<float> a (1, 8), b (1, 8), c (1, 8);
    auto applyToOnes = [&]
    {
        // With every input at 1, a sample read afterwards is the gain that its band received. The
        // buffers are refilled each time because apply works in place.
        for (auto* buf : { &a, &b, &c })
            juce::FloatVectorOperations::fill (buf->getWritePointer (0), 1.0f, 8);
        mixer.updateFromParameters();
        mixer.bandMix.apply (a, b, c);
    };

    // Defaults 100, 100, 100: each band at one third once the ramp from 1 has run.
    applyToOnes();
    applyToOnes();
    EXPECT_NEAR (a.getSample (0, 7), 1.0f / 3.0f, 1.0e-6f);
    EXPECT_NEAR (c.getSample (0, 7), 1.0f / 3.0f, 1.0e-6f);

    host.set (ParameterIDs::bassAmount, 150.0f);
    host.set (ParameterIDs::midAmount, 0.0f);
    host.set (ParameterIDs::trebleAmount, 0.0f);
    applyToOnes();
    applyToOnes();
    // The weights are divided by their sum: 1.5 / 1.5 gives 1, although weights[0] itself holds
    // 1.5. In the default case above it is 1 / 3.
    EXPECT_FLOAT_EQ (a.getSample (0, 7), 1.0f);
    EXPECT_FLOAT_EQ (b.getSample (0, 7), 0.0f);
    EXPECT_FLOAT_EQ (mixer.bandMix.weights[0], 1.5f);

    host.set (ParameterIDs::bassAmount, 0.0f);
    mixer.updateFromParameters();
    // With all three amounts at 0 there is no sum to divide by, and hasWeight reports that case.
    EXPECT_FALSE (mixer.bandMix.hasWeight());
}

TEST (BrontakOutput, LevelThenLimiterWithMakeUpFromTheThreshold)
{
    struct Case { float threshold, level, inputPeak, expectedPeakDb, tolerance; };
    // 0 dB: peaks above full scale pressed towards it; -24 dB: held near -24 and lifted by
    // 15.6 dB; -48 dB of level: 0.00398 before the limiter.
    for (auto c : { Case { 0.0f, 0.0f, 2.0f, 0.0f, 0.6f }, Case { -24.0f, 0.0f, 0.9f, -8.4f, 0.8f },
                    Case { 0.0f, -48.0f, 0.5f, -54.0f, 0.1f } })
    {
        SCOPED_TRACE (juce::String (c.threshold) + " dB threshold, " + juce::String (c.level) + " dB level");
        test::ParameterTreeHost host;
        host.set (ParameterIDs::outputLimiterThreshold, c.threshold);
        host.set (ParameterIDs::outputLevel, c.level);
        BrontakOutputProcessor output (host.tree);
        output.prepareProcessor (test::specFor (48000.0, 480));
        EXPECT_FLOAT_EQ (output.limiter.outputGainDb, -0.65f * c.threshold);

        auto tone = makeSine (2, 48000, 48000.0, 100.0, c.inputPeak);
        inBlocks (tone, 480, [&] (juce::AudioBuffer<float>& part)
        {
            output.updateFromParameters();
            output.processOutput (part);
        });

        // The first block fades in from silence; the last quarter second is settled.
        EXPECT_EQ (tone.getSample (0, 0), 0.0f);
        // A view of the last 12000 samples, from 36000 on, so the fade-in and the limiter's first
        // reaction do not count towards the peak.
        juce::AudioBuffer<float> tail (tone.getArrayOfWritePointers(), 2, 36000, 12000);
        EXPECT_NEAR (dbOf (peak (tail)), c.expectedPeakDb, c.tolerance);
    }
}

