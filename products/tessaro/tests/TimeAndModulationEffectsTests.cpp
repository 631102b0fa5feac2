/*
 * Writes parameters into a host tree, has the effects read them, and checks the resulting delay
 * times, rates and reverb settings. A written parameter takes effect once the matching update
 * runs, either called directly or requested through flags that the audio thread serves at the
 * start of a block. A tempo change is the exception, as it reapplies synced times by itself. Delay
 * lengths are in samples, so the expected numbers depend on the sample rate given when preparing.
 */
#include "products/tessaro/processor/TimeAndModulationEffects.h"

#include "products/tessaro/tests/TessaroTestTree.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using tessaro::TimeAndModulationEffects;

// The tree's owner is declared before the effects connected to it, so it is destroyed after them.
struct Effects : ::testing::Test
{
    void prepareAt (double rate)
    {
        // The tree is connected first, because updateAll reads its parameters and also needs the
        // prepared sample rate. Calling this again with another rate prepares the same effects
        // anew.
        effects.connect (host.tree);
        effects.prepare ({ rate, 512, 2 });
        effects.updateAll();
    }

    tessaro::test::TreeOwner host;
    TimeAndModulationEffects effects;
};

TEST_F (Effects, QuarterNoteDelayAndPingPongAt120Bpm)
{
    prepareAt (48000.0);
    // Mode 1 takes the time from the note and the tempo, mode 0 from the milliseconds. A quarter
    // at 120 lasts 0.5 s, or 24000 samples at this rate.
    host.set ("delayTimeMode", 1.0f);
    host.set ("delayNote", 2.0f);   // quarter
    host.set ("delayType", 0.0f);
    effects.updateDelay();
    EXPECT_FLOAT_EQ (effects.delayLineLeft.getDelay(), 24000.0f);
    EXPECT_FLOAT_EQ (effects.delayLineRight.getDelay(), 24000.0f);

    // Type 2 doubles the time on the left and right lines to 48000, while the ping-pong line keeps
    // the single 24000.
    host.set ("delayType", 2.0f);
    effects.updateDelay();
    EXPECT_FLOAT_EQ (effects.delayLineLeft.getDelay(), 48000.0f);
    EXPECT_FLOAT_EQ (effects.delayLineRight.getDelay(), 48000.0f);
    EXPECT_FLOAT_EQ (effects.pingPongDelayLine.getDelay(), 24000.0f);

    host.set ("delayType", 1.0f);   // slapback ignores sync
    // 100 ms at 48 samples per millisecond gives 4800. The ping-pong line stays at its earlier
    // length.
    host.set ("delaySlapbackTime", 100.0f);
    effects.updateDelay();
    EXPECT_FLOAT_EQ (effects.delayLineLeft.getDelay(), 4800.0f);
    EXPECT_FLOAT_EQ (effects.pingPongDelayLine.getDelay(), 24000.0f);
}

// The longest settable times fit at every rate: 2 s on the delay and echo lines, 4 s on the
// lines that carry the ping-pong's doubled time.
TEST_F (Effects, LinesHoldTheLongestTimesAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        prepareAt (rate);
        host.set ("delayTimeMode", 0.0f);
        host.set ("echoTimeMode", 0.0f);
        host.set ("delayTime", 2000.0f);
        host.set ("echoTime", 2000.0f);
        host.set ("delayType", 2.0f);
        effects.updateDelay();
        effects.updateEcho();
        EXPECT_FLOAT_EQ (effects.delayLineLeft.getDelay(), (float) (4.0 * rate)) << rate;
        EXPECT_FLOAT_EQ (effects.pingPongDelayLine.getDelay(), (float) (2.0 * rate)) << rate;
        EXPECT_FLOAT_EQ (effects.echoDelayLine.getDelay(), (float) (2.0 * rate)) << rate;

        // An impulse comes back from the echo line exactly 2 s later.
        juce::AudioBuffer<float> block (1, 512);
        int heardAt = -1;
        // Two blocks' worth beyond the expected moment, so the echo falls inside the loop. At
        // 44100 Hz it is due at sample 88200, which is i = 136 in the block starting at 88064.
        const int total = (int) (2.0 * rate) + 1024;
        for (int pos = 0; pos < total; pos += 512)
        {
            block.clear();
            if (pos == 0)
                block.setSample (0, 0, 1.0f);
            for (int i = 0; i < 512; ++i)
            {
                const float out = effects.echoDelayLine.popSample (0);
                effects.echoDelayLine.pushSample (0, block.getSample (0, i));
                // Only the first loud sample is kept, as an index counted from the start of the
                // run; -1 would mean that nothing came back.
                if (out > 0.5f && heardAt < 0)
                    heardAt = pos + i;
            }
        }
        EXPECT_EQ (heardAt, (int) (2.0 * rate)) << rate;
    }
}

TEST_F (Effects, NoteTablesAndDegenerateTempos)
{
    prepareAt (48000.0);
    // At 60 beats per minute a beat lasts one second, so the results read directly as beats: the
    // LFO rate of 0.125 is one cycle in 8 beats, and 60 / 1920 is one in 32.
    EXPECT_TRUE (effects.setHostTempo (60.0));
    EXPECT_DOUBLE_EQ (effects.noteToChorusRate (2), 0.5);
    EXPECT_DOUBLE_EQ (effects.noteToLfoRate (2), 0.125);
    EXPECT_DOUBLE_EQ (effects.noteToSeconds (1), 1.5);     // dotted quarter
    EXPECT_DOUBLE_EQ (effects.noteToSeconds (3), 40.0 / 60.0);
    EXPECT_DOUBLE_EQ (effects.noteToLfoRate (0), 60.0 / 1920.0);
    // Indices 10 and -1 yield a duration of 0 instead of reading outside a table.
    EXPECT_DOUBLE_EQ (effects.noteToSeconds (10), 0.0);
    EXPECT_DOUBLE_EQ (effects.noteToSeconds (-1), 0.0);
    EXPECT_DOUBLE_EQ (effects.noteToChorusRate (12), 0.5);
    EXPECT_DOUBLE_EQ (effects.noteToLfoRate (14), 1.0);

    EXPECT_TRUE (effects.setHostTempo (1200.0));
    EXPECT_DOUBLE_EQ (effects.noteToLfoRate (13), 100.0);   // capped

    // A tempo whose whole part is 0 divides nothing by zero.
    host.set ("delayTimeMode", 1.0f);
    host.set ("echoTimeMode", 1.0f);
    // It returns true because the whole part went from 1200 to 0. The lines must then still hold a
    // finite time, within the 2 s that the echo line can take.
    EXPECT_TRUE (effects.setHostTempo (0.4));
    EXPECT_EQ (effects.getCachedTempo(), 0);
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_TRUE (std::isfinite (effects.noteToSeconds (i)));
        EXPECT_TRUE (std::isfinite (effects.noteToLfoRate (i)));
        EXPECT_TRUE (std::isfinite (effects.noteToChorusRate (i)));
    }
    EXPECT_TRUE (std::isfinite (effects.delayLineLeft.getDelay()));
    EXPECT_LE (effects.echoDelayLine.getDelay(), (float) (2.0 * 48000.0));
}

TEST_F (Effects, TempoChangesOfTheWholePartReapplySyncedTimes)
{
    prepareAt (44100.0);
    host.set ("echoTimeMode", 1.0f);
    host.set ("echoNote", 2.0f);
    effects.updateEcho();
    EXPECT_FLOAT_EQ (effects.echoDelayLine.getDelay(), 22050.0f);   // quarter at 120

    // The comparison uses whole beats per minute, so 120.7 counts as no change and the line is
    // left alone.
    EXPECT_FALSE (effects.setHostTempo (120.7));                     // same whole part
    EXPECT_FLOAT_EQ (effects.echoDelayLine.getDelay(), 22050.0f);
    EXPECT_TRUE (effects.setHostTempo (90.2));
    // The length also uses the whole part: 60 / 90 x 44100 = 29400, where 90.2 would give about
    // 29335. No updateEcho is called in between, so setHostTempo applied the new time itself.
    EXPECT_FLOAT_EQ (effects.echoDelayLine.getDelay(), 29400.0f);    // 60 / 90 s
}

TEST_F (Effects, ReverbSettingsFollowTheirParameters)
{
    prepareAt (48000.0);
    host.set ("reverbMix", 30.0f);
    host.set ("algorithmRevSize", 0.8f);
    effects.updateAlgorithmicReverb();
    const auto r = effects.algorithmicReverb.getParameters();
    // The mix is a percentage split between the two levels: 30 gives 0.3 wet and 1 - 0.3 = 0.7
    // dry.
    EXPECT_FLOAT_EQ (r.wetLevel, 0.3f);
    EXPECT_FLOAT_EQ (r.dryLevel, 0.7f);
    EXPECT_FLOAT_EQ (r.roomSize, 0.8f);
    EXPECT_FLOAT_EQ (r.damping, 0.3f);
    EXPECT_FLOAT_EQ (r.width, 0.5f);

    host.set ("echoSpace", 1.0f);
    effects.updateEcho();
    const auto e = effects.echoReverb.getParameters();
    EXPECT_FLOAT_EQ (e.roomSize, 0.7f);
    EXPECT_FLOAT_EQ (e.damping, 0.2f);
    EXPECT_FLOAT_EQ (e.width, 0.8f);
    EXPECT_FLOAT_EQ (e.wetLevel, 0.2f);   // fixed when preparing
    EXPECT_FLOAT_EQ (e.dryLevel, 0.8f);
}

// An editor thread asks for updates while the audio thread runs blocks; only the audio
// thread touches the effects, and serving the requests allocates nothing.
TEST_F (Effects, RequestedUpdatesAreServedByTheAudioThread)
{
    prepareAt (48000.0);
    host.set ("delayTimeMode", 0.0f);
    std::atomic<bool> stop { false };
    std::atomic<size_t> allocations { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        auto block = nimbral::test::makeNoise (1, 512, 0.2f);   // each instance runs one channel
        for (; ! stop; ++blocks)
        {
            // The counter covers serving the requests as well as the processing. The noise block
            // is made before the loop, so its memory is not counted.
            nimbral::test::ScopedAllocationCounter counter;
            effects.applyRequestedUpdates();
            juce::dsp::AudioBlock<float> b (block);
            juce::dsp::ProcessContextReplacing<float> context (b);
            effects.chorusLeft.process (context);
            effects.phaserLeft.process (context);
            allocations += counter.count();
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        // The times cycle from 100 to 1000 ms, so successive requests carry different values while
        // blocks are running.
        host.set ("delayTime", 100.0f + (float) (i % 10) * 100.0f);
        host.set ("chorusRate", 0.1f + (float) (i % 5) * 0.5f);
        effects.requestUpdate (TimeAndModulationEffects::delayEffect | TimeAndModulationEffects::chorusEffect
                               | TimeAndModulationEffects::phaserEffect);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    host.set ("delayTime", 750.0f);
    effects.requestUpdate (TimeAndModulationEffects::delayEffect);
    // Until a whole block has begun after the last request, however the threads are scheduled.
    const int blocksThen = blocks.load();
    // The first block to finish may have served its requests before the last one arrived. The
    // second began after it and must have picked up the 750 ms.
    nimbral::test::waitUntil ([&] { return blocks.load() >= blocksThen + 2; });
    stop = true;
    // Joining comes before the delay line is read, so this thread no longer shares it with the
    // audio thread. 750 ms at 48000 Hz is 36000 samples.
    audio.join();

    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_FLOAT_EQ (effects.delayLineLeft.getDelay(), 36000.0f);
}
}
