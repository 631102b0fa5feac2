#pragma once

// The settings of one audio device type inside the device selector: input device with its
// level meter, output device with a test-tone button, the active input and output channels,
// the sample rate and the buffer size, on a fixed six-row grid whose sizes come from the
// selector. Every choice is applied to the device manager at once; every change the device
// manager announces, by anyone, rebuilds the controls from its state. How settings are read
// and applied follows JUCE's own device selector.
//
// Message thread only: construction, change messages (delivered asynchronously by JUCE),
// clicks and layout. The device manager does its own locking.

#include "framework/standalone/settings/SimpleDeviceManagerInputLevelMeter.h"
#include "framework/ui/FontSet.h"
#include "framework/ui/NimbralListBox.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

/** What a panel and its channel lists may do with the device manager's channels. */
struct DeviceSetupLimits
{
    juce::AudioDeviceManager* manager = nullptr;
    int minInputChannels = 0, maxInputChannels = 0;
    int minOutputChannels = 0, maxOutputChannels = 0;
    /** List and switch channels two by two. */
    bool useStereoPairs = false;
};

class AudioDeviceSettingsPanel : public nimbral::ui::FloatPrecisionComponent,
                                 private juce::ChangeListener
{
public:
    /** Scans the type's devices and starts following the device manager; the creator adds
        the panel and then runs refreshControls. */
    AudioDeviceSettingsPanel (juce::AudioIODeviceType&, const DeviceSetupLimits&, bool hideAdvancedWithButton);
    ~AudioDeviceSettingsPanel() override;

    /** Builds, removes and refreshes every control from the device manager's state, lays them
        out and fits the panel's height to them. */
    void refreshControls();

    /** The four boxes' change actions; exactly one flag is set. A device that cannot be
        opened shows "Error when trying to open audio device!" with the device's error. */
    void applyDeviceChoice (bool outputChanged, bool inputChanged, bool rateChanged, bool bufferSizeChanged);

    /** The six-row grid, from the metrics of the enclosing NimbralDeviceSelector; without
        one, nothing is placed. */
    void resized() override;

    enum class ChannelListKind
    {
        inputChannels = 0,
        outputChannels = 1
    };

    /** The input or output channels of the current device, one row a channel (or a pair),
        each with a tick box. */
    class ChannelSelectorListBox : public nimbral::ui::NimbralListBox,
                                   private juce::ListBoxModel
    {
    public:
        ChannelSelectorListBox (const DeviceSetupLimits&, ChannelListKind, const juce::String& noItemsText);
        ~ChannelSelectorListBox() override;

        /** The row texts from the current device's channel names. */
        void refreshItems();

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        /** Only a click in the tick column (left of x = row height) toggles the channel. */
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;

        /** Switches a row's channel (or pair) on or off within the limits and applies the
            setup; an error of the device is not shown. */
        void toggleChannel (int row);

        bool isRowActive (int row) const;

        const juce::StringArray& getItems() const noexcept      { return items; }
        const juce::String& getNoItemsText() const noexcept     { return noItemsText; }

        /** "Input 1" and "Input 2" give "Input 1 + 2". */
        static juce::String pairName (const juce::String& first, const juce::String& second);

        /** JUCE's channel rule: switching off needs more than the minimum on; switching on at
            the maximum first switches off the lowest channel that is on when the new one lies
            above it, else the highest. */
        static void toggleWithinLimits (juce::BigInteger& channels, int index, int minimum, int maximum);

    private:
        const DeviceSetupLimits limits;
        const ChannelListKind kind;
        const juce::String noItemsText;
        juce::StringArray items;
        nimbral::ui::SharedFontSet fonts;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
    };

    //==============================================================================
    // Read by tests and by the window's snapshot; every control may be absent.
    juce::ComboBox* getOutputDeviceBox() const noexcept         { return outputDeviceBox.get(); }
    juce::ComboBox* getInputDeviceBox() const noexcept          { return inputDeviceBox.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept           { return sampleRateBox.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept           { return bufferSizeBox.get(); }
    juce::Label* getOutputDeviceLabel() const noexcept          { return outputDeviceLabel.get(); }
    juce::Label* getInputDeviceLabel() const noexcept           { return inputDeviceLabel.get(); }
    juce::Label* getSampleRateLabel() const noexcept            { return sampleRateLabel.get(); }
    juce::Label* getBufferSizeLabel() const noexcept            { return bufferSizeLabel.get(); }
    juce::Label* getInputChannelsLabel() const noexcept         { return inputChannelsLabel.get(); }
    juce::Label* getOutputChannelsLabel() const noexcept        { return outputChannelsLabel.get(); }
    juce::TextButton* getTestButton() const noexcept            { return testButton.get(); }
    juce::TextButton* getControlPanelButton() const noexcept    { return controlPanelButton.get(); }
    juce::TextButton* getAdvancedSettingsButton() const noexcept { return advancedSettingsButton.get(); }
    juce::TextButton* getResetDeviceButton() const noexcept     { return resetDeviceButton.get(); }
    SimpleDeviceManagerInputLevelMeter* getInputLevelMeter() const noexcept { return inputLevelMeter.get(); }
    ChannelSelectorListBox* getInputChannelList() const noexcept  { return inputChannelList.get(); }
    ChannelSelectorListBox* getOutputChannelList() const noexcept { return outputChannelList.get(); }

    /** Where the error of a failed device choice goes (title, message); an asynchronous
        warning alert unless a test replaces it. */
    std::function<void (const juce::String&, const juce::String&)> showError;

    /** "<< none >>": the item of a device box (and of the MIDI output box) that chooses no
        device. */
    static juce::String noDeviceText();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void refreshOutputDeviceRow();
    void refreshInputDeviceRow();
    void refreshControlPanelButton();
    void refreshResetButton();
    void refreshChannelList (ChannelListKind, juce::AudioIODevice&);
    /** Creates a rate or buffer-size box with its caption, or empties the existing box and
        drops its change action until it is filled again. */
    void prepareChoiceRow (std::unique_ptr<juce::ComboBox>&, std::unique_ptr<juce::Label>&, const juce::String& caption);
    void refreshSampleRateRow (juce::AudioIODevice&);
    void refreshBufferSizeRow (juce::AudioIODevice&);
    void removeDeviceRows();

    void fillDeviceBox (juce::ComboBox&, bool inputs);
    void showCurrentDeviceName (juce::ComboBox*, bool input);
    void showDeviceControlPanel();
    void toggleAdvancedSettings();

    std::unique_ptr<juce::Label> makeCaption (const juce::String& text);

    juce::AudioIODeviceType& deviceType;
    const DeviceSetupLimits limits;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
                                 inputChannelsLabel, outputChannelsLabel;
    std::unique_ptr<juce::TextButton> testButton;
    std::unique_ptr<SimpleDeviceManagerInputLevelMeter> inputLevelMeter;
    std::unique_ptr<juce::TextButton> controlPanelButton, advancedSettingsButton, resetDeviceButton;
    nimbral::ui::SharedFontSet fonts;
    std::unique_ptr<ChannelSelectorListBox> inputChannelList, outputChannelList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
