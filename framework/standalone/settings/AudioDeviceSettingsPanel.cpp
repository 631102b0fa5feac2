/*
 * Turns the audio device manager's state into combo boxes, buttons and channel lists, and writes
 * the user's choices back to it. refreshControls is the hub: it creates, refills or drops the
 * rows, runs the layout and fits the height. Choices go the other way: applyDeviceChoice and
 * toggleChannel edit a copy of the manager's setup and hand it back, and the resulting change
 * message leads to refreshControls again. Item ids carry the values between both directions: list
 * position plus one for a device, -1 for none, and the rate or size itself. The panel owns neither
 * the device type nor the manager, so both must outlive it.
 */
#include "framework/standalone/settings/AudioDeviceSettingsPanel.h"

#include "framework/standalone/settings/NimbralDeviceSelector.h"
#include "framework/standalone/settings/DeviceSettingsLayout.h"

using nimbral::devicesettings::captionFont;
using nimbral::devicesettings::placeTruncated;

namespace
{
// Supplies both the items of the sample-rate box and its current text, because ComboBox::setText
// selects an item only when the texts are equal.
juce::String frequencyText (int rate)
{
    return juce::String (rate) + " Hz";
}
}

//==============================================================================
juce::String AudioDeviceSettingsPanel::noDeviceText()
{
    return "<< " + TRANS ("none") + " >>";
}

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& typeToShow,
                                                    const DeviceSetupLimits& limitsToUse,
                                                    bool hideAdvancedWithButton)
    : showError ([] (const juce::String& title, const juce::String& message)
                 {
                     juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
                 }),
      deviceType (typeToShow),
      limits (limitsToUse)
{
    // The manager must be set: it is dereferenced without a test from here on, and the assertion
    // acts in debug builds only.
    jassert (limits.manager != nullptr);

    if (hideAdvancedWithButton)
    {
        advancedSettingsButton = std::make_unique<juce::TextButton> (TRANS ("Show advanced settings..."));
        advancedSettingsButton->setClickingTogglesState (true);
        advancedSettingsButton->onClick = [this] { toggleAdvancedSettings(); };
        addAndMakeVisible (*advancedSettingsButton);
    }

    // JUCE requires a scan before a device type is asked for names or device indexes, and
    // refreshControls asks for both.
    deviceType.scanForDevices();
    limits.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // The manager keeps plain pointers to its listeners, so a destroyed panel must not stay
    // registered.
    limits.manager->removeChangeListener (this);
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Choices made in this panel come back here as well once they change the manager's setup, so
    // they too end in a full refresh.
    refreshControls();
}

std::unique_ptr<juce::Label> AudioDeviceSettingsPanel::makeCaption (const juce::String& text)
{
    // The caption becomes a visible child here, but gets its font and position only in resized.
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (juce::Justification::right);
    addAndMakeVisible (*label);
    return label;
}

//==============================================================================
void AudioDeviceSettingsPanel::refreshControls()
{
    // These four also work with no device open. The rows in the branch below need a device to name
    // its channels, rates and sizes.
    refreshOutputDeviceRow();
    refreshInputDeviceRow();
    refreshControlPanelButton();
    refreshResetButton();

    if (auto* device = limits.manager->getCurrentAudioDevice())
    {
        refreshChannelList (ChannelListKind::outputChannels, *device);
        refreshChannelList (ChannelListKind::inputChannels, *device);
        refreshSampleRateRow (*device);
        refreshBufferSizeRow (*device);
    }
    else
    {
        removeDeviceRows();

        // Id -1 is the "none" item that fillDeviceBox adds. No notification is sent, or showing
        // the state would be applied as a choice.
        if (outputDeviceBox != nullptr)
            outputDeviceBox->setSelectedId (-1, juce::dontSendNotification);

        if (inputDeviceBox != nullptr)
            inputDeviceBox->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();

    // The height comes from the children's bottoms, so this has to follow resized. A lowest bottom
    // of 296 gives a height of 300; with no children it is 4.
    int lowest = 0;

    for (auto* child : getChildren())
        lowest = juce::jmax (lowest, child->getBottom());

    setSize (getWidth(), lowest + 4);
}

void AudioDeviceSettingsPanel::removeDeviceRows()
{
    // Destroying a JUCE component also removes it from its parent, so clearing the pointers is
    // enough. The device boxes are kept, so that a device can still be picked when none is open.
    inputChannelsLabel = nullptr;
    outputChannelsLabel = nullptr;
    sampleRateLabel = nullptr;
    bufferSizeLabel = nullptr;
    inputChannelList = nullptr;
    outputChannelList = nullptr;
    sampleRateBox = nullptr;
    bufferSizeBox = nullptr;
}

void AudioDeviceSettingsPanel::refreshOutputDeviceRow()
{
    const auto separate = deviceType.hasSeparateInputsAndOutputs();

    // A type without separate inputs and outputs has this one box, captioned "Device:", for both
    // directions. It is therefore needed even when no outputs are allowed; only the test button
    // depends on the output maximum.
    if (limits.maxOutputChannels > 0 || ! separate)
    {
        if (outputDeviceBox == nullptr)
        {
            outputDeviceBox = std::make_unique<juce::ComboBox>();
            outputDeviceBox->onChange = [this] { applyDeviceChoice (true, false, false, false); };
            addAndMakeVisible (*outputDeviceBox);

            outputDeviceLabel = makeCaption (separate ? TRANS ("Output:") : TRANS ("Device:"));

            if (limits.maxOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> (TRANS ("Test"), TRANS ("Plays a test tone"));
                testButton->onClick = [this] { limits.manager->playTestSound(); };
                addAndMakeVisible (*testButton);
            }
        }

        fillDeviceBox (*outputDeviceBox, false);
    }

    // Also reached when no box was created, which the callee handles by returning on null.
    showCurrentDeviceName (outputDeviceBox.get(), false);
}

void AudioDeviceSettingsPanel::refreshInputDeviceRow()
{
    // For a type with a combined device the output row already chooses the input, so no second box
    // is made.
    if (limits.maxInputChannels > 0 && deviceType.hasSeparateInputsAndOutputs())
    {
        if (inputDeviceBox == nullptr)
        {
            inputDeviceBox = std::make_unique<juce::ComboBox>();
            inputDeviceBox->onChange = [this] { applyDeviceChoice (false, true, false, false); };
            addAndMakeVisible (*inputDeviceBox);

            inputDeviceLabel = makeCaption (TRANS ("Input:"));

            inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (*limits.manager);
            addAndMakeVisible (*inputLevelMeter);
        }

        fillDeviceBox (*inputDeviceBox, true);
    }

    showCurrentDeviceName (inputDeviceBox.get(), true);
}

// Ids are list positions plus one, because a combo box does not accept id 0. Empty names are
// skipped without moving the later ids: "A", "", "B" give ids 1 and 3, which keeps them in step
// with getIndexOfDevice. Clearing and selecting send no notification, so a refill never opens a
// device.
void AudioDeviceSettingsPanel::fillDeviceBox (juce::ComboBox& box, bool inputs)
{
    const auto names = deviceType.getDeviceNames (inputs);
    box.clear (juce::dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            box.addItem (names[i], i + 1);

    box.addItem (noDeviceText(), -1);
    box.setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::showCurrentDeviceName (juce::ComboBox* box, bool input)
{
    if (box == nullptr)
        return;

    // Turns a device index into an item id: index 2 selects id 3, while -1, meaning the device is
    // not in this type's list, selects the "none" item as it is.
    const auto index = deviceType.getIndexOfDevice (limits.manager->getCurrentAudioDevice(), input);
    box->setSelectedId (index >= 0 ? index + 1 : index, juce::dontSendNotification);

    // The test tone needs an open output device, so the button follows the output side only.
    if (testButton != nullptr && ! input)
        testButton->setEnabled (index >= 0);
}

void AudioDeviceSettingsPanel::refreshControlPanelButton()
{
    // The button is rebuilt on each call, since the current device may have changed and may have
    // no control panel. The new button has no bounds until the resized call at the end.
    controlPanelButton = nullptr;
    auto* device = limits.manager->getCurrentAudioDevice();

    if (device != nullptr && device->hasControlPanel())
    {
        controlPanelButton = std::make_unique<juce::TextButton> (TRANS ("Control Panel"),
                                                                 TRANS ("Opens the device's own control panel"));
        controlPanelButton->onClick = [this] { showDeviceControlPanel(); };
        addAndMakeVisible (*controlPanelButton);
    }

    resized();
}

void AudioDeviceSettingsPanel::refreshResetButton()
{
    auto* device = limits.manager->getCurrentAudioDevice();

    // Offered only for devices with a control panel. Unlike the control panel button, an existing
    // reset button is kept and only a newly made one triggers a layout.
    if (device == nullptr || ! device->hasControlPanel())
    {
        resetDeviceButton = nullptr;
        return;
    }

    if (resetDeviceButton == nullptr)
    {
        resetDeviceButton = std::make_unique<juce::TextButton> (
            TRANS ("Reset Device"),
            TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel"));
        resetDeviceButton->onClick = [this]
        {
            // The order matters: restartLastAudioDevice reopens the last setup only when no device
            // is open.
            limits.manager->closeAudioDevice();
            limits.manager->restartLastAudioDevice();
        };
        addAndMakeVisible (*resetDeviceButton);
        resized();
    }
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = limits.manager->getCurrentAudioDevice();

    if (device == nullptr)
        return;

    // The inner block ends the blocker's life, and with it the modal state, before the device is
    // restarted and the window brought forward.
    bool changed = false;
    {
        // The device's own panel runs modally; this keeps the program's windows from taking
        // clicks meanwhile.
        juce::Component modalBlocker;
        modalBlocker.setOpaque (true);
        modalBlocker.addToDesktop (0);
        modalBlocker.enterModalState();
        changed = device->showControlPanel();
    }

    if (changed)
    {
        // showControlPanel returned true, which means the device has to be reopened for its new
        // settings. Closing deletes the device object, so the local device pointer must not be
        // used after this line.
        limits.manager->closeAudioDevice();
        limits.manager->restartLastAudioDevice();

        if (auto* top = getTopLevelComponent())
            top->toFront (true);
    }
}

void AudioDeviceSettingsPanel::toggleAdvancedSettings()
{
    advancedSettingsButton->setButtonText ((advancedSettingsButton->getToggleState() ? "Hide " : "Show ")
                                           + juce::String ("advanced settings..."));
    resized();
}

void AudioDeviceSettingsPanel::refreshChannelList (ChannelListKind kind, juce::AudioIODevice& device)
{
    const auto outputs = kind == ChannelListKind::outputChannels;
    // References to the owning pointers, so that one body can create or destroy the list and
    // caption of either direction.
    auto& list = outputs ? outputChannelList : inputChannelList;
    auto& label = outputs ? outputChannelsLabel : inputChannelsLabel;
    const auto minimum = outputs ? limits.minOutputChannels : limits.minInputChannels;
    const auto maximum = outputs ? limits.maxOutputChannels : limits.maxInputChannels;
    const auto available = (outputs ? device.getOutputChannelNames() : device.getInputChannelNames()).size();

    // A list appears only when there is something to choose. With a minimum of 2, a device with 2
    // channels gets none, because neither could be switched off, while one with 8 does.
    if (maximum > 0 && minimum < available)
    {
        if (list == nullptr)
        {
            list = std::make_unique<ChannelSelectorListBox> (limits, kind,
                                                             outputs ? TRANS ("(no audio output channels found)")
                                                                     : TRANS ("(no audio input channels found)"));
            addAndMakeVisible (*list);
            label = makeCaption (outputs ? TRANS ("Output channels:") : TRANS ("Input channels:"));
        }

        list->refreshItems();
    }
    else
    {
        label = nullptr;
        list = nullptr;
    }
}

void AudioDeviceSettingsPanel::prepareChoiceRow (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                                                 const juce::String& caption)
{
    // A new box has no change action yet, so it can return at once; the caller fills it and then
    // sets the action in both cases.
    if (box == nullptr)
    {
        box = std::make_unique<juce::ComboBox>();
        addAndMakeVisible (*box);
        label = makeCaption (caption);
        return;
    }

    // Emptied with an asynchronous change message, which arrives after the box is filled
    // again and so only re-applies the setting it shows.
    box->clear();
    box->onChange = nullptr;
}

void AudioDeviceSettingsPanel::refreshSampleRateRow (juce::AudioIODevice& device)
{
    prepareChoiceRow (sampleRateBox, sampleRateLabel, TRANS ("Sample rate:"));

    for (auto rate : device.getAvailableSampleRates())
    {
        // The id is the rate in Hz, so applyDeviceChoice can read the chosen rate straight from
        // it: 44100.0 becomes id 44100.
        const auto id = juce::roundToInt (rate);

        // A combo box takes neither id 0 nor one id twice (two rates rounding alike).
        if (id > 0 && sampleRateBox->indexOfItemId (id) < 0)
            sampleRateBox->addItem (frequencyText (id), id);
    }

    // Selects the item with this text. If the device runs at a rate it does not list, the text is
    // still shown but the selected id is 0, which applyDeviceChoice ignores.
    sampleRateBox->setText (frequencyText (juce::roundToInt (device.getCurrentSampleRate())), juce::dontSendNotification);
    // Set only now, so that filling the box never applies a rate.
    sampleRateBox->onChange = [this] { applyDeviceChoice (false, false, true, false); };
}

void AudioDeviceSettingsPanel::refreshBufferSizeRow (juce::AudioIODevice& device)
{
    prepareChoiceRow (bufferSizeBox, bufferSizeLabel, TRANS ("Audio buffer size:"));

    auto referenceRate = device.getCurrentSampleRate();

    // Avoids a division by zero in the millisecond text when the device reports no rate. At 48000
    // Hz, 512 samples give 512 * 1000 / 48000, shown as "512 samples (10.7 ms)".
    if (referenceRate == 0.0)
        referenceRate = 48000.0;

    for (auto size : device.getAvailableBufferSizes())
        if (size > 0 && bufferSizeBox->indexOfItemId (size) < 0)
            bufferSizeBox->addItem (juce::String (size) + " samples ("
                                        + juce::String ((double) size * 1000.0 / referenceRate, 1) + " ms)",
                                    size);

    // The size is its own id. A current size that the device does not list leaves the box blank.
    bufferSizeBox->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeBox->onChange = [this] { applyDeviceChoice (false, false, false, true); };
}

//==============================================================================
void AudioDeviceSettingsPanel::applyDeviceChoice (bool outputChanged, bool inputChanged,
                                                  bool rateChanged, bool bufferSizeChanged)
{
    // Starting from a copy of the current setup keeps the fields that this choice does not touch.
    auto setup = limits.manager->getAudioDeviceSetup();
    juce::String error;

    if (outputChanged || inputChanged)
    {
        // Both names are read again whichever box changed. A negative id is the "none" item, whose
        // text must not reach the manager as a device name; an empty name stands for no device.
        if (outputDeviceBox != nullptr)
            setup.outputDeviceName = outputDeviceBox->getSelectedId() < 0 ? juce::String() : outputDeviceBox->getText();

        if (inputDeviceBox != nullptr)
            setup.inputDeviceName = inputDeviceBox->getSelectedId() < 0 ? juce::String() : inputDeviceBox->getText();

        // With a combined device there is no input box, so the single choice has to name both
        // sides.
        if (! deviceType.hasSeparateInputsAndOutputs())
            setup.inputDeviceName = setup.outputDeviceName;

        // The channels ticked so far belonged to the former device, so the changed side goes back
        // to the default channels.
        if (inputChanged)
            setup.useDefaultInputChannels = true;
        else
            setup.useDefaultOutputChannels = true;

        // Passing true marks the setup as the user's explicit choice, which makes the manager
        // include it in the state it saves. The returned text is empty on success.
        error = limits.manager->setAudioDeviceSetup (setup, true);

        // Whatever the result, the boxes show what the device manager actually holds.
        showCurrentDeviceName (inputDeviceBox.get(), true);
        showCurrentDeviceName (outputDeviceBox.get(), false);
        refreshControlPanelButton();
        resized();
    }
    else if (rateChanged)
    {
        // Id 0 means that the shown text matches no item, so there is no rate to apply.
        if (sampleRateBox != nullptr && sampleRateBox->getSelectedId() > 0)
        {
            setup.sampleRate = sampleRateBox->getSelectedId();
            error = limits.manager->setAudioDeviceSetup (setup, true);
        }
    }
    else if (bufferSizeChanged)
    {
        if (bufferSizeBox != nullptr && bufferSizeBox->getSelectedId() > 0)
        {
            setup.bufferSize = bufferSizeBox->getSelectedId();
            error = limits.manager->setAudioDeviceSetup (setup, true);
        }
    }

    // The error is reported last, after the boxes already show the real state. Clearing showError
    // silences it.
    if (error.isNotEmpty() && showError != nullptr)
        showError (TRANS ("Error when trying to open audio device!"), error);
}

//==============================================================================
void AudioDeviceSettingsPanel::resized()
{
    // All sizes come from the enclosing selector, so a panel that has not yet been added to one
    // stays without a layout until the next call.
    auto* selector = findParentComponentOfClass<NimbralDeviceSelector>();

    if (selector == nullptr)
        return;

    const auto R = selector->rowHeight, T = selector->textHeight, LW = selector->labelWidth;
    const auto LX = selector->labelX, CX = selector->controlX;
    const auto X = floatX, Y = floatY, W = floatWidth, H = floatHeight;

    // Four single rows, two triple-height lists and five gaps fill the height exactly.
    const auto G = (H - 10.0f * R) / 5.0f;
    // With Y = 0, R = 24 and H = 300, the gap is (300 - 240) / 5 = 12 and the rows start at 0, 36,
    // 72, 156, 240 and 276; the last ends at 300. A height below ten rows makes the gap negative
    // and the rows overlap.
    const auto y0 = Y;
    const auto y1 = y0 + R + G;
    const auto y2 = y1 + R + G;
    const auto y3 = y2 + 3.0f * R + G;
    const auto y4 = y3 + 3.0f * R + G;
    const auto y5 = y4 + R + G;

    const auto CW = 0.515f * W;
    const auto RX = X + 0.78f * W;
    // Width left of the right-hand column after a 4 % margin. With X = 0 and W = 600 the column
    // starts at 468 and leaves 108, so at R = 30 the test button shrinks from 114 to 108 if the
    // selector asks for fitting.
    const auto room = W - RX - 0.04f * W;
    const auto fitToRoom = selector->fitRightColumnToRoom;
    const auto meterWidth = fitToRoom ? juce::jmin (room, 0.95f * R * 4.5f) : 0.95f * R * 4.5f;
    const auto testWidth = fitToRoom ? juce::jmin (room, 3.8f * R) : 3.8f * R;

    const auto caption = [&] (juce::Label* label, float rowTop)
    {
        if (label == nullptr)
            return;

        // The caption is centred on a single row, also beside the lists: R = 24 and T = 14 put it
        // 5 below the row's top.
        label->setFont ((*fonts)[captionFont].withHeight (T));
        placeTruncated (label, LX, rowTop + (R - T) / 2.0f, LW, T);
    };

    const auto placeList = [&] (ChannelSelectorListBox* list, float rowTop)
    {
        if (list == nullptr)
            return;

        // The list is three grid rows high. Its own row height is cut to a whole number, and that
        // number also sets the width of the tick column used in painting and clicking.
        list->cornerCut = R / 2.0f;
        list->setRowHeight ((int) R);
        list->setFloatBounds (CX, rowTop, CW, 3.0f * R);
    };

    placeTruncated (inputDeviceBox.get(), CX, y0, CW, R);
    if (inputLevelMeter != nullptr)
        inputLevelMeter->setFloatBounds (RX, Y + (R - 0.95f * R) / 2.0f, meterWidth, 0.95f * R);
    caption (inputDeviceLabel.get(), y0);

    placeTruncated (outputDeviceBox.get(), CX, y1, CW, R);
    placeTruncated (testButton.get(), RX, y1, testWidth, R);
    caption (outputDeviceLabel.get(), y1);

    placeList (inputChannelList.get(), y2);
    caption (inputChannelsLabel.get(), y2);

    placeList (outputChannelList.get(), y3);
    caption (outputChannelsLabel.get(), y3);

    placeTruncated (sampleRateBox.get(), CX, y4, CW, R);
    caption (sampleRateLabel.get(), y4);

    placeTruncated (bufferSizeBox.get(), CX, y5, CW, R);
    caption (bufferSizeLabel.get(), y5);
}

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const DeviceSetupLimits& limitsToUse,
                                                                          ChannelListKind kindToShow,
                                                                          const juce::String& noItems)
    : NimbralListBox (juce::String(), nullptr),
      limits (limitsToUse),
      kind (kindToShow),
      noItemsText (noItems)
{
    // The items are filled before the list becomes its own model, because setModel makes it ask
    // for the number of rows at once.
    refreshItems();
    setModel (this);
}

AudioDeviceSettingsPanel::ChannelSelectorListBox::~ChannelSelectorListBox() = default;

// Shortens the second name by the words it shares with the first, ignoring case. "Input 1" and
// "Input 2" share "Input ", giving "Input 1 + 2"; "Left" and "Right" share nothing and give "Left
// + Right".
juce::String AudioDeviceSettingsPanel::ChannelSelectorListBox::pairName (const juce::String& first,
                                                                         const juce::String& second)
{
    juce::String common;

    // The prefix stays at least one character shorter than the first name, so two equal names
    // still leave something after the plus: "Mic 1" twice gives "Mic 1 + 1".
    for (int j = 0; j < first.length(); ++j)
        if (first.substring (0, j).equalsIgnoreCase (second.substring (0, j)))
            common = first.substring (0, j);

    // Split only at white space, so that "Input 11" and "Input 12" do not give "Input 11 + 2".
    while (common.isNotEmpty() && ! juce::CharacterFunctions::isWhitespace (common.getLastCharacter()))
        common = common.dropLastCharacters (1);

    return first.trim() + " + " + second.substring (common.length()).trim();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::refreshItems()
{
    items.clear();

    if (auto* device = limits.manager->getCurrentAudioDevice())
    {
        items = kind == ChannelListKind::inputChannels ? device->getInputChannelNames()
                                                       : device->getOutputChannelNames();

        if (limits.useStereoPairs)
        {
            juce::StringArray pairs;

            // Row r stands for channels 2r and 2r + 1, which isRowActive and toggleChannel rely
            // on. An odd last channel gets a row of its own, so three names give two rows.
            for (int i = 0; i < items.size(); i += 2)
                pairs.add (i + 1 < items.size() ? pairName (items[i], items[i + 1]) : items[i].trim());

            items = pairs;
        }
    }

    // updateContent takes over the new row count; the repaint is needed as well, because ticks can
    // change while the count stays the same.
    updateContent();
    repaint();
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return items.size();
}

bool AudioDeviceSettingsPanel::ChannelSelectorListBox::isRowActive (int row) const
{
    // This copy must live as long as the reference taken from it below.
    const auto setup = limits.manager->getAudioDeviceSetup();
    const auto& channels = kind == ChannelListKind::inputChannels ? setup.inputChannels : setup.outputChannels;

    // A pair counts as on when either channel is on, so a click on a half-active pair switches it
    // off.
    if (limits.useStereoPairs)
        return channels[2 * row] || channels[2 * row + 1];

    return channels[row];
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g,
                                                                         int width, int height, bool)
{
    // JUCE may ask for a row beyond the current items, which would otherwise be drawn as a tick
    // box without a name.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // The tick box ends at the right edge of a column as wide as a row is high. At height 24 the
    // box is 18 wide at x = 6 and y = 3, and the text is 12 high, starting at x = 29.
    const auto h = (float) height;
    const auto tick = 0.75f * h;
    const auto tickColumn = (float) getRowHeight();

    getLookAndFeel().drawTickBox (g, *this, tickColumn - tick, (h - tick) / 2.0f, tick, tick,
                                  isRowActive (row), true, true, false);

    const auto textHeight = 0.5f * h;
    g.setColour (findColour (juce::ListBox::textColourId, true));
    g.setFont ((*fonts)[captionFont].withHeight (textHeight));
    g.drawText (nimbral::devicesettings::lastWordOf (items[row]),
                (int) (tickColumn + 0.3f * tick), (int) ((h - textHeight) / 2.0f),
                (int) ((float) width - tick - tickColumn - 0.3f * tick), (int) textHeight,
                juce::Justification::centredLeft, true);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // A click anywhere in the row selects it; the x test below then decides whether it also
    // toggles.
    selectRow (row);

    if (e.x < getRowHeight())
        toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
{
    toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleWithinLimits (juce::BigInteger& channels, int index,
                                                                           int minimum, int maximum)
{
    // Worked with a maximum of 2: channels 0 and 1 on, index 3 clears 0 and leaves 1 and 3. With 2
    // and 3 on, index 0 lies below the lowest, so 3 is cleared and 0 and 2 remain.
    const auto numOn = channels.countNumberOfSetBits();

    if (channels[index])
    {
        // At the minimum the click has no effect on the channels.
        if (numOn > minimum)
            channels.setBit (index, false);

        return;
    }

    if (numOn >= maximum)
    {
        const auto lowestOn = channels.findNextSetBit (0);
        channels.clearBit (index > lowestOn ? lowestOn : channels.getHighestBit());
    }

    channels.setBit (index, true);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleChannel (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // The edit is made on a copy through a reference into it, and takes effect only when the setup
    // is handed back at the end.
    auto setup = limits.manager->getAudioDeviceSetup();
    const auto inputs = kind == ChannelListKind::inputChannels;
    auto& channels = inputs ? setup.inputChannels : setup.outputChannels;
    const auto minimum = inputs ? limits.minInputChannels : limits.minOutputChannels;
    const auto maximum = inputs ? limits.maxInputChannels : limits.maxOutputChannels;

    // While this flag is set, the manager replaces the channel bits with its default set, and the
    // user's choice would be lost.
    if (inputs)
        setup.useDefaultInputChannels = false;
    else
        setup.useDefaultOutputChannels = false;

    if (limits.useStereoPairs)
    {
        // Folds 256 channel bits into 128 pair bits so that the same limit rule works on pairs;
        // the row number is then the pair's index.
        juce::BigInteger pairs;

        for (int i = 0; i < 256; i += 2)
            pairs.setBit (i / 2, channels[i] || channels[i + 1]);

        // The limits count channels and have to be halved: 2 to 8 channels become 1 to 4 pairs.
        toggleWithinLimits (pairs, row, minimum / 2, maximum / 2);

        // Writing back sets both channels of each pair alike, so a half-active pair elsewhere
        // becomes whole: with only channel 0 on, switching on row 1 gives channels 0 to 3.
        for (int i = 0; i < 256; ++i)
            channels.setBit (i, pairs[i / 2]);
    }
    else
    {
        toggleWithinLimits (channels, row, minimum, maximum);
    }

    // The ticks are not redrawn here. They follow when the manager's change message reaches the
    // panel and refreshControls calls refreshItems.
    limits.manager->setAudioDeviceSetup (setup, true);
}
