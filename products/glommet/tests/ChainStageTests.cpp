/*
 * Runs the chain stages one at a time on constant or hand-set buffers, so that expected samples
 * can be worked out on paper. Stages with memory take it in two ways: the gain ramp and the
 * crossfade get the last block's value by reference and leave the new one there, while the two
 * limiters are objects that keep envelope or slew state between calls. The limiters need
 * setSampleRate before process, because their coefficients depend on the rate. The last tests
 * cover the plain functions: make-up gain, growl shaping and the routing of input channels to the
 * band paths.
 */
#include "products/glommet/GlommetChainStages.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace glommet;

namespace
{
// A new AudioBuffer holds uninitialised samples, so the fill must reach every channel. With a
// value of 1 the processed samples are the applied gains themselves.
juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

float dB (float decibels) { return std::pow (10.0f, decibels / 20.0f); }
}

TEST (GlommetChainStages, DecibelRampGoesLinearlyInGainOverOneBlockThenHolds)
{
    float previous = -6.0f;
    auto b = constant (2, 100, 1.0f);
    rampGainInDecibels (b, previous, 0.0f);

    EXPECT_FLOAT_EQ (previous, 0.0f);
    // The step divides by the block length, not by length minus one, so sample 99 is still one
    // step short (about 0.995) and the next block starts exactly on the target. Sample 50 tells
    // the law apart: linear in gain gives about 0.75, linear in decibels would give about 0.71.
    const float g0 = dB (-6.0f), step = (1.0f - g0) / 100.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i : { 0, 1, 50, 99 })
            EXPECT_NEAR (b.getSample (ch, i), g0 + (float) i * step, 1.0e-6f) << ch << " / " << i;

    // Unchanged: a constant factor; -100 dB and below: silence.
    auto c = constant (1, 10, 1.0f);
    float held = -12.0f;
    rampGainInDecibels (c, held, -12.0f);
    EXPECT_NEAR (c.getSample (0, 0), dB (-12.0f), 1.0e-6f);
    EXPECT_NEAR (c.getSample (0, 9), dB (-12.0f), 1.0e-6f);

    auto d = constant (1, 10, 1.0f);
    // The check is for exact zero: -100 dB taken literally would leave a gain of 0.00001.
    float silent = -100.0f;
    rampGainInDecibels (d, silent, -120.0f);
    EXPECT_EQ (d.getMagnitude (0, 10), 0.0f);

    // From silence the ramp starts at 0.
    auto e = constant (1, 4, 1.0f);
    float fromSilence = -100.0f;
    rampGainInDecibels (e, fromSilence, 0.0f);
    EXPECT_FLOAT_EQ (e.getSample (0, 0), 0.0f);
    EXPECT_FLOAT_EQ (e.getSample (0, 2), 0.5f);
}

TEST (GlommetChainStages, CrossfadePairRampsOnlyAChangedMix)
{
    // The first buffer gets the mix and the second gets one minus the mix. From 0.25 to 0.75 over
    // 8 samples, sample 4 is 0.25 + 4 * 0.5 / 8 = 0.5, where both are equal.
    float previous = 0.25f;
    auto a = constant (2, 8, 1.0f), b = constant (2, 8, 1.0f);
    crossfadePair (0.75f, previous, a, b);
    EXPECT_FLOAT_EQ (previous, 0.75f);
    EXPECT_FLOAT_EQ (a.getSample (0, 0), 0.25f);
    EXPECT_FLOAT_EQ (b.getSample (1, 0), 0.75f);
    EXPECT_NEAR (a.getSample (1, 4), 0.5f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 4), 0.5f, 1.0e-6f);
    EXPECT_NEAR (a.getSample (0, 7), 0.25f + 7.0f * 0.5f / 8.0f, 1.0e-6f);

    auto c = constant (1, 8, 1.0f), d = constant (1, 8, 1.0f);
    // The call above left 0.75 in previous, so this block has no ramp and holds 0.75 and 0.25 from
    // first sample to last.
    crossfadePair (0.75f, previous, c, d);
    EXPECT_FLOAT_EQ (c.getSample (0, 0), 0.75f);
    EXPECT_FLOAT_EQ (d.getSample (0, 7), 0.25f);

    // The drive mix at 100 keeps only A, at 0 only B.
    auto e = constant (1, 8, 1.0f), f = constant (1, 8, 1.0f);
    float full = 1.0f;
    crossfadePair (1.0f, full, e, f);
    EXPECT_EQ (f.getMagnitude (0, 8), 0.0f);
    EXPECT_FLOAT_EQ (e.getSample (0, 3), 1.0f);
}

TEST (GlommetChainStages, EnvelopeLimitersFollowTheirTimesAndRatios)
{
    const float rate = 48000.0f;

    struct Case
    {
        EnvelopeLimiterTimes times;
        // The exponent is one minus the inverse of the ratio: a ratio of 80 gives 0.9875.
        double riseSeconds, fallSeconds, exponent;
    };
    const Case cases[] { { trebleLimiterTimes, 0.06, 0.15, 1.0 - 1.0 / 80.0 },
                         { bassLimiterTimes, 0.05, 0.25, 1.0 - 1.0 / 70.0 },
                         { outputLimiterTimes, 0.001, 0.25, 1.0 - 1.0 / 200.0 } };

    for (const auto& c : cases)
    {
        EnvelopeLimiter limiter (c.times);
        limiter.setSampleRate (rate);
        // The coefficient is the share of the distance kept per sample. For 0.06 s at 48 kHz it is
        // exp (-2 pi / 2880), about 0.9978.
        EXPECT_NEAR (limiter.rise, std::exp (-juce::MathConstants<double>::twoPi / (c.riseSeconds * rate)), 1.0e-6);
        EXPECT_NEAR (limiter.fall, std::exp (-juce::MathConstants<double>::twoPi / (c.fallSeconds * rate)), 1.0e-6);
        EXPECT_NEAR (limiter.times.exponent, c.exponent, 1.0e-7);

        // Below the threshold nothing changes.
        limiter.threshold = 0.5f;
        auto quiet = constant (2, 2000, 0.4f);
        limiter.process (quiet, 2);
        EXPECT_FLOAT_EQ (quiet.getSample (0, 1999), 0.4f);
        EXPECT_FLOAT_EQ (quiet.getSample (1, 1999), 0.4f);

        // Above it, once the envelope has settled on the level, the sample is scaled by
        // (e / T)^-k: nearly down to the threshold.
        auto loud = constant (2, (int) rate * 2, 2.0f);
        // Two seconds is far longer than the slowest rise of 0.06 s, so the envelope, carried on
        // from the quiet buffer, has time to settle.
        limiter.process (loud, 2);
        const float e = limiter.envelope[0];
        EXPECT_NEAR (e, 2.0f, 1.0e-3f);
        // For the 0.9875 exponent: 2 * 4^-0.9875 is about 0.509, just above the threshold of 0.5.
        EXPECT_NEAR (loud.getSample (0, loud.getNumSamples() - 1), 2.0f * std::pow (e / 0.5f, -(float) c.exponent), 1.0e-4f);
    }
}

TEST (GlommetChainStages, EnvelopeLimiterStepIsTheStoredLaw)
{
    EnvelopeLimiter limiter (outputLimiterTimes);
    limiter.setSampleRate (44100.0f);
    limiter.threshold = 0.01f;

    // One rising step, then two falling ones. The first sample lifts the envelope only to about
    // 0.066, but that is above the 0.05 magnitude of the second, which therefore uses the fall
    // coefficient.
    juce::AudioBuffer<float> b (1, 3);
    b.setSample (0, 0, 0.5f);
    b.setSample (0, 1, -0.05f);
    b.setSample (0, 2, 0.0f);
    limiter.process (b, 1);

    // Rising: e = (0 - 0.5) a + 0.5; falling: e = (e - 0.05) r + 0.05.
    const float e1 = (0.0f - 0.5f) * limiter.rise + 0.5f;
    const float e2 = (e1 - 0.05f) * limiter.fall + 0.05f;
    EXPECT_FLOAT_EQ (limiter.envelope[0], (e2 - 0.0f) * limiter.fall);
    // The power law below applies only above the threshold, so the expected value for sample 1
    // depends on this.
    ASSERT_GT (e2, 0.01f);
    EXPECT_NEAR (b.getSample (0, 0), 0.5f * std::pow (e1 / 0.01f, -0.995f), 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 1), -0.05f * std::pow (e2 / 0.01f, -0.995f), 1.0e-6f);
    // A mono call leaves the second envelope alone; a one-channel buffer is never overrun.
    EXPECT_EQ (limiter.envelope[1], 0.0f);
    limiter.process (b, 2);
    EXPECT_EQ (limiter.envelope[1], 0.0f);
}

TEST (GlommetChainStages, SlewLimiterStepsAndItsBypassForTheFirstModel)
{
    SlewLimiter slew;
    slew.setSampleRate (44100.0f);
    EXPECT_NEAR (slew.rise, 2818.38f / 44100.0f, 1.0e-5f);
    EXPECT_NEAR (slew.fall, 1122.02f / 44100.0f, 1.0e-5f);

    // A step up is followed at the rise rate, a step down at the fall rate, never overshot.
    juce::AudioBuffer<float> b (2, 200);
    for (int i = 0; i < 200; ++i)
    {
        b.setSample (0, i, i < 100 ? 1.0f : -1.0f);
        // 0.01 is smaller than one rise step (about 0.064), so this channel reaches its input at
        // once and also shows that channel 0 does not affect it.
        b.setSample (1, i, 0.01f);
    }
    juce::dsp::AudioBlock<float> block (b);
    slew.process (block);

    EXPECT_NEAR (b.getSample (0, 0), slew.rise, 1.0e-7f);
    EXPECT_NEAR (b.getSample (0, 9), 10.0f * slew.rise, 1.0e-6f);
    // At about 0.064 per sample the level 1 is reached on the 16th sample.
    EXPECT_FLOAT_EQ (b.getSample (0, 30), 1.0f); // reached, not overshot
    EXPECT_NEAR (b.getSample (0, 100), 1.0f - slew.fall, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 101), 1.0f - 2.0f * slew.fall, 1.0e-6f);
    EXPECT_FLOAT_EQ (b.getSample (1, 199), 0.01f);
    // Zero tolerance: the state is the last output sample, from which the next block continues.
    EXPECT_NEAR (slew.state[0], b.getSample (0, 199), 0.0f);

    // Model 1 with trebleGain 5 (t = 9.5) skips the limiter, with 6 (t = 11.4) it runs;
    // every other model always runs it.
    EXPECT_FLOAT_EQ (trebleDrive (5.0f), 9.5f);
    EXPECT_FALSE (slewLimiterRuns (1, trebleDrive (5.0f)));
    EXPECT_TRUE (slewLimiterRuns (1, trebleDrive (6.0f)));
    for (int model : { 2, 3, 4 })
        EXPECT_TRUE (slewLimiterRuns (model, trebleDrive (0.0f)));
}

TEST (GlommetChainStages, DriveMakeUpInDecibelsByModel)
{
    for (float trebleGain : { 0.0f, 1.0f, 7.5f, 20.0f })
    {
        // Half of the drive is 0.95 * trebleGain, so models 1 and 2 lose that many decibels and
        // model 3 half as many. At 20 this gives -13 dB for model 1 and -6.5 dB for model 3.
        const float halfT = trebleDrive (trebleGain) / 2.0f;
        auto inDb = [&] (int model) { return 20.0f * std::log10 (driveMakeUpGain (model, halfT)); };
        EXPECT_NEAR (inDb (1), -0.95f * trebleGain + 6.0f, 1.0e-4f);
        EXPECT_NEAR (inDb (2), -0.95f * trebleGain + 8.0f, 1.0e-4f);
        EXPECT_NEAR (inDb (3), -0.475f * trebleGain + 3.0f, 1.0e-4f);
        EXPECT_NEAR (inDb (4), 30.0f, 1.0e-4f);
        // Numbers outside 1 to 4 get a fixed 3 dB, whatever the drive.
        EXPECT_NEAR (inDb (0), 3.0f, 1.0e-4f);
        EXPECT_NEAR (inDb (5), 3.0f, 1.0e-4f);
    }
}

TEST (GlommetChainStages, GrowlIsAScaledSquaredTanhOnTheOutputChannels)
{
    juce::AudioBuffer<float> b (2, 3);
    const float xs[] { -0.8f, 0.0f, 0.3f };
    for (int i = 0; i < 3; ++i)
        b.setSample (0, i, xs[i]), b.setSample (1, i, xs[i]);

    shapeGrowl (b, 1, 0.7f);
    for (int i = 0; i < 3; ++i)
    {
        // Squaring drops the sign, so the result is never negative: -0.8 gives 0.7 * tanh
        // (-1.2)^2, about 0.486.
        const double th = std::tanh (1.5 * xs[i]);
        EXPECT_NEAR (b.getSample (0, i), 0.7 * th * th, 1.0e-7);
        EXPECT_FLOAT_EQ (b.getSample (1, i), xs[i]); // beyond the output channels: untouched
    }
}

TEST (GlommetChainStages, BandSplitRoutesEveryLayoutWithoutReadingMissingChannels)
{
    juce::AudioBuffer<float> treble, bass, output;
    // The same three buffers serve all cases, whose channel counts go 2, 1, 2, 1, so the split has
    // to resize them both down and back up.
    for (auto* b : { &treble, &bass, &output })
        b->setSize (2, 16);

    struct Case
    {
        int inputs, outputs, bufferChannels, expectedChannels;
        // Mono input is copied to both sides; stereo into mono is a plain sum, 0.25 + 0.5 = 0.75,
        // without halving. The right value is not checked for mono paths.
        float left, right; // expected path channels 0 and 1
    };
    // The host buffer holds max(in, out) channels; its input channels are 0.25 and 0.5.
    const Case cases[] { { 1, 2, 2, 2, 0.25f, 0.25f },
                         { 2, 1, 2, 1, 0.75f, 0.0f },
                         { 2, 2, 2, 2, 0.25f, 0.5f },
                         { 1, 1, 1, 1, 0.25f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out");
        juce::AudioBuffer<float> input (c.bufferChannels, 16);
        // With one input and two outputs, channel 1 stays at zero here. A split that read it would
        // give 0 on the right instead of 0.25.
        input.clear();
        juce::FloatVectorOperations::fill (input.getWritePointer (0), 0.25f, 16);
        if (c.inputs > 1)
            juce::FloatVectorOperations::fill (input.getWritePointer (1), 0.5f, 16);

        splitInputToBands (input, c.inputs, c.outputs, treble, bass, output);

        for (auto* path : { &treble, &bass })
        {
            // An assert, because reading a sample from a channel that does not exist would be out
            // of bounds.
            ASSERT_EQ (path->getNumChannels(), c.expectedChannels);
            ASSERT_EQ (path->getNumSamples(), 16);
            EXPECT_FLOAT_EQ (path->getSample (0, 15), c.left);
            if (c.expectedChannels > 1)
                EXPECT_FLOAT_EQ (path->getSample (1, 15), c.right);
        }
        EXPECT_EQ (output.getNumChannels(), c.expectedChannels);
        // setSize does not zero new samples, so the silence has to come from the split itself.
        EXPECT_EQ (output.getMagnitude (0, 16), 0.0f);
    }
}
