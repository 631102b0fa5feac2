/*
 * Drives processBlock with known samples and checks what reaches the tuner: which samples are
 * handed over, when a full block is dropped, and when the output is muted. The processor collects
 * while tunerVisible is set, raises tunerBlockReady after 4096 samples, and takes no further block
 * until takeTunerPitch clears that flag. The last test sends a real tone through the same path to
 * the pitch detector.
 */
#include <gtest/gtest.h>

#include "FrameworkTestProduct.h"
#include "tests/support/Signals.h"

using namespace frameworkproduct;

namespace
{
/** Feeds blocks of a ramp (sample n of channel 0 is n + 1, scaled) and counts them. */
struct TunerRig
{
    TunerRig() : processor ("Tuner Product")
    {
        processor.setRateAndBufferSizeDetails (44100.0, 128);
        processor.prepareToPlay (44100.0, 128);
    }

    // The values run from 0.001 to 0.997 and repeat every 997 samples, so they are never zero, and
    // samples from different FIFO fills can be told apart.
    float sampleValue (int n) const { return 0.001f * (float) ((n % 997) + 1); }

    void feed (int blocks, float scale = 1.0f)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                // The block is written afresh each time because processBlock works in place; after
                // feed, the buffer holds the last block's output, which the mute test measures.
                buffer.setSample (0, s, scale * sampleValue (fed + s));
                buffer.setSample (1, s, 0.0f);
            }
            fed += buffer.getNumSamples();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
    }

    FrameworkTestProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 128 };
    int fed = 0;
};
}

TEST (TunerFeed, HandsOverEverySecondSampleOfEachFullFifo)
{
    TunerRig rig;
    auto& p = rig.processor;
    p.tunerVisible = true;

    rig.feed (31);
    EXPECT_FALSE (p.tunerBlockReady.load());
    rig.feed (1);   // 32 blocks of 128: the FIFO is full
    ASSERT_TRUE (p.tunerBlockReady.load());
    EXPECT_FALSE (p.tunerInputSilent.load());

    for (int k = 0; k < 2048; k += 97)
        EXPECT_FLOAT_EQ (p.tunerBuffer.getSample (0, k), rig.sampleValue (2 * k)) << k;

    // While the display has not taken it, the next full FIFO is dropped whole.
    rig.feed (32);
    // Sample 2 of the first fill is 0.003; had the second fill replaced it, sample 4098 would give
    // 0.111.
    EXPECT_FLOAT_EQ (p.tunerBuffer.getSample (0, 1), rig.sampleValue (2));

    float frequency = 0.0f;
    EXPECT_TRUE (p.takeTunerPitch (frequency));
    EXPECT_FALSE (p.tunerBlockReady.load());
    EXPECT_FALSE (p.takeTunerPitch (frequency));

    rig.feed (32);   // samples 2 x 4096 ... 3 x 4096 - 1
    ASSERT_TRUE (p.tunerBlockReady.load());
    EXPECT_FLOAT_EQ (p.tunerBuffer.getSample (0, 1), rig.sampleValue (2 * 4096 + 2));
}

TEST (TunerFeed, MuteAppliesOnlyWhileShownAndNotSilent)
{
    TunerRig rig;
    auto& p = rig.processor;
    p.tunerMuted = true;

    rig.feed (40);   // hidden: no collection, no mute
    EXPECT_FALSE (p.tunerBlockReady.load());
    EXPECT_GT (nimbral::test::peak (rig.buffer), 0.0f);

    p.tunerVisible = true;
    rig.feed (1, 1.0e-4f);   // peak just under 1e-4: silent, not muted
    EXPECT_TRUE (p.tunerInputSilent.load());
    EXPECT_GT (nimbral::test::peak (rig.buffer), 0.0f);

    rig.feed (1);
    EXPECT_FALSE (p.tunerInputSilent.load());
    EXPECT_EQ (nimbral::test::peak (rig.buffer), 0.0f);

    p.tunerMuted = false;
    rig.feed (1);
    EXPECT_GT (nimbral::test::peak (rig.buffer), 0.0f);
}

TEST (TunerFeed, TheDetectorReadsTwiceThePlayedFrequency)
{
    FrameworkTestProcessor p ("Pitch Product");
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    p.tunerVisible = true;

    auto sine = nimbral::test::makeSine (2, 48000 / 4, 48000.0, 110.0, 0.3f);
    juce::MidiBuffer midi;
    // The loop stops at the first full FIFO, after 16 blocks of 256.
    for (int start = 0; start + 256 <= sine.getNumSamples() && ! p.tunerBlockReady.load(); start += 256)
    {
        juce::AudioBuffer<float> block (sine.getArrayOfWritePointers(), 2, start, 256);
        p.processBlock (block, midi);
    }

    float frequency = 0.0f;
    ASSERT_TRUE (p.takeTunerPitch (frequency));
    // One period of 110 Hz spans about 436 samples, or 218 after skipping every other one, and
    // 48000 / 218 is about 220.
    EXPECT_NEAR (frequency, 220.0f, 0.5f);   // every second sample, analysed at the device rate
}
