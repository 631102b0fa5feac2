#pragma once

// The popup in which the user of a standalone program chooses the audio and MIDI devices and
// switches the input mute: a MUTE switch at the top and, below it, a device selector that the
// opener builds afresh each time it opens the window. Every editor on the framework's editor
// base owns one; it reaches the screen only in a standalone program. Every change applies at
// once to the holder's device manager; there is nothing to confirm, and closing undoes
// nothing.
//
// Message thread only. The device thread reads the mute switch through the holder's own
// atomic copy, never through the toggle.

#include "framework/standalone/settings/NimbralDeviceSelector.h"
#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/NimbralStandaloneLookAndFeel.h"

#include <memory>

class NimbralStandalonePluginHolder;
class NimbralStandaloneFilterWindow;

class NimbralStandaloneSettingsWindow : public nimbral::ui::NimbralPopupWindow
{
public:
    /** Hidden-ready, without a device selector; draws itself and all its content with the
        standalone look-and-feel. */
    NimbralStandaloneSettingsWindow();
    ~NimbralStandaloneSettingsWindow() override;

    /** The mute row and the selector, sized from the editor the window lies on. */
    void layoutContent() override;

    /** The new selector replaces the previous one (which is deleted) and shows inside the
        window; MUTE is bound to the mute value (the holder's muteInputValue), so switching it
        mutes the holder's input and the holder's changes show here. */
    void showDeviceSelector (std::unique_ptr<NimbralDeviceSelector>, juce::Value& muteValue);

    /** The same with the selector an editor opens for a plug-in holder: its device manager,
        0 to N inputs and 0 to M outputs (the holder's settings channel counts), MIDI inputs
        and output shown, single channels, advanced settings shown; its mute value. */
    void showDeviceSelector (NimbralStandalonePluginHolder&);

    /** The whole opening for a holder: a new selector and binding, then the window is shown
        and its onOpen (the opener's veil and layout) and popupShown hooks run. */
    void open (NimbralStandalonePluginHolder&);

    nimbral::ui::NimbralStandaloneLookAndFeel lookAndFeel;
    /** Empty until the opener sets it. */
    std::unique_ptr<NimbralDeviceSelector> deviceSelector;
    juce::Label muteLabel { "muteLabel", "Mute:" };
    juce::ToggleButton muteToggle { "MUTE" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralStandaloneSettingsWindow)
};

/** What the editor's SETTINGS button and the Options menu's "Audio Settings..." do in a
    standalone program: opens the settings window that the main window's editor holds, for the
    program's plug-in holder (NimbralStandalonePluginHolder::getInstance). False, with nothing
    shown, outside a standalone program or when the editor has no settings window. */
bool openStandaloneSettingsWindow();

/** The same for one main window, whoever is the process's wrapper. */
bool openStandaloneSettingsWindow (NimbralStandaloneFilterWindow&);

/** The settings window among the component's descendants, or nullptr. */
NimbralStandaloneSettingsWindow* findStandaloneSettingsWindow (juce::Component&);
