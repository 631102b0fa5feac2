/*
 * Pins down the curve of asymmetricSoftClip, then uses it as the reference for shapeBlock. The
 * curve is checked at chosen points against formulas for its two knees, and by a fine sweep for
 * jumps, direction and slope. shapeBlock, which applies a gain, a curve and an optional second
 * gain in one pass, is compared with the same three steps done separately and with the scalar
 * curve sample by sample.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralShaper.h"
#include "framework/dsp/tests/DspTestHelpers.h"

TEST (AsymmetricSoftClip, TableAtAndAroundTheKnees)
{
    // The knee between -1.7 and -0.3. At x = -1.7, a is -1.4 and the result 0.7 - 1.4 - 0.3 = -1,
    // where the slope 1 + 2a / 2.8 reaches 0.
    auto lower = [] (float x) { const float a = x + 0.3f; return a * a / 2.8f + a - 0.3f; };
    // The knee between 0.9 and 1.1. At x = 1.1, a is 0.2 and the result 0.2 - 0.1 + 0.9 = 1. The
    // table is compared exactly, so the constants and the order of operations here matter to the
    // last bit.
    auto upper = [] (float x) { const float a = x - 0.9f; return a - a * a / 0.4000001f + 0.9f; };

    const std::pair<float, float> table[] {
        { -5.0f, -1.0f }, { -1.7f, -1.0f }, { -1.69f, lower (-1.69f) }, { -1.0f, lower (-1.0f) },
        { -0.31f, lower (-0.31f) }, { -0.3f, -0.3f }, { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.9f, 0.9f },
        { 0.91f, upper (0.91f) }, { 1.0f, upper (1.0f) }, { 1.09f, upper (1.09f) }, { 1.1f, 1.0f }, { 5.0f, 1.0f },
    };

    for (auto [x, y] : table)
        EXPECT_EQ (asymmetricSoftClip (x), y) << "x = " << x;

    // Spot values of the knees, independent of the formulas above.
    EXPECT_NEAR (asymmetricSoftClip (-1.0f), -0.825f, 1.0e-6f);
    EXPECT_NEAR (asymmetricSoftClip (1.0f), 0.975f, 1.0e-6f);
}

TEST (AsymmetricSoftClip, ContinuousMonotonicAndFlatAtTheRails)
{
    float previous = asymmetricSoftClip (-3.0f);

    // The slope is at most 1, so a step of 1e-4 moves the output by about 1e-4 at most; the jump
    // limit of 1e-3 leaves tenfold room.
    for (float x = -3.0f; x <= 3.0f; x += 1.0e-4f)
    {
        const auto y = asymmetricSoftClip (x);
        EXPECT_GE (y, previous - 1.0e-6f) << x;
        EXPECT_LT (std::abs (y - previous), 1.0e-3f) << "jump at " << x;
        EXPECT_LE (std::abs (y), 1.0f + 1.0e-6f);
        previous = y;
    }

    // Zero slope where the knees meet the rails, unit slope in the linear part.
    const float h = 1.0e-3f;
    // Over h the lower knee rises by h * h / 2.8, an average slope of about 3.6e-4.
    EXPECT_NEAR ((asymmetricSoftClip (-1.7f + h) - asymmetricSoftClip (-1.7f)) / h, 0.0f, 2.0e-3f);
    // This knee bends seven times as sharply (0.4 against 2.8), giving about 2.5e-3 over h, hence
    // the wider tolerance.
    EXPECT_NEAR ((asymmetricSoftClip (1.1f) - asymmetricSoftClip (1.1f - h)) / h, 0.0f, 6.0e-3f);
    EXPECT_NEAR ((asymmetricSoftClip (0.5f + h) - asymmetricSoftClip (0.5f)) / h, 1.0f, 1.0e-3f);
}

TEST (ShapeBlock, OnePassEqualsRampShaperRamp)
{
    // Both ramp forms and the constant form, with the inlined curve and a foreign one.
    struct Case { BlockGain pre, post; bool withPost; float (*fn) (float); };
    auto cube = +[] (float x) { return x * x * x; };
    const Case cases[] {
        { { 0.0f, 200.0f }, { 1.0f, 0.4f }, true, &asymmetricSoftClip },
        { { 3.0f, 3.0f }, { 0.5f, 0.5f }, true, &asymmetricSoftClip },
        { { 50.0f, 20.0f }, {}, false, &asymmetricSoftClip },
        { { 0.5f, 2.0f }, { 2.0f, 1.0f }, true, cube },
    };

    for (const auto& c : cases)
    {
        // 257 samples are 64 groups of four and one left over.
        auto input = dsptest::sine (2, 257, 48000.0, 997.0, 0.02f);
        auto expected = input;
        juce::dsp::AudioBlock<float> e (expected);
        float g = c.pre.from, m = c.post.from;
        applyBlockGainRamp (e, c.pre.to, g);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = 0; k < e.getNumSamples(); ++k)
                e.setSample ((int) ch, (int) k, c.fn (e.getSample ((int) ch, (int) k)));
        // The second gain has to follow the curve, as the two do not commute: with the cube, a
        // gain of 2 before it gives a factor of 8, after it a factor of 2.
        if (c.withPost)
            applyBlockGainRamp (e, c.post.to, m);

        // Shapes input in place, so from here on it holds the result. A null post gain leaves out
        // the last step.
        shapeBlock (juce::dsp::AudioBlock<float> (input), c.fn, c.pre, c.withPost ? &c.post : nullptr);

        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 257; ++k)
                ASSERT_FLOAT_EQ (input.getSample (ch, k), expected.getSample (ch, k)) << ch << ", " << k;
    }
}

TEST (ShapeBlock, GivesTheScalarCurveBitForBitAtEveryLengthAndGain)
{
    // The block pass works four samples at a time; every sample, in the groups and in the
    // remainder, must be exactly what the scalar curve gives for the same gains.
    const BlockGain gains[][2] { { { 3.0f, 3.0f }, { 0.5f, 0.5f } }, { { 0.0f, 8200.0f }, { 1.0f, 0.2f } },
                                 { { 40.0f, 40.0f }, { 0.9f, 0.3f } } };

    for (const int n : { 1, 3, 4, 5, 255, 2048 })
        for (const auto& g : gains)
            for (const bool withPost : { false, true })
            {
                auto input = dsptest::sine (2, n, 48000.0, 331.0, 1.3f);
                auto shaped = input;
                shapeBlock (juce::dsp::AudioBlock<float> (shaped), &asymmetricSoftClip, g[0], withPost ? &g[1] : nullptr);

                // One moving gain puts both on the per-sample formula. The third pair shows it:
                // constant without its post gain, ramped with it, when preStep is 0 and the pre
                // gain stays 40.
                const auto ramps = g[0].from != g[0].to || (withPost && g[1].from != g[1].to);
                // Dividing by n means the target is not reached within the block: from 1 to 0.2
                // over four samples gives 1, 0.8, 0.6, 0.4.
                const auto preStep = (g[0].to - g[0].from) / (float) n, postStep = (g[1].to - g[1].from) / (float) n;

                for (int ch = 0; ch < 2; ++ch)
                    for (int k = 0; k < n; ++k)
                    {
                        const auto fk = (float) k;
                        auto y = asymmetricSoftClip (input.getSample (ch, k) * (ramps ? g[0].from + fk * preStep : g[0].from));
                        if (withPost)
                            y *= ramps ? g[1].from + fk * postStep : g[1].from;
                        ASSERT_EQ (shaped.getSample (ch, k), y) << "n " << n << ", channel " << ch << ", sample " << k;
                    }
            }
}
