#include "framework/processor/NimbralTailWatch.h"

#include "tests/support/ParameterTreeHost.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout noParameters()
{
    return {};
}

juce::AudioProcessorValueTreeState::ParameterLayout oneParameter()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f));
    return layout;
}

/** A watch of a one-parameter processor at 1000 Hz, whose stages are a gain the test plays
    blocks of 10 through: a tail of 0.3 s is 300 samples, the settle time 250. */
struct SleepFixture
{
    static constexpr double rate = 1000.0;
    static constexpr int blockSize = 10;

    SleepFixture()
    {
        watch.setTailOfSettings ([this] (double) { return tail; });
        watch.setInaudibleInputOfSettings ([this] (double) { return inaudible; });
        watch.setCountWhileAsleep ([this] (int n) { counted += n; });
        watch.setMaySleepOfSettings ([this] { return maySleep; });
        watch.setClearAfterQuietTail ([this] { ++clears; });
        watch.prepare (rate);
    }

    /** One block of the level in, through the gain; true when it slept. */
    bool play (float in, float gain = 1.0f)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), in, blockSize);

        const auto block = watch.beginBlock (buffer, 2);
        if (block.sleeps())
        {
            sleptToZeros = sleptToZeros && buffer.getMagnitude (0, blockSize) == 0.0f;
            return true;
        }
        stagesInput = juce::jmax (buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize));
        buffer.applyGain (gain);
        block.end (buffer, 2);
        return false;
    }

    /** One block of silence in whose output holds one sample of the given level. */
    void playOutput (float level)
    {
        juce::AudioBuffer<float> buffer (1, blockSize);
        buffer.clear();
        const auto block = watch.beginBlock (buffer, 1);
        buffer.setSample (0, 3, level);
        block.end (buffer, 1);
    }

    /** Runs the message loop until the watch's timer has worked out the tail of the settings
        as they are now (a machine under load may take its time). */
    void waitForTheTail()
    {
        auto& messages = *juce::MessageManager::getInstance();
        messages.runDispatchLoopUntil (timerTicks);
        for (int waited = 0; ! watch.knowsTheTailOfTheSettings() && waited < 20000; waited += timerTicks)
            messages.runDispatchLoopUntil (timerTicks);
    }

    static constexpr int timerTicks = 200;

    /** Blocks of silence until one sleeps (at most `limit`): the blocks that ran first. */
    int blocksUntilAsleep (int limit = 1000)
    {
        for (int b = 0; b < limit; ++b)
            if (play (0.0f))
                return b;
        return -1;
    }

    nimbral::test::ParameterTreeHost processor { oneParameter() };
    TailWatch watch { processor };
    double tail = 0.3;
    double inaudible = 0.0;
    bool maySleep = true;
    int counted = 0, clears = 0;
    bool sleptToZeros = true;
    float stagesInput = -1.0f;   // the peak the stages were given in the last block that ran
};
}

TEST (TailWatch, ReportsTheProductsTailAsHostsCanTakeIt)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double given, reported;
    } cases[] {
        { 2.5, 2.5 },
        { -1.0, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), infinity },
        { infinity, infinity },
        { TailWatch::longestFiniteTailSeconds, TailWatch::longestFiniteTailSeconds },
        // What a 32-bit count of samples could not hold at 96 kHz.
        { 1.0e5, infinity },
    };

    nimbral::test::ParameterTreeHost processor (noParameters());
    TailWatch watch (processor);
    EXPECT_EQ (watch.getTailSeconds(), 0.0);   // no tail function: no tail

    for (const auto& c : cases)
    {
        watch.setTailOfSettings ([&c] (double) { return c.given; });
        EXPECT_EQ (watch.getTailSeconds(), c.reported) << c.given;
    }

    // The function is asked at the prepared rate.
    watch.setTailOfSettings ([] (double rate) { return 1000.0 / rate; });
    watch.prepare (96000.0);
    EXPECT_DOUBLE_EQ (watch.getTailSeconds(), 1000.0 / 96000.0);
}

TEST (TailWatch, MarksABlockOfflineWhileTheHostRendersOffline)
{
    nimbral::test::ParameterTreeHost processor (noParameters());
    TailWatch watch (processor);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();

    for (const bool offline : { false, true, false })
    {
        processor.setNonRealtime (offline);
        {
            const auto block = watch.beginBlock (buffer, 2);
            EXPECT_EQ (block.rendersOffline(), offline);
            EXPECT_EQ (nimbral::isRenderingOffline(), offline);
        }
        EXPECT_FALSE (nimbral::isRenderingOffline());
    }
}

TEST (TailWatch, SleepsOnceInputAndOutputHaveBeenQuietForTheTail)
{
    SleepFixture f;

    // Sound keeps it awake, and so does an output that rings on after its input stopped.
    for (int b = 0; b < 100; ++b)
        EXPECT_FALSE (f.play (0.5f));
    for (int b = 0; b < 100; ++b)
        f.playOutput (0.5f);
    EXPECT_FALSE (f.watch.isAsleep());

    // 300 quiet samples, then the next silent block sleeps: a buffer of zeros, counted.
    EXPECT_EQ (f.blocksUntilAsleep(), 30);
    EXPECT_TRUE (f.watch.isAsleep());
    for (int b = 0; b < 4; ++b)
        EXPECT_TRUE (f.play (0.0f));
    EXPECT_TRUE (f.sleptToZeros);
    EXPECT_EQ (f.counted, 5 * SleepFixture::blockSize);

    // A block of sound runs whole, and the quiet starts again.
    EXPECT_FALSE (f.play (1.0e-3f));
    EXPECT_FALSE (f.watch.isAsleep());
    EXPECT_EQ (f.blocksUntilAsleep(), 30);

    // An output just under -120 dBFS is quiet; one at it is not.
    for (const auto [peak, quiet] : { std::pair { 0.99f, true }, std::pair { 1.0f, false } })
    {
        f.play (1.0f);
        bool slept = false;
        for (int b = 0; b < 100 && ! slept; ++b)
            slept = f.play (0.0f) || (f.playOutput (TailWatch::silentOutputLevel * peak), false);
        EXPECT_EQ (slept, quiet) << peak;
    }
}

TEST (TailWatch, TheQuietLastsTheTailButNeverLessThanTheSettleTime)
{
    const struct
    {
        double tail;
        int blocksAwake;
        bool maySleep = true;
    } cases[] {
        { 0.0, 25 },      // settleSeconds
        { 0.3, 30 },
        { 1.234, 124 },   // the tail's samples rounded up to whole blocks
        { std::numeric_limits<double>::infinity(), -1 },
        { 0.3, -1, false },   // settings that may not sleep
    };

    for (const auto& c : cases)
    {
        SleepFixture f;
        f.tail = c.tail;
        f.maySleep = c.maySleep;
        f.watch.prepare (SleepFixture::rate);
        f.play (1.0f);
        EXPECT_EQ (f.blocksUntilAsleep (300), c.blocksAwake) << c.tail;
    }
}

TEST (TailWatch, ChangesPreparesAndLoadsWakeIt)
{
    const std::pair<const char*, std::function<void (SleepFixture&)>> wakers[] {
        { "a parameter moved", [] (SleepFixture& f) { f.processor.set ("gain", 0.9f); } },
        { "wake()", [] (SleepFixture& f) { f.watch.wake(); } },
        { "a new prepare", [] (SleepFixture& f) { f.watch.prepare (SleepFixture::rate); } },
        { "sleep forbidden", [] (SleepFixture& f) { f.watch.setSleepAllowed (false); } },
    };

    for (const auto& [name, wakeUp] : wakers)
    {
        SCOPED_TRACE (name);
        SleepFixture f;
        ASSERT_EQ (f.blocksUntilAsleep(), 30);
        wakeUp (f);

        // The blocks after it run, silent as their input is, for a quiet tail.
        EXPECT_FALSE (f.play (0.0f));
        EXPECT_FALSE (f.watch.isAsleep());

        // The message thread works the tail of the new settings out; until then it stays awake.
        f.waitForTheTail();
        const auto blocks = f.blocksUntilAsleep();
        if (std::string (name) == "sleep forbidden")
            EXPECT_EQ (blocks, -1);
        else
            EXPECT_EQ (blocks, 29);
    }
}

TEST (TailWatch, AQuietTailClearsOnceWhetherItThenSleepsOrIsKeptAwake)
{
    for (const bool allowed : { true, false })
    {
        SCOPED_TRACE (allowed ? "sleeps" : "kept awake");
        SleepFixture f;
        f.watch.setSleepAllowed (allowed);
        f.waitForTheTail();
        const auto& count = f.watch.getSleptSamples();

        for (int round = 1; round <= 2; ++round)
        {
            f.play (1.0f);
            for (int b = 0; b < 29; ++b)
                f.play (0.0f);
            EXPECT_EQ (f.clears, round - 1);

            // The block that completes the quiet tail clears once it has run; the blocks
            // after it sleep, or run with nothing more to clear.
            EXPECT_FALSE (f.play (0.0f));
            EXPECT_EQ (f.clears, round);
            for (int b = 0; b < 20; ++b)
                EXPECT_EQ (f.play (0.0f), allowed);
            EXPECT_EQ (f.clears, round);
            EXPECT_EQ (count.quietTails(), (std::uint32_t) round);
            EXPECT_EQ (count.get(), allowed ? round * 20 * SleepFixture::blockSize : 0);
        }
    }
}

TEST (TailWatch, UntilTheTailOfNewSettingsIsKnownItStaysAwakeInRealTimeAndWorksItOutOffline)
{
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        SleepFixture f;
        f.processor.setNonRealtime (offline);
        f.processor.set ("gain", 0.1f);
        f.tail = 0.5;   // what the new settings give

        if (offline)
        {
            EXPECT_EQ (f.blocksUntilAsleep(), 50);
            continue;
        }

        EXPECT_EQ (f.blocksUntilAsleep (200), -1);
        f.waitForTheTail();
        EXPECT_EQ (f.blocksUntilAsleep(), 1) << "the quiet counted before the tail was known counts";
    }
}

TEST (TailWatch, InputBelowTheInaudibleLevelIsSilence)
{
    SleepFixture f;
    f.inaudible = 1.0e-3;
    f.watch.prepare (SleepFixture::rate);

    // Below the level it counts as silence and reaches the stages as exact zeros, so that
    // what they hold after a quiet tail of it is silence; it sleeps. At the level it wakes
    // the instance and plays as it came.
    for (int b = 0; b < 40; ++b)
    {
        f.play (0.9e-3f, 1.0e-3f);
        ASSERT_EQ (f.stagesInput, 0.0f) << "block " << b;
    }
    EXPECT_TRUE (f.play (0.9e-3f));
    EXPECT_TRUE (f.sleptToZeros);
    EXPECT_FALSE (f.play (1.01e-3f));
    EXPECT_EQ (f.stagesInput, 1.01e-3f);

    // Kept awake it is the same, once the level of the settings is known again.
    f.watch.setSleepAllowed (false);
    f.waitForTheTail();
    for (int b = 0; b < 40; ++b)
    {
        EXPECT_FALSE (f.play (0.9e-3f, 1.0e-3f));
        ASSERT_EQ (f.stagesInput, 0.0f) << "kept awake, block " << b;
    }


    // Without a product's level, only exact zeros are.
    SleepFixture exact;
    for (int b = 0; b < 40; ++b)
        EXPECT_FALSE (exact.play (1.0e-30f, 0.0f));
    EXPECT_EQ (exact.blocksUntilAsleep(), 30);
}
