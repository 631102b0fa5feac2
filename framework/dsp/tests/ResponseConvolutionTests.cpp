/*
 * Tests a convolver against a direct sum in double precision, against JUCE's convolver, or against
 * a second render of its own. A response loaded before prepare is in force when prepare returns;
 * one loaded afterwards is built separately and taken in by a later process call, with a
 * crossfade. Tests of exact output therefore load first, while the crossfade tests load again
 * after prepare and watch getCurrentIRSize to learn when the new response has arrived.
 */
#include "framework/dsp/NimbralResponseConvolution.h"
#include "framework/dsp/NimbralRenderMode.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace
{
using Conv = ResponseConvolution;

// The same length and seed give the same samples, which lets two convolvers be loaded alike. The
// envelope falls from 1 to about 0.05 (e to the power -3) at the last tap, so late taps still
// carry enough weight for an error in them to show.
juce::AudioBuffer<float> randomResponse (int length, int seed)
{
    juce::AudioBuffer<float> ir (1, length);
    juce::Random random (seed);
    for (int i = 0; i < length; ++i)   // decaying noise, like a room
        ir.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-3.0f * (float) i / (float) length));
    return ir;
}

// The load takes the buffer by move, so a copy is handed over and ir stays usable as the reference
// for directFir. Trimming and normalising are off because either could change the taps and break
// that comparison.
void loadPlain (Conv& c, const juce::AudioBuffer<float>& ir, double rate)
{
    juce::AudioBuffer<float> copy (ir);
    c.loadImpulseResponse (std::move (copy), rate, Conv::Stereo::yes, Conv::Trim::no, Conv::Normalise::no);
}

// Renders in blocks whose sizes cycle through `blocks` (each at most the prepared maximum).
void renderInHostBlocks (Conv& c, juce::AudioBuffer<float>& signal, const std::vector<int>& blocks)
{
    // k counts blocks and wraps round the list, and the last block is cut to what is left. With
    // 9000 samples and sizes 256 and 31, 31 rounds of 287 cover 8897, and the next block is 103
    // long instead of 256.
    for (int pos = 0, k = 0; pos < signal.getNumSamples(); ++k)
    {
        const int n = juce::jmin (blocks[(size_t) k % blocks.size()], signal.getNumSamples() - pos);
        juce::dsp::AudioBlock<float> block (signal.getArrayOfWritePointers(), (size_t) signal.getNumChannels(), (size_t) pos, (size_t) n);
        c.process (juce::dsp::ProcessContextReplacing<float> (block));
        pos += n;
    }
}

double directFir (const juce::AudioBuffer<float>& x, int channel, const juce::AudioBuffer<float>& ir, int n)
{
    double sum = 0.0;
    // Input before sample 0 counts as silence, so the sum stops at k = n: sample 2 uses at most
    // taps 0 to 2. Channel 0 of the response serves whichever input channel is asked for.
    for (int k = 0; k < ir.getNumSamples() && k <= n; ++k)
        sum += (double) ir.getSample (0, k) * x.getSample (channel, n - k);
    return sum;
}

TEST (ResponseConvolution, StoredSizesAndLatencyRule)
{
    // Positive sizes round up to a power of two, with 64 as the smallest. Zero and negative sizes
    // give 0, which keeps a request for zero latency at zero.
    EXPECT_EQ (Conv::storedSize (32), 64);
    EXPECT_EQ (Conv::storedSize (4096), 4096);
    EXPECT_EQ (Conv::storedSize (100), 128);
    EXPECT_EQ (Conv::storedSize (0), 0);
    EXPECT_EQ (Conv::storedSize (-5), 0);

    // With a nonzero request, the larger of the requested latency and the block size is rounded in
    // the same way: 100 beats 32 and becomes 128, while blocks of 32 and 1 both end at the minimum
    // of 64.
    for (const auto [block, latency] : { std::pair { 512, 512 }, { 100, 128 }, { 32, 64 }, { 1, 64 }, { 2048, 2048 } })
    {
        Conv c (32, 4096);
        c.prepare ({ 48000.0, (juce::uint32) block, 2 });
        EXPECT_EQ (c.getLatency(), latency) << block;
        EXPECT_EQ (Conv::latencyFor (32, block), latency) << block;
    }
}

// The output equals a direct FIR of the response, delayed by exactly the reported latency,
// for short and long responses (one to several partition stages) and uneven host blocks.
TEST (ResponseConvolution, MatchesDirectFirDelayedByItsLatency)
{
    const struct { int irLength, maxBlock; std::vector<int> blocks; } cases[] = {
        { 100, 256, { 256 } },
        { 3000, 512, { 512, 100, 7 } },
        { 9000, 128, { 128, 1, 64, 33 } },
        { 40000, 256, { 256, 200 } },
        { 40000, 2048, { 2048, 1000 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.irLength) + " taps, max block " + juce::String (c.maxBlock));
        const auto ir = randomResponse (c.irLength, c.irLength);
        Conv conv (32, 4096);
        loadPlain (conv, ir, 48000.0);
        conv.prepare ({ 48000.0, (juce::uint32) c.maxBlock, 2 });
        ASSERT_EQ (conv.getCurrentIRSize(), c.irLength);
        const int latency = conv.getLatency();
        ASSERT_EQ (latency, Conv::latencyFor (32, c.maxBlock));

        const int length = c.irLength + latency + 3000;
        auto input = nimbral::test::makeNoise (2, length, 0.5f, 7);
        auto output = input;
        renderInHostBlocks (conv, output, c.blocks);

        juce::Random pick (3);
        double worst = 0.0;
        for (int i = 0; i < 300; ++i)
        {
            // A direct sum costs up to 40000 products per sample, so 300 positions are checked
            // rather than all. The first 50 lie inside the delay, which is at least 128 in these
            // cases, so their expected value is 0.
            const int n = i < 50 ? i : pick.nextInt (length);   // the first samples must be silent
            for (int ch = 0; ch < 2; ++ch)
            {
                const double expected = n >= latency ? directFir (input, ch, ir, n - latency) : 0.0;
                worst = std::max (worst, std::abs (expected - (double) output.getSample (ch, n)));
            }
        }
        EXPECT_LT (worst, 2.0e-4);
    }
}

TEST (ResponseConvolution, ZeroLatencyRunsOnTime)
{
    const auto ir = randomResponse (6000, 11);
    Conv conv (0, 1024);
    loadPlain (conv, ir, 44100.0);
    conv.prepare ({ 44100.0, 256, 1 });
    EXPECT_EQ (conv.getLatency(), 0);
    auto input = nimbral::test::makeNoise (1, 9000, 0.5f, 2);
    auto output = input;
    renderInHostBlocks (conv, output, { 256, 31 });
    // With no delay, output n equals the direct sum at n. The positions include the end of the
    // first 256-sample block, both sides of 1024 (the second constructor argument) and the last
    // sample, where all 6000 taps have input.
    for (int n : { 0, 1, 255, 1023, 1024, 4000, 8999 })
        EXPECT_NEAR (output.getSample (0, n), directFir (input, 0, ir, n), 2.0e-4) << n;
}

// Where it stands in for juce::dsp::Convolution (zero latency, a stereo response loaded at
// another rate, trimmed or not, normalised or not), the result is JUCE's to rounding.
TEST (ResponseConvolution, SoundsLikeJucesConvolutionForTheSameLoad)
{
    juce::AudioBuffer<float> stereoResponse (2, 3000);
    stereoResponse.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto tail = randomResponse (2800, 20 + ch);
        stereoResponse.copyFrom (ch, 150, tail, 0, 0, 2800);   // leading and trailing silence to trim
    }
    const auto input = nimbral::test::makeNoise (2, 48 * 256, 0.5f, 12);

    struct Case { double responseRate; Conv::Trim trim; Conv::Normalise normalise; };
    for (const auto& c : { Case { 48000.0, Conv::Trim::no, Conv::Normalise::no },
                           Case { 44100.0, Conv::Trim::yes, Conv::Normalise::yes },
                           Case { 96000.0, Conv::Trim::no, Conv::Normalise::yes } })
    {
        SCOPED_TRACE (c.responseRate);
        const juce::dsp::ProcessSpec spec { 48000.0, 256, 2 };
        juce::dsp::Convolution theirs;
        Conv ours (0, 0);
        theirs.loadImpulseResponse (juce::AudioBuffer<float> (stereoResponse), c.responseRate,
                                    Conv::Stereo::yes, c.trim, c.normalise);
        ours.loadImpulseResponse (juce::AudioBuffer<float> (stereoResponse), c.responseRate,
                                  Conv::Stereo::yes, c.trim, c.normalise);
        theirs.prepare (spec);
        ours.prepare (spec);
        ASSERT_EQ (ours.getLatency(), theirs.getLatency());

        auto a = input, b = input;
        for (int pos = 0; pos < input.getNumSamples(); pos += 256)
        {
            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            auto subA = blockA.getSubBlock ((size_t) pos, 256);
            ours.process (juce::dsp::ProcessContextReplacing<float> (subA));
            auto subB = blockB.getSubBlock ((size_t) pos, 256);
            theirs.process (juce::dsp::ProcessContextReplacing<float> (subB));
        }

        // The tolerance scales with JUCE's peak, since normalising and resampling can change the
        // level from case to case. The level is checked first because two silent outputs would
        // also agree.
        const float level = nimbral::test::peak (b);
        ASSERT_GT (level, 0.01f);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        EXPECT_LT (worst, 1.0e-5f * level);
    }
}

TEST (ResponseConvolution, PassesAudioUntilPreparedAndReportsNoResponse)
{
    // Before prepare, the latency reads 0 despite the 32 requested, and process leaves the samples
    // exactly as they were. Preparing without a load must not supply a response, so the size stays
    // 0.
    Conv conv (32, 4096);
    EXPECT_EQ (conv.getCurrentIRSize(), 0);
    EXPECT_EQ (conv.getLatency(), 0);
    auto signal = nimbral::test::makeNoise (2, 512, 0.5f);
    const auto original = signal;
    renderInHostBlocks (conv, signal, { 512 });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (signal.getSample (ch, i), original.getSample (ch, i));

    conv.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (conv.getCurrentIRSize(), 0);
}

TEST (ResponseConvolution, DamagedFileDataKeepsThePreviousResponse)
{
    const auto ir = randomResponse (500, 5);
    Conv conv (32, 4096);
    loadPlain (conv, ir, 48000.0);
    conv.prepare ({ 48000.0, 256, 2 });
    ASSERT_EQ (conv.getCurrentIRSize(), 500);

    juce::MemoryBlock garbage (2000);
    juce::Random r (1);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) r.nextInt (256);
    conv.loadImpulseResponse (garbage.getData(), garbage.getSize(), Conv::Stereo::yes, Conv::Trim::no, 0);
    conv.loadImpulseResponse (juce::File ("/nonexistent/room.wav"), Conv::Stereo::yes, Conv::Trim::no, 0);
    // prepare installs a response that is still pending, so calling it again gives both failed
    // loads their chance to replace the old one; the size must still be 500.
    conv.prepare ({ 48000.0, 256, 2 });
    EXPECT_EQ (conv.getCurrentIRSize(), 500);
}

// A response loaded while audio runs is installed by the audio thread without allocating,
// crossfaded in, and then sounds alone.
TEST (ResponseConvolution, NewResponseIsCrossfadedInWithoutAllocating)
{
    constexpr double rate = 48000.0;
    Conv conv (32, 4096);
    juce::AudioBuffer<float> first (1, 1);
    first.setSample (0, 0, 1.0f);
    loadPlain (conv, first, rate);
    conv.prepare ({ rate, 256, 2 });

    juce::AudioBuffer<float> second (1, 20);
    second.clear();
    second.setSample (0, 10, 0.5f);   // half as loud, ten samples later
    loadPlain (conv, second, rate);

    auto block = nimbral::test::makeSine (2, 256, rate, 441.0, 0.5f);
    size_t allocations = 0;
    const std::vector<int> blocks { 256 };
    nimbral::test::waitUntil ([&]
    {
        // The copy is made before the counter starts, and the block list outside the lambda, so
        // neither allocation is charged to the convolver. Rendering repeats until the size reads
        // 20, which means a process call has taken in the new response.
        auto b = block;
        nimbral::test::ScopedAllocationCounter counter;
        renderInHostBlocks (conv, b, blocks);
        allocations += counter.count();
        return conv.getCurrentIRSize() == 20;
    });
    ASSERT_EQ (conv.getCurrentIRSize(), 20);
    EXPECT_EQ (allocations, 0u);

    // After the 50 ms fade only the new response sounds: a steady 441 Hz tone at half level.
    auto tone = nimbral::test::makeSine (2, 48000, rate, 441.0, 0.5f);
    renderInHostBlocks (conv, tone, { 256 });
    // The fade lasts 2400 samples at this rate, so measuring from sample 24000 leaves it well
    // behind. The expected peak is the tone's 0.5 times the tap's 0.5, or 0.25; the ten-sample
    // shift does not alter it.
    const float tailPeak = [&] { float p = 0; for (int i = 24000; i < 48000; ++i) p = std::max (p, std::abs (tone.getSample (0, i))); return p; }();
    EXPECT_NEAR (tailPeak, 0.25f, 0.005f);
}

// Offline the block after a load builds it and starts the crossfade to it: a render that
// gives the loader thread time between its blocks comes out the same to the bit as one that
// does not.
TEST (ResponseConvolution, OfflineTheBlockAfterALoadStartsItsCrossfade)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    std::array<juce::AudioBuffer<float>, 2> renders;

    for (int paced = 0; paced < 2; ++paced)
    {
        Conv conv (0, 4096);
        loadPlain (conv, randomResponse (3000, 1), rate);
        conv.prepare ({ rate, (juce::uint32) block, 2 });
        loadPlain (conv, randomResponse (2000, 2), rate);

        auto& out = renders[(size_t) paced];
        out = nimbral::test::makeNoise (2, 40 * block, 0.5f, 3);
        const nimbral::ScopedRenderMode offline (true);
        juce::dsp::AudioBlock<float> all (out);
        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            auto part = all.getSubBlock ((size_t) start, (size_t) block);
            conv.process (juce::dsp::ProcessContextReplacing<float> (part));
            // The first process call must return with the new response installed, even in the
            // render that gives the loader thread no time.
            if (start == 0)
                EXPECT_EQ (conv.getCurrentIRSize(), 2000);
            // Only the second render sleeps, after each of its first 16 blocks. If the start of
            // the fade depended on the loader thread, these pauses could move it and the bits
            // would differ.
            if (paced == 1 && start < 16 * block)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    EXPECT_GT (nimbral::test::peak (renders[0]), 0.1f);
    EXPECT_TRUE (nimbral::test::sameBits (renders[0], renders[1]));
}

// The crossfade and the bypass ramp keep buffers of the prepared size: a longer block runs in
// pieces of that size, to the bit as the host sending those pieces as blocks would.
TEST (ResponseConvolution, BlocksLongerThanPreparedCrossfadeAndRampAsPreparedBlocksDo)
{
    constexpr double rate = 48000.0;
    constexpr int prepared = 256;
    const std::vector<int> hostBlocks { 1000, 3000, 100, 5000, 2000 };

    // A new response arrives just before the first block; bypass switches on with the first
    // (the ramp overlapping the crossfade) or the third (after the crossfade) block.
    for (const int bypassFrom : { -1, 0, 2 })
    {
        // With -1, bypass stays off. Block 2 starts at sample 4000, past the 2400 samples of the
        // fade, so its ramp runs alone.
        SCOPED_TRACE (bypassFrom);
        Conv longBlocks (0, 4096), preparedBlocks (0, 4096);
        const auto signal = nimbral::test::makeNoise (2, 11100, 0.5f, 9);
        std::array<juce::AudioBuffer<float>, 2> outputs { signal, signal };

        for (auto* conv : { &longBlocks, &preparedBlocks })
        {
            loadPlain (*conv, randomResponse (3000, 1), rate);
            conv->prepare ({ rate, (juce::uint32) prepared, 2 });
            loadPlain (*conv, randomResponse (2000, 2), rate);

            // Empty blocks take the new engine in without moving the crossfade on.
            juce::AudioBuffer<float> none (2, 0);
            // The wait may take a different number of calls for each convolver. Because empty
            // blocks hold both fades at their first sample, the two renders still start aligned.
            ASSERT_TRUE (nimbral::test::waitUntil ([&]
            {
                juce::dsp::AudioBlock<float> empty (none);
                conv->process (juce::dsp::ProcessContextReplacing<float> (empty));
                return conv->getCurrentIRSize() == 2000;
            }));

            auto& out = outputs[conv == &longBlocks ? 0 : 1];
            // The sizes add up to exactly 11100, the signal's length, so the loop ends after the
            // fifth block and hostBlocks is not read past its end.
            for (int k = 0, start = 0; start < out.getNumSamples(); start += hostBlocks[(size_t) k++])
            {
                const int length = juce::jmin (hostBlocks[(size_t) k], out.getNumSamples() - start);
                // Pieces restart with each host block: 1000 becomes 256, 256, 256 and 232, and the
                // last piece does not borrow from the next block. The bypass flag depends on k, so
                // all pieces of one host block share it.
                const int piece = conv == &longBlocks ? length : prepared;
                for (int done = 0; done < length; done += piece)
                {
                    juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) (start + done),
                                                        (size_t) juce::jmin (piece, length - done));
                    juce::dsp::ProcessContextReplacing<float> context (block);
                    context.isBypassed = bypassFrom >= 0 && k >= bypassFrom;
                    conv->process (context);
                }
            }
        }

        EXPECT_GT (nimbral::test::peak (outputs[1]), 0.1f);
        EXPECT_TRUE (nimbral::test::sameBits (outputs[0], outputs[1]));
    }
}

TEST (ResponseConvolution, DestroyingWithLoadsQueuedBuildsNothingFurther)
{
    // The count is static, shared by the convolvers of the whole program, so only differences from
    // a reading taken here say something about this one.
    const int before = Conv::getEnginesBuilt();
    int atDestruction = 0;
    {
        Conv conv (32, 4096);
        conv.prepare ({ 48000.0, 256, 2 });
        for (int i = 0; i < 6; ++i)
            loadPlain (conv, randomResponse (48000 * 3, i), 48000.0);
        // Read just before the scope ends and destroys conv, when some of the six responses,
        // 144000 samples each, may still be queued.
        atDestruction = Conv::getEnginesBuilt();
    }
    // At most the engine that was being built when the owner went away.
    EXPECT_LE (Conv::getEnginesBuilt() - atDestruction, 1);
    EXPECT_LT (Conv::getEnginesBuilt() - before, 1 + 6);
}
}
