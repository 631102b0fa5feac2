#include <gtest/gtest.h>

#include "framework/dsp/NimbralConvolutionEngine.h"
#include "framework/dsp/NimbralConvolutionStage.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <array>
#include <atomic>
#include <thread>


namespace
{
/** A decaying noise response whose channels differ. */
juce::AudioBuffer<float> decayingNoise (int length, juce::int64 seed)
{
    juce::AudioBuffer<float> r (2, length);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            r.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) length));
    return r;
}

/** Sparse test input: a few impulses and a 150-sample noise burst (at sample 61000 in an
    input that holds it, otherwise from the middle), so the reference convolution is cheap
    however long the response. Impulse positions outside the input are left out. */
juce::AudioBuffer<float> sparseInput (int length)
{
    constexpr int burstLength = 150;
    juce::AudioBuffer<float> x (2, length);
    x.clear();
    juce::Random random (77);
    const int burstStart = length >= 61000 + burstLength ? 61000 : length / 2;
    const int burstEnd = juce::jmin (burstStart + burstLength, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int at : { 0, 5000, 33333, length - 20000 })
            if (juce::isPositiveAndBelow (at, length))
                x.setSample (ch, at, random.nextFloat() - 0.5f);
        for (int i = burstStart; i < burstEnd; ++i)
            x.setSample (ch, i, random.nextFloat() - 0.5f);
    }
    return x;
}

juce::AudioBuffer<float> directConvolution (const juce::AudioBuffer<float>& x, const juce::AudioBuffer<float>& h, float gain)
{
    juce::AudioBuffer<float> y (x.getNumChannels(), x.getNumSamples());
    y.clear();
    for (int ch = 0; ch < x.getNumChannels(); ++ch)
        for (int n = 0; n < x.getNumSamples(); ++n)
            if (const auto v = x.getSample (ch, n); v != 0.0f)
            {
                const int count = juce::jmin (h.getNumSamples(), x.getNumSamples() - n);
                y.addFrom (ch, n, h.getReadPointer (ch), count, v * gain);
            }
    return y;
}

/** Processes in place in blocks of pseudo-random sizes from 1 to maximumBlock. */
void processInRandomBlocks (PartitionedConvolutionEngine& engine, juce::AudioBuffer<float>& signal, int maximumBlock)
{
    juce::Random random (maximumBlock);
    for (int start = 0; start < signal.getNumSamples();)
    {
        const int n = juce::jmin (1 + random.nextInt (maximumBlock), signal.getNumSamples() - start);
        engine.process (juce::dsp::AudioBlock<float> (signal).getSubBlock ((size_t) start, (size_t) n));
        start += n;
    }
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

juce::AudioBuffer<float> constantEngineInput (int samples, float value)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

juce::AudioBuffer<float> unitImpulse()
{
    juce::AudioBuffer<float> unit (2, 1);
    unit.clear();
    unit.setSample (0, 0, 1.0f);
    unit.setSample (1, 0, 1.0f);
    return unit;
}
}

TEST (ConvolutionEngine, EngineIsTheExactConvolutionWithNoDelayOrTheFixedLatencyForAnyBlockSizes)
{
    // 70000 samples reach every stage, the last with several partitions; 5000 stay in the
    // first stage at the smaller blocks. Blocks of 1 to the host's maximum (and beyond it)
    // start and end anywhere in the partitions. With a fixed latency the same output comes
    // exactly that many samples later.
    for (const int length : { 70000, 5000 })
    {
        const auto response = decayingNoise (length, 3);
        const auto input = sparseInput (length + 40000);
        const auto expected = directConvolution (input, response, 0.5f);
        const auto tolerance = 2.0e-5f * nimbral::test::peak (expected);

        // A rate tells the engine how long the host's blocks last: those of 128 samples at
        // 8 kHz afford the largest stage whole; at 48 kHz and 96 kHz it is spread, as without
        // a rate, and at the shortest blocks the stage before it too.
        // The phase moves where the stages' blocks begin, the first stage's within its block
        // too: the output stays the same.
        struct Case { int maximumBlock, fixedLatency, latency; double rate = 0.0; WorkPhase phase {}; };
        for (const auto& c : { Case { 1, 0, 0 }, Case { 32, 0, 0 }, Case { 100, 0, 0 }, Case { 256, 0, 0 },
                               Case { 4096, 0, 0 }, Case { 33, 32, 64 }, Case { 256, 32, 256 }, Case { 100, 300, 512 },
                               Case { 2048, 64, 2048 }, Case { 64, 0, 0, 48000.0 }, Case { 64, 0, 0, 96000.0 },
                               Case { 128, 0, 0, 8000.0 },
                               Case { 32, 0, 0, 48000.0, { 0.3, 0 } }, Case { 100, 0, 0, 0.0, { 0.77, 3 } },
                               Case { 33, 32, 64, 0.0, { 0.6, 1 } }, Case { 256, 32, 256, 0.0, { 0.1, 2 } },
                               Case { 64, 0, 0, 48000.0, { 1.0 / 6.0, 2 } }, Case { 256, 0, 0, 48000.0, { 1.0 / 6.0, 0 } },
                               Case { 32, 0, 0, 48000.0, { 0.3, 2 } }, Case { 32, 300, 512, 48000.0, { 0.6, 5 } } })
        {
            SCOPED_TRACE (testing::Message() << length << ": " << c.maximumBlock << " / " << c.fixedLatency << " / " << c.rate
                                             << " / " << c.phase.fraction);
            PartitionedConvolutionEngine engine (response, 2, c.maximumBlock, 0.5f, c.phase, c.fixedLatency, c.rate);
            ASSERT_EQ (engine.getLatency(), c.latency);
            auto out = input;
            processInRandomBlocks (engine, out, juce::jmax (c.maximumBlock, 3000));

            juce::AudioBuffer<float> delayed (2, input.getNumSamples());
            delayed.clear();
            for (int ch = 0; ch < 2; ++ch)
                delayed.copyFrom (ch, c.latency, expected, ch, 0, input.getNumSamples() - c.latency);
            EXPECT_LT (largestDifference (out, delayed), tolerance);
        }
    }
}

TEST (ConvolutionEngine, StagesGrowFromTheHostBlockToTheLargestPartition)
{
    const juce::AudioBuffer<float> fourteenSeconds (2, 14 * 48000);
    struct Case { int maximumBlock; std::vector<int> stages; };
    const Case cases[] {
        { 256, { 256, 1024, 4096, 16384 } },
        { 1, { 128, 512, 2048, 8192, 32768 } },
        { 480, { 512, 2048, 8192, 32768 } },
        { 4096, { 1024, 4096, 16384 } },
    };

    for (const auto& c : cases)
    {
        PartitionedConvolutionEngine engine (fourteenSeconds, 2, c.maximumBlock, 1.0f);
        EXPECT_EQ (engine.getStageBlockSizes(), c.stages) << c.maximumBlock;
    }

    // A short response stops where it ends, and one of up to 40 first blocks stays in the
    // first stage.
    for (const auto& [length, stages] : { std::pair { 900, std::vector<int> { 256 } },
                                          { 40 * 256, { 256 } },
                                          { 40 * 256 + 1, { 256, 1024, 4096 } } })
    {
        PartitionedConvolutionEngine engine (juce::AudioBuffer<float> (1, length), 1, 256, 1.0f);
        EXPECT_EQ (engine.getStageBlockSizes(), stages) << length;
    }
}

TEST (ConvolutionEngine, LargeStagesAreSpreadWhereAHostBlockCannotAffordTheirTransformsWhole)
{
    // A 14 s response at the rates and block sizes players use: wherever a host block lasts
    // too short a time for a large stage's pair of transforms among the rest of its work, that
    // stage runs in pieces over its lead, and two spread stages can follow each other (the
    // stages of 8192 and 32768 at blocks of 64 and less at 48 kHz). Longer blocks afford the
    // transforms whole.
    const juce::AudioBuffer<float> fourteenSeconds (2, 14 * 48000);
    struct Case { double rate; int maximumBlock; std::vector<int> spread; };
    const Case cases[] {
        { 48000.0, 32, { 8192, 32768 } }, { 96000.0, 64, { 8192, 32768 } }, { 192000.0, 128, { 8192, 32768 } },
        { 48000.0, 64, { 8192, 32768 } }, { 44100.0, 64, { 8192, 32768 } }, { 96000.0, 128, { 8192, 32768 } },
        { 44100.0, 128, { 32768 } },      { 96000.0, 512, { 32768 } },      { 48000.0, 256, { 16384 } },
        { 48000.0, 512, { 32768 } },      { 48000.0, 1024, {} },            { 8000.0, 128, {} },
        { 0.0, 128, { 32768 } },          { 0.0, 256, {} },
    };

    for (const auto& c : cases)
    {
        PartitionedConvolutionEngine engine (fourteenSeconds, 2, c.maximumBlock, 1.0f, {}, 0, c.rate);
        EXPECT_EQ (engine.getSpreadStageBlockSizes(), c.spread) << c.rate << " / " << c.maximumBlock;
        EXPECT_TRUE (engine.hasLayoutFor (c.maximumBlock, c.rate));
    }
}

TEST (ConvolutionEngine, AnEngineKeptThroughAPrepareIsTheEngineAFreshOneWouldBe)
{
    // A convolution prepared again keeps its engine only where one made now from the same
    // response would be the same: its stages spread the same way, in the same pieces, its
    // blocks starting where a fresh one's do (the phase's lag in host blocks of the new
    // size), for the same rate. Otherwise it takes a new one, as its owner then installs.
    const auto response = decayingNoise (80000, 12);
    constexpr juce::uint64 tag = 7;
    struct Case { juce::dsp::ProcessSpec from, to; bool kept; };
    const Case cases[] {
        { { 96000.0, 64, 2 }, { 96000.0, 64, 2 }, true },
        { { 48000.0, 1024, 2 }, { 48000.0, 800, 2 }, true },
        { { 48000.0, 256, 2 }, { 48000.0, 200, 2 }, false },  // the pieces
        { { 96000.0, 64, 2 }, { 96000.0, 32, 2 }, false },    // the lag and the pieces
        { { 48000.0, 64, 2 }, { 48000.0, 128, 2 }, false },   // the lag and the pieces
        { { 48000.0, 64, 2 }, { 44100.0, 64, 2 }, false },    // the rate's level
        { { 48000.0, 256, 2 }, { 48000.0, 32, 2 }, false },   // the stages
        { { 48000.0, 64, 2 }, { 48000.0, 64, 1 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from.sampleRate << " / " << c.from.maximumBlockSize << " to " << c.to.sampleRate
                                         << " / " << c.to.maximumBlockSize << ", " << c.to.numChannels << " channel(s)");
        CrossfadingConvolution convolution;
        convolution.phase = WorkPhase::forSlot (3).withStagger (1);
        convolution.prepare (c.from);
        convolution.install (convolution.makeEngine (response, tag));
        convolution.prepare (c.to);
        const bool kept = convolution.reuseCurrentEngine (tag);
        EXPECT_EQ (kept, c.kept);
        if (! kept)
            convolution.install (convolution.makeEngine (response, tag));

        const auto fresh = convolution.makeEngine (response, tag);
        const auto& engine = *convolution.getCurrentEngine();
        EXPECT_EQ (engine.getStageBlockSizes(), fresh->getStageBlockSizes());
        EXPECT_EQ (engine.getSpreadStageBlockSizes(), fresh->getSpreadStageBlockSizes());
        EXPECT_EQ (engine.getSpreadStagePieces(), fresh->getSpreadStagePieces());
        for (int channel = 0; channel < (int) c.to.numChannels; ++channel)
            EXPECT_EQ (engine.getStageStartPositions (channel), fresh->getStageStartPositions (channel)) << channel;

        // The kept engine starts from silence, as the fresh one does, to the bit.
        auto keptOutput = sparseInput (40000);
        auto freshOutput = keptOutput;
        nimbral::test::renderBlocks (keptOutput, (int) c.to.maximumBlockSize, [&] (juce::AudioBuffer<float>& b)
                                     { convolution.process (juce::dsp::AudioBlock<float> (b)); });
        nimbral::test::renderBlocks (freshOutput, (int) c.to.maximumBlockSize, [&] (juce::AudioBuffer<float>& b)
                                     { fresh->process (juce::dsp::AudioBlock<float> (b)); });
        EXPECT_EQ (largestDifference (keptOutput, freshOutput), 0.0f);
    }
}

TEST (ConvolutionEngine, TwoChannelsOfOneResponseGiveTheBitsOfEachChannelAlone)
{
    // Two channels of a mono response run through the block together, reading the response
    // once for both; each must come out exactly as an engine of its own gives it, also after
    // blocks that leave the second channel out: the channels then part and go on alone, or,
    // left out for exactly a first block (two blocks of 64), come back in step and go through
    // blocks together again, each with its own delay line. With later stages only the first
    // channel is compared: the second one's later blocks start elsewhere (see the engine's
    // stagger), which rounds differently.
    struct Case { int length; int block; int leaveOutFrom, leaveOutTo; };   // block 0: random sizes up to 200
    for (const auto& c : { Case { 3000, 0, 6000, 6300 }, Case { 9000, 0, 6000, 6300 }, Case { 3000, 64, 6016, 6144 },
                           Case { 9000, 64, 6016, 6144 } })
    {
        SCOPED_TRACE (testing::Message() << c.length << ", blocks of " << c.block);
        const auto response = decayingNoise (c.length, 11);
        juce::AudioBuffer<float> mono (1, c.length);
        mono.copyFrom (0, 0, response, 0, 0, c.length);

        PartitionedConvolutionEngine both (mono, 2, 64, 1.0f), left (mono, 1, 64, 1.0f), right (mono, 1, 64, 1.0f);
        auto signal = nimbral::test::makeNoise (2, 12000, 0.5f, 3);
        juce::AudioBuffer<float> l (1, 12000), r (1, 12000);
        l.copyFrom (0, 0, signal, 0, 0, 12000);
        r.copyFrom (0, 0, signal, 1, 0, 12000);

        juce::Random random (c.length);
        for (int start = 0; start < 12000;)
        {
            const int n = juce::jmin (c.block > 0 ? c.block : 1 + random.nextInt (200), 12000 - start);
            const bool leaveOutRight = start >= c.leaveOutFrom && start < c.leaveOutTo;
            auto block = juce::dsp::AudioBlock<float> (signal).getSubBlock ((size_t) start, (size_t) n);
            both.process (leaveOutRight ? block.getSubsetChannelBlock (0, 1) : block);
            left.process (juce::dsp::AudioBlock<float> (l).getSubBlock ((size_t) start, (size_t) n));
            if (! leaveOutRight)
                right.process (juce::dsp::AudioBlock<float> (r).getSubBlock ((size_t) start, (size_t) n));
            start += n;
        }

        const int rightCompared = c.length > 3000 ? 0 : (c.block > 0 ? 12000 : c.leaveOutFrom);
        for (int i = 0; i < 12000; ++i)
        {
            ASSERT_EQ (signal.getSample (0, i), l.getSample (0, i)) << i;
            if (i < rightCompared)
                ASSERT_EQ (signal.getSample (1, i), r.getSample (0, i)) << i;
        }
    }
}

TEST (ConvolutionEngine, EnginesOfOneResponseShareItsPartitionsAndEachConvolvesAsAlone)
{
    // Instances of a product make engines of the same responses: they read one copy of the
    // partitions, whatever their phase, and only of exactly the same samples and gain. Each
    // still convolves its own input with its own response; once the last engine of a
    // response goes, nothing of it is left.
    const size_t before = PartitionedConvolutionEngine::numSharedPartitions();
    {
        const auto response = decayingNoise (9000, 5);
        auto otherSample = response;
        otherSample.setSample (1, 8000, otherSample.getSample (1, 8000) * 0.5f);

        PartitionedConvolutionEngine first (response, 2, 64, 0.5f, { 0.3, 0 }, 0, 48000.0);
        PartitionedConvolutionEngine second (response, 2, 64, 0.5f, { 0.8, 2 }, 0, 48000.0);
        PartitionedConvolutionEngine changed (otherSample, 2, 64, 0.5f, { 0.3, 0 }, 0, 48000.0);
        PartitionedConvolutionEngine louder (response, 2, 64, 0.6f, { 0.3, 0 }, 0, 48000.0);
        EXPECT_TRUE (second.sharesPartitionsWith (first));
        EXPECT_FALSE (changed.sharesPartitionsWith (first));
        EXPECT_FALSE (louder.sharesPartitionsWith (first));

        const auto input = sparseInput (20000);
        struct Case { PartitionedConvolutionEngine& engine; const juce::AudioBuffer<float>& response; float gain; };
        for (const auto& c : { Case { first, response, 0.5f }, Case { second, response, 0.5f },
                               Case { changed, otherSample, 0.5f }, Case { louder, response, 0.6f } })
        {
            const auto expected = directConvolution (input, c.response, c.gain);
            auto out = input;
            processInRandomBlocks (c.engine, out, 64);
            EXPECT_LT (largestDifference (out, expected), 2.0e-5f * nimbral::test::peak (expected));
        }
    }
    EXPECT_EQ (PartitionedConvolutionEngine::numSharedPartitions(), before);

    // Made and freed on several loader threads at once, each engine finds the one copy.
    {
        const auto response = decayingNoise (3000, 6);
        const PartitionedConvolutionEngine reference (response, 2, 32, 1.0f);
        std::atomic<int> unshared { 0 };
        std::vector<std::thread> loaders;
        for (int t = 0; t < 6; ++t)
            loaders.emplace_back ([&response, &reference, &unshared]
            {
                for (int i = 0; i < 20; ++i)
                    if (! PartitionedConvolutionEngine (response, 2, 32, 1.0f).sharesPartitionsWith (reference))
                        ++unshared;
            });
        for (auto& loader : loaders)
            loader.join();
        EXPECT_EQ (unshared.load(), 0);
    }
    EXPECT_EQ (PartitionedConvolutionEngine::numSharedPartitions(), before);
}

TEST (ConvolutionEngine, ResetForgetsAllEarlierInput)
{
    const auto response = decayingNoise (40000, 5);
    PartitionedConvolutionEngine engine (response, 2, 256, 1.0f);

    auto noise = nimbral::test::makeNoise (2, 30000, 0.5f, 4);
    processInRandomBlocks (engine, noise, 256);
    engine.reset();

    juce::AudioBuffer<float> impulse (2, 45000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    const auto expected = directConvolution (impulse, response, 1.0f);
    processInRandomBlocks (engine, impulse, 256);
    EXPECT_LT (largestDifference (impulse, expected), 1.0e-5f);
}

TEST (ConvolutionEngine, TheBlockThatCompletesAQuietTailLeavesSilenceBehindItSoWakingClearsNothing)
{
    // Noise, then leftovers (what stages before an engine still let out of a quiet tail: at
    // the engine they may lie above -120 dBFS, stages after it bringing them down); the
    // instance's quiet tail completes in one such block, which a host block bigger than the
    // prepared one plays in two calls, and the history is silence after it, so that the
    // block of sound that wakes the instance after its sleep needs no clear and plays exact
    // zeros into the silence it slept through. An engine that first runs after the quiet
    // tail (its instance did not run it through the tail) keeps the sound it then takes.
    const auto response = decayingNoise (40000, 5);
    constexpr int block = 64;
    const auto noise = nimbral::test::makeNoise (2, 20000, 0.5f, 4);

    struct Case
    {
        float leftoverPeak;
        bool soundAfterTheTail;
    };
    for (const auto c : { Case { 0.9e-6f, false }, Case { 3.0e-5f, false }, Case { 0.9e-6f, true } })
    {
        SCOPED_TRACE (testing::Message() << "leftovers " << c.leftoverPeak << (c.soundAfterTheTail ? ", sound after the tail" : ""));
        const auto leftovers = nimbral::test::makeNoise (2, block, c.leftoverPeak, 8);
        SleptSamples slept;
        InstanceWorkPhase phase (&slept);
        PartitionedConvolutionEngine engine (response, 2, block, 1.0f, phase.get(), 0, 48000.0);
        auto played = noise;
        processInRandomBlocks (engine, played, block);
        for (int b = 0; b < 50; ++b)
        {
            auto tail = leftovers;
            juce::dsp::AudioBlock<float> view (tail);
            engine.process (view);
        }

        slept.addQuietTail();
        if (c.soundAfterTheTail)
        {
            auto sound = nimbral::test::makeNoise (2, block, 0.5f, 9);
            juce::dsp::AudioBlock<float> view (sound);
            engine.process (view);
            EXPECT_FALSE (engine.holdsSilence());
        }
        else
        {
            slept.setCompletesQuietTail (true);
            auto last = leftovers;
            juce::dsp::AudioBlock<float> view (last);
            engine.process (view.getSubBlock (0, block / 2));
            engine.process (view.getSubBlock (block / 2));
            slept.setCompletesQuietTail (false);
            EXPECT_TRUE (engine.holdsSilence());

            // Only a quiet block lets the instance sleep.
            slept.add (10 * block);
        }

        juce::AudioBuffer<float> silence (2, block);
        silence.clear();
        juce::dsp::AudioBlock<float> silent (silence);
        engine.process (silent);
        if (c.soundAfterTheTail)
            EXPECT_GT (silence.getMagnitude (0, block), 1.0e-3f) << "the sound after the tail plays on";
        else
            EXPECT_EQ (silence.getMagnitude (0, block), 0.0f);
    }
}

TEST (ConvolutionEngine, ResetMidwayThroughASpreadStagesWorkLeavesNoTraceOfIt)
{
    // With small host blocks the largest stage (of 32768, or of 16384 with the fixed latency)
    // works on each input block over the lead at the start of the next one: its forward
    // transform, multiply-adds and inverse run in pieces (and so does the stage of 8192 before
    // it, with blocks of 32 at 48 kHz). A reset at any point of that work must drop it, its
    // half-made spectrum and output and the output it plays. Where each channel's period
    // stands is the engine's own choice, so resets are tried an eighth of a quarter period
    // apart over a whole period of the stage, after a period of noise that leaves it work in
    // flight at each: some fall inside every phase of each channel's work. The response gives
    // that stage several partitions, so that a spectrum spoilt by stale work stays in its
    // delay line and is heard whenever the reset fell.
    const auto response = decayingNoise (80000, 6);
    for (const auto& [fixedLatency, rate] : { std::pair { 0, 0.0 }, { 32, 0.0 }, { 0, 48000.0 } })
    {
        PartitionedConvolutionEngine probe (response, 2, 32, 1.0f, {}, fixedLatency, rate);
        const auto spread = probe.getSpreadStageBlockSizes();
        ASSERT_FALSE (spread.empty());
        ASSERT_EQ (spread.back(), probe.getStageBlockSizes().back());
        const int period = probe.getStageBlockSizes().back();
        const int lead = period / 4;
        const int latency = probe.getLatency();

        // Stale work shows within a period and a lead of the reset; two periods also take in
        // the first output of every stage for the input that follows it.
        const int afterReset = 2 * period + latency;
        const auto input = sparseInput (afterReset);
        const auto expected = directConvolution (input, response, 1.0f);
        const auto tolerance = 2.0e-5f * nimbral::test::peak (expected);

        for (int resetAt = period; resetAt < 2 * period; resetAt += lead / 8)
        {
            SCOPED_TRACE (testing::Message() << "fixed latency " << fixedLatency << ", rate " << rate << ", reset at " << resetAt);
            PartitionedConvolutionEngine engine (response, 2, 32, 1.0f, {}, fixedLatency, rate);
            auto noise = nimbral::test::makeNoise (2, resetAt, 0.5f, resetAt);
            processInRandomBlocks (engine, noise, 64);
            engine.reset();

            auto out = input;
            processInRandomBlocks (engine, out, 64);

            float worst = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                {
                    const float due = i < latency ? 0.0f : expected.getSample (ch, i - latency);
                    worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - due));
                }
            EXPECT_LT (worst, tolerance);
        }
    }
}

TEST (ConvolutionEngine, ConvolvesLikeJucesNormalisedConvolutionWithTheRateCompensation)
{
    // JUCE's convolution, told the response is at the processing rate, is the reference: the
    // same normalisation, no resampling. Away from 44.1 kHz the framework's compensation
    // (0.5 x 20 log10 (44100 / rate) dB) comes on top.
    const auto input = nimbral::test::makeNoise (2, 20000, 0.3f, 8);

    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto response = decayingNoise (6000, 11);
        const juce::dsp::ProcessSpec spec { rate, 512, 2 };

        juce::dsp::Convolution reference;
        reference.loadImpulseResponse (juce::AudioBuffer<float> (response), rate, juce::dsp::Convolution::Stereo::yes,
                                       juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
        reference.prepare (spec);
        auto expected = input;
        for (int start = 0; start < expected.getNumSamples(); start += 500)
        {
            auto block = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, 500);
            reference.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        expected.applyGain (juce::Decibels::decibelsToGain (ConvolutionStage::rateCompensationFor (rate), -1000.0f));

        CrossfadingConvolution convolution;
        convolution.prepare (spec);
        convolution.install (convolution.makeEngine (response));
        auto out = input;
        for (int start = 0; start < out.getNumSamples(); start += 500)
            convolution.process (juce::dsp::AudioBlock<float> (out).getSubBlock ((size_t) start, 500));

        EXPECT_GT (nimbral::test::peak (expected), 0.05f);
        EXPECT_LT (largestDifference (out, expected), 1.0e-5f);
    }
}

TEST (ConvolutionEngine, ASubmittedEngineFadesInOverFiftyMillisecondsWithoutAllocating)
{
    const double rate = 48000.0;
    const int block = 480;
    CrossfadingConvolution convolution;
    convolution.prepare ({ rate, (juce::uint32) block, 2 });

    // Old: the input as it is; new: silence. The output is then the old engine's fade-out.
    const auto unit = unitImpulse();
    convolution.install (std::make_unique<PartitionedConvolutionEngine> (unit, 2, block, 1.0f));
    auto fresh = std::make_unique<PartitionedConvolutionEngine> (unit, 2, block, 0.0f);

    auto ones = constantEngineInput (block, 1.0f);
    convolution.process (juce::dsp::AudioBlock<float> (ones));
    EXPECT_NEAR (ones.getSample (0, 100), 1.0f, 1.0e-6f);

    ASSERT_TRUE (convolution.submit (fresh));
    EXPECT_EQ (fresh, nullptr) << "the queue owns it now";
    auto another = std::make_unique<PartitionedConvolutionEngine> (unit, 2, block, 0.0f);
    EXPECT_FALSE (convolution.submit (another)) << "one engine waits at a time";
    EXPECT_NE (another, nullptr);

    juce::AudioBuffer<float> out (2, 3840);
    {
        nimbral::test::ScopedAllocationCounter counter;
        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> piece (out.getArrayOfWritePointers(), 2, start, block);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (piece.getWritePointer (ch), 1.0f, block);
            convolution.process (juce::dsp::AudioBlock<float> (piece));
        }
        EXPECT_EQ (counter.count(), 0u);
    }

    // 50 ms at 48 kHz: 2400 samples from 1 to 0.
    for (int i : { 0, 600, 1200, 1800 })
        EXPECT_NEAR (out.getSample (1, i), 1.0f - (float) (i + 1) / 2400.0f, 1.0e-3f) << i;
    for (int i : { 2400, 3000, 3839 })
        EXPECT_NEAR (out.getSample (0, i), 0.0f, 1.0e-6f) << i;
    EXPECT_FALSE (convolution.isCrossfading());

    // The old engine went back to be freed off the audio thread; the next one may come.
    convolution.freeRetiredEngines();
    EXPECT_TRUE (convolution.submit (another));
}

TEST (ConvolutionEngine, ACrossfadeInABlockLongerThanPreparedSoundsAsInPreparedBlocks)
{
    // The crossfade's buffers hold the prepared maximum: a longer block (here one that holds
    // the whole 2400-sample fade) is faded in pieces of that size, to the bit as the host
    // sending those pieces would.
    constexpr int prepared = 256, length = 3000;
    const auto signal = nimbral::test::makeNoise (2, length, 0.5f, 5);
    std::array<juce::AudioBuffer<float>, 2> outputs { signal, signal };

    for (const int piece : { length, prepared })
    {
        CrossfadingConvolution convolution;
        convolution.prepare ({ 48000.0, (juce::uint32) prepared, 2 });
        convolution.install (convolution.makeEngine (decayingNoise (3000, 1)));
        auto fresh = convolution.makeEngine (decayingNoise (2000, 2));
        ASSERT_TRUE (convolution.submit (fresh));

        auto& out = outputs[piece == length ? 0 : 1];
        for (int start = 0; start < length; start += piece)
            convolution.process (juce::dsp::AudioBlock<float> (out).getSubBlock ((size_t) start,
                                                                              (size_t) juce::jmin (piece, length - start)));
    }

    EXPECT_GT (nimbral::test::peak (outputs[1]), 0.1f);
    EXPECT_TRUE (nimbral::test::sameBits (outputs[0], outputs[1]));
}

TEST (ConvolutionEngine, ResetEndsACrossfadeAndClearsTheEngineInUse)
{
    CrossfadingConvolution convolution;
    convolution.prepare ({ 44100.0, 256, 2 });
    convolution.install (convolution.makeEngine (decayingNoise (20000, 2)));

    auto burst = nimbral::test::makeNoise (2, 2048, 0.5f, 3);
    convolution.process (juce::dsp::AudioBlock<float> (burst));

    auto fresh = convolution.makeEngine (decayingNoise (20000, 9));
    ASSERT_TRUE (convolution.submit (fresh));
    auto more = nimbral::test::makeNoise (2, 256, 0.5f, 4);
    convolution.process (juce::dsp::AudioBlock<float> (more));
    EXPECT_TRUE (convolution.isCrossfading());

    convolution.reset();
    EXPECT_FALSE (convolution.isCrossfading());
    juce::AudioBuffer<float> silence (2, 30000);
    silence.clear();
    convolution.process (juce::dsp::AudioBlock<float> (silence));
    EXPECT_EQ (nimbral::test::peak (silence), 0.0f);
}
