// The audio device settings panel and its channel lists on a scripted device type: which rows
// exist, what the boxes list, choices reaching the device manager, failed devices, the
// channel rules and the fixed grid.

#include "framework/standalone/tests/settings/DeviceSettingsFixtures.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

namespace
{
// As in the selector tests, the script is declared before devices so that it outlives the types
// referring to it. Each panel is a local of its test and goes before the manager it works on.
class DeviceSettingsPanel : public ::testing::Test
{
protected:
    /** A panel for the first type, refreshed, with errors collected instead of shown. */
    std::unique_ptr<AudioDeviceSettingsPanel> makePanel (int maxInputs = 2, int maxOutputs = 2, bool stereoPairs = false)
    {
        // Opens the device at once, so changes to names, channels or the input and output split
        // belong before makePanel. The manager is always opened for two inputs and two outputs;
        // the limits below bind only the panel.
        devices = std::make_unique<ScriptedDeviceManager> (std::vector<ScriptedDeviceScript*> { &script });
        const DeviceSetupLimits limits { &devices->manager, 0, maxInputs, 0, maxOutputs, stereoPairs };
        auto panel = std::make_unique<AudioDeviceSettingsPanel> (*devices->manager.getAvailableDeviceTypes()[0], limits, false);
        // Joins title and message so that one string comparison covers both. It is set before the
        // refresh, so nothing reported from there on opens a window.
        panel->showError = [this] (const juce::String& title, const juce::String& message) { errors.add (title + " | " + message); };
        panel->refreshControls();
        return panel;
    }

    juce::AudioDeviceManager& manager()                 { return devices->manager; }
    // Returns a new copy on each call, so a test sees the state after its latest choice, but
    // changing the copy has no effect on the manager.
    juce::AudioDeviceManager::AudioDeviceSetup setup()  { return devices->manager.getAudioDeviceSetup(); }

    // Shows each item as text=id, which checks the order, the wording and the ids in one
    // comparison.
    static juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;

        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

        return texts;
    }

    static void choose (juce::ComboBox& box, int id)
    {
        // Runs the panel's reaction before returning. What the manager holds can be checked right
        // away, while rows rebuilt by its change message need pumpMessages first.
        box.setSelectedId (id, juce::sendNotificationSync);
    }

    ScriptedDeviceScript script;
    std::unique_ptr<ScriptedDeviceManager> devices;
    juce::StringArray errors;
};
}

TEST_F (DeviceSettingsPanel, SeparateTypeShowsEveryRowWithTheCurrentDevicesAndTheirChoices)
{
    auto panel = makePanel();

    ASSERT_NE (panel->getInputDeviceBox(), nullptr);
    ASSERT_NE (panel->getOutputDeviceBox(), nullptr);
    EXPECT_NE (panel->getInputLevelMeter(), nullptr);
    EXPECT_EQ (panel->getInputDeviceLabel()->getText(), "Input:");
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Output:");
    EXPECT_EQ (panel->getOutputDeviceLabel()->getJustificationType(), juce::Justification (juce::Justification::right));

    // Device ids are the position in the type's list plus one, and -1 stands for no device. The
    // scripted type's default index 0 therefore shows as id 1 below.
    EXPECT_EQ (itemTexts (*panel->getOutputDeviceBox()), (juce::StringArray { "Main Speakers=1", "Headphones=2", "<< none >>=-1" }));
    EXPECT_EQ (itemTexts (*panel->getInputDeviceBox()), (juce::StringArray { "Line In=1", "USB Microphone=2", "<< none >>=-1" }));
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), 1);
    EXPECT_EQ (panel->getInputDeviceBox()->getSelectedId(), 1);

    ASSERT_NE (panel->getTestButton(), nullptr);
    EXPECT_EQ (panel->getTestButton()->getButtonText(), "Test");
    EXPECT_TRUE (panel->getTestButton()->isEnabled());

    ASSERT_NE (panel->getInputChannelList(), nullptr);
    ASSERT_NE (panel->getOutputChannelList(), nullptr);
    EXPECT_EQ (panel->getInputChannelsLabel()->getText(), "Input channels:");
    EXPECT_EQ (panel->getOutputChannelsLabel()->getText(), "Output channels:");
    EXPECT_EQ (panel->getInputChannelList()->getItems(), script.inputChannelNames);
    EXPECT_EQ (panel->getOutputChannelList()->getNoItemsText(), "(no audio output channels found)");

    // Here the id is the rate itself, unlike the device boxes, so a choice needs no lookup in the
    // list. The buffer size box does the same with its sample count.
    EXPECT_EQ (itemTexts (*panel->getSampleRateBox()), (juce::StringArray { "44100 Hz=44100", "48000 Hz=48000", "96000 Hz=96000" }));
    EXPECT_EQ (panel->getSampleRateLabel()->getText(), "Sample rate:");
    EXPECT_EQ (panel->getBufferSizeLabel()->getText(), "Audio buffer size:");
    EXPECT_EQ (panel->getBufferSizeBox()->getSelectedId(), manager().getCurrentAudioDevice()->getCurrentBufferSizeSamples());

    // No control panel on this device: neither its button nor the reset button exists.
    EXPECT_EQ (panel->getControlPanelButton(), nullptr);
    EXPECT_EQ (panel->getResetDeviceButton(), nullptr);
}

TEST_F (DeviceSettingsPanel, TypeWithoutSeparateInputsShowsOneDeviceBoxThatSetsBothNames)
{
    script.separateInputsAndOutputs = false;
    auto panel = makePanel();

    EXPECT_EQ (panel->getInputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getInputLevelMeter(), nullptr);
    ASSERT_NE (panel->getOutputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceLabel()->getText(), "Device:");

    // One box stands for both directions, so the choice has to write the input name as well;
    // otherwise the setup would keep a different device for input.
    choose (*panel->getOutputDeviceBox(), 2);
    EXPECT_EQ (setup().outputDeviceName, "Headphones");
    EXPECT_EQ (setup().inputDeviceName, "Headphones");
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), 2);
}

TEST_F (DeviceSettingsPanel, RowsThatTheLimitsRuleOutDoNotExist)
{
    // No outputs: no test button (the device box stays, the type has separate inputs and
    // outputs, so it goes too); no inputs: no input row and no meter.
    {
        // The block ends this panel's life before the next makePanel call replaces the manager it
        // was built on.
        auto panel = makePanel (2, 0);
        EXPECT_EQ (panel->getOutputDeviceBox(), nullptr);
        EXPECT_EQ (panel->getTestButton(), nullptr);
        EXPECT_EQ (panel->getOutputChannelList(), nullptr);
        EXPECT_NE (panel->getInputDeviceBox(), nullptr);
    }

    // Without separate inputs the output box is the only device box, so it stays even though both
    // limits are 0.
    script.separateInputsAndOutputs = false;
    auto panel = makePanel (0, 0);
    ASSERT_NE (panel->getOutputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getTestButton(), nullptr);
    EXPECT_EQ (panel->getInputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getInputChannelList(), nullptr);
}

TEST_F (DeviceSettingsPanel, RateBoxShowsTheCurrentRateAndBufferTimesFollowIt)
{
    script.sampleRates = { 44100.0, 48000.0 };
    // A rate the device does not list, so no item can match it and the selected id stays 0 while
    // the text is set directly.
    script.reportedSampleRate = 22050.0;
    auto panel = makePanel();

    // The current rate shows as text though it is not an item.
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "22050 Hz");
    EXPECT_EQ (panel->getSampleRateBox()->getSelectedId(), 0);
    // 256 / 22050 = 11.6 ms: the times use the reported rate, not one of the listed rates.
    EXPECT_EQ (panel->getBufferSizeBox()->getItemText (2), "256 samples (11.6 ms)");

    // A device reporting no rate labels its sizes against 48000 Hz.
    script.reportedSampleRate = 0.0;
    // The device reads the script on each query, so a refresh is enough and nothing has to be
    // reopened.
    panel->refreshControls();
    // Dividing by the reported 0 is avoided by the fallback: 256 / 48000 = 5.3 ms and 64 / 48000 =
    // 1.3 ms. The rate box still shows the 0 as it was reported.
    EXPECT_EQ (panel->getBufferSizeBox()->getItemText (2), "256 samples (5.3 ms)");
    EXPECT_EQ (panel->getBufferSizeBox()->getItemText (0), "64 samples (1.3 ms)");
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "0 Hz");
}

TEST_F (DeviceSettingsPanel, ChoicesReachTheDeviceManagerAtOnce)
{
    auto panel = makePanel();

    choose (*panel->getOutputDeviceBox(), 2);
    EXPECT_EQ (setup().outputDeviceName, "Headphones");
    // Changing one direction must leave the other as it was.
    EXPECT_EQ (setup().inputDeviceName, "Line In");

    choose (*panel->getInputDeviceBox(), 2);
    EXPECT_EQ (setup().inputDeviceName, "USB Microphone");
    ASSERT_NE (script.current(), nullptr);
    // The script's current device is the one now running, so this shows that the choice reached a
    // real open and not only the stored setup.
    EXPECT_EQ (script.current()->inputDeviceName, "USB Microphone");

    // The argument is the rate, as the box uses rates for ids; 128 below is likewise the buffer
    // size.
    choose (*panel->getSampleRateBox(), 96000);
    EXPECT_EQ (manager().getCurrentAudioDevice()->getCurrentSampleRate(), 96000.0);

    choose (*panel->getBufferSizeBox(), 128);
    EXPECT_EQ (manager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 128);

    // The device manager's change message rebuilds the rows from the new device.
    pumpMessages (30);
    EXPECT_EQ (panel->getSampleRateBox()->getText(), "96000 Hz");
    EXPECT_EQ (panel->getBufferSizeBox()->getSelectedId(), 128);

    // Choosing no device closes it: the device rows go, both boxes show no selection.
    choose (*panel->getOutputDeviceBox(), -1);
    // The manager is left without a device only when both names are empty, so the output choice
    // alone would not do.
    choose (*panel->getInputDeviceBox(), -1);
    pumpMessages (30);
    EXPECT_EQ (manager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getInputChannelList(), nullptr);
    // -1 is the id of the "<< none >>" item, not the 0 a combo box gives when no item is chosen.
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), -1);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (DeviceSettingsPanel, DeviceThatFailsToOpenIsReportedAndTheBoxesShowWhatTheManagerHolds)
{
    // Only "Headphones" fails, so the panel first opens on "Main Speakers" and the failure comes
    // from the choice below.
    script.devicesFailingToOpen = { "Headphones" };
    auto panel = makePanel();

    choose (*panel->getOutputDeviceBox(), 2);

    // The opening is tried inside the choice, so the error is already collected. The boxes and the
    // test button are checked before any pumping too, since they must not keep showing the refused
    // device.
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0], "Error when trying to open audio device! | The device is busy");
    EXPECT_EQ (manager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceBox()->getSelectedId(), -1);
    EXPECT_FALSE (panel->getTestButton()->isEnabled());

    // The rate, buffer size and channel rows go only when the manager's change message has been
    // handled.
    pumpMessages (30);
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel->getOutputChannelList(), nullptr);
    // A single device serves both directions, so the failed output takes the input selection with
    // it.
    EXPECT_EQ (panel->getInputDeviceBox()->getSelectedId(), -1);

    // The working device opens again from the same box.
    choose (*panel->getOutputDeviceBox(), 1);
    pumpMessages (30);
    EXPECT_NE (manager().getCurrentAudioDevice(), nullptr);
    EXPECT_NE (panel->getSampleRateBox(), nullptr);
    // Still the one error from before: reopening the working device reported nothing new.
    EXPECT_EQ (errors.size(), 1);
}

TEST_F (DeviceSettingsPanel, DeviceWithItsOwnControlPanelGetsItsButtons)
{
    // The reset button depends on this flag as well; without it neither button is created.
    script.controlPanel = true;
    auto panel = makePanel();

    ASSERT_NE (panel->getControlPanelButton(), nullptr);
    EXPECT_EQ (panel->getControlPanelButton()->getButtonText(), "Control Panel");
    ASSERT_NE (panel->getResetDeviceButton(), nullptr);

    // Reset closes and reopens the last device.
    panel->getResetDeviceButton()->triggerClick();
    // triggerClick posts the click as a message, so without this pumping the checks would look at
    // the device from before the reset.
    pumpMessages (30);
    EXPECT_NE (manager().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (manager().getCurrentAudioDevice()->isOpen());
}

//==============================================================================
TEST (DeviceSettingsChannelRule, SwitchesWithinTheMinimumAndMaximum)
{
    // One call of the rule: the active channels, the channel switched, the two limits and the
    // active channels afterwards.
    struct Case
    {
        const char* what;
        std::vector<int> on;
        int toggled, minimum, maximum;
        std::vector<int> expected;
    };

    // At the maximum a new channel replaces an old one. With 1 and 2 active, 0 lies below both, so
    // the highest goes and 0 and 1 remain. With 0 and 2 active, 1 is not below the lowest, so 0
    // goes and 1 and 2 remain.
    const Case cases[] = {
        { "the only active channel may go with minimum 0", { 0 }, 0, 0, 2, {} },
        { "not below the minimum", { 1 }, 1, 1, 2, { 1 } },
        { "a second channel joins below the maximum", { 0 }, 2, 0, 2, { 0, 2 } },
        { "at the maximum a higher one drops the lowest", { 0, 1 }, 2, 0, 2, { 1, 2 } },
        { "at the maximum a lower one drops the highest", { 1, 2 }, 0, 0, 2, { 0, 1 } },
        { "between the active ones drops the lowest", { 0, 2 }, 1, 0, 2, { 1, 2 } },
    };

    for (const auto& c : cases)
    {
        juce::BigInteger channels;
        for (auto bit : c.on)
            channels.setBit (bit);

        // Changes the mask in place and needs neither a panel nor a device, so the rule can be
        // tested on plain numbers.
        AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleWithinLimits (channels, c.toggled, c.minimum, c.maximum);

        juce::BigInteger expected;
        for (auto bit : c.expected)
            expected.setBit (bit);

        // Printed in binary with channel 0 at the right: channels 1 and 2 read as 110.
        EXPECT_EQ (channels, expected) << c.what << ": got " << channels.toString (2);
    }
}

TEST (DeviceSettingsChannelRule, PairNamesShareTheCommonWordsOnly)
{
    using List = AudioDeviceSettingsPanel::ChannelSelectorListBox;
    EXPECT_EQ (List::pairName ("Input 1", "Input 2"), "Input 1 + 2");
    // Words are compared without regard to case and the first name's spelling is kept. The cut
    // falls between whole words, so the "1" shared by "11" and "12" is not taken off.
    EXPECT_EQ (List::pairName ("input 11", "Input 12"), "input 11 + 12");
    // Spaces at the ends are trimmed, and names with no word in common are kept whole.
    EXPECT_EQ (List::pairName (" Left ", "Right"), "Left + Right");
}

TEST_F (DeviceSettingsPanel, ChannelListTogglesReachTheDeviceManager)
{
    auto panel = makePanel (2, 2);
    auto& inputs = *panel->getInputChannelList();

    // Default channels: the first two are on.
    EXPECT_TRUE (inputs.isRowActive (0));
    EXPECT_TRUE (inputs.isRowActive (1));
    EXPECT_FALSE (inputs.isRowActive (2));

    // Two channels are the maximum, so channel 2 pushes out the lowest: 0 and 1 become 1 and 2,
    // which is 0b110.
    inputs.toggleChannel (2);
    EXPECT_EQ (setup().inputChannels, juce::BigInteger (0b110));
    // The flag has to be cleared along with the choice, or the manager would go back to its
    // default channels and ignore the mask.
    EXPECT_FALSE (setup().useDefaultInputChannels);
    EXPECT_EQ (script.current()->getActiveInputChannels(), juce::BigInteger (0b110));

    // The minimum is 0, so both remaining channels can be switched off and the mask ends up empty.
    inputs.toggleChannel (1);
    inputs.toggleChannel (2);
    EXPECT_TRUE (setup().inputChannels.isZero());

    // Output rows follow their own limits; rows outside the list do nothing.
    panel->getOutputChannelList()->toggleChannel (0);
    // Outputs also start with channels 0 and 1, so switching 0 off leaves 0b10. Row 7 lies beyond
    // the three named outputs and changes nothing.
    EXPECT_EQ (setup().outputChannels, juce::BigInteger (0b10));
    panel->getOutputChannelList()->toggleChannel (7);
    EXPECT_EQ (setup().outputChannels, juce::BigInteger (0b10));
}

TEST_F (DeviceSettingsPanel, StereoPairsListAndSwitchTwoChannelsAtOnce)
{
    // An odd number of channels: the last one has no partner and gets a row of its own, with its
    // name trimmed.
    script.inputChannelNames = { "Input 1", "Input 2", "Input 3", "Input 4", " Aux " };
    auto panel = makePanel (4, 2, true);
    auto& inputs = *panel->getInputChannelList();

    EXPECT_EQ (inputs.getItems(), (juce::StringArray { "Input 1 + 2", "Input 3 + 4", "Aux" }));
    EXPECT_TRUE (inputs.isRowActive (0));

    // Row 1 stands for channels 2 and 3. The limit of 4 has room for them beside the default pair,
    // giving 0b1111; switching row 0 off then clears channels 0 and 1.
    inputs.toggleChannel (1);
    EXPECT_EQ (setup().inputChannels, juce::BigInteger (0b1111));

    inputs.toggleChannel (0);
    EXPECT_EQ (setup().inputChannels, juce::BigInteger (0b1100));
}

TEST_F (DeviceSettingsPanel, ChannelClicksToggleOnlyInTheTickColumn)
{
    // A maximum of 3 lets channel 2 join the two default channels without pushing one out, so the
    // checks can look at that single bit.
    auto panel = makePanel (3, 2);
    auto& inputs = *panel->getInputChannelList();
    inputs.setBounds (0, 0, 300, 90);
    inputs.setRowHeight (30);
    auto& model = inputs;

    const auto clickAt = [&] (int x)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { (float) x, 5.0f },
                                  juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &inputs, &inputs,
                                  juce::Time::getCurrentTime(), { (float) x, 5.0f }, juce::Time::getCurrentTime(), 1, false);
        // The row is given directly, so only the x position of the event decides what the click
        // does.
        model.listBoxItemClicked (2, e);
    };

    // At x = 40 the click is outside the tick column and just selects the row; at x = 20 it
    // toggles.
    clickAt (40);
    EXPECT_FALSE (setup().inputChannels[2]);
    EXPECT_EQ (inputs.getSelectedRow(), 2);

    clickAt (20);
    EXPECT_TRUE (setup().inputChannels[2]);

    // From here the state alternates: the tick click switched the channel on, return switches it
    // off, and the double click at x = 200 switches it on again although it is outside the column.
    model.returnKeyPressed (2);
    EXPECT_FALSE (setup().inputChannels[2]);

    model.listBoxItemDoubleClicked (2, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 200.0f, 5.0f },
                                                         juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &inputs, &inputs,
                                                         juce::Time::getCurrentTime(), { 200.0f, 5.0f },
                                                         juce::Time::getCurrentTime(), 2, false));
    EXPECT_TRUE (setup().inputChannels[2]);
}

//==============================================================================
TEST (DeviceSettingsPanelGrid, RowsKeepTheirPlacesWithoutADeviceAndTheRightColumnFitsTheRoom)
{
    ScriptedDeviceScript script;
    ScriptedDeviceManager devices ({ &script });
    // The first two false flags leave out the MIDI rows, and with a single type there is no type
    // box, so the panel has the selector to itself.
    NimbralDeviceSelector selector (devices.manager, 0, 2, 0, 2, false, false, false, false);
    writeWindowMetrics (selector);

    // Without MIDI rows and type box the panel fills the selector less one spacing:
    // H = 400 - 21.25, R = 37.1025, gap G = (H - 10 R) / 5 = 1.545.
    selector.setFloatBounds (0.0f, 0.0f, 950.0f, 400.0f);
    auto* panel = selector.getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    // Positions are cut, not rounded: 37.1025 + 1.545 = 38.6475 gives 38, and 341.6475 further
    // down gives 341.
    EXPECT_EQ (panel->getOutputDeviceBox()->getY(), 38);       // y1 = R + G
    EXPECT_EQ (panel->getSampleRateBox()->getY(), 303);        // y4 = 8 R + 4 G
    EXPECT_EQ (panel->getBufferSizeBox()->getY(), 341);        // y5 = 9 R + 5 G
    EXPECT_EQ (panel->getInputChannelList()->getY(), 77);      // y2 = 2 R + 2 G

    // Closing the device empties the rows; nothing moves up.
    auto setup = devices.manager.getAudioDeviceSetup();
    // Both names must be cleared for the manager to close the device. The copy takes effect only
    // through setAudioDeviceSetup.
    setup.outputDeviceName = {};
    setup.inputDeviceName = {};
    devices.manager.setAudioDeviceSetup (setup, true);
    pumpMessages (30);
    EXPECT_EQ (panel->getSampleRateBox(), nullptr);
    EXPECT_EQ (panel->getInputChannelList(), nullptr);
    // The row numbers are fixed, so the output box keeps its 38 even though the rows that need a
    // device are gone.
    EXPECT_EQ (panel->getOutputDeviceBox()->getY(), 38);
    EXPECT_EQ (panel->getInputDeviceBox()->getY(), 0);

    // A narrow panel: the meter and test button shrink to the room at the right edge
    // (W - 0.78 W - 0.04 W = 54 for W = 300) unless the window keeps their full widths.
    selector.setFloatBounds (0.0f, 0.0f, 300.0f, 400.0f);
    // At full size the button would be 140 wide and the meter about 158.6, so both are held to the
    // 54 that remain.
    EXPECT_EQ (panel->getTestButton()->getWidth(), 54);
    EXPECT_NEAR (panel->getInputLevelMeter()->floatWidth, 54.0f, 1.0e-3f);

    // The flag is read during layout, so the same bounds are set again to bring the full widths
    // back.
    selector.fitRightColumnToRoom = false;
    selector.setFloatBounds (0.0f, 0.0f, 300.0f, 400.0f);
    EXPECT_EQ (panel->getTestButton()->getWidth(), (int) (3.8f * 37.1025f));
    EXPECT_NEAR (panel->getInputLevelMeter()->floatWidth, 0.95f * 37.1025f * 4.5f, 1.0e-3f);
}
