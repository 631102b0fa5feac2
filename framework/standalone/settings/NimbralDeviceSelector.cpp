/*
 * Shows the device manager's state in combo boxes, a settings panel and a tick list, and writes
 * the user's choices straight back to it. The manager's change messages and the timer both end in
 * refreshAll, which rereads the manager, builds the panel if needed and lays everything out again.
 * Listed devices and types get the item id list index + 1, so the handlers turn a selected id back
 * into an index. For MIDI outputs that index goes into midiOutputs, which must stay the list the
 * box was last filled from.
 */
#include "framework/standalone/settings/NimbralDeviceSelector.h"
#include "framework/standalone/settings/DeviceSettingsLayout.h"

using nimbral::devicesettings::captionFont;
using nimbral::devicesettings::placeTruncated;

namespace
{
constexpr int refreshIntervalMs = 1000;
}

//==============================================================================
NimbralDeviceSelector::NimbralDeviceSelector (juce::AudioDeviceManager& managerToUse,
                                              int minInputs, int maxInputs,
                                              int minOutputs, int maxOutputs,
                                              bool showMidiInputs, bool showMidiOutput,
                                              bool stereoPairs, bool hideAdvanced)
    : manager (managerToUse),
      minOutputChannels (minOutputs),
      maxOutputChannels (maxOutputs),
      minInputChannels (minInputs),
      maxInputChannels (maxInputs),
      useStereoPairs (stereoPairs),
      hideAdvancedWithButton (hideAdvanced)
{
    const auto& types = manager.getAvailableDeviceTypes();

    // With one type or none there is nothing to choose, so deviceTypeBox stays null and refreshAll
    // takes the type at index 0.
    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();

        // Ids start at 1 because a combo box uses 0 for no selection: the type at index 2 gets id
        // 3. A type without a name is left out but keeps its number, so later ids still match
        // their indices.
        for (int i = 0; i < types.size(); ++i)
            if (const auto name = types.getUnchecked (i)->getTypeName(); name.isNotEmpty())
                deviceTypeBox->addItem (name, i + 1);

        deviceTypeBox->onChange = [this] { switchDeviceType(); };
        addAndMakeVisible (*deviceTypeBox);
        deviceTypeLabel = makeCaption ({}, TRANS ("Audio device type:"));
    }

    if (showMidiInputs)
    {
        midiInputList = std::make_unique<MidiInputSelectorComponentListBox> (manager, "(" + TRANS ("No MIDI inputs available") + ")");
        addAndMakeVisible (*midiInputList);
        midiInputLabel = makeCaption ({}, TRANS ("Active MIDI inputs:"));
    }

    if (showMidiOutput)
    {
        midiOutputBox = std::make_unique<juce::ComboBox>();
        midiOutputBox->onChange = [this] { chooseMidiOutput(); };
        addAndMakeVisible (*midiOutputBox);
        midiOutputLabel = makeCaption ("lm", TRANS ("MIDI Output:"));
    }

    // refreshAll decides by null checks what to fill, so the optional controls must exist by now.
    // This first call also creates the settings panel, and lays out with the metrics still at
    // their initial 1.0.
    manager.addChangeListener (this);
    refreshAll();
    startTimer (refreshIntervalMs);
}

NimbralDeviceSelector::~NimbralDeviceSelector()
{
    // The manager is only referenced and can live on after this selector, so it must not keep a
    // pointer to it.
    manager.removeChangeListener (this);
    stopTimer();
}

std::unique_ptr<juce::Label> NimbralDeviceSelector::makeCaption (const juce::String& componentName, const juce::String& text)
{
    // The caller owns the label. The parent's child list does not, and a deleted component takes
    // itself out of it.
    auto label = std::make_unique<juce::Label> (componentName, text);
    label->setJustificationType (juce::Justification::right);
    addAndMakeVisible (*label);
    return label;
}

void NimbralDeviceSelector::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshAll();
}

void NimbralDeviceSelector::timerCallback()
{
    refreshAll();
}

//==============================================================================
void NimbralDeviceSelector::refreshAll()
{
    // A device manager that found no device of any type has no current type; it would still
    // open its first type's devices, so that is the type shown, whose device boxes then say
    // "<< none >>" (rather than an empty type box above an empty window).
    auto currentType = manager.getCurrentAudioDeviceType();
    const auto& types = manager.getAvailableDeviceTypes();

    if (currentType.isEmpty() && ! types.isEmpty())
        currentType = types.getFirst()->getTypeName();

    // Setting the text also selects the item of that name, whose id is read further down to find
    // the type. A notification would run switchDeviceType, which deletes the panel and calls back
    // into here.
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (currentType, juce::dontSendNotification);

    // The panel is kept while the type name stays the same; otherwise the timer would replace it
    // every second while the user works in it.
    if (settingsPanel == nullptr || settingsPanelType != currentType)
    {
        settingsPanelType = currentType;
        // The old panel goes before the new one is constructed; assigning the new one directly
        // would have both alive for a moment.
        settingsPanel = nullptr;

        // No selection is id 0 and so index -1, for which the array's operator[] returns nullptr,
        // as it does for an empty list. Then no panel is made and the next refresh tries again.
        const auto index = deviceTypeBox != nullptr ? deviceTypeBox->getSelectedId() - 1 : 0;

        if (auto* type = types[index])
        {
            const DeviceSetupLimits limits { &manager, minInputChannels, maxInputChannels,
                                             minOutputChannels, maxOutputChannels, useStereoPairs };
            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, limits, hideAdvancedWithButton);
            addAndMakeVisible (*settingsPanel);
            settingsPanel->refreshControls();
        }
    }

    if (midiInputList != nullptr)
    {
        // The items must be read before updateContent, which asks getNumRows for the new count.
        // The repaint is needed too, since an input can be switched on or off while the number of
        // rows stays the same.
        midiInputList->refreshDevices();
        midiInputList->updateContent();
        midiInputList->repaint();
    }

    if (midiOutputBox != nullptr)
        refreshMidiOutputBox();

    // A panel built above has no bounds until this runs.
    resized();
}

void NimbralDeviceSelector::refreshMidiOutputBox()
{
    // The notifications are asynchronous, so chooseMidiOutput runs after the box is refilled and
    // sees the final selection, not the empty one in between. When the default output is found
    // again, it just hands the manager the same identifier.
    midiOutputBox->clear (juce::sendNotificationAsync);
    midiOutputs = listMidiOutputs != nullptr ? listMidiOutputs() : juce::Array<juce::MidiDeviceInfo>();

    // The id -1 cannot clash with a device, whose ids start at 1, nor with 0 for no selection.
    midiOutputBox->addItem (AudioDeviceSettingsPanel::noDeviceText(), -1);
    midiOutputBox->addSeparator();

    for (int i = 0; i < midiOutputs.size(); ++i)
        if (midiOutputs.getReference (i).name.isNotEmpty())
            midiOutputBox->addItem (midiOutputs.getReference (i).name, i + 1);

    const auto defaultOutput = manager.getDefaultMidiOutputIdentifier();

    if (defaultOutput.isEmpty())
        return;

    // Matching by identifier keeps two outputs of the same name apart.
    for (int i = 0; i < midiOutputs.size(); ++i)
        if (midiOutputs.getReference (i).name.isNotEmpty() && midiOutputs.getReference (i).identifier == defaultOutput)
            midiOutputBox->setSelectedId (i + 1, juce::sendNotificationAsync);
}

void NimbralDeviceSelector::switchDeviceType()
{
    const auto& types = manager.getAvailableDeviceTypes();
    auto* type = types[deviceTypeBox->getSelectedId() - 1];

    if (type == nullptr)
        return;

    // Removing the panel first means it is gone while the manager changes devices, and makes
    // refreshAll build a new one. The true below marks the type as the user's own choice, which
    // the manager keeps in its saved state.
    settingsPanel = nullptr;
    manager.setCurrentAudioDeviceType (type->getTypeName(), true);
    // Builds the new panel, also when the type did not really change.
    refreshAll();
}

void NimbralDeviceSelector::chooseMidiOutput()
{
    const auto id = midiOutputBox->getSelectedId();

    if (id == -1)
    {
        manager.setDefaultMidiOutputDevice ({});
        return;
    }

    // Id 3 stands for midiOutputs[2]. With no selection the index is -1, which fails the range
    // check and gives an empty identifier, so no output is used.
    manager.setDefaultMidiOutputDevice (juce::isPositiveAndBelow (id - 1, midiOutputs.size())
                                            ? midiOutputs.getReference (id - 1).identifier
                                            : juce::String());
}

//==============================================================================
void NimbralDeviceSelector::resized()
{
    const auto X = floatX, Y = floatY, W = floatWidth, H = floatHeight;
    const auto R = rowHeight, T = textHeight, LW = labelWidth, S = spacing, CX = controlX, LX = labelX;
    const auto CW = 0.515f * W;

    // The MIDI rows are placed upwards from the bottom edge and the panel gets what is left. With
    // Y = 0, H = 400, R = 20, S = 10 and all controls present, the output row starts at 370 and
    // the input list at 300. The panel starts at 30 and is 260 high, ending at 290, one spacing
    // above the list.
    const auto midiOutputTop = Y + H - S - R;
    const auto midiInputTop = midiOutputTop - S - 3.0f * R;
    auto panelTop = Y;
    auto panelHeight = H;

    const auto caption = [&] (juce::Label* label, float rowTop)
    {
        // The label is used unchecked: the constructor makes a caption together with its control.
        // The caption is centred on the row, so R = 20 and T = 12 put it 4 below the row's top.
        label->setFont ((*fonts)[captionFont].withHeight (T));
        placeTruncated (label, LX, rowTop + (R - T) / 2.0f, LW, T);
    };

    if (deviceTypeBox != nullptr)
    {
        placeTruncated (deviceTypeBox.get(), CX, Y, CW, R);
        caption (deviceTypeLabel.get(), Y);
        panelTop += R + S;
        panelHeight -= R + S;
    }

    if (midiInputList != nullptr)
    {
        panelHeight -= 3.0f * R + S;
        midiInputList->cornerCut = R / 2.0f;
        // The whole-number row height also sets the width of the tick column, for painting and for
        // clicks. A metric below 1 would truncate to 0, hence the minimum.
        midiInputList->setRowHeight (juce::jmax (1, (int) R));
        midiInputList->setFloatBounds (CX, midiInputTop, CW, 3.0f * R);
        caption (midiInputLabel.get(), midiInputTop);
    }

    if (midiOutputBox != nullptr)
    {
        panelHeight -= R + S;
        placeTruncated (midiOutputBox.get(), CX, midiOutputTop, CW, R);
        caption (midiOutputLabel.get(), midiOutputTop);
    }

    if (settingsPanel != nullptr)
        settingsPanel->setFloatBounds (X, panelTop, W, panelHeight - S);
}

//==============================================================================
NimbralDeviceSelector::MidiInputSelectorComponentListBox::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& managerToUse,
                                                                                             const juce::String& noItems)
    : NimbralListBox (juce::String(), nullptr),
      manager (managerToUse),
      noItemsText (noItems)
{
    // The items are loaded before the model is attached, because setModel makes the list ask for
    // the row count. The base class was given a null model as the ListBoxModel part of this object
    // did not exist yet.
    refreshDevices();
    setModel (this);
    setOutlineThickness (1);
}

NimbralDeviceSelector::MidiInputSelectorComponentListBox::~MidiInputSelectorComponentListBox() = default;

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::refreshDevices()
{
    items = listDevices != nullptr ? listDevices() : juce::Array<juce::MidiDeviceInfo>();
}

int NimbralDeviceSelector::MidiInputSelectorComponentListBox::getNumRows()
{
    return items.size();
}

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::paintListBoxItem (int row, juce::Graphics& g,
                                                                                 int width, int height, bool selected)
{
    // A list box can ask for a row past the last item, which stays blank.
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    // The tick state is read from the manager at each paint and not stored here, so a repaint is
    // enough to show a change.
    const auto active = manager.isMidiInputDeviceEnabled (items.getReference (row).identifier);
    const auto h = (float) height;
    // The tick box ends at the right edge of a column one row height wide. For a height of 20 it
    // is 15 wide, starts at x = 5, y = 2.5, and the text begins at x = 25.
    const auto tick = 0.75f * h;
    const auto tickColumn = getRowHeight();

    getLookAndFeel().drawTickBox (g, *this, (float) tickColumn - tick, (h - tick) / 2.0f, tick, tick,
                                  active, true, true, false);

    drawItemText (g, items.getReference (row).name, { tickColumn + 5, 0, width - tickColumn - 5, height }, active);
}

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::drawItemText (juce::Graphics& g, const juce::String& text,
                                                                             juce::Rectangle<int> box, bool active)
{
    // Inputs that are switched off appear at 60 percent of the text colour's opacity.
    const auto colour = findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (active ? 1.0f : 0.6f);

    juce::AttributedString attributed (nimbral::devicesettings::lastWordOf (text));
    attributed.setColour (colour);
    attributed.setFont (juce::Font (0.5f * (float) box.getHeight()));
    attributed.setJustification (juce::Justification::centredLeft);

    juce::TextLayout layout;
    layout.createLayout (attributed, (float) box.getWidth(), (float) box.getHeight());
    layout.draw (g, box.toFloat());
}

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The row is selected wherever it was clicked, so the return key then acts on it.
    selectRow (row);

    if (e.x < getRowHeight())
        toggleDevice (row);
}

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleDevice (row);
}

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::returnKeyPressed (int row)
{
    toggleDevice (row);
}

void NimbralDeviceSelector::MidiInputSelectorComponentListBox::toggleDevice (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    // No repaint is needed here: the manager sends a change message, which reaches the selector's
    // refreshAll and repaints the list.
    const auto identifier = items.getReference (row).identifier;
    manager.setMidiInputDeviceEnabled (identifier, ! manager.isMidiInputDeviceEnabled (identifier));
}
