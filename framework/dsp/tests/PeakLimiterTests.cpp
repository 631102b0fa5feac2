#include <gtest/gtest.h>

#include "framework/dsp/NimbralPeakLimiter.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

#include <cstring>

TEST (PeakLimiter, GivesTheBitsOfJuceLimiter)
{
    // A pluck well above full scale decaying into quiet noise, then silence, in blocks of
    // every size; the threshold and release move between blocks (the output gain ramps),
    // then a reset.
    struct Case { double rate; float threshold, release, thresholdLater, releaseLater; };
    const Case cases[] {
        { 48000.0, 0.0f, 200.0f, -6.0f, 100.0f },    // the default, then lowered
        { 44100.0, -24.0f, 100.0f, -3.0f, 250.0f },  // heavy limiting, then raised
        { 96000.0, -9.5f, 250.0f, -9.5f, 250.0f },   // steady
    };

    for (const auto& c : cases)
        for (const int channels : { 1, 2 })
            for (const int block : { 1, 64, 256, 1000 })
            {
                SCOPED_TRACE (testing::Message() << c.rate << " Hz, threshold " << c.threshold << ", " << channels
                                                 << " ch, block " << block);
                PeakLimiter ours;
                juce::dsp::Limiter<float> juces;
                const auto set = [] (auto& l, float threshold, float release)
                {
                    l.setThreshold (threshold);
                    l.setRelease (release);
                };
                set (ours, c.threshold, c.release);
                set (juces, c.threshold, c.release);
                const juce::dsp::ProcessSpec spec { c.rate, (juce::uint32) block, (juce::uint32) channels };
                ours.prepare (spec);
                juces.prepare (spec);

                auto a = nimbral::test::makePluck (channels, 12000, c.rate, 98.0, 1.9f);
                a.addFrom (0, 0, nimbral::test::makeNoise (1, 10000, 0.01f), 0, 0, 10000);
                auto b = a;

                for (int start = 0; start + block <= a.getNumSamples(); start += block)
                {
                    if (start >= 5000 && start - block < 5000)
                    {
                        set (ours, c.thresholdLater, c.releaseLater);
                        set (juces, c.thresholdLater, c.releaseLater);
                    }
                    if (start >= 9000 && start - block < 9000)
                    {
                        ours.reset();
                        juces.reset();
                    }
                    auto p = juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, (size_t) block);
                    auto q = juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, (size_t) block);
                    nimbral::test::ScopedAllocationCounter counter;
                    ours.process (juce::dsp::ProcessContextReplacing<float> (p));
                    EXPECT_EQ (counter.count(), 0u);
                    juces.process (juce::dsp::ProcessContextReplacing<float> (q));
                }

                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()), 0)
                        << "channel " << ch;
            }
}
