/*
 * Checks how MIDI in an audio block reaches parameters, switches, the learn function and the
 * preset browser. The tests map a target to a key, such as "C7" for controller 7 or "P3" for
 * program change 3, and push messages through processBlock. Parameter changes are visible right
 * after the block, while learned keys and preset actions wait until deliverPendingEditorEvents
 * runs on the message thread. The last test runs processBlock on a separate thread and counts
 * allocations.
 */
#include <gtest/gtest.h>

#include "ProductTestHelpers.h"
#include "RecordingBrowser.h"
#include "tests/support/AllocationCounter.h"

#include <thread>

using namespace frameworkproduct;

namespace
{
/** A prepared test product and a way to send it MIDI. */
struct MidiRig
{
    explicit MidiRig (const juce::String& product) : processor (product)
    {
        // A host announces rate and block size before it prepares the processor; both calls must
        // name the same 48000 and 64.
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        processor.prepareToPlay (48000.0, 64);
    }

    // Runs one block of silence with the messages at sample positions 0, 1, 2 and so on, so they
    // are handled in the order given.
    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& m : messages)
            midi.addEvent (m, position++);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    // The value on the 0 to 1 scale, not in plain units: a drive of 5 on its 0 to 10 range reads
    // as 0.5. The id must exist, since the parameter is used without a null check.
    float normalised (const juce::String& id) { return processor.getParameterTree().getParameter (id)->getValue(); }
    MidiManager& map() { return *processor.getMidiManager(); }

    FrameworkTestProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 64 };
};

struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    int begins = 0, ends = 0;
};
}

TEST (MidiDispatch, ControllersSetTheirParameterInsideAGesture)
{
    MidiRig rig ("Controller Product");
    rig.map().learnKey (driveId, "C7");
    GestureCounter gestures;
    rig.processor.getParameterTree().getParameter (driveId)->addListener (&gestures);

    rig.send ({ cc (7, 127) });
    // Controller values are divided by 127, so 127 gives exactly 1 and the 64 sent next gives
    // about 0.504.
    EXPECT_FLOAT_EQ (rig.normalised (driveId), 1.0f);
    rig.send ({ cc (7, 64, 9) });   // any MIDI channel
    EXPECT_FLOAT_EQ (rig.normalised (driveId), 64.0f / 127.0f);
    rig.send ({ cc (7, 0) });
    EXPECT_FLOAT_EQ (rig.normalised (driveId), 0.0f);
    // Three controller messages make three complete gestures, so a host recording automation sees
    // each change begin and end.
    EXPECT_EQ (gestures.begins, 3);
    EXPECT_EQ (gestures.ends, 3);

    // Unmapped controllers, other messages and a stale target do nothing.
    rig.map().learnKey ("NoSuchParameter", "C9");
    rig.send ({ cc (8, 100), cc (9, 100), juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::pitchWheel (1, 0) });
    EXPECT_FLOAT_EQ (rig.normalised (driveId), 0.0f);
    // The counter is a local declared after the rig and is destroyed before it, so the parameter
    // must let go of its pointer first.
    rig.processor.getParameterTree().getParameter (driveId)->removeListener (&gestures);
}

TEST (MidiDispatch, AllNotesOffAndAllSoundOffAreIgnoredEvenWhenMappedOrLearned)
{
    MidiRig rig ("Panic Product");
    // Controllers 120 and 123 are mapped on purpose, to show that being ignored takes precedence
    // over the map.
    rig.map().learnKey (driveId, "C123");
    rig.map().learnKey (gainId, "C120");
    std::vector<juce::String> learned;
    rig.processor.onMidiLearned = [&] (const juce::String& key) { learned.push_back (key); };

    const auto drive = rig.normalised (driveId), gain = rig.normalised (gainId);
    // If the map were obeyed, 127 would set both parameters to 1. The second block sends the same
    // controllers while learning is on, when they could be reported as learned keys.
    rig.send ({ cc (123, 127), cc (120, 127) });
    rig.processor.learnController = true;
    rig.send ({ cc (123, 0), cc (120, 0) });
    // Learned keys are held back until delivery; without this call the list would be empty
    // whatever had happened.
    rig.processor.deliverPendingEditorEvents();

    EXPECT_FLOAT_EQ (rig.normalised (driveId), drive);
    EXPECT_FLOAT_EQ (rig.normalised (gainId), gain);
    EXPECT_TRUE (learned.empty());
}

TEST (MidiDispatch, ProgramChangesToggleSwitchesAtTheHalfWayMark)
{
    MidiRig rig ("Toggle Product");
    rig.map().learnKey (boostId, "P3");
    rig.map().learnKey (diodeTubeId, "P4");
    rig.map().learnKey (driveId, "P5");

    auto* boost = rig.processor.getParameterTree().getParameter (boostId);
    boost->setValueNotifyingHost (0.5f);   // 0.5 is not above 0.5: the toggle turns it on
    rig.send ({ pc (3) });
    EXPECT_FLOAT_EQ (boost->getValue(), 1.0f);
    // The value is now 1, above the half-way mark, so the same program change turns the switch
    // off.
    rig.send ({ pc (3) });
    EXPECT_FLOAT_EQ (boost->getValue(), 0.0f);

    rig.send ({ pc (4) });
    EXPECT_FLOAT_EQ (rig.normalised (diodeTubeId), 1.0f);

    const auto drive = rig.normalised (driveId);
    rig.send ({ pc (5) });   // not a switch: left alone
    EXPECT_FLOAT_EQ (rig.normalised (driveId), drive);
}

TEST (MidiDispatch, LearningTakesOnlyTheKindBeingLearned)
{
    MidiRig rig ("Learn Product");
    rig.map().learnKey (boostId, "P2");
    rig.map().learnKey (driveId, "C5");

    std::vector<std::pair<juce::String, bool>> learned;
    rig.processor.onMidiLearned = [&] (const juce::String& key)
    {
        // Keeps the thread check beside the key, because the callback runs later, during delivery.
        learned.emplace_back (key, juce::MessageManager::getInstance()->isThisTheMessageThread());
    };

    rig.processor.learnController = true;
    rig.send ({ cc (5, 127), pc (2) });
    EXPECT_TRUE (learned.empty());   // handed to the message thread, not called from processBlock
    EXPECT_FLOAT_EQ (rig.normalised (boostId), 1.0f);    // a program change still acts
    EXPECT_LT (rig.normalised (driveId), 1.0f);          // the learned controller does not

    rig.processor.learnController = false;
    rig.processor.learnProgramChange = true;
    // The roles are swapped: program 2 is captured, so the boost stays at 1 where a toggle would
    // take it to 0, and controller 5 acts on the drive again.
    rig.send ({ pc (2), cc (5, 127) });
    EXPECT_FLOAT_EQ (rig.normalised (boostId), 1.0f);
    EXPECT_FLOAT_EQ (rig.normalised (driveId), 1.0f);

    rig.processor.deliverPendingEditorEvents();
    // One key from each block, delivered together in the order they were learned.
    ASSERT_EQ (learned.size(), 2u);
    EXPECT_EQ (learned[0].first, "C5");
    EXPECT_EQ (learned[1].first, "P2");
    EXPECT_TRUE (learned[0].second && learned[1].second);

    // Detaching the editor ends learning, so program 7 is not reported and the count stays at two.
    rig.processor.detachEditor();
    EXPECT_FALSE (rig.processor.learnProgramChange.load());
    rig.send ({ pc (7) });
    rig.processor.deliverPendingEditorEvents();
    EXPECT_EQ (learned.size(), 2u);
}

TEST (MidiDispatch, PresetActionsReachTheOpenBrowserOnTheMessageThread)
{
    MidiRig rig ("Action Product");
    rig.map().learnKey ("switch_preset_next", "P1");
    rig.map().learnKey ("switch_preset_previous", "P2");
    rig.map().learnKey (MidiManager::presetSelectionTarget ("My Big Tone"), "P3");
    // Spaces in a preset name are written as "-_-" in the target. The browser gets the name with
    // its spaces back, as the expected calls below show.
    EXPECT_EQ (MidiManager::presetSelectionTarget ("My Big Tone"), "set_preset_My-_-Big-_-Tone");
    rig.map().learnKey (juce::String::fromUTF8 ("set_preset_D\xc3\xa4ngle-_-&-_-Co"), "P4");

    // Without an editor nothing happens and nothing fails.
    rig.send ({ pc (1), pc (2), pc (3) });
    // Drains the actions of the first block while no browser exists, so they cannot turn up in the
    // browser's calls later.
    rig.processor.deliverPendingEditorEvents();

    RecordingBrowser browser (rig.processor.store());
    rig.send ({ pc (1), pc (2), pc (3), pc (4) });
    // Even when processBlock runs on the message thread, the actions are queued and not carried
    // out at once.
    EXPECT_TRUE (browser.calls.isEmpty());
    rig.processor.deliverPendingEditorEvents();

    juce::StringArray expected { "next", "previous", "select My Big Tone" };
    expected.add (juce::String::fromUTF8 ("select D\xc3\xa4ngle & Co"));
    EXPECT_EQ (browser.calls, expected);
    EXPECT_FALSE (browser.offMessageThread);
}

TEST (MidiDispatch, MidiAndTunerFeedAllocateNothingInSteadyState)
{
    MidiRig rig ("Realtime Product");
    RecordingBrowser browser (rig.processor.store());
    rig.map().learnKey (driveId, "C7");
    rig.map().learnKey (boostId, "P3");
    rig.map().learnKey ("switch_preset_next", "P1");
    rig.map().learnKey ("set_preset_Some-_-Preset", "P9");
    rig.processor.tunerVisible = true;
    rig.processor.tunerMuted = true;

    juce::MidiBuffer midi;
    // Reserved ahead, so that adding events inside the counted loop does not allocate in the test
    // itself.
    midi.ensureSize (1024);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::Random random (7);

    // One round mixes a mapped controller, a switch, a preset action and two unmapped messages.
    // Even rounds ask for the next preset (program 1), odd ones for a named preset (program 9),
    // and every fourth round has controller learning on.
    auto block = [&] (int i)
    {
        midi.clear();
        midi.addEvent (cc (7, i % 128), 0);
        midi.addEvent (pc (3), 1);
        midi.addEvent (pc (i % 2 == 0 ? 1 : 9), 2);
        midi.addEvent (cc (5, 10), 3);
        midi.addEvent (pc (11), 4);
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (0, s, random.nextFloat() - 0.5f), buffer.setSample (1, s, 0.1f);
        rig.processor.learnController = (i % 4 == 0);
        rig.processor.processBlock (buffer, midi);
        if (i % 64 == 0)
            rig.processor.tunerBlockReady = false;   // the display takes a block now and then
    };

    // processBlock runs on its own thread, as a host's audio thread would.
    std::size_t allocations = 1;
    // The count starts at 1, so the check fails if the thread never stores its result.
    std::thread audio ([&]
    {
        // Rounds 0 to 7 also go through both preset actions and through learning on and off, so
        // first-time work on those paths is done before counting starts.
        for (int i = 0; i < 8; ++i)   // the first change marks the preset modified
            block (i);

        nimbral::test::ScopedAllocationCounter counter;
        for (int i = 0; i < 2000; ++i)
            block (i);
        allocations = counter.count();
    });
    audio.join();
    EXPECT_EQ (allocations, 0u);

    rig.processor.deliverPendingEditorEvents();
    // Each kind of action was sent 1004 times, yet one arrival is enough, so the test does not
    // depend on how many the queue keeps.
    EXPECT_GT (browser.countOf ("next"), 0);
    EXPECT_GT (browser.countOf ("select Some Preset"), 0);
}
