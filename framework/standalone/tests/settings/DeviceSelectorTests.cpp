// The device selector on scripted device types and scripted MIDI lists: the type box and
// switching types, the MIDI input list and output box reaching the device manager, the
// refresh once a second and the layout.

#include "framework/standalone/tests/settings/DeviceSettingsFixtures.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

namespace
{
// The scripts are declared before devices, so they are destroyed after it: the scripted types
// inside the manager hold references to them. Selectors are locals of the tests and go before the
// fixture, whose fields their list functions read.
class DeviceSelector : public ::testing::Test
{
protected:
    // Scripts must be filled in before this call, because building the ScriptedDeviceManager
    // already opens a device from them. The two true flags ask for the MIDI input and output rows.
    std::unique_ptr<NimbralDeviceSelector> makeSelector (std::vector<ScriptedDeviceScript*> scripts)
    {
        devices = std::make_unique<ScriptedDeviceManager> (std::move (scripts));
        auto selector = std::make_unique<NimbralDeviceSelector> (devices->manager, 0, 2, 0, 2, true, true, false, false);
        // The list functions can only be replaced once the selector exists, so refreshAll is
        // needed to make it read the scripted lists. They look at the fixture's arrays on each
        // call, which lets a test change the arrays later and have a refresh pick that up.
        selector->getMidiInputList()->listDevices = [this] { return midiInputs; };
        selector->listMidiOutputs = [this] { return midiOutputs; };
        selector->refreshAll();
        return selector;
    }

    juce::AudioDeviceManager& manager()     { return devices->manager; }

    // Adds the block's float offset to the component's whole-pixel position, which gives edges
    // such as 237.5 that integer bounds cannot hold. Callers pass the same object twice, as it is
    // both a block and a component.
    static juce::Rectangle<float> floatRectangle (const nimbral::ui::FloatBlock& block, const juce::Component& c)
    {
        return { (float) c.getX() + block.floatX, (float) c.getY() + block.floatY, block.floatWidth, block.floatHeight };
    }

    ScriptedDeviceScript first, second;
    std::unique_ptr<ScriptedDeviceManager> devices;
    juce::Array<juce::MidiDeviceInfo> midiInputs, midiOutputs;
};

void expectRectangle (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f) << what;
}
}

TEST_F (DeviceSelector, TwoTypesGetATypeBoxWhoseChoiceRebuildsThePanelForThatType)
{
    // Both scripts default to the name "Scripted", and the manager tells its types apart by name,
    // so the second needs its own.
    second.typeName = "Second";
    second.outputDevices = { "Interface Out" };
    second.inputDevices = { "Interface In" };
    auto selector = makeSelector ({ &first, &second });

    auto* typeBox = selector->getDeviceTypeBox();
    ASSERT_NE (typeBox, nullptr);
    EXPECT_EQ (typeBox->getNumItems(), 2);
    EXPECT_EQ (typeBox->getItemText (1), "Second");
    EXPECT_EQ (typeBox->getText(), "Scripted");
    EXPECT_EQ (selector->getDeviceTypeLabel()->getText(), "Audio device type:");

    auto* firstPanel = selector->getSettingsPanel();
    ASSERT_NE (firstPanel, nullptr);
    EXPECT_EQ (firstPanel->getOutputDeviceBox()->getItemText (0), "Main Speakers");

    // A SafePointer turns null when its component is deleted. It shows that the old panel is
    // really gone, not just hidden, and firstPanel must not be used after the switch.
    juce::Component::SafePointer<AudioDeviceSettingsPanel> previous (firstPanel);
    // Item ids are the type's index plus one, so 2 is the second type. The synchronous
    // notification runs the whole switch inside this call, and the checks below need no message
    // pumping.
    typeBox->setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (previous.getComponent(), nullptr);
    EXPECT_EQ (manager().getCurrentAudioDeviceType(), "Second");
    ASSERT_NE (selector->getSettingsPanel(), nullptr);
    EXPECT_EQ (selector->getSettingsPanel()->getOutputDeviceBox()->getItemText (0), "Interface Out");
    EXPECT_EQ (selector->getSettingsPanel()->getOutputDeviceBox()->getSelectedId(), 1);
}

TEST_F (DeviceSelector, OneTypeHasNoTypeBoxAndThePanelStartsAtTheTop)
{
    auto selector = makeSelector ({ &first });
    EXPECT_EQ (selector->getDeviceTypeBox(), nullptr);
    EXPECT_EQ (selector->getDeviceTypeLabel(), nullptr);

    // The metrics go in before the bounds, since setting the bounds is what lays the rows out with
    // them.
    writeWindowMetrics (*selector);
    selector->setFloatBounds (0.0f, 76.5f, 950.0f, 752.25f);

    // In numbers the height is 752.25 - 148.41 - 63.75 = 540.09. Of the four row heights, three
    // belong to the MIDI input list and one to the output box. The top of 0.5 is the fraction of
    // 76.5 that the selector's whole-pixel position leaves over.
    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    // Height: all but the two MIDI rows with their spacing, less one spacing.
    expectRectangle (floatRectangle (*panel, *panel), { 0.0f, 0.5f, 950.0f, 752.25f - 4.0f * 37.1025f - 3.0f * 21.25f },
                     "panel");
}

TEST_F (DeviceSelector, LayoutPutsTheTypeRowOnTopAndTheMidiRowsAtTheBottom)
{
    second.typeName = "Second";
    auto selector = makeSelector ({ &first, &second });
    writeWindowMetrics (*selector);
    selector->setFloatBounds (0.0f, 76.5f, 950.0f, 752.25f);

    // Selector coordinates: Y = 0.5, H = 752.25, R = 37.1025, S = 21.25, controls 489.25 wide.
    EXPECT_EQ (selector->getDeviceTypeBox()->getBounds(), juce::Rectangle<int> (237, 0, 489, 37));
    // Labels are centred on their row: (37.1025 - 23.8) / 2 = 6.65, so this one starts at 0.5 +
    // 6.65 = 7.15. The integer bounds drop the fractions, giving 7 and a height of 23.
    EXPECT_EQ (selector->getDeviceTypeLabel()->getBounds(), juce::Rectangle<int> (38, 7, 190, 23));
    // Worked up from the bottom edge: 0.5 + 752.25 - 21.25 - 37.1025 = 694.3975, cut to 694.
    EXPECT_EQ (selector->getMidiOutputBox()->getBounds(), juce::Rectangle<int> (237, 694, 489, 37));
    EXPECT_EQ (selector->getMidiOutputLabel()->getBounds(), juce::Rectangle<int> (38, 701, 190, 23));

    auto* midiList = selector->getMidiInputList();
    // Three rows high (3 x 37.1025 = 111.3075) and one spacing above the output box: 694.3975 -
    // 21.25 - 111.3075 = 561.84. Its label lines up with the first of the three rows.
    expectRectangle (floatRectangle (*midiList, *midiList), { 237.5f, 561.84f, 489.25f, 111.3075f }, "MIDI inputs");
    EXPECT_EQ (midiList->getRowHeight(), 37);
    EXPECT_FLOAT_EQ (midiList->cornerCut, 37.1025f / 2.0f);
    EXPECT_EQ (selector->getMidiInputLabel()->getBounds(), juce::Rectangle<int> (38, 568, 190, 23));

    // The panel takes what is left between the type row and the MIDI list, one spacing from each:
    // it starts at 0.5 + 37.1025 + 21.25 = 58.8525 and ends at 540.59, which is 561.84 - 21.25.
    auto* panel = selector->getSettingsPanel();
    expectRectangle (floatRectangle (*panel, *panel), { 0.0f, 58.8525f, 950.0f, 481.7375f }, "panel");
    EXPECT_FLOAT_EQ (selector->getDeviceTypeLabel()->getFont().getHeight(), 23.8f);
    EXPECT_EQ (selector->getMidiOutputLabel()->getName(), "lm");
}

TEST_F (DeviceSelector, MidiOutputBoxListsNoneASeparatorAndTheOutputsAndAsksTheManager)
{
    // The nameless device is left out of the box but keeps its place in the numbering, so the
    // third output has id 3 and not 2. An id therefore still leads back to the right entry of the
    // device list.
    midiOutputs = { midiDevice ("Synth Out", "synth"), midiDevice ("", "nameless"), midiDevice ("USB MIDI Out", "usb") };
    auto selector = makeSelector ({ &first });
    auto& box = *selector->getMidiOutputBox();

    // Reads the menu itself, because a combo box does not count separators among its items.
    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        entries.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text + "=" + juce::String (it.getItem().itemID));

    EXPECT_EQ (entries, (juce::StringArray { "<< none >>=-1", "---", "Synth Out=1", "USB MIDI Out=3" }));
    EXPECT_EQ (box.getSelectedId(), 0) << "no default MIDI output, nothing selected";

    // The output cannot open on this machine, so the manager keeps none; the request is
    // announced, and the next refresh shows what the manager holds.
    ChangeCounter changes (manager());
    box.setSelectedId (3, juce::sendNotificationSync);
    // Read without pumping messages, so the announcement has to arrive before setSelectedId
    // returns.
    EXPECT_GE (changes.count, 1);
    EXPECT_EQ (manager().getDefaultMidiOutputIdentifier(), juce::String());
    // Nothing is refreshed by hand here; the wait is for the selector's own periodic refresh, and
    // the check after it decides the result.
    pumpMessagesUntil ([&box] { return box.getSelectedId() == 0; });
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (manager().getDefaultMidiOutputIdentifier(), juce::String());
}

TEST_F (DeviceSelector, MidiInputRowsToggleByTickColumnDoubleClickAndReturnOnly)
{
    midiInputs = { midiDevice ("USB Keyboard Controller", "kbd"), midiDevice ("Pads", "pads") };
    auto selector = makeSelector ({ &first });
    auto& list = *selector->getMidiInputList();

    EXPECT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getNoItemsText(), "(No MIDI inputs available)");
    EXPECT_EQ (selector->getMidiInputLabel()->getText(), "Active MIDI inputs:");

    list.setBounds (0, 0, 400, 90);
    list.setRowHeight (30);

    // Only the x position and the number of clicks vary. The row is passed to the list's handlers
    // separately, so the fixed y of 5 does not choose it.
    const auto event = [&] (float x, int clicks)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 5.0f }, juce::ModifierKeys(),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list, juce::Time::getCurrentTime(), { x, 5.0f },
                                 juce::Time::getCurrentTime(), clicks, false);
    };

    // Each toggle asks the manager to enable the input (it cannot open here, so the tick stays
    // off, as the manager answers); the manager announces every request.
    const auto requestsAfter = [&] (const std::function<void()>& action)
    {
        // A new counter for each action starts from 0, and the pumping lets messages still in the
        // queue reach it before it is removed as a listener.
        ChangeCounter changes (manager());
        action();
        pumpMessages (20);
        return changes.count;
    };

    // At x = 45 the click lies right of the tick column and only selects the row; at x = 12 it
    // lies inside and toggles. A double click toggles at 300 as well, so the column matters for
    // single clicks alone.
    EXPECT_EQ (requestsAfter ([&] { list.listBoxItemClicked (0, event (45.0f, 1)); }), 0);
    EXPECT_EQ (list.getSelectedRow(), 0);
    EXPECT_GE (requestsAfter ([&] { list.listBoxItemClicked (0, event (12.0f, 1)); }), 1);
    EXPECT_GE (requestsAfter ([&] { list.listBoxItemDoubleClicked (1, event (300.0f, 2)); }), 1);
    EXPECT_GE (requestsAfter ([&] { list.returnKeyPressed (1); }), 1);
    // Row 5 does not exist in a list of two, so the key press must not reach the manager.
    EXPECT_EQ (requestsAfter ([&] { list.returnKeyPressed (5); }), 0);
    EXPECT_FALSE (manager().isMidiInputDeviceEnabled ("kbd"));
}

TEST_F (DeviceSelector, MidiDevicePluggedInIsListedByTheNextRefresh)
{
    auto selector = makeSelector ({ &first });
    EXPECT_EQ (selector->getMidiInputList()->getNumRows(), 0);

    // Changes only the arrays behind the list functions. No refreshAll follows, so the selector
    // has to notice the devices by itself.
    midiInputs = { midiDevice ("New Keyboard", "new") };
    midiOutputs = { midiDevice ("New Synth", "synth") };
    // Waits for both lists. The output box reaches two items because "<< none >>" counts as one.
    pumpMessagesUntil ([&selector]
    {
        return selector->getMidiInputList()->getNumRows() == 1 && selector->getMidiOutputBox()->getNumItems() == 2;
    });

    EXPECT_EQ (selector->getMidiInputList()->getNumRows(), 1);
    EXPECT_EQ (selector->getMidiOutputBox()->getNumItems(), 2);
}

TEST_F (DeviceSelector, TypeWithoutDevicesOpensAndShowsNone)
{
    // With no names to choose from, the manager opens nothing, and the rows that describe an open
    // device are not created.
    first.outputDevices.clear();
    first.inputDevices.clear();
    auto selector = makeSelector ({ &first });

    auto* panel = selector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (manager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceBox()->getText(), "<< none >>");
    EXPECT_EQ (panel->getInputDeviceBox()->getText(), "<< none >>");
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getOutputChannelList(), nullptr);
}

TEST (DeviceSelectorOnThisMachine, OffersAlsaAndJackAndOpensWhateverDevicesThereAre)
{
    // No scripted types are added, so JUCE creates the platform's own. The expected names tie this
    // test to a Linux build with both ALSA and JACK enabled.
    juce::AudioDeviceManager manager;
    manager.initialise (2, 2, nullptr, true);

    NimbralDeviceSelector selector (manager, 0, 2, 0, 2, true, true, false, false);
    auto* typeBox = selector.getDeviceTypeBox();
    ASSERT_NE (typeBox, nullptr);

    juce::StringArray types;
    for (int i = 0; i < typeBox->getNumItems(); ++i)
        types.add (typeBox->getItemText (i));

    EXPECT_TRUE (types.contains ("ALSA")) << types.joinIntoString (", ");
    EXPECT_TRUE (types.contains ("JACK")) << types.joinIntoString (", ");
    ASSERT_NE (selector.getSettingsPanel(), nullptr);

    // Without a working device the boxes say so instead of failing; a machine without any
    // device shows its first type.
    if (manager.getCurrentAudioDevice() == nullptr)
        EXPECT_EQ (selector.getSettingsPanel()->getOutputDeviceBox()->getText(), "<< none >>");

    // The manager has no current type when no device was found, so the box text has to come from
    // the selector's own fallback.
    if (manager.getCurrentAudioDeviceType().isEmpty())
        EXPECT_EQ (typeBox->getText(), typeBox->getItemText (0));
}

TEST_F (DeviceSelector, NoDeviceOfAnyTypeShowsTheFirstTypeWithNone)
{
    first.outputDevices.clear();
    first.inputDevices.clear();
    second.typeName = "Second";
    second.outputDevices.clear();
    second.inputDevices.clear();
    auto selector = makeSelector ({ &first, &second });
    // States the starting point: the manager names no type at all, yet the box below must show the
    // first one.
    ASSERT_EQ (manager().getCurrentAudioDeviceType(), juce::String());

    EXPECT_EQ (selector->getDeviceTypeBox()->getText(), "Scripted");
    ASSERT_NE (selector->getSettingsPanel(), nullptr);
    EXPECT_EQ (selector->getSettingsPanel()->getOutputDeviceBox()->getText(), "<< none >>");

    // Choosing the other type makes it the manager's, with its own (empty) panel.
    selector->getDeviceTypeBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (manager().getCurrentAudioDeviceType(), "Second");
    EXPECT_EQ (selector->getDeviceTypeBox()->getText(), "Second");
    ASSERT_NE (selector->getSettingsPanel(), nullptr);
    EXPECT_EQ (selector->getSettingsPanel()->getInputDeviceBox()->getText(), "<< none >>");
}
