#pragma once

// The body of the standalone settings window: from top to bottom the audio device type, the
// settings panel of that type's devices, the MIDI inputs to activate and the MIDI output. It
// works directly on the holder's device manager: every choice applies at once, there is no
// OK or Cancel. What it does with the device manager follows JUCE's device selector; the
// layout takes its sizes from the window (row height, text height, label column, spacing)
// and the whole selector is refreshed once a second, so that MIDI devices plugged in or
// removed show within a second.
//
// Message thread only: construction, change messages (delivered asynchronously by JUCE), the
// timer, clicks and layout.

#include "framework/standalone/settings/AudioDeviceSettingsPanel.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

class NimbralDeviceSelector : public nimbral::ui::FloatPrecisionComponent,
                              private juce::ChangeListener,
                              private juce::Timer
{
public:
    /** The window's opener passes 0, the input count, 0, the output count, true, true,
        false, false. */
    NimbralDeviceSelector (juce::AudioDeviceManager& manager,
                           int minInputChannels, int maxInputChannels,
                           int minOutputChannels, int maxOutputChannels,
                           bool showMidiInputs, bool showMidiOutput,
                           bool useStereoPairs, bool hideAdvancedWithButton);
    ~NimbralDeviceSelector() override;

    /** Makes every control show the device manager's current state; rebuilds the settings
        panel only when the device type has changed. */
    void refreshAll();

    /** The layout, from the six metrics below (written by the window before it places the
        selector). */
    void resized() override;

    /** The MIDI input list: one row a MIDI input, each with a tick box. */
    class MidiInputSelectorComponentListBox : public nimbral::ui::NimbralListBox,
                                              private juce::ListBoxModel
    {
    public:
        MidiInputSelectorComponentListBox (juce::AudioDeviceManager&, const juce::String& noItemsText);
        ~MidiInputSelectorComponentListBox() override;

        /** The rows become the MIDI inputs available now. */
        void refreshDevices();

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        /** Only a click in the tick column (left of x = row height) toggles the input. */
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

        /** Enables a row's input in the device manager when it is disabled, and the reverse. */
        void toggleDevice (int row);

        /** Where refreshDevices lists the MIDI inputs; tests replace it (the MIDI devices of
            a machine are not theirs to choose). */
        std::function<juce::Array<juce::MidiDeviceInfo>()> listDevices = [] { return juce::MidiInput::getAvailableDevices(); };

        const juce::Array<juce::MidiDeviceInfo>& getItems() const noexcept  { return items; }
        const juce::String& getNoItemsText() const noexcept                 { return noItemsText; }

    private:
        void drawItemText (juce::Graphics&, const juce::String& text, juce::Rectangle<int> box, bool active);

        juce::AudioDeviceManager& manager;
        const juce::String noItemsText;
        juce::Array<juce::MidiDeviceInfo> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputSelectorComponentListBox)
    };

    //==============================================================================
    // Layout metrics (1.0 until the window writes them); the settings panel reads them too.
    float rowHeight = 1.0f, textHeight = 1.0f, labelWidth = 1.0f, spacing = 1.0f, controlX = 1.0f, labelX = 1.0f;

    /** The settings panel narrows its level meter and test button to the room left at the
        right edge. The Mr Corvald window keeps their full widths (3.8 and 4.275 row heights). */
    bool fitRightColumnToRoom = true;

    //==============================================================================
    // Every control may be absent.
    juce::ComboBox* getDeviceTypeBox() const noexcept                    { return deviceTypeBox.get(); }
    juce::Label* getDeviceTypeLabel() const noexcept                     { return deviceTypeLabel.get(); }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept          { return settingsPanel.get(); }
    MidiInputSelectorComponentListBox* getMidiInputList() const noexcept { return midiInputList.get(); }
    juce::ComboBox* getMidiOutputBox() const noexcept                    { return midiOutputBox.get(); }
    juce::Label* getMidiInputLabel() const noexcept                      { return midiInputLabel.get(); }
    juce::Label* getMidiOutputLabel() const noexcept                     { return midiOutputLabel.get(); }

    /** Where each refresh lists the MIDI outputs for the output box (item ids 1, 2, 3 ... in
        this order); tests replace it. */
    std::function<juce::Array<juce::MidiDeviceInfo>()> listMidiOutputs = [] { return juce::MidiOutput::getAvailableDevices(); };
    const juce::Array<juce::MidiDeviceInfo>& getMidiOutputs() const noexcept { return midiOutputs; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void switchDeviceType();
    void chooseMidiOutput();
    void refreshMidiOutputBox();
    std::unique_ptr<juce::Label> makeCaption (const juce::String& componentName, const juce::String& text);

    juce::AudioDeviceManager& manager;
    nimbral::ui::SharedFontSet fonts;

    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType;

    const int minOutputChannels, maxOutputChannels, minInputChannels, maxInputChannels;
    const bool useStereoPairs, hideAdvancedWithButton;

    juce::Array<juce::MidiDeviceInfo> midiOutputs;
    std::unique_ptr<MidiInputSelectorComponentListBox> midiInputList;
    std::unique_ptr<juce::ComboBox> midiOutputBox;
    std::unique_ptr<juce::Label> midiInputLabel;
    std::unique_ptr<juce::Label> midiOutputLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralDeviceSelector)
};
