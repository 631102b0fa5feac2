// The editor's SETTINGS button in a standalone program, end to end: the plug-in holder's
// settings service gives the editor the shell's settings window, and SETTINGS fills it with a
// device selector on the holder's devices and binds MUTE to the holder's input mute.

#include "EditorTestRig.h"

#include "framework/standalone/NimbralStandalonePluginHolder.h"
#include "framework/standalone/settings/NimbralStandaloneSettingsWindow.h"
#include "framework/standalone/tests/settings/DeviceSettingsFixtures.h"

using namespace frameworkproduct;

TEST (StandaloneSettings, SettingsButtonOpensTheShellsWindowOnTheHoldersDevices)
{
    nimbral::test::ScriptedDeviceScript script;
    NimbralStandaloneProgram program;
    program.applicationName = "Standalone Settings";
    program.applicationVersion = "0.0.1";
    program.createPluginFilter = [] { return new FrameworkTestProcessor ("Standalone Settings"); };
    program.createDeviceTypes = nimbral::test::scriptedDeviceTypes (script);

    juce::PropertySet settings;
    NimbralStandalonePluginHolder holder (program, &settings, false);
    nimbral::test::pumpMessages (20);
    auto& processor = dynamic_cast<FrameworkTestProcessor&> (*holder.processor);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    auto facts = desktopFacts();
    facts.isStandalone = true;
    auto editor = std::make_unique<FrameworkTestEditor> (processor, facts);

    auto* window = dynamic_cast<NimbralStandaloneSettingsWindow*> (editor->settingsWindow.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), editor.get());
    EXPECT_TRUE (editor->settingsButton.isVisible());
    EXPECT_EQ (window->deviceSelector, nullptr);

    EditorRig<>::click (editor->settingsButton);

    ASSERT_TRUE (window->isVisible());
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_NEAR (window->floatWidth, 0.95f * (float) editor->getHeight(), 1.0e-2f);
    ASSERT_NE (window->deviceSelector, nullptr);
    EXPECT_TRUE (window->deviceSelector->isVisible());

    auto* panel = window->deviceSelector->getSettingsPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getOutputDeviceBox(), nullptr);
    EXPECT_EQ (panel->getOutputDeviceBox()->getText(), "Main Speakers");
    ASSERT_NE (panel->getInputChannelList(), nullptr);
    EXPECT_EQ (panel->getInputChannelList()->getNumRows(), 3);

    // A choice in the window reaches the holder's device manager at once.
    panel->getSampleRateBox()->setSelectedId (96000, juce::sendNotificationSync);
    EXPECT_EQ (holder.deviceManager.getCurrentAudioDevice()->getCurrentSampleRate(), 96000.0);

    // MUTE is the holder's switch, and the device thread's flag follows it.
    EXPECT_TRUE (window->muteToggle.getToggleState());
    window->muteToggle.setToggleState (false, juce::sendNotificationSync);
    nimbral::test::pumpMessagesUntil ([&holder] { return ! holder.muteInput.load(); });
    EXPECT_FALSE (holder.muteInput.load());

    // Opening again replaces the selector.
    juce::Component::SafePointer<NimbralDeviceSelector> first (window->deviceSelector.get());
    window->quitButton.triggerClick();
    nimbral::test::pumpMessages (20);
    EXPECT_FALSE (window->isVisible());
    EditorRig<>::click (editor->settingsButton);
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_NE (window->deviceSelector, nullptr);

    editor = nullptr;
}
