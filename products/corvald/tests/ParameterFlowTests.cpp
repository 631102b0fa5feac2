// Parameter changes reaching their blocks, row group by row group of the processor's
// change table; the hand-over to the audio thread; MIDI-learned controllers and program
// changes; the learn flags; preset actions; allocation-free application of every change.

#include "products/corvald/tests/CorvaldRig.h"

#include "tests/framework_product/RecordingBrowser.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <cmath>
#include <thread>

using corvaldtest::CorvaldRig;
using pelmark::PelmarkAudioProcessor;
namespace ids = pelmark::ids;

namespace
{
// One line of a test table. The value is in the parameter's own units, not normalised: 6.5 for the
// input gain is expected back as 6.5 dB.
struct Row
{
    const char* id;
    float value;
    // Runs after the block and gets the whole processor, so one row can check several stages that
    // the same parameter feeds.
    std::function<void (PelmarkAudioProcessor&)> check;
};

/** Sets every row's parameter (as the editor would, on the message thread), runs one block
    and checks each row's block. */
void checkRows (const std::vector<Row>& rows)
{
    // Each call starts from a fresh rig, so parameters without a row keep their starting values.
    // The rate matters to rows that expect sample counts: half a second is 22050 samples here.
    CorvaldRig rig (44100.0, 128);
    for (const auto& row : rows)
        rig.set (row.id, row.value);
    // One block serves the whole table, because the stages take up pending changes when a block
    // runs. Rows therefore act together: a parameter can appear once per table, and a second value
    // for it needs another checkRows call.
    rig.runBlock();

    for (const auto& row : rows)
    {
        // Adds the row's ID and value to any failure reported from inside its check.
        SCOPED_TRACE (juce::String (row.id) + " = " + juce::String (row.value));
        row.check (rig.processor);
    }
}
}

TEST (CorvaldParameterFlow, TopBarAndSectionSwitches)
{
    checkRows ({
        { ids::inputGain, 6.5f, [] (auto& p) { EXPECT_FLOAT_EQ (p.inputGain.targetDecibels, 6.5f); } },
        { ids::outputGain, -3.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.outputGain.targetDecibels, -3.0f); } },
        { ids::stompOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.stompOn); } },
        { ids::ampOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.ampOn); } },
        { ids::cabOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.cabOn); } },
        { ids::fxOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.fxOn); } },
        { ids::monoOn, 1.0f, [] (auto& p) { EXPECT_TRUE (p.mono); } },
    });
}

TEST (CorvaldParameterFlow, StompPedals)
{
    checkRows ({
        { ids::overdriveOn, 1.0f, [] (auto& p) { EXPECT_TRUE (p.screamer.enabled); } },
        { ids::overdriveTone, -12.0f, [] (auto& p)
          {
              // Peak at 3000 - 960 = 2040 Hz, -2.4 - 5 = -7.4 dB, Q -12 / 120 + 0.5 = 0.4.
              EXPECT_FLOAT_EQ (p.screamer.toneFrequency, -960.0f);
              // toneGain is held without the offset of -5 that the expected peak includes: -2.4 is
              // stored, and -2.4 - 5 = -7.4 dB.
              EXPECT_NEAR (p.screamer.toneGain - 5.0f, -7.4f, 1.0e-5f);
              // toneQ holds the raw tone setting, -12, and the Q is worked out from it: -12 / 120
              // + 0.5 = 0.4.
              EXPECT_NEAR (p.screamer.toneQ / 120.0f + 0.5f, 0.4f, 1.0e-6f);
          } },
        { ids::overdriveDrive, 0.0f, [] (auto& p)
          {
              // The lowest drive setting, 0, still gives the stage a drive of 12. The make-up gain
              // expected with it is 1 - 0.9 * tanh (2.5), about 0.112.
              EXPECT_FLOAT_EQ (p.screamer.overdrive.drive, 12.0f);
              EXPECT_NEAR (p.screamer.overdrive.makeUpGain, 1.0f - 0.9f * std::tanh (2.5f), 1.0e-6f);
          } },
        { ids::overdriveLevel, -4.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.screamer.outputLevelDb, -4.0f); } },
        { ids::transientShaperOn, 1.0f, [] (auto& p) { EXPECT_TRUE (p.transientShaper.enabled); } },
        { ids::transientShaperAmount, 5.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.transientShaper.amount, 5.0f); } },
        { ids::tcOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.unifiedPreamp.enabled); } },
        { ids::tcVolume, 0.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.unifiedPreamp.distortion.drive, 12.0f); } },
        { ids::tcBass, 3.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.unifiedPreamp.bassGain, 3.0f); } },
        { ids::tcTreble, -2.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.unifiedPreamp.trebleGain, -2.0f); } },
    });

    // The other end of the tone range, in its own rig because the table above already sets this
    // parameter. The two ends are not mirror images: -12 moves the peak down by 960 Hz, +12 moves
    // it up by 3840 Hz.
    checkRows ({ { ids::overdriveTone, 12.0f, [] (auto& p)
                   {
                       EXPECT_FLOAT_EQ (3000.0f + p.screamer.toneFrequency, 6840.0f);
                       // The stored gain is 22.8 here, against -2.4 at the other end, and 22.8 - 5
                       // = 17.8 dB.
                       EXPECT_NEAR (p.screamer.toneGain - 5.0f, 17.8f, 1.0e-4f);
                   } } });
}

TEST (CorvaldParameterFlow, AmplifierAndPowerStage)
{
    checkRows ({
        { ids::power, 0.0f, [] (auto& p) { EXPECT_FALSE (p.power); } },
        { ids::channel, 0.0f, [] (auto& p) { EXPECT_FALSE (p.leadChannel); } },
        { ids::master, -24.0f, [] (auto& p)
          {
              // The master's range of -24 to 24 dB maps to a factor of 0 to 1. At 0 the scale
              // terms drop out, so the next check sees attackBase alone. No row here sets
              // diodeTube, so these are the times of the mode a fresh rig starts in.
              EXPECT_FLOAT_EQ (p.masterFactor, 0.0f);   // diode attack 20 ms, release 20 ms
              EXPECT_FLOAT_EQ (p.attackBase + p.attackScale * p.masterFactor, 20.0f);
              EXPECT_FLOAT_EQ (p.masterGain.targetDecibels, -24.0f);
          } },
        { ids::volume, 5.0f, [] (auto& p)
          {
              // One parameter feeds two places in different units: the gain stage takes 5 as
              // decibels, the lead preamp takes it as 0.5.
              EXPECT_FLOAT_EQ (p.volumeGain.targetDecibels, 5.0f);
              EXPECT_FLOAT_EQ (p.leadPreamp.volume, 0.5f);
          } },
        { ids::leadGain, 7.5f, [] (auto& p) { EXPECT_FLOAT_EQ (p.leadPreamp.getGain(), 7.5f); } },
        { ids::cleanGain, 2.5f, [] (auto& p) { EXPECT_FLOAT_EQ (p.cleanPreamp.getGain(), 2.5f); } },
        { ids::leadBright, 0.0f, [] (auto& p) { EXPECT_FALSE (p.leadPreamp.isBright()); } },
        { ids::cleanBright, 1.0f, [] (auto& p) { EXPECT_TRUE (p.cleanPreamp.isBright()); } },
        { ids::leadHighGain, 0.0f, [] (auto& p) { EXPECT_FALSE (p.leadPreamp.isHighGain()); } },
        { ids::cleanHighGain, 1.0f, [] (auto& p) { EXPECT_TRUE (p.cleanPreamp.isHighGain()); } },
        { ids::tonestackBass, -6.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.toneStack.lowGain, -6.0f); } },
        { ids::tonestackMid, 12.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.toneStack.lowMidGain, 12.0f); } },
        { ids::tonestackTreble, 2.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.toneStack.highGain, 2.0f); } },
        { ids::tonestackMidSwitch, 0.0f, [] (auto& p)
          {
              // The switch must reach both the tone stack and the separate convolution stage. If
              // only one followed, the two would disagree about the switch's position.
              EXPECT_FALSE (p.toneStack.midSwitch);
              EXPECT_FALSE (p.midSwitchConvolution.enabled);
          } },
    });

    // A new rig, since the master was at its other end above. The mode selects the base and scale
    // values, and with a factor of 1 the time is simply base plus scale: 160 ms for the attack,
    // 300 ms for the release.
    checkRows ({
        { ids::diodeTube, 1.0f, [] (auto& p) { EXPECT_TRUE (p.tubeMode); } },
        { ids::master, 24.0f, [] (auto& p)
          {
              // Tube mode, m = 1: attack 160 ms, release 300 ms.
              EXPECT_FLOAT_EQ (p.masterFactor, 1.0f);
              EXPECT_FLOAT_EQ (p.attackBase + p.attackScale * p.masterFactor, 160.0f);
              EXPECT_FLOAT_EQ (p.releaseBase + p.releaseScale * p.masterFactor, 300.0f);
          } },
    });
}

TEST (CorvaldParameterFlow, CabinetReachesTheCabinetWithoutWaitingForABlock)
{
    // No block runs until the air filter check at the end, so whatever the cabinet reports before
    // that came straight from the parameter change on this thread.
    CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;

    rig.set (ids::cab1X, 1.0f);
    rig.set (ids::cab2Z, 0.37f);
    rig.set (ids::cabMix, 0.8f);
    rig.set (ids::cab2On, 0.0f);
    rig.set (ids::cab1ExternalIR, 1.0f);
    EXPECT_FLOAT_EQ (p.cab.getPosition (0), 0.99f);   // 1.0 is held to 0.99
    EXPECT_FLOAT_EQ (p.cab.getDistance (1), 0.37f);
    EXPECT_FLOAT_EQ (p.cab.getMix(), 0.8f);
    EXPECT_FALSE (p.cab.isSlotOn (1));
    EXPECT_TRUE (p.cab.isExternal (0));

    rig.set (ids::cab412, 0.0f);
    EXPECT_FALSE (p.cab.isCab412());
    // Both slots must be ready straight after the switch, with no block run in between. The same
    // change arriving on the audio thread behaves differently: there the grids wait for the
    // message thread.
    EXPECT_TRUE (p.cab.isGridReady (0) && p.cab.isGridReady (1));

    // The air filters belong to the audio path: they change with the next block.
    rig.set (ids::cabAir, 10.0f);
    // Still the old amount, although the parameter has already moved. After the block the setting
    // of 10 arrives as 6.0, so the stage holds a scaled value and not the parameter's own.
    EXPECT_FLOAT_EQ (p.airAmount, 0.0f);
    rig.runBlock();
    EXPECT_FLOAT_EQ (p.airAmount, 6.0f);
}

TEST (CorvaldParameterFlow, EqualiserAndLimiter)
{
    checkRows ({
        { ids::fxEqOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.mainEqualiser.enabled); } },
        { ids::fxEqHp, 300.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.mainEqualiser.highPassFrequency, 300.0f); } },
        { ids::fxEqLp, 8000.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.mainEqualiser.lowPassFrequency, 8000.0f); } },
        { ids::fxEq31, -12.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.mainEqualiser.bandGains[0], -12.0f); } },
        { ids::fxEq1k, 6.0f, [] (auto& p)
          {
              // Band gains are not passed on one to one: a setting of 6 arrives as 1.5 with a Q of
              // 0.25, while the rows at -12 and 12 arrive unchanged. Bands are indexed from the
              // lowest, so 31 Hz is 0, 1 kHz is 5 and 16 kHz is 9.
              EXPECT_FLOAT_EQ (p.mainEqualiser.bandGains[5], 1.5f);
              EXPECT_FLOAT_EQ (p.mainEqualiser.bandQs[5], 0.25f);
          } },
        { ids::fxEq16k, 12.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.mainEqualiser.bandGains[9], 12.0f); } },
        { ids::fxLimiterOn, 0.0f, [] (auto& p) { EXPECT_FALSE (p.limiter.enabled); } },
        { ids::fxLimiterInput, 3.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.limiter.inputGainDecibels, 3.0f); } },
        { ids::fxLimiterCeiling, -6.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.limiter.ceilingDecibels, -6.0f); } },
        { ids::fxLimiterLowEnd, 10.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.limiter.lowEndThreshold, -47.0f); } },
    });
}

TEST (CorvaldParameterFlow, DelayAndReverb)
{
    // The note row counts on the sync row beside it. The delay time has no row here, because a
    // time change would take the delay out of its synced time; the second rig below covers that.
    // The 500 ms pre-delay is 0.5 * 44100 = 22050 samples.
    checkRows ({
        { ids::fxDelayOn, 1.0f, [] (auto& p) { EXPECT_TRUE (p.delay.enabled); } },
        { ids::fxDelayMix, 30.0f, [] (auto& p)
          {
              // The mix is a percentage split between the two gains, which add up to 1: 30 gives
              // 0.3 wet and 0.7 dry.
              EXPECT_FLOAT_EQ (p.delay.mix.wetGain, 0.3f);
              EXPECT_FLOAT_EQ (p.delay.mix.dryGain, 0.7f);
          } },
        { ids::fxDelayFeedback, 0.6f, [] (auto& p) { EXPECT_FLOAT_EQ (p.delay.feedback, 0.6f); } },
        { ids::fxDelayHp, 200.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.delay.highPassFrequency, 200.0f); } },
        { ids::fxDelayLp, 6000.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.delay.lowPassFrequency, 6000.0f); } },
        { ids::fxDelaySync, 1.0f, [] (auto& p) { EXPECT_TRUE (p.delay.sync); } },
        { ids::fxDelayNote, 7.0f, [] (auto& p) { EXPECT_EQ (p.delay.getDelayInSamples(), 22050); } },
        { ids::fxReverbOn, 1.0f, [] (auto& p) { EXPECT_TRUE (p.reverb.enabled); } },
        { ids::fxReverbSize, 10.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.reverb.getReverbParameters().roomSize, 1.0f); } },
        { ids::fxReverbPreDelay, 500.0f, [] (auto& p) { EXPECT_EQ (p.reverb.getPreDelayInSamples(), 22050); } },
        { ids::fxReverbMix, 20.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.reverb.mix.wetGain, 0.2f); } },
        { ids::fxReverbWidth, 0.9f, [] (auto& p) { EXPECT_FLOAT_EQ (p.reverb.getReverbParameters().width, 0.9f); } },
        { ids::fxReverbHp, 100.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.reverb.highPassFrequency, 100.0f); } },
        { ids::fxReverbLp, 10000.0f, [] (auto& p) { EXPECT_FLOAT_EQ (p.reverb.lowPassFrequency, 10000.0f); } },
    });

    // A time change while synced switches to the millisecond time until the next note,
    // sync or tempo change.
    CorvaldRig rig (44100.0, 128);
    rig.set (ids::fxDelaySync, 1.0f);
    rig.set (ids::fxDelayNote, 7.0f);
    // This block lets the synced note take effect first, so that the time change below is clearly
    // the later event.
    rig.runBlock();
    rig.set (ids::fxDelayTime, 300.0f);
    rig.runBlock();
    // 300 ms at 44100 Hz is 0.3 * 44100 = 13230 samples, no longer the 22050 of note 7.
    EXPECT_EQ (rig.processor.delay.getDelayInSamples(), 13230);
}

TEST (CorvaldParameterFlow, ChangesReachTheStagesOnlyAtTheNextBlock)
{
    CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;

    rig.set (ids::tonestackBass, -9.0f);
    rig.set (ids::fxDelayFeedback, 0.9f);
    // 6.1 and 0.25 are what the stages hold in a fresh rig. They have to be updated here if those
    // starting values change.
    EXPECT_FLOAT_EQ (p.toneStack.lowGain, 6.1f);
    EXPECT_FLOAT_EQ (p.delay.feedback, 0.25f);

    rig.runBlock();
    EXPECT_FLOAT_EQ (p.toneStack.lowGain, -9.0f);
    EXPECT_FLOAT_EQ (p.delay.feedback, 0.9f);

    // Switches count as on when not 0, unnamed IDs change nothing.
    p.parameterChanged (ids::stompOn, 0.5f);
    // Called directly, because the parameter tree has no parameter by this name through which to
    // send a change.
    p.parameterChanged ("no-such-parameter", 1.0f);
    p.parameterChanged (ids::sectionSelection, 3.0f);
    rig.runBlock();
    EXPECT_TRUE (p.stompOn);
}

TEST (CorvaldParameterFlow, ApplyingEveryChangeInABlockAllocatesNothing)
{
    CorvaldRig rig (48000.0, 256);
    // The cabinet's own loading has to be over before allocations are counted below.
    rig.waitForCabinet();

    // A fixed seed gives the same settings on every run, so a failure can be repeated.
    juce::Random random (11);
    for (const auto& row : pelmark::parameterTable)
    {
        if (row.kind == pelmark::ParameterKind::choiceParameter || juce::String (row.id).startsWith ("cab"))
            continue;   // the cabinet's work happens on the message thread
        auto* param = rig.processor.getParameterTree().getParameter (row.id);
        // This call takes normalised values from 0 to 1, unlike rig.set, which takes the
        // parameter's own units.
        param->setValueNotifyingHost (random.nextFloat());
    }

    // The signal and the MIDI buffer are made before the counter starts, so that their own
    // allocations are not counted.
    auto signal = nimbral::test::makePluck (2, 256, 48000.0, 110.0);
    juce::MidiBuffer midi;
    {
        nimbral::test::ScopedAllocationCounter counter;
        rig.processor.processBlock (signal, midi);
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal));
}

TEST (CorvaldParameterFlow, ChangesFromAnotherThreadWhileProcessingStayConsistent)
{
    CorvaldRig rig (48000.0, 128);
    std::atomic<bool> running { true };

    std::thread automation ([&]
    {
        juce::Random random (5);
        // Takes in every parameter the processor has, including the cabinet and choice ones that
        // the allocation test leaves out.
        const auto& params = rig.processor.getParameters();
        while (running)
        {
            auto* param = params[random.nextInt (params.size())];
            param->setValueNotifyingHost (random.nextFloat());
        }
    });

    // Half a second, 24000 samples, is about 188 blocks of 128 for the other thread's changes to
    // fall into.
    auto signal = nimbral::test::makeNoise (2, 48000 / 2, 0.3f);
    rig.render (signal);
    // Must come before the join, or the loop would never end. Nothing between starting and joining
    // the thread may return early, since destroying a thread that is still joinable ends the
    // program.
    running = false;
    automation.join();

    // How the two threads interleave differs from run to run, so no exact output can be expected,
    // only finite and normal samples.
    EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal));
}

//==============================================================================
namespace
{
// Places the messages on successive samples, 0, 1, 2 and so on, which keeps their order within the
// block.
juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& m : messages)
        midi.addEvent (m, position++);
    return midi;
}
}

TEST (CorvaldMidi, LearnedControllersAndProgramChangesReachTheirBlocksInTheSameBlock)
{
    CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;
    auto& map = *p.getMidiManager();
    // A key is a letter and a number: C7 is controller 7, P3 is program change 3.
    map.learnKey (ids::fxDelayMix, "C7");
    map.learnKey (ids::fxReverbOn, "P3");
    map.learnKey (ids::fxReverbMix, "P4");   // not a switch: program changes ignore it

    auto midi = midiOf ({ juce::MidiMessage::controllerEvent (1, 7, 127), juce::MidiMessage::programChange (1, 3),
                          juce::MidiMessage::programChange (1, 4) });
    rig.send (midi);
    // Controller value 127 is the top of the parameter's range, a mix of 100 percent. The checks
    // follow the same send, so the mapping is applied before that block's changes are taken up.
    EXPECT_FLOAT_EQ (p.delay.mix.wetGain, 1.0f);
    EXPECT_TRUE (p.reverb.enabled);
    // 0.5 is the reverb's untouched starting mix.
    EXPECT_FLOAT_EQ (p.reverb.mix.wetGain, 0.5f);
    EXPECT_EQ (midi.getNumEvents(), 3);   // MIDI passes through

    // A program change flips its switch instead of setting it: the same message that turned the
    // reverb on now turns it off.
    midi = midiOf ({ juce::MidiMessage::controllerEvent (1, 7, 0), juce::MidiMessage::programChange (1, 3) });
    rig.send (midi);
    EXPECT_FLOAT_EQ (p.delay.mix.wetGain, 0.0f);
    EXPECT_FALSE (p.reverb.enabled);

    // Takes the learned keys out again so that they cannot carry over into later tests.
    map.clearMapping (ids::fxDelayMix);
    map.clearMapping (ids::fxReverbOn);
    map.clearMapping (ids::fxReverbMix);
}

TEST (CorvaldMidi, ALearnFlagLeftSetByAClosedEditorDoesNotStopTheMap)
{
    CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;
    p.getMidiManager()->learnKey (ids::fxDelayFeedback, "C21");

    std::vector<juce::String> learned;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    // Assigned after the editor is created, so this callback is the one in place when the
    // controller arrives. It writes to the vector above, which therefore has to outlive it.
    p.onMidiLearned = [&] (const juce::String& key) { learned.push_back (key); };
    p.learnController = true;

    auto midi = midiOf ({ juce::MidiMessage::controllerEvent (1, 21, 127) });
    rig.send (midi);
    // The audio side only leaves the learned key pending; this call hands it to the callback.
    p.deliverPendingEditorEvents();
    EXPECT_EQ (learned, std::vector<juce::String> ({ "C21" }));
    EXPECT_FLOAT_EQ (p.delay.feedback, 0.25f);   // learning, not mapping

    // Closes the editor with learnController never reset by the test. The same message must now
    // move the feedback, and 127 takes it to 1.0.
    editor.reset();
    rig.send (midi);
    EXPECT_FLOAT_EQ (p.delay.feedback, 1.0f);

    // A flag set while no editor is open is dropped as well.
    p.learnController = true;
    // Value 0 differs from the 1.0 left by the last send, so the check shows that this message was
    // mapped too.
    midi = midiOf ({ juce::MidiMessage::controllerEvent (1, 21, 0) });
    rig.send (midi);
    EXPECT_FLOAT_EQ (p.delay.feedback, 0.0f);
    EXPECT_FALSE (p.learnController.load());

    p.getMidiManager()->clearMapping (ids::fxDelayFeedback);
}

TEST (CorvaldMidi, PresetActionsReachTheBrowserOnTheMessageThread)
{
    CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;
    auto& map = *p.getMidiManager();
    map.learnKey (MidiManager::presetSelectionTarget ("Warm Lead"), "P9");
    map.learnKey ("switch_preset_next", "P10");

    // Records each request and whether it came off the message thread, so the test can tell both
    // what was asked and from where.
    RecordingBrowser browser (p.getStore());
    auto midi = midiOf ({ juce::MidiMessage::programChange (1, 9), juce::MidiMessage::programChange (1, 10) });
    rig.send (midi);
    EXPECT_EQ (browser.countOf ("select Warm Lead"), 0);   // not from the audio thread

    // Preset actions wait in the processor until this call, which runs them on the test's own
    // thread.
    p.deliverPendingEditorEvents();
    EXPECT_EQ (browser.countOf ("select Warm Lead"), 1);
    EXPECT_EQ (browser.countOf ("next"), 1);
    EXPECT_FALSE (browser.offMessageThread);

    map.clearMapping (MidiManager::presetSelectionTarget ("Warm Lead"));
    map.clearMapping ("switch_preset_next");
}

TEST (CorvaldMidi, GridReloadsAskedForOnTheAudioThreadHappenOnTheMessageThread)
{
    CorvaldRig rig (44100.0, 128);
    auto& p = rig.processor;
    p.getMidiManager()->learnKey (ids::cab412, "C30");
    p.getMidiManager()->learnKey (ids::cab1Mic, "C31");

    // A broken grid leaves both slots not ready, so a reload is easy to see.
    for (int slot = 0; slot < 2; ++slot)
        p.loadImpulseResponseGrid ("<buffers><_0 _15=\"x\"/></buffers>", slot);
    ASSERT_FALSE (p.cab.isGridReady (0));

    // Starts at 1 so that the check for 0 passes only if the audio thread really stored its count.
    std::size_t allocations = 1;
    // A real second thread is needed: the test itself runs on the message thread, where a cabinet
    // change loads its grids directly.
    std::thread audio ([&]
    {
        auto midi = midiOf ({ juce::MidiMessage::controllerEvent (1, 30, 0), juce::MidiMessage::controllerEvent (1, 31, 127) });
        juce::AudioBuffer<float> b (2, 128);
        b.clear();
        nimbral::test::ScopedAllocationCounter counter;
        p.processBlock (b, midi);
        allocations = counter.count();
    });
    // The join also makes it safe to read the count and the cabinet's state here.
    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_FALSE (p.cab.isCab412());                 // the cabinet knows at once
    EXPECT_FALSE (p.cab.isGridReady (0));            // the grids are not loaded there

    p.deliverPendingEditorEvents();
    // Keeps the message loop running until both grids are in. The checks below repeat the
    // condition, so the test still fails if the wait ends without it.
    nimbral::test::pumpMessagesUntil ([&] { return p.cab.isGridReady (0) && p.cab.isGridReady (1); });
    EXPECT_TRUE (p.cab.isGridReady (0));
    EXPECT_TRUE (p.cab.isGridReady (1));

    p.getMidiManager()->clearMapping (ids::cab412);
    p.getMidiManager()->clearMapping (ids::cab1Mic);
}
