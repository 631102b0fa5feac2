// The processor: block processing from input to output, channel layouts, gain ramps,
// meters, the tempo and the tuner feed.

#include "products/corvald/tests/CorvaldRig.h"

#include "tests/support/Signals.h"

using corvaldtest::CorvaldRig;
using namespace nimbral::test;
namespace ids = pelmark::ids;

namespace
{
// Play head that reports a tempo and leaves the rest of the position info unset. Tests change
// `bpm` between blocks to act as the host. The processor is handed its address, so the object has
// to outlive that use.
struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
    double bpm = 120.0;
};

// Sends one buffer through a single processBlock call with no MIDI. The buffer is taken by value
// and processed in place, so the caller's copy stays as it was and the returned one holds the
// output.
juce::AudioBuffer<float> process (CorvaldRig& rig, juce::AudioBuffer<float> buffer)
{
    juce::MidiBuffer midi;
    rig.processor.processBlock (buffer, midi);
    return buffer;
}
}

TEST (CorvaldProcessor, PlaysThroughEverySectionOnceTheCabinetIsLoaded)
{
    CorvaldRig rig;
    rig.waitForCabinet();

    auto out = rig.render (makePluck (2, 48000, 48000.0, 110.0));
    EXPECT_TRUE (allFiniteAndNormal (out));
    EXPECT_GT (rms (out), 0.01f);
    // exchange reads the meter and sets it back to zero in one step.
    EXPECT_GT (rig.processor.inputLevel.exchange (0.0f), 0.1f);
    EXPECT_GT (rig.processor.ampLevel.exchange (0.0f), 0.01f);
    EXPECT_GT (rig.processor.outputLevel.exchange (0.0f), 0.01f);
}

TEST (CorvaldProcessor, ChannelLayoutsFoldAndCopyAsTheBusesSay)
{
    {
        // Mono in, stereo out: the right channel repeats the left.
        CorvaldRig rig (48000.0, 256, 1, 2);
        auto out = rig.render (makePluck (2, 12000, 48000.0, 196.0));
        // Exact equality, not a tolerance: two channels that merely went through similar
        // processing could differ in the last bits, a copy cannot.
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << i;
        EXPECT_GT (rms (out), 1.0e-3f);
    }
    {
        // Stereo in with mono on: both sides carry the same folded signal.
        CorvaldRig rig (48000.0, 256, 2, 2);
        rig.set (ids::monoOn, 1.0f);
        auto in = makePluck (2, 12000, 48000.0, 196.0);
        // Makes the two sides differ at the input. With equal sides the comparison below would
        // pass even if nothing were folded.
        in.applyGain (1, 0, in.getNumSamples(), 0.3f);
        auto out = rig.render (in);
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (1, i), out.getSample (0, i)) << i;
    }
    {
        // Stereo in, mono out: the processed left channel, not a sum (opposite channels
        // would cancel in a sum, and do cancel when folded to mono first).
        CorvaldRig rig (48000.0, 256, 2, 1);
        auto in = makePluck (2, 12000, 48000.0, 196.0);
        // The right side becomes the left side's negative, so left plus right is zero at each
        // sample.
        in.applyGain (1, 0, in.getNumSamples(), -1.0f);
        EXPECT_GT (rms (rig.render (in), 0), 1.0e-3f);

        CorvaldRig folded (48000.0, 256, 2, 1);
        folded.set (ids::monoOn, 1.0f);
        EXPECT_LT (rms (folded.render (in), 0), 1.0e-6f);
    }
}

TEST (CorvaldProcessor, AmpOffOrPowerOffSkipsTheWholeAmpStage)
{
    // A new rig for each switch, so the zeros checked below cannot be left over from, or hidden
    // by, the other switch's run.
    for (const auto* id : { ids::ampOn, ids::power })
    {
        CorvaldRig rig (48000.0, 256);
        rig.set (id, 0.0f);
        rig.render (makePluck (2, 4800, 48000.0, 110.0));
        EXPECT_EQ (rig.processor.ampLevel.load(), 0.0f) << id;
        // A ramp keeps the gain it ended on in `previousGain`, starting from 0. Still 0 after a
        // render means the master ramp did not run at all.
        EXPECT_EQ (rig.processor.masterGain.previousGain, 0.0f) << id;
        EXPECT_GT (rig.processor.inputLevel.load(), 0.0f) << id;
    }

    // The clean channel skips the volume ramp; the master ramp runs.
    CorvaldRig clean (48000.0, 256);
    clean.set (ids::channel, 0.0f);
    clean.render (makePluck (2, 4800, 48000.0, 110.0));
    EXPECT_EQ (clean.processor.volumeGain.previousGain, 0.0f);
    // Above 1 because the ramp ran and ended on the default master setting, which lies above 0 dB.
    EXPECT_GT (clean.processor.masterGain.previousGain, 1.0f);
    EXPECT_GT (clean.processor.ampLevel.load(), 0.0f);
}

// The gain goes from the previous target to the new one over the block, with sample i getting
// start + (end - start) * i / length. From 0 to 1 over 100 samples, sample 50 gets 0.5 and sample
// 99 gets 0.99; the target itself is first reached at sample 0 of the next block.
TEST (CorvaldProcessor, RampsStartFromSilenceAndMoveLinearlyAcrossOneBlock)
{
    pelmark::RampedGain gain;
    gain.targetDecibels = 0.0f;

    juce::AudioBuffer<float> ones (2, 100);
    // With a constant 1 at the input, each output sample is the applied gain itself.
    const auto fill = [&ones] { for (int ch = 0; ch < 2; ++ch) juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, 100); };

    fill();
    gain.process (ones);
    EXPECT_EQ (ones.getSample (0, 0), 0.0f);
    EXPECT_NEAR (ones.getSample (1, 50), 0.5f, 1.0e-6f);
    EXPECT_NEAR (ones.getSample (0, 99), 0.99f, 1.0e-6f);

    fill();
    gain.targetDecibels = -100.0f;   // -100 dB is silence
    gain.process (ones);
    EXPECT_FLOAT_EQ (ones.getSample (0, 0), 1.0f);
    EXPECT_NEAR (ones.getSample (0, 50), 0.5f, 1.0e-6f);
    fill();
    gain.process (ones);
    // The ramp now both starts and ends at 0, so the whole block is silent.
    EXPECT_EQ (ones.getMagnitude (0, 100), 0.0f);
}

TEST (CorvaldProcessor, TempoReachesTheDelayAsWholeBeatsAndOnlyWhenItChanges)
{
    CorvaldRig rig (44100.0, 128);
    FixedTempo playHead;
    rig.processor.setPlayHead (&playHead);
    rig.set (ids::fxDelaySync, 1.0f);
    // Choice 7 lasts one beat, so the expected delay is 60 / tempo seconds.
    rig.set (ids::fxDelayNote, 7.0f);

    playHead.bpm = 127.9;
    rig.runBlock();
    // The fraction is cut off, not rounded: 127.9 gives 127, and the delay becomes 60 / 127 *
    // 44100 = 20834 whole samples.
    EXPECT_EQ (rig.processor.lastHostTempo, 127);
    EXPECT_EQ (rig.processor.delay.tempo, 127);
    EXPECT_EQ (rig.processor.delay.getDelayInSamples(), (int) (60.0 / 127 * 44100.0));

    // A time change while synced holds until the tempo changes.
    rig.set (ids::fxDelayTime, 300.0f);
    // 127.2 is cut to 127 as well, so the delay sees no new tempo and keeps the 300 ms just set:
    // 0.3 * 44100 = 13230 samples.
    playHead.bpm = 127.2;
    rig.runBlock();
    EXPECT_EQ (rig.processor.delay.getDelayInSamples(), 13230);

    playHead.bpm = 90.0;
    rig.runBlock();
    EXPECT_EQ (rig.processor.delay.getDelayInSamples(), (int) (60.0 / 90 * 44100.0));

    // NaN has no defined conversion to int, so the processor has to catch it first; it falls back
    // to 120.
    playHead.bpm = std::numeric_limits<double>::quiet_NaN();
    rig.runBlock();
    EXPECT_EQ (rig.processor.lastHostTempo, 120);
    // The processor holds a plain pointer, and `playHead` is destroyed before `rig` because it was
    // declared later.
    rig.processor.setPlayHead (nullptr);
}

TEST (CorvaldProcessor, WithoutInputOrOutputChannelsOnlyTheMetersChange)
{
    CorvaldRig rig (48000.0, 256, 0, 2);
    // A value other than zero, so that the zero read afterwards shows the meter was written.
    rig.processor.inputLevel = 0.5f;
    auto out = process (rig, makeNoise (2, 256));
    EXPECT_EQ (rig.processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (rig.processor.outputLevel.load(), 0.0f);
}

//==============================================================================
TEST (CorvaldTuner, FeedsDecimatedBlocksWhileAnEditorIsOpenAndDropsWhileTheDisplayIsBehind)
{
    CorvaldRig rig (48000.0, 512);
    auto& p = rig.processor;

    // The offset tells blocks apart and the slope tells samples apart, so a value in the tuner
    // buffer can be traced to its input sample. The right side stays zero: the full left value
    // expected below means the tuner takes channel 0, not a mix.
    const auto ramp = [] (float offset)
    {
        juce::AudioBuffer<float> b (2, 512);
        for (int i = 0; i < 512; ++i)
        {
            b.setSample (0, i, offset + (float) i * 1.0e-4f);
            b.setSample (1, i, 0.0f);
        }
        return b;
    };

    // No editor: nothing is collected.
    for (int k = 0; k < 9; ++k)
        process (rig, ramp (0.1f));
    // Nine blocks are one more than it takes to fill the tuner buffer, so the flag would be set by
    // now if anything had been collected.
    EXPECT_FALSE (p.tunerBlockReady.load());

    // createEditor hands over ownership. The editor's existence is what turns collecting on, and
    // resetting this pointer turns it off again.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    for (int k = 0; k < 8; ++k)
        process (rig, ramp (0.1f * (float) (k + 1)));
    ASSERT_TRUE (p.tunerBlockReady.load());
    EXPECT_FALSE (p.tunerInputSilent.load());

    // Every second input sample: block k of 512 samples gives 256 tuner samples.
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 256; j += 51)
            ASSERT_FLOAT_EQ (p.tunerBuffer.getSample (0, k * 256 + j), 0.1f * (float) (k + 1) + (float) (2 * j) * 1.0e-4f);

    // The display has not taken it: the next full FIFO is dropped.
    for (int k = 0; k < 8; ++k)
        process (rig, ramp (5.0f));
    // Still the first sample of the first batch; the 5.0 blocks left no trace.
    EXPECT_FLOAT_EQ (p.tunerBuffer.getSample (0, 0), 0.1f);

    // Clearing the flag is how the display says it has taken the buffer, which lets the next batch
    // in.
    p.tunerBlockReady = false;
    for (int k = 0; k < 8; ++k)
        process (rig, ramp (0.7f));
    ASSERT_TRUE (p.tunerBlockReady.load());
    EXPECT_FLOAT_EQ (p.tunerBuffer.getSample (0, 0), 0.7f);

    // Silence over all input channels marks the input silent; one loud channel does not.
    juce::AudioBuffer<float> quiet (2, 512);
    quiet.clear();
    process (rig, quiet);
    EXPECT_TRUE (p.tunerInputSilent.load());
    // One loud sample on the channel that the tuner does not listen to is enough.
    quiet.setSample (1, 100, 0.5f);
    process (rig, quiet);
    EXPECT_FALSE (p.tunerInputSilent.load());

    // Without the editor the input-silent flag keeps its last value.
    editor.reset();
    process (rig, juce::AudioBuffer<float> (2, 512));
    EXPECT_FALSE (p.tunerInputSilent.load());
}

TEST (CorvaldTuner, DetectsThePitchOfTheDecimatedInput)
{
    CorvaldRig rig (48000.0, 512);
    auto& p = rig.processor;
    // The detector must be told the decimated rate. At 48000 it would report the 220 Hz tone below
    // as 440 Hz.
    EXPECT_FLOAT_EQ (p.pitchDetector.sampleRate.load(), 24000.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    // 8192 input samples become 4096 after decimation, twice the 2048 that fill the tuner buffer.
    auto tone = makeSine (2, 8192, 48000.0, 220.0, 0.5f);
    rig.render (tone);
    ASSERT_TRUE (p.tunerBlockReady.load());
    EXPECT_NEAR (p.getTunerPitch(), 220.0f, 1.0f);
}

TEST (CorvaldTuner, MuteSilencesTheOutputButKeepsMetersAndTuner)
{
    CorvaldRig rig (48000.0, 512);
    auto& p = rig.processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    rig.set (ids::tunerMute, 1.0f);
    // A marker value: the muted path leaves the output meter alone, so it must still be there
    // after rendering.
    p.outputLevel = 0.25f;

    // 4096 samples fill the tuner buffer once after decimation; the other 512 add one more block.
    auto out = rig.render (makeSine (2, 4096 + 512, 48000.0, 220.0, 0.5f));
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_FLOAT_EQ (p.outputLevel.load(), 0.25f);
    EXPECT_TRUE (p.tunerBlockReady.load());
}
