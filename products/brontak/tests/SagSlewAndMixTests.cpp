/*
 * Checks a slew limiter, whose per-sample steps follow the sample rate, and a three-buffer mix
 * that ramps its gains to normalised weights. Both carry state from one call to the next, the last
 * output in one and the last gains in the other. The tests write or read that state directly
 * instead of inferring it from long signals.
 */
#include <gtest/gtest.h>

#include "products/brontak/BrontakSagSlewProcessor.h"
#include "products/brontak/WeightedTripleMix.h"
#include "products/brontak/tests/StageFixture.h"

using namespace brontak;

namespace
{
// Seeds the slew's memory with the start value, feeds a constant target and returns the one-based
// count of samples until the output equals it. Exact comparison works because the final step is
// clamped to the target; -1 means 100 samples were not enough.
int samplesToReach (GlommetSlew& slew, float from, float to)
{
    slew.lastOutput = { from, from };
    juce::AudioBuffer<float> b (1, 100);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), to, 100);
    juce::dsp::AudioBlock<float> block (b);
    slew.process (juce::dsp::ProcessContextReplacing<float> (block));
    for (int i = 0; i < 100; ++i)
        if (b.getSample (0, i) == to)
            return i + 1;
    return -1;
}
}

TEST (GlommetSlew, StepsScaleWithRateAndLimitRiseAndFall)
{
    GlommetSlew slew;
    slew.prepare (test::specFor (44100.0));
    EXPECT_NEAR (slew.riseStep, 0.063909f, 1.0e-6f);
    EXPECT_NEAR (slew.fallStep, 0.025443f, 1.0e-6f);

    // 15 steps and a final clamp up; 40 samples down.
    EXPECT_EQ (samplesToReach (slew, 0.0f, 1.0f), 16);
    EXPECT_EQ (samplesToReach (slew, 1.0f, 0.0f), 40);

    for (double rate : { 48000.0, 96000.0 })
    {
        // Step times rate is the slope in units per second, which must not change with the rate:
        // 2818.4 / 48000 gives a rise step of about 0.0587.
        slew.prepare (test::specFor (rate));
        EXPECT_NEAR (slew.riseStep * rate, 2818.4, 0.5);
        EXPECT_NEAR (slew.fallStep * rate, 1122.0, 0.5);
    }
}

TEST (GlommetSlew, SlowSignalPassesAndMemorySurvivesPrepareAndBlocks)
{
    test::ParameterTreeHost host;
    BrontakSagSlewProcessor stage (host.tree);
    stage.prepareProcessor (test::specFor (48000.0));

    // 50 Hz at 0.5 peak rises at most 157 units/s, far under both limits.
    auto sine = juce::AudioBuffer<float> (2, 4800);
    for (int i = 0; i < 4800; ++i)
        for (int c = 0; c < 2; ++c)
            sine.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 50.0 * i / 48000.0));
    auto processed = sine;
    // Blocks of 7 samples make the carried memory matter: climbing from zero to the 0.5 peak would
    // take nine rise steps, more than one block holds.
    test::processInBlocks (stage, processed, 7);
    for (int i = 0; i < 4800; ++i)
        ASSERT_FLOAT_EQ (processed.getSample (1, i), sine.getSample (1, i));

    stage.slew.lastOutput = { 0.3f, -0.2f };
    stage.prepareProcessor (test::specFor (96000.0));
    stage.reset();
    EXPECT_FLOAT_EQ (stage.slew.lastOutput[0], 0.3f);
    EXPECT_FLOAT_EQ (stage.slew.lastOutput[1], -0.2f);
}

TEST (WeightedTripleMix, RampsToNormalisedWeightsAndSkipsAllZero)
{
    WeightedTripleMix mix;
    juce::AudioBuffer<float> a (2, 4), b (2, 4), c (2, 4);
    for (auto* buf : { &a, &b, &c })
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buf->getWritePointer (ch), 1.0f, 4);

    mix.weights = { 1.0f, 0.0f, 1.0f };
    mix.apply (a, b, c);
    // From the last gains (1) to 0.5, 0, 0.5 over four samples.
    EXPECT_FLOAT_EQ (a.getSample (1, 0), 1.0f);
    EXPECT_FLOAT_EQ (a.getSample (1, 2), 0.75f);
    // The ramp lowers b by 0.25 a sample (1, 0.75, 0.5, 0.25), so the target 0 is reached only
    // after the block's last sample and shows in lastGains.
    EXPECT_FLOAT_EQ (b.getSample (0, 3), 0.25f);
    EXPECT_FLOAT_EQ (mix.lastGains[0], 0.5f);
    EXPECT_FLOAT_EQ (mix.lastGains[1], 0.0f);
    EXPECT_FLOAT_EQ (mix.lastGains[2], 0.5f);

    mix.weights = { 0.0f, 0.0f, 0.0f };
    auto before = a;
    mix.apply (a, b, c);
    EXPECT_FLOAT_EQ (a.getSample (0, 3), before.getSample (0, 3));
    EXPECT_FLOAT_EQ (mix.lastGains[0], 0.5f);
}
