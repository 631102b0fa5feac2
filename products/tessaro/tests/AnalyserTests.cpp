/*
 * Feeds known signals into an Analyser and checks the levels, positions and path it produces.
 * Samples go in through pushSamples, a spectrum is awaited by polling, and only then are point
 * levels read or a path built. Building a path also advances the held levels, so the number of
 * buildSpectrumPath calls matters to the decay checks. Each analyser's thread is stopped
 * explicitly before the object goes away. The last test pushes from a second thread while the
 * first reconfigures.
 */
#include "products/tessaro/processor/Analyser.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using tessaro::Analyser;
constexpr double rate = 48000.0;

// Polls until takeSpectrumReady answers true; false means the timeout ran out.
bool waitForSpectrum (Analyser<float>& a, int timeoutMs = nimbral::test::eventDeadlineMs)
{
    return nimbral::test::waitUntil ([&a] { return a.takeSpectrumReady(); }, timeoutMs);
}

// Pushes the signal in blocks of half a transform; from the second block on each block
// completes exactly one transform, which is awaited, so the average is deterministic.
void feedAndSettle (Analyser<float>& a, const juce::AudioBuffer<float>& signal, int channels)
{
    constexpr int hop = Analyser<float>::numBins;
    juce::AudioBuffer<float> block (signal.getNumChannels(), hop);
    // A tail shorter than one hop is never pushed, so signal lengths here are multiples of 2048: 8
    // * 2048 samples make eight blocks and seven waits.
    for (int pos = 0, n = 0; pos + hop <= signal.getNumSamples(); pos += hop, ++n)
    {
        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, signal, ch, pos, hop);
        // The first block fills only half a transform, so waiting after it would time out. A
        // failed ASSERT_TRUE returns from this helper alone; the calling test carries on.
        a.pushSamples (block, 0, channels);
        if (n > 0)
            ASSERT_TRUE (waitForSpectrum (a));
    }
}

struct ConfiguredAnalyser : ::testing::Test
{
    // The tests below rely on these values: held levels fall 0.9 dB per update, the floor is -80
    // dB, and the final false asks for a closed path.
    ConfiguredAnalyser()  { analyser.configure ((int) rate, rate, 0.9f, -80.0f, 0.0f, false); }
    // Runs before the analyser member is destroyed, so the thread is stopped while the object it
    // uses still exists.
    ~ConfiguredAnalyser() override { analyser.stopThread (1000); }

    // On a tie the lowest index wins, so an analyser entirely at its floor gives 0.
    int loudestPoint()
    {
        std::array<float, Analyser<float>::pointCount> levels {};
        analyser.readPointLevels (levels);
        return (int) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
    }

    float levelAt (int point)
    {
        std::array<float, Analyser<float>::pointCount> levels {};
        analyser.readPointLevels (levels);
        return levels[(size_t) point];
    }

    Analyser<float> analyser;
};

TEST_F (ConfiguredAnalyser, SinePeaksAtItsPointAndChannelsAreSummed)
{
    auto mono = nimbral::test::makeSine (2, 8 * 2048, rate, 1000.0, 0.25f);
    // With the second channel silent, the sum of the two equals the first alone, which gives the
    // reference for the 6 dB check.
    mono.clear (1, 0, mono.getNumSamples());
    feedAndSettle (analyser, mono, 2);

    const int point = loudestPoint();
    // Bins are 48000 / 4096 = 11.72 Hz apart, so 1000 Hz falls at bin 85.33, within two bins of
    // 84.
    EXPECT_EQ (analyser.getCentreBin (point), 84);
    EXPECT_EQ (analyser.getHalfWidth (point), 2);
    const float oneChannel = levelAt (point);
    // A 0.25 sine on one channel: about -12 dB (within the Hann window's scalloping).
    EXPECT_NEAR (oneChannel, -12.0f, 1.6f);

    juce::Path path;
    analyser.buildSpectrumPath (path, { 0.0f, 0.0f, 1000.0f, 100.0f });
    // The axis spans ten octaves from 20 Hz. Bin 84 is 984.375 Hz, and log2 (984.375 / 20) = 5.621
    // octaves, so x is about 562 of 1000.
    EXPECT_NEAR (analyser.getPointX()[(size_t) point], 1000.0f * std::log2 (984.375f / 20.0f) / 10.0f, 0.01f);
    EXPECT_NEAR (analyser.getPointX()[(size_t) point] / 1000.0f, 0.562f, 0.001f);

    // The same sine on both channels reads 6 dB higher.
    auto both = nimbral::test::makeSine (2, 8 * 2048, rate, 1000.0, 0.25f);
    feedAndSettle (analyser, both, 2);
    EXPECT_NEAR (levelAt (point) - oneChannel, 6.02f, 0.05f);
}

TEST_F (ConfiguredAnalyser, BlockLargerThanTheFreeSpaceIsDroppedWhole)
{
    // One second of FIFO: a block of a second and a half never fits, so nothing arrives.
    auto loud = nimbral::test::makeSine (1, (int) (rate * 1.5), rate, 1000.0, 0.5f);
    analyser.pushSamples (loud, 0, 1);
    // The wait is expected to run out, so it is kept to 300 ms rather than the default deadline.
    EXPECT_FALSE (waitForSpectrum (analyser, 300));
    EXPECT_FLOAT_EQ (levelAt (60), -80.0f);
}

TEST_F (ConfiguredAnalyser, HeldLevelsDecayToTheFloorAfterTheSignalStops)
{
    feedAndSettle (analyser, nimbral::test::makeSine (1, 8 * 2048, rate, 1000.0, 0.5f), 1);
    juce::Path path;
    const juce::Rectangle<float> area { 0.0f, 0.0f, 800.0f, 200.0f };
    // This first build lifts the held levels to the signal; without it there would be nothing to
    // decay from.
    analyser.buildSpectrumPath (path, area);
    const int point = loudestPoint();
    const float start = analyser.getHeldLevels()[(size_t) point];

    // Silence replaces the average; the held level then falls by 0.9 dB per update.
    juce::AudioBuffer<float> silence (1, 8 * 2048);
    silence.clear();
    feedAndSettle (analyser, silence, 1);
    for (int update = 1; update <= 5; ++update)
    {
        analyser.buildSpectrumPath (path, area);
        EXPECT_NEAR (analyser.getHeldLevels()[(size_t) point], start - 0.9f * (float) update, 1.0e-3f);
    }
    // 200 updates could take off 180 dB, more than the whole range down to -80, so this shows that
    // the fall stops at the floor.
    for (int update = 0; update < 200; ++update)
        analyser.buildSpectrumPath (path, area);
    EXPECT_FLOAT_EQ (analyser.getHeldLevels()[(size_t) point], -80.0f);
    EXPECT_FLOAT_EQ (analyser.getPointY()[(size_t) point], area.getBottom());
}

TEST (Analyser, WindowFlagChoosesOpenOrClosedPath)
{
    for (bool open : { true, false })
    {
        Analyser<float> a;
        a.configure ((int) rate, rate, 0.1f, -90.0f, -40.0f, open);
        feedAndSettle (a, nimbral::test::makeNoise (1, 6 * 2048, 0.3f), 1);
        juce::Path path;
        const juce::Rectangle<float> area { 10.0f, 20.0f, 500.0f, 100.0f };
        a.buildSpectrumPath (path, area);

        int subPaths = 0;
        bool closed = false;
        for (juce::Path::Iterator it (path); it.next();)
        {
            subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
            closed = closed || it.elementType == juce::Path::Iterator::closePath;
        }
        EXPECT_EQ (subPaths, 1);
        EXPECT_EQ (closed, ! open);
        // Only the closed outline must reach the area's bottom edge; an open one follows the
        // levels, which noise may keep above it.
        if (! open)
            EXPECT_NEAR (path.getBounds().getBottom(), area.getBottom(), 0.01f);
        a.stopThread (1000);
    }
}

TEST_F (ConfiguredAnalyser, PointsBeyondTenOctavesStayAtTheFloor)
{
    // At 96 kHz the top points lie above 20480 Hz, that is at or beyond the width.
    analyser.configure (96000, 96000.0, 0.9f, -80.0f, 0.0f, false);
    feedAndSettle (analyser, nimbral::test::makeNoise (1, 8 * 2048, 0.5f), 1);
    juce::Path path;
    analyser.buildSpectrumPath (path, { 0.0f, 0.0f, 400.0f, 100.0f });
    for (int i = 0; i < Analyser<float>::pointCount; ++i)
        if (analyser.getPointFrequency (i) >= 20480.0f)
            EXPECT_FLOAT_EQ (analyser.getHeldLevels()[(size_t) i], -80.0f) << i;
    // Guards against an empty pass: if no noise had arrived, the floor checks above would hold as
    // well.
    EXPECT_GT (analyser.getHeldLevels()[100], -60.0f);
}

TEST (Analyser, FeedingWhileReconfiguringIsSafeAndAllocationFree)
{
    Analyser<float> a;
    a.configure (48000, 48000.0, 0.9f, -80.0f, 0.0f, false);

    std::atomic<bool> stop { false };
    std::atomic<size_t> allocations { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        // Made before the counting starts, so the buffer's own allocation is left out.
        auto block = nimbral::test::makeNoise (2, 256, 0.5f);
        while (! stop)
        {
            {
                // The inner scope confines the counter to pushSamples, and the count is read
                // before the scope closes.
                nimbral::test::ScopedAllocationCounter counter;
                a.pushSamples (block, 0, 2);
                allocations += counter.count();
            }
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    // Reconfigure at least 300 times and until the feeding thread has pushed enough blocks
    // to overlap many reconfigurations, however the machine schedules the two threads.
    juce::Path path;
    // Bounds the wait for a starved feeding thread; on expiry the loop still completes its 300
    // passes, and the block count check at the end fails.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    for (int i = 0; i < 300 || (blocks.load() <= 100 && juce::Time::getMillisecondCounter() < deadline); ++i)
    {
        // Each pass changes the rate, and the path flag alternates, so all six combinations come
        // round every six passes.
        const int fifo = (i % 3 == 0) ? 44100 : (i % 3 == 1 ? 48000 : 96000);
        a.configure (fifo, (double) fifo, 0.9f, -80.0f, 0.0f, (i & 1) != 0);
        a.buildSpectrumPath (path, { 0.0f, 0.0f, 300.0f, 100.0f });
        if (i % 50 == 0)
        {
            a.stopThread (1000);   // as a host's releaseResources does between prepares
            a.configure (fifo, (double) fifo, 0.9f, -80.0f, 0.0f, false);
        }
    }
    // Must precede the join, or the feeding loop would never end; the join in turn must come
    // before the analyser goes out of scope.
    stop = true;
    audio.join();
    a.stopThread (1000);

    // Zero allocations mean little if few blocks were pushed, so the overlap itself is checked
    // too.
    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (allocations.load(), 0u);
}
}
