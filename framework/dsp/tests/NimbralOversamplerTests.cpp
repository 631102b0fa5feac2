/*
 * Checks that oversampling around a nonlinear shaper gives sample values equal to a reference.
 * Each comparison runs two processors over two copies of one sweep, block by block and in place,
 * and compares the copies only after the last block, so filter state carried between blocks is
 * tested too. JUCE's oversampler is the reference for separate up, shape and down calls; those
 * calls are then the reference for the combined pass. The last test covers allocation, reset and
 * use before initProcessing.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralOversampler.h"
#include "framework/dsp/NimbralShaper.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

// The oversampler must give exactly what JUCE's maximum-quality polyphase IIR oversampler
// gives, so that stages built on either sound the same.
TEST (NimbralOversampler, MatchesJuceSampleForSampleWithAShaperBetween)
{
    for (const size_t order : { 1u, 2u, 3u, 4u })
        for (const size_t channels : { 1u, 2u })
            for (const int block : { 1, 7, 256 })
            {
                SCOPED_TRACE (testing::Message() << "order " << order << ", " << channels << " ch, block " << block);
                NimbralOversampler ours (channels, order);
                // The last two arguments ask JUCE for its maximum-quality filters and leave the
                // latency fractional. With integer latency JUCE could add a delay of its own, and
                // neither the latency nor the samples would match.
                juce::dsp::Oversampling<float> juces (channels, order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
                ours.initProcessing ((size_t) block);
                juces.initProcessing ((size_t) block);
                EXPECT_FLOAT_EQ (ours.getLatencyInSamples(), juces.getLatencyInSamples());
                EXPECT_EQ (ours.getOversamplingFactor(), juces.getOversamplingFactor());

                auto a = nimbral::test::makeSweep ((int) channels, 2048, 48000.0, 1.0f);
                auto b = a;

                // Only whole blocks are run: with block 7, 292 blocks cover 2044 samples, and the
                // last 4 stay as generated in both copies.
                for (int start = 0; start + block <= a.getNumSamples(); start += block)
                {
                    for (auto* buffer : { &a, &b })
                    {
                        juce::dsp::AudioBlock<float> host (*buffer);
                        auto part = host.getSubBlock ((size_t) start, (size_t) block);
                        auto up = buffer == &a ? ours.processSamplesUp (part) : juces.processSamplesUp (part);
                        ASSERT_EQ (up.getNumSamples(), (size_t) block << order);
                        // The block from the up call refers to samples the oversampler holds, so
                        // shaping it in place changes what processSamplesDown reads. The down call
                        // is told only where to write.
                        shapeBlock (up.getSubsetChannelBlock (0, channels), &asymmetricSoftClip, { 3.0f, 3.0f }, nullptr);
                        if (buffer == &a)
                            ours.processSamplesDown (part);
                        else
                            juces.processSamplesDown (part);
                    }
                }

                for (int ch = 0; ch < (int) channels; ++ch)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
            }
}

// The one-pass round trip must give the bits of the three calls it replaces, for every
// branch of the shaper's gains, block lengths that leave remainders, and mono blocks.
TEST (NimbralOversampler, SoftClippedRoundTripMatchesUpShapeDown)
{
    struct Gains
    {
        BlockGain pre, post;
        bool withPost;
    };
    const Gains gains[] = {
        { { 3.0f, 3.0f }, {}, false },             // steady, no make-up
        { { 2.0f, 5.0f }, {}, false },             // pre ramp
        { { 4.0f, 4.0f }, { 0.5f, 0.5f }, true },  // steady with make-up
        { { 1.0f, 6.0f }, { 0.2f, 0.9f }, true },  // both ramp
        { { 7.0f, 7.0f }, { 0.3f, 0.8f }, true },  // make-up ramp alone
        { { 0.0f, 0.0f }, {}, false },             // silence in front of the curve
    };

    // The eight-lane form runs where the processor has it; the four-lane form everywhere.
    std::vector<bool> widths { false };
    if (NimbralOversampler::hasWideLanes())
        widths.push_back (true);

    for (const bool wide : widths)
    for (const size_t order : { 1u, 2u, 3u, 4u })
        for (const size_t channels : { 1u, 2u })
            for (const int block : { 1, 2, 3, 4, 5, 7, 64, 256 })
            {
                SCOPED_TRACE (testing::Message() << (wide ? "eight" : "four") << " lanes, order " << order << ", "
                                                 << channels << " ch, block " << block);
                // Both are built for two channels even when the sweep is mono, so the one-channel
                // runs check a block with fewer channels than the oversampler has.
                NimbralOversampler threeCalls (2, order), onePass (2, order);
                onePass.wideLanes = wide;
                threeCalls.initProcessing ((size_t) block);
                onePass.initProcessing ((size_t) block);

                auto a = nimbral::test::makeSweep ((int) channels, 2048, 48000.0, 1.0f);
                auto b = a;
                size_t k = 0;

                for (int start = 0; start + block <= a.getNumSamples(); start += block, ++k)
                {
                    // The gains change with every block, so k counts blocks, not samples. Even
                    // 256-sample blocks, 8 to a sweep, reach all six entries: indices 0 to 5, then
                    // 0 and 1.
                    const auto& g = gains[k % std::size (gains)];
                    const auto* post = g.withPost ? &g.post : nullptr;

                    auto partA = juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, (size_t) block);
                    auto up = threeCalls.processSamplesUp (partA);
                    shapeBlock (up.getSubsetChannelBlock (0, channels), &asymmetricSoftClip, g.pre, post);
                    threeCalls.processSamplesDown (partA);

                    auto partB = juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, (size_t) block);
                    const auto handled = onePass.processSoftClipped (partB, g.pre, post);
                    ASSERT_EQ (handled, order > 1);

                    // At order 1 the combined pass declines and returns false. It must then leave
                    // audio and filter state untouched, because the separate calls process the
                    // same block from the same state, and a change would show in the comparison
                    // below.
                    if (! handled)
                    {
                        auto upB = onePass.processSamplesUp (partB);
                        shapeBlock (upB.getSubsetChannelBlock (0, channels), &asymmetricSoftClip, g.pre, post);
                        onePass.processSamplesDown (partB);
                    }
                }

                for (int ch = 0; ch < (int) channels; ++ch)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
            }
}

TEST (NimbralOversampler, ProcessesWithoutAllocatingAndResetsToSilence)
{
    NimbralOversampler os (2, 3);
    os.initProcessing (128);
    auto signal = nimbral::test::makeNoise (2, 128, 0.5f);
    juce::dsp::AudioBlock<float> block (signal);

    {
        nimbral::test::ScopedAllocationCounter counter;
        for (int i = 0; i < 10; ++i)
        {
            os.processSamplesUp (block);
            os.processSamplesDown (block);
            EXPECT_TRUE (os.processSoftClipped (block, { 2.0f, 3.0f }, nullptr));
        }
        EXPECT_EQ (counter.count(), 0u);
    }

    // The ten rounds leave filter state behind. If reset kept some of it, the cleared block would
    // come out with a decaying tail instead of exact zeros.
    os.reset();
    signal.clear();
    os.processSamplesUp (block);
    os.processSamplesDown (block);
    EXPECT_EQ (nimbral::test::peak (signal), 0.0f);

    // Without initProcessing the up call returns a block of zero samples, so a loop over the
    // result does nothing.
    NimbralOversampler unprepared (2, 3);
    EXPECT_EQ (unprepared.processSamplesUp (block).getNumSamples(), 0u);
}
