#include <gtest/gtest.h>

#include "framework/dsp/NimbralPeakLimiter.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <cstring>

namespace
{
struct PeakLimiterCase
{
    double rate;
    float threshold, release, thresholdLater, releaseLater;
};

// A pluck well above full scale decaying into quiet noise, then silence, in blocks of every
// size; the threshold and release move between blocks (the output gain ramps), then a reset.
const PeakLimiterCase peakLimiterCases[] {
    { 48000.0, 0.0f, 200.0f, -6.0f, 100.0f },    // the default, then lowered
    { 44100.0, -24.0f, 100.0f, -3.0f, 250.0f },  // heavy limiting, then raised
    { 96000.0, -9.5f, 250.0f, -9.5f, 250.0f },   // steady
};

/** Runs `ours` and `theirs` over the same signal in the case's blocks; `step (ours, theirs,
    p, q)` processes one block each (p ours, q theirs). Expects every output bit the same. */
template <typename Theirs, typename Step>
void expectSameBitsAs (Step&& step)
{
    for (const auto& c : peakLimiterCases)
        for (const int channels : { 1, 2 })
            for (const int block : { 1, 64, 256, 1000 })
            {
                SCOPED_TRACE (testing::Message() << c.rate << " Hz, threshold " << c.threshold << ", " << channels
                                                 << " ch, block " << block);
                PeakLimiter ours;
                Theirs theirs;
                const auto set = [] (auto& l, float threshold, float release)
                {
                    l.setThreshold (threshold);
                    l.setRelease (release);
                };
                set (ours, c.threshold, c.release);
                set (theirs, c.threshold, c.release);
                const juce::dsp::ProcessSpec spec { c.rate, (juce::uint32) block, (juce::uint32) channels };
                ours.prepare (spec);
                theirs.prepare (spec);

                auto a = nimbral::test::makePluck (channels, 12000, c.rate, 98.0, 1.9f);
                a.addFrom (0, 0, nimbral::test::makeNoise (1, 10000, 0.01f), 0, 0, 10000);
                auto b = a;

                for (int start = 0; start + block <= a.getNumSamples(); start += block)
                {
                    if (start >= 5000 && start - block < 5000)
                    {
                        set (ours, c.thresholdLater, c.releaseLater);
                        set (theirs, c.thresholdLater, c.releaseLater);
                    }
                    if (start >= 9000 && start - block < 9000)
                    {
                        ours.reset();
                        theirs.reset();
                    }
                    step (ours, theirs, juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, (size_t) block),
                          juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, (size_t) block));
                }

                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()), 0)
                        << "channel " << ch;
            }
}

/** juce::dsp::Limiter's stages with its make-up 10^(10 (1 - 1/4) / 40) computed in float
    and the compressor stages' gain reduction read between them and the output gain: the
    peak in dB before them minus after them, at least 0. */
struct FloatLawMeteredLimiter
{
    juce::dsp::Compressor<float> first, second;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
    double sampleRate = 44100.0;
    float threshold = -10.0f, release = 100.0f;

    FloatLawMeteredLimiter() { update(); }
    void setThreshold (float t) { threshold = t; update(); }
    void setRelease (float r) { release = r; update(); }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        first.prepare (spec);
        second.prepare (spec);
        update();
        reset();
    }

    void reset()
    {
        first.reset();
        second.reset();
        outputVolume.reset (sampleRate, 0.001);
    }

    void update()
    {
        first.setThreshold (-10.0f);
        first.setRatio (4.0f);
        first.setAttack (2.0f);
        first.setRelease (200.0f);
        second.setThreshold (threshold);
        second.setRatio (1000.0f);
        second.setAttack (0.001f);
        second.setRelease (release);
        const auto ratioInverse = 1.0f / 4.0f;
        outputVolume.setTargetValue (std::pow (10.0f, 10.0f * (1.0f - ratioInverse) / 40.0f)
                                     * juce::Decibels::decibelsToGain (-threshold, -100.0f));
    }

    static float peakDecibels (const juce::dsp::AudioBlock<float>& block)
    {
        float magnitude = 0.0f;
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (block.getChannelPointer (ch), (int) block.getNumSamples());
            magnitude = juce::jmax (magnitude, -range.getStart(), range.getEnd());
        }
        return juce::Decibels::gainToDecibels (magnitude, -100.0f);
    }

    float process (juce::dsp::AudioBlock<float> block)
    {
        const juce::dsp::ProcessContextReplacing<float> context (block);
        const auto before = peakDecibels (block);
        first.process (context);
        second.process (context);
        const auto after = peakDecibels (block);
        block.multiplyBy (outputVolume);
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clip (block.getChannelPointer (ch), block.getChannelPointer (ch), -1.0f, 1.0f, (int) block.getNumSamples());
        return juce::jmax (0.0f, before - after);
    }
};
}

TEST (PeakLimiter, GivesTheBitsOfJuceLimiter)
{
    expectSameBitsAs<juce::dsp::Limiter<float>> ([] (PeakLimiter& ours, auto& juces, juce::dsp::AudioBlock<float> p,
                                                     juce::dsp::AudioBlock<float> q)
    {
        nimbral::test::ScopedAllocationCounter counter;
        ours.process (juce::dsp::ProcessContextReplacing<float> (p));
        EXPECT_EQ (counter.count(), 0u);
        juces.process (juce::dsp::ProcessContextReplacing<float> (q));
    });
}

TEST (PeakLimiter, MeasuredGivesTheBitsAndReductionOfTheFloatMakeUpLaw)
{
    // The make-up rounds to the same float whether the power is taken in float or double,
    // so one law serves both.
    const auto ratioInverse = 1.0f / 4.0f;
    EXPECT_EQ (std::pow (10.0f, 10.0f * (1.0f - ratioInverse) / 40.0f), (float) std::pow (10.0, 10.0 * (1.0 - 0.25) / 40.0));

    int reducing = 0;
    expectSameBitsAs<FloatLawMeteredLimiter> ([&reducing] (PeakLimiter& ours, auto& reference, juce::dsp::AudioBlock<float> p,
                                                           juce::dsp::AudioBlock<float> q)
    {
        nimbral::test::ScopedAllocationCounter counter;
        const auto reduction = ours.processAndMeasureReduction (juce::dsp::ProcessContextReplacing<float> (p));
        EXPECT_EQ (counter.count(), 0u);
        const auto expected = reference.process (q);
        EXPECT_EQ (reduction, expected);
        reducing += reduction > 0.0f ? 1 : 0;
    });
    // The pluck drives the stages hard enough for the reading to mean something.
    EXPECT_GT (reducing, 100);
}
