// Tone matching (capture hand-over, design, guards) and the cabinet slot mix.

#include "products/tessaro/processor/CabinetSlots.h"
#include "products/tessaro/processor/ToneMatching.h"

#include <gtest/gtest.h>

using tessaro::ToneMatching;

namespace
{
// Fills the first 1024 places with decaying noise and leaves the rest at zero.
// analyseTargetSpectrum is given s itself, so the array returned is the analysed one; the fixed
// seed makes it repeatable.
ToneMatching::Spectrum transformedTarget (ToneMatching& tm, int seed)
{
    ToneMatching::Spectrum s {};
    juce::Random random (seed);
    for (int i = 0; i < 1024; ++i)
        s[(size_t) i] = (random.nextFloat() - 0.5f) * std::exp (-(float) i / 200.0f);
    tm.analyseTargetSpectrum (s);
    return s;
}

std::array<ToneMatching::Spectrum, 3> targets (ToneMatching& tm)
{
    return { transformedTarget (tm, 1), transformedTarget (tm, 2), transformedTarget (tm, 3) };
}

// Returns the lowest and highest level of a curve over points 4 to 149, both ends included. Points
// outside that range are ignored, so the spans expected below say nothing about them.
std::pair<float, float> curveSpan (const std::array<float, ToneMatching::numPoints>& curve)
{
    float lo = curve[4], hi = curve[4];
    for (size_t i = 4; i <= 149; ++i)
    {
        lo = juce::jmin (lo, curve[i]);
        hi = juce::jmax (hi, curve[i]);
    }
    return { lo, hi };
}
}

TEST (ToneMatching, CaptureHandsOverFullBuffersAndDropsThemWhileAFrameWaits)
{
    ToneMatching tm;
    std::vector<float> samples (100, 0.5f);
    tm.capture (samples.data(), 100);
    EXPECT_EQ (tm.toneMatchCaptureCount, 100);

    // 100 + 1948 samples fill the buffer to exactly 2048, yet no frame is ready: a full buffer
    // stays put until another sample needs the room.
    std::vector<float> rest (1948, 0.25f);
    tm.capture (rest.data(), 1948);
    EXPECT_EQ (tm.toneMatchCaptureCount, 2048);
    EXPECT_FALSE (tm.toneMatchFrameReady.load());

    // The next sample hands the full buffer over, then starts a new one.
    const float next = 0.75f;
    tm.capture (&next, 1);
    ASSERT_TRUE (tm.toneMatchFrameReady.load());
    EXPECT_EQ (tm.toneMatchCaptureCount, 1);
    EXPECT_FLOAT_EQ (tm.toneMatchFrame[0], 0.5f);
    EXPECT_FLOAT_EQ (tm.toneMatchFrame[2047], 0.25f);
    EXPECT_FLOAT_EQ (tm.toneMatchFrame[2048], 0.0f);

    // While the frame waits, a second full buffer is dropped and the frame stays.
    std::vector<float> more (2048, -0.5f);
    // The buffer already holds the 0.75, so the first 2047 of these samples fill it and the last
    // one finds it full with the flag still set. Had that buffer been handed over,
    // toneMatchFrame[0] would now be 0.75.
    tm.capture (more.data(), 2048);
    EXPECT_FLOAT_EQ (tm.toneMatchFrame[0], 0.5f);

    tm.accumulateToneMatchFrame();
    // The test plays the consumer: accumulate first, then clear the flag, because capture may
    // overwrite the frame once the flag is down.
    tm.toneMatchFrameReady = false;
    float energy = 0.0f;
    for (int k = 0; k < 2048; ++k)
        energy += std::abs (tm.toneMatchSignalSpectrum[(size_t) k]);
    EXPECT_GT (energy, 0.0f);
}

TEST (ToneMatching, FinishDesignsEveryTargetWithItsCurveSpans)
{
    ToneMatching tm;
    const auto t = targets (tm);
    juce::Random random (7);
    for (int k = 0; k < 2048; ++k)
        tm.toneMatchSignalSpectrum[(size_t) k] = 40.0f * random.nextFloat() + 0.5f;   // far above 1

    tm.finishToneMatchCapture (t);

    for (int target = 0; target < 3; ++target)
    {
        EXPECT_TRUE (tm.toneMatchTargetReady[(size_t) target].load());
        for (int amount = 1; amount <= 10; ++amount)
        {
            const auto* filter = tm.getFilter (target, amount);
            ASSERT_NE (filter, nullptr);
            EXPECT_EQ (filter->getNumSamples(), 1024);
            float largest = 0.0f;
            for (int i = 0; i < 1024; ++i)
            {
                ASSERT_TRUE (std::isfinite (filter->getSample (0, i)));
                largest = juce::jmax (largest, filter->getSample (0, i));
            }
            EXPECT_LE (largest, 1.0f + 1.0e-6f);
        }
        // Curves are stored from index 0 for amount 1, so [9] is amount 10. The amount widens the
        // span: 0.34 to 0.64 (0.3 wide) at amount 1, -0.2 to 1.0 (1.2 wide) at amount 10.
        const auto [lo10, hi10] = curveSpan (tm.toneMatchCurves[(size_t) target][9]);
        EXPECT_NEAR (lo10, -0.2f, 1.0e-5f);
        EXPECT_NEAR (hi10, 1.0f, 1.0e-5f);
        const auto [lo1, hi1] = curveSpan (tm.toneMatchCurves[(size_t) target][0]);
        EXPECT_NEAR (lo1, 0.34f, 1.0e-5f);
        EXPECT_NEAR (hi1, 0.64f, 1.0e-5f);
    }
    EXPECT_TRUE (tm.toneMatchDone.load());
    EXPECT_TRUE (tm.toneMatchResultReady.load());

    // Targets run 0..2 and amounts 1..10. Outside them getFilter answers with null rather than a
    // neighbour's filter, while validTarget turns a bad number into target 0.
    EXPECT_EQ (tm.getFilter (3, 5), nullptr);
    EXPECT_EQ (tm.getFilter (1, 0), nullptr);
    EXPECT_EQ (ToneMatching::validTarget (7), 0);
    EXPECT_EQ (ToneMatching::validTarget (-1), 0);
    EXPECT_EQ (ToneMatching::validTarget (2), 2);
}

TEST (ToneMatching, DegenerateSpectraGiveFiniteFilters)
{
    // No captured signal at all, a flat target (equal curve levels) and a damaged capture
    // (infinities, as a crafted state could hold): every filter stays finite.
    for (int variant = 0; variant < 3; ++variant)
    {
        ToneMatching tm;
        std::array<ToneMatching::Spectrum, 3> t {};
        // Variant 1 keeps the zero-filled targets, which is the flat case. Variants 0 and 2 get
        // real targets, so there the trouble comes from the signal spectrum alone.
        if (variant != 1)
            t = targets (tm);
        if (variant == 2)
            for (int k = 0; k < 2048; ++k)
                tm.toneMatchSignalSpectrum[(size_t) k] = (k % 3 == 0) ? std::numeric_limits<float>::infinity() : 1.0f;

        tm.finishToneMatchCapture (t);
        for (int target = 0; target < 3; ++target)
            for (int amount = 1; amount <= 10; ++amount)
            {
                const auto* filter = tm.getFilter (target, amount);
                ASSERT_NE (filter, nullptr);
                for (int i = 0; i < 1024; ++i)
                    ASSERT_TRUE (std::isfinite (filter->getSample (0, i))) << variant;
                for (auto v : tm.toneMatchCurves[(size_t) target][(size_t) amount - 1])
                    ASSERT_TRUE (std::isfinite (v)) << variant;
            }
    }
}

TEST (CabinetSlots, WeightsFollowThePadPoint)
{
    using tessaro::cabinetSlotWeights;
    const std::array<bool, 4> all { true, true, true, true };

    auto w = cabinetSlotWeights (0.15f, 0.15f, all);
    // Trace for (0.15, 0.15): the raw weights are 0.5, 0.15, 0.15 and (1 - sqrt (0.98)) / 2, about
    // 0.005, which add up to 0.805. Dividing by that sum gives about 0.621 for w[0], 0.186 for
    // w[1] and 0.006 for w[2].
    const float raw3 = (1.0f - std::sqrt (2.0f * 0.7f * 0.7f)) * 0.5f;
    const float sum = 0.5f + 0.15f + 0.15f + raw3;
    EXPECT_NEAR (w[0], 0.5f / sum, 1.0e-5f);
    EXPECT_NEAR (w[0], 0.62f, 0.005f);
    EXPECT_NEAR (w[1], 0.15f / sum, 1.0e-5f);
    EXPECT_NEAR (w[2], raw3 / sum, 1.0e-5f);

    w = cabinetSlotWeights (0.5f, 0.5f, all);
    for (auto v : w)
        EXPECT_NEAR (v, 0.25f, 1.0e-6f);

    // One slot on weighs 1 wherever the point lies, also where its raw weight is 0.
    for (auto [x, y] : { std::pair { 0.9f, 0.9f }, { 1.0f, 1.0f } })
    {
        w = cabinetSlotWeights (x, y, { true, false, false, false });
        EXPECT_FLOAT_EQ (w[0], 1.0f);
        EXPECT_FLOAT_EQ (w[1] + w[2] + w[3], 0.0f);
    }

    // Slot 3 alone, the point in the far corner (raw weight 0, where 0 / 0 would be NaN).
    w = cabinetSlotWeights (0.0f, 0.0f, { false, false, true, false });
    EXPECT_FLOAT_EQ (w[2], 1.0f);

    // With no slot on there is no sum to divide by; the weights must come out as 0, not NaN, which
    // would fail this comparison.
    w = cabinetSlotWeights (0.5f, 0.5f, { false, false, false, false });
    EXPECT_FLOAT_EQ (w[0] + w[1] + w[2] + w[3], 0.0f);
}

TEST (CabinetSlots, MixAndCopy)
{
    std::array<juce::AudioBuffer<float>, 4> slots;
    slots[0].setSize (1, 10);
    // setSize leaves new samples undefined, so each slot is cleared before its single impulse is
    // set. Slots 2 and 3 stay empty.
    slots[0].clear();
    slots[0].setSample (0, 0, 1.0f);
    slots[1].setSize (1, 20);
    slots[1].clear();
    slots[1].setSample (0, 19, 1.0f);

    juce::AudioBuffer<float> mixed;
    // The mix takes the length of the longest slot, 20. The impulses sit at different places, so
    // each sample checked shows one slot's weight: 0.25 x 1 at 0 and 0.75 x 1 at 19.
    tessaro::mixCabinetSlots (slots, { 0.25f, 0.75f, 0.0f, 0.0f }, { true, true, false, false }, mixed);
    ASSERT_EQ (mixed.getNumSamples(), 20);
    EXPECT_FLOAT_EQ (mixed.getSample (0, 0), 0.25f);
    EXPECT_FLOAT_EQ (mixed.getSample (0, 19), 0.75f);

    // A disabled slot adds nothing but still sets the length.
    tessaro::mixCabinetSlots (slots, { 1.0f, 0.0f, 0.0f, 0.0f }, { true, false, false, false }, mixed);
    EXPECT_EQ (mixed.getNumSamples(), 20);
    EXPECT_FLOAT_EQ (mixed.getSample (0, 19), 0.0f);

    // Copying an empty source leaves the destination cleared at its length.
    juce::AudioBuffer<float> empty, destination (1, 5);
    destination.clear();
    destination.setSample (0, 2, 1.0f);
    tessaro::copyFirstChannel (empty, destination);
    EXPECT_EQ (destination.getNumSamples(), 5);
    EXPECT_FLOAT_EQ (destination.getMagnitude (0, 0, 5), 0.0f);

    juce::AudioBuffer<float> stereo (2, 8);
    stereo.clear();
    stereo.setSample (0, 3, 0.5f);
    stereo.setSample (1, 3, 0.9f);
    // The destination takes on the source's length, 5 to 8, but stays mono: the 0.5 comes from
    // channel 0, and any share of channel 1's 0.9 would show as another value.
    tessaro::copyFirstChannel (stereo, destination);
    EXPECT_EQ (destination.getNumChannels(), 1);
    EXPECT_EQ (destination.getNumSamples(), 8);
    EXPECT_FLOAT_EQ (destination.getSample (0, 3), 0.5f);
}
