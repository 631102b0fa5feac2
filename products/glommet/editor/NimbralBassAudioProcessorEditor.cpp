/*
 * Connects the plug-in window to the processor: it lays out the panels, loads, saves and deletes
 * presets, and hands over the user's cabinet response. Preset choices take one route: a change in
 * the preset box arrives in comboBoxChanged, which stores the ID in the processor and lets
 * applySelectedPreset load a factory entry or a user file. The shown name doubles as state,
 * because a "*" in it marks a modified preset and stops that route before anything loads. A timer
 * polls for restored states and then refreshes the controls without loading. Cabinet file, name
 * and samples are shared with other threads, so they are touched under the processor's cabinet
 * lock.
 */
#include "products/glommet/editor/NimbralBassAudioProcessorEditor.h"

#include "GlommetImages.h"
#include "products/glommet/GlommetImpulseResponses.h"
#include "products/glommet/GlommetParameters.h"
#include "products/glommet/editor/GlommetPresets.h"

namespace glommet
{
namespace
{
// Evaluated as an argument of the base constructor, so it runs before the base and the section
// members exist. Moving the palette choice into the constructor body would come too late for them.
NimbralEditorForm glommetForm()
{
    // The older widget generation's colours for the base's popups: chosen before the base
    // builds the first widget that holds the palette.
    nimbral::ui::ColourPalette::selectTable (nimbral::ui::ColourPalette::Table::older);

    auto form = NimbralEditorForm::olderProduct();
    form.about.version = GLOMMET_VERSION_STRING;
    form.about.productImages = { NIMBRAL_EMBEDDED_FILES (GlommetImages) };
    return form;
}

/** The product attributes a state or preset carries beside the parameters; the tree never
    keeps them (the processor's members and the preset files do). */
const char* const productAttributes[] { "uiWidth", "uiHeight", "customIRPath", "pickedIRName", "chosenIR",
                                        "isUsingCustomIR", "selectedPresetId", "isPresetChanged",
                                        "hasNewPresets", "AudioFile" };

/** The factory presets with a cabinet response of their own (the IDs 2, 3, 5, 11 and 12). */
juce::String responseNameOfFactoryPreset (int id)
{
    // IDs count from 1 and the table from 0, so ID 5 reads entry 4. No preset (0) and user presets
    // (13 and up) fall outside the range and give an empty name, which callers take as "no
    // response of its own".
    if (id >= 1 && id <= numFactoryPresets)
        return juce::String::fromUTF8 (factoryPresets()[(size_t) id - 1].responseName);
    return {};
}
}

//==============================================================================
NimbralBassAudioProcessorEditor::NimbralBassAudioProcessorEditor (NimbralBassAudioProcessor& p,
                                                                  std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.parameters, glommetForm(), facts),
      glommetProcessor (p),
      inputSection (p.parameters),
      trebleSection (p.parameters),
      bassSection (p.parameters),
      outputSection (p.parameters),
      centerSection (p.parameters),
      presetsSection (p.parameters)
{
    // Only WAV: the one format the processor reads a user response in.
    formatManager.registerFormat (new juce::WavAudioFormat(), true);

    // The look of every child without its own, this editor's alone (two editors of one
    // process each keep theirs).
    setLookAndFeel (&lookAndFeel);

    // The safe pointer turns null when the editor is deleted, so a copy of this callback that
    // outlives the window does nothing.
    onPresetNameRefused = [safe = juce::Component::SafePointer<NimbralBassAudioProcessorEditor> (this)] (const juce::String&)
    {
        if (safe != nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                    "A preset name must not be empty or contain \"*\", \"/\" or \"\\\".",
                                                    "OK", safe.getComponent());
    };

    setAspectRatio (heightToWidth);
    // Read before the limits are set: setting them lays out, and layouts store the size.
    const auto width = openingWidth (glommetProcessor.uiWidth, minimumWidth, maximumWidth, maximumHeight);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // Hosts ask the constrainer before they resize; the wrapper rounds the height up, so the
    // ratio is a hair wider than the editor's.
    getConstrainer()->setFixedAspectRatio (1.00001 / (double) heightToWidth);
    // The height is worked out from the width, not read from the stored height: a width of 2000
    // gives 860.
    setSize (width, (int) ((float) width * heightToWidth));

    // These counts fix the ID ranges used throughout: with ten and two factory presets, the first
    // group has IDs 1 to 10, the second 11 and 12, and user presets start at 13. They must be set
    // before the list is filled.
    firstFactoryCount = p.presetNames.size();
    secondFactoryCount = p.newPresetNames.size();
    factoryPresetCount = firstFactoryCount + secondFactoryCount;

    connectCallbacks();
    // Child order is also drawing order. The centre plate and the preset bar overlap the treble
    // and bass panels, so they are added after them.
    for (auto* section : std::initializer_list<juce::Component*> { &inputSection, &trebleSection, &bassSection,
                                                                   &outputSection, &centerSection, &presetsSection })
        addAndMakeVisible (*section);
    presetsSection.presetList.addListener (this);

    // The header buttons and the popups, over the sections.
    initialise();

    // Filling the list silently keeps the opening of a window from loading the stored preset over
    // the processor's current sound. The refresh that follows shows the stored selection and its
    // marker.
    refreshPresetList (juce::dontSendNotification);
    refreshFromProcessor();
    // From here on a change in the preset box may load a preset; before this, comboBoxChanged
    // stores the ID and goes no further.
    isConstructed = true;

    startTimer (timerIntervalMs);
}

NimbralBassAudioProcessorEditor::~NimbralBassAudioProcessorEditor()
{
    // The processor outlives the editor, so its callback, which captures this editor, must be
    // replaced before the members go. The look and feel is detached because the base component is
    // destroyed after the member that holds it.
    stopTimer();
    glommetProcessor.onParameterChanged = [] {};
    presetsSection.presetList.removeListener (this);
    fileChooser.reset();
    setLookAndFeel (nullptr);
}


//==============================================================================
void NimbralBassAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (colours[6]);
}

// Runs about 30 times a second. A restore may finish on a host thread, which must not touch
// components, so it leaves a flag that is picked up here on the message thread.
void NimbralBassAudioProcessorEditor::timerCallback()
{
    // A state restored while the editor is open (a host loading a project, the standalone
    // program loading a state file).
    if (glommetProcessor.stateRestored.load())
        refreshFromProcessor();

    updateTunerDisplay();
    nudgeVst3Layout();
}

void NimbralBassAudioProcessorEditor::connectCallbacks()
{
    // The lambdas below that capture this name by reference refer to the processor itself, not to
    // the local alias, so they stay valid after the function returns.
    auto& p = glommetProcessor;

    trebleSection.onImpulseResponseSelected = [&p] (int n)
    {
        // The number is stored before the load because the processor picks the response from it.
        // It also lets the handler below see that the parameter change which follows needs no
        // second load: with 3 stored and the parameter at 3, it skips the reload.
        p.chosenIR = n;
        p.loadSelectedImpulseResponse();
    };

    trebleSection.onImpulseResponseChanged = [this, &p]
    {
        // The processor follows "iRValue" by itself; a button that chose the response
        // already loaded it.
        if (p.chosenIR.load() != (int) p.parameters.getRawParameterValue (ParameterIDs::iRValue)->load())
            p.reloadImpulseResponseFromParameter();
        trebleSection.setCustomImpulseResponseName (p.getPickedIRName());
    };

    trebleSection.onSoloClicked = [this] { updateBandFlags(); };
    bassSection.onSoloClicked = [this] { updateBandFlags(); };
    trebleSection.onLoadCustomImpulseResponse = [this] { chooseCustomImpulseResponse(); };

    presetsSection.onSaveClicked = [this] { showSavePanel(); };
    presetsSection.onDeleteClicked = [this] { showRemovePanel(); };
    presetsSection.onPreviousClicked = [this] { selectAdjacentPreset (false); };
    presetsSection.onNextClicked = [this] { selectAdjacentPreset (true); };

    // The processor calls it on the message thread only.
    p.onParameterChanged = [this] { markPresetModified(); };
}

//==============================================================================
void NimbralBassAudioProcessorEditor::layoutHeaderButtons()
{
    // Sizes follow the height, so the buttons scale with the window. At 1000 x 430 a button is
    // 16.34 high in a 17.2 strip, which leaves 0.43 above it; ABOUT starts at 12.9 and is 40.85
    // wide, and after a gap of about 9 MANUAL starts near 62.7.
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto c = 0.038f * H;
    const auto y = (0.04f * H - c) / 2.0f;
    const auto gap = 0.55f * c;

    aboutButton.setFloatBounds (0.03f * H, y, 2.5f * c, c);
    tunerButton.setFloatBounds (W - gap - 2.7f * c, y, 2.7f * c, c);
    const auto manualX = 0.03f * H + 2.5f * c + gap;
    manualButton.setFloatBounds (manualX, y, 2.8f * c, c);
    if (isStandalone)
        settingsButton.setFloatBounds (manualX + 2.8f * c + gap, y, 3.0f * c, c);
}

void NimbralBassAudioProcessorEditor::layoutContent()
{
    // At 1000 x 430 the margin is 12.9, the header strip 17.2 and each side panel 140 wide. The
    // middle column gets 1000 - 280 - 51.6 = 668.4, the four margins being the two outer ones and
    // the two between columns. The treble and bass panels take 193.5 each, with one margin between
    // them and one below.
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto m = 0.03f * H;
    const auto top = 0.04f * H;
    const auto side = 0.14f * W;
    const auto g = H - m - top;
    const auto half = (H - 2.0f * m - top) * 0.5f;

    const auto place = [] (juce::Component& c, float x, float y, float w, float h)
    {
        // Positions and sizes are cut to whole pixels separately, so a right or bottom edge can
        // fall a pixel short of the exact sum.
        c.setBounds ((int) x, (int) y, (int) w, (int) h);
    };

    place (inputSection, m, (float) (int) top, side, g);
    place (trebleSection, 2.0f * m + side, (float) (int) top, W - 2.0f * side - 4.0f * m, half);
    place (bassSection, 2.0f * m + side, half + m + top, W - 2.0f * side - 4.0f * m, H - 2.0f * m - top - half);
    place (outputSection, W - m - side, (float) (int) top, side, g);

    // Both plates are enlarged by the margin on each side to make room for a border of that
    // thickness, so this value and the bounds below must change together. At 1000 wide the 250
    // pixel plate becomes 275.8 wide and starts at 362.1 instead of 375.
    centerSection.borderThickness = m;
    presetsSection.borderThickness = m;
    const auto plateX = (float) (int) ((W - 0.25f * W) * 0.5f) - m;
    const auto plateWidth = (float) (int) (0.25f * W) + 2.0f * m;
    // Two fifths of the centre plate's inner height lie above the top edge of the bass panel, so
    // it straddles the gap between the two bands.
    place (centerSection, plateX, (float) (int) (half + m + top - 0.19f * H * 0.4f) - m, plateWidth,
           (float) (int) ((float) (int) (0.19f * H) + 2.0f * m));
    place (presetsSection, plateX, (float) (int) (H - m - 0.05f * H) - m, plateWidth,
           (float) (int) ((float) (int) (0.05f * H) + 2.0f * m));
}

void NimbralBassAudioProcessorEditor::layoutFinished()
{
    glommetProcessor.uiWidth = getWidth();
    glommetProcessor.uiHeight = getHeight();
}

//==============================================================================
void NimbralBassAudioProcessorEditor::updateBandFlags()
{
    // Equal buttons, both up or both down, mean no solo, so both bands play. With treble alone
    // pressed the flags become treble on and bass off.
    const auto t = trebleSection.soloButton.getToggleState();
    const auto b = bassSection.soloButton.getToggleState();

    if (t == b)
    {
        glommetProcessor.trebleBandEnabled = true;
        glommetProcessor.bassBandEnabled = true;
    }
    else
    {
        glommetProcessor.trebleBandEnabled = t;
        glommetProcessor.bassBandEnabled = b;
    }
}

void NimbralBassAudioProcessorEditor::syncSoloButtons()
{
    // Neither button pressed and both pressed give the same flags, so equal flags cannot tell how
    // the buttons stood and leave them as they are. Unequal flags are shown without notification,
    // so that the display does not write back to the processor.
    const auto treble = glommetProcessor.trebleBandEnabled.load();
    const auto bass = glommetProcessor.bassBandEnabled.load();
    if (treble == bass)
        return;

    trebleSection.soloButton.setToggleState (treble, juce::dontSendNotification);
    bassSection.soloButton.setToggleState (bass, juce::dontSendNotification);
}

juce::File NimbralBassAudioProcessorEditor::impulseResponseStartFolder() const
{
    // The lock is held just long enough to copy the path; the folder checks below touch the disk
    // and must not make another thread wait.
    const auto file = [this]
    {
        const juce::ScopedLock sl (glommetProcessor.getCabinetLock());
        return glommetProcessor.customIRFile;
    }();
    const auto folder = file.getParentDirectory();
    if (file != juce::File() && folder.isDirectory())
        return folder;

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File();
}

void NimbralBassAudioProcessorEditor::chooseCustomImpulseResponse()
{
    // The chooser is a member because launchAsync returns at once and the object must live until
    // the user answers. Cancelling gives an empty file, which the callback ignores, as it does any
    // answer that comes after the editor is gone.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a file to open...", impulseResponseStartFolder(), "*.wav",
                                                       true, false, this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<NimbralBassAudioProcessorEditor> (this)] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();
                                  if (safe != nullptr && file != juce::File())
                                      safe->customImpulseResponseChosen (file);
                              });
}

void NimbralBassAudioProcessorEditor::customImpulseResponseChosen (const juce::File& file)
{
    // Only a regular file is opened (a pipe or device named *.wav would block the reader).
    if (! isRegularFile (file) || file.getSize() > maximumImpulseResponseBytes)
        return;

    // Opened just to prove that the file is readable as WAV, then closed again. Nothing in the
    // processor has changed yet, so a refused file leaves the current response in place.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return;
    reader.reset();

    {
        // The file, its location, its name and the flag change together under the lock, so a state
        // saved meanwhile on another thread does not mix the old choice with the new one.
        auto& p = glommetProcessor;
        const juce::ScopedLock sl (p.getCabinetLock());
        p.customIRFile = file;
        // The stored location follows the choice, so that a later load takes this file.
        p.customIRURL = juce::URL (file);
        p.pickedIRName = file.getFileNameWithoutExtension();
        p.isUsingCustomIR = true;
    }

    auto& custom = trebleSection.irCustom;
    // The file can vanish after the checks above, in which case the button falls back to its plain
    // label. Otherwise the posted click, which is handled after this function returns, selects the
    // response; the fields above must be set by then.
    if (file.existsAsFile())
    {
        custom.setName (file.getFileNameWithoutExtension());
        custom.repaint();
        custom.triggerClick();
    }
    else
    {
        custom.setName ("CUSTOM");
        custom.repaint();
    }
}

void NimbralBassAudioProcessorEditor::refreshFromProcessor()
{
    syncSoloButtons();

    // A restored state is shown as it is: the box names its preset (with "*" when it was
    // modified) and nothing is loaded over it.
    glommetProcessor.stateRestored = false;
    restoreMarkerPending = false;
    showStoredSelection();

    trebleSection.refreshButtons (glommetProcessor.getPickedIRName());
}

//==============================================================================
void NimbralBassAudioProcessorEditor::scanUserPresets()
{
    // The names and the files are filled in step, and a refused name is left out of both. Index i
    // therefore means the same preset in each list, with the box ID factoryPresetCount + 1 + i:
    // the third user preset after twelve factory ones is 15.
    juce::StringArray names;
    userPresetFiles.clear();

    const auto folder = getPresetsFolder();
    for (const auto& file : listUserPresetFiles (folder))
    {
        // A name the box could not show or load again is left out.
        const auto name = presetNameOf (file);
        if (! isAcceptablePresetName (name))
            continue;
        userPresetFiles.add (file);
        names.add (name);
    }
    glommetProcessor.setUserPresetNames (std::move (names));
}

void NimbralBassAudioProcessorEditor::refreshPresetList (juce::NotificationType selection)
{
    scanUserPresets();

    auto& box = presetsSection.presetList;
    // Clearing also drops the box's selection, so selecting the same ID again below counts as a
    // change and sends the requested notification.
    box.clear (juce::dontSendNotification);
    box.setTextWhenNothingSelected ("Base");

    auto& p = glommetProcessor;
    box.addSectionHeading ("Nimbral");
    box.addItemList (p.presetNames, 1);
    box.addSeparator();
    box.addSectionHeading ("Artist");
    box.addItemList (p.newPresetNames, firstFactoryCount + 1);
    box.addSeparator();
    box.addSectionHeading ("User");
    box.addItemList (p.userPresetNames, factoryPresetCount + 1);

    box.setSelectedId (p.selectedPresetId, selection);
    updateDeleteButton();
}

void NimbralBassAudioProcessorEditor::showStoredSelection()
{
    auto& box = presetsSection.presetList;
    const auto id = glommetProcessor.selectedPresetId.load();
    // An ID that is no longer in the list becomes 0, which shows the "Base" text. The silent
    // selection loads nothing, and the later notice from the marker stops in comboBoxChanged at
    // the "*".
    box.setSelectedId (box.indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);

    if (glommetProcessor.isPresetChanged.load())
        markPresetModified();

    updateDeleteButton();
}

void NimbralBassAudioProcessorEditor::updateDeleteButton()
{
    // Asks the processor and not the box, whose own ID is 0 while a name with "*" is shown. With
    // twelve factory presets, 12 disables the button and 13 enables it.
    presetsSection.deleteButton.setEnabled (glommetProcessor.selectedPresetId > factoryPresetCount);
}

void NimbralBassAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetsSection.presetList)
        return;

    auto& p = glommetProcessor;

    // The modified marker was just shown: nothing to load.
    if (! box->getText().containsChar ('*'))
    {
        p.selectedPresetId = box->getSelectedId();

        if (isConstructed)
        {
            // The load's own parameter changes are no modification. Choosing no preset loads
            // nothing, so it leaves the marker as it was.
            if (! p.stateRestored.load() && p.selectedPresetId >= 1)
                p.isPresetChanged = true;
            // The flag raised above stays up while the parameters change; applySelectedPreset
            // lowers it again once the preset is in place.
            applySelectedPreset();
        }
    }

    updateDeleteButton();
}

void NimbralBassAudioProcessorEditor::applySelectedPreset()
{
    auto& p = glommetProcessor;
    auto& box = presetsSection.presetList;

    // The first selection after a restore shows the restored state instead of loading.
    if (restoreMarkerPending && p.stateRestored.load())
    {
        restoreMarkerPending = false;
        p.stateRestored = false;
        if (p.isPresetChanged.load())
            box.setText (box.getText().upToFirstOccurrenceOf ("*", false, false) + "*", juce::sendNotificationAsync);
        return;
    }

    const auto id = p.selectedPresetId.load();
    if (id > factoryPresetCount)
    {
        // The shown text is the file name without its extension. It carries no "*" here, because
        // comboBoxChanged turns such texts away.
        loadUserPreset (box.getText());
    }
    else if (id >= 1)
    {
        // Must come before the load: with this flag set, the processor prefers a user file to the
        // preset's own response.
        p.isUsingCustomIR = false;
        loadFactoryPreset (id);
    }
    else
    {
        box.setText ("Base", juce::sendNotificationAsync);
        return;
    }

    p.isPresetChanged = false;
}

void NimbralBassAudioProcessorEditor::markPresetModified()
{
    auto& box = presetsSection.presetList;
    // The stored preset ID is left alone, so the editor still knows which preset was modified. The
    // test for an existing "*" keeps repeated changes from adding more: "Base" becomes "Base*" and
    // stays so.
    auto text = box.getText();
    if (text.isEmpty())
        text = "Base";
    if (! text.endsWithChar ('*'))
        box.setText (text + "*", juce::sendNotificationAsync);
}

void NimbralBassAudioProcessorEditor::clearUserResponse()
{
    auto& p = glommetProcessor;
    // The location has to go with the file and the samples, because a later load would otherwise
    // turn it back into a file and bring the old response back.
    const juce::ScopedLock sl (p.getCabinetLock());
    p.userImpulseResponseBuffer.setSize (0, 0);
    p.userImpulseResponseRate = 0.0;
    p.customIRFile = juce::File();
    p.pickedIRName.clear();
    p.customIRURL = juce::URL();
}

void NimbralBassAudioProcessorEditor::completeWithDefaults (juce::XmlElement& preset) const
{
    for (const auto& row : parameterTable)
    {
        bool listed = false;
        for (auto* param : preset.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == row.id)
                listed = true;

        if (! listed)
        {
            auto* param = preset.createNewChildElement ("PARAM");
            param->setAttribute ("id", row.id);
            param->setAttribute ("value", (double) row.defaultValue);
        }
    }
}

// Changes the element it is given: the product attributes are gone afterwards, so a caller that
// needs the response name or the audio must read them first, as loadUserPreset does.
void NimbralBassAudioProcessorEditor::replaceParameters (juce::XmlElement& preset)
{
    for (const auto* attribute : productAttributes)
        preset.removeAttribute (attribute);

    // The tree keeps a parameter without an entry at its current value: listed at its
    // default, every unlisted one is reset, as a preset must.
    completeWithDefaults (preset);
    glommetProcessor.parameters.replaceState (juce::ValueTree::fromXml (preset));
}

void NimbralBassAudioProcessorEditor::loadFactoryPreset (int id)
{
    auto& p = glommetProcessor;
    // The old user response goes first, so that it cannot win over the preset's own when the
    // processor chooses below.
    clearUserResponse();

    auto preset = createFactoryPresetXml (id);
    if (preset != nullptr)
    {
        {
            const juce::ScopedLock sl (p.getCabinetLock());
            // The name is stored before loadSelectedImpulseResponse runs, since the processor can
            // choose an embedded response by it.
            p.pickedIRName = responseNameOfFactoryPreset (id);
        }
        if (preset->hasTagName (p.parameters.state.getType()))
            replaceParameters (*preset);
    }

    p.loadSelectedImpulseResponse();
    trebleSection.refreshButtons (p.getPickedIRName());

    // The custom button shows the preset's name, not the response's. IDs 2, 3 and 5 index the
    // first list from 0, so 5 reads entry 4; 11 and 12 read entries 0 and 1 of the second list.
    if (id == 2 || id == 3 || id == 5)
        trebleSection.setCustomButtonName (p.presetNames[id - 1]);
    else if (id == 11 || id == 12)
        trebleSection.setCustomButtonName (p.newPresetNames[id - 11]);
    else
    {
        trebleSection.setCustomButtonName ("CUSTOM");
        const juce::ScopedLock sl (p.getCabinetLock());
        p.pickedIRName.clear();
    }

    p.isPresetChanged = false;
}

void NimbralBassAudioProcessorEditor::loadUserPreset (const juce::String& name)
{
    auto& p = glommetProcessor;
    clearUserResponse();

    const auto folder = getPresetsFolder();
    // The name check keeps path separators out, so the file looked up stays in the presets folder.
    // A refused name or an unreadable file leaves the parameters as they are.
    if (! folder.isDirectory() || ! isAcceptablePresetName (name))
        return;

    auto preset = readPresetFile (folder.getChildFile (name + ".xml"));
    if (preset == nullptr)
        return;

    {
        const juce::ScopedLock sl (p.getCabinetLock());
        p.pickedIRName = preset->getStringAttribute ("pickedIRName");
    }

    // Audio stored in the preset comes first. When there is none, or it cannot be restored, the
    // processor chooses by response number, preset and picked name instead.
    const auto audio = preset->getStringAttribute ("AudioFile");
    if (audio.isEmpty() || ! p.restoreUserImpulseResponse (audio))
        p.loadSelectedImpulseResponse();

    if (preset->hasTagName (p.parameters.state.getType()))
        replaceParameters (*preset);

    trebleSection.refreshButtons (p.getPickedIRName());
    p.isPresetChanged = false;
}

void NimbralBassAudioProcessorEditor::savePreset (const juce::String& name)
{
    if (! isAcceptablePresetName (name))
    {
        if (onPresetNameRefused != nullptr)
            onPresetNameRefused (name);
        return;
    }

    auto& p = glommetProcessor;
    p.isPresetChanged = false;

    auto xml = p.parameters.copyState().createXml();
    if (xml == nullptr)
        return;
    // Attributes left in the tree could be stale, so they are all removed and just the response
    // name and the audio are written anew below.
    for (const auto* attribute : productAttributes)
        xml->removeAttribute (attribute);

    {
        const juce::ScopedLock sl (p.getCabinetLock());
        p.pickedIRName = trebleSection.irCustom.getName();

        // After a factory preset is loaded the button carries the preset's name, which need not be
        // the name of the embedded response, and the processor matches response names exactly. So
        // the response's own name is saved, unless user samples are held, which then go into the
        // file.
        if (const auto own = responseNameOfFactoryPreset (p.selectedPresetId);
            own.isNotEmpty() && p.userImpulseResponseBuffer.getNumSamples() == 0)
            p.pickedIRName = own;

        xml->setAttribute ("pickedIRName", p.pickedIRName);
        // The samples travel inside the preset, so it can be loaded after the original WAV file
        // has been moved or deleted.
        if (const auto audio = p.userImpulseResponseAsBase64(); audio.isNotEmpty())
            xml->setAttribute ("AudioFile", audio);
    }

    const auto file = getPresetsFolder().getChildFile (name + ".xml");
    writePresetFile (*xml, file);

    // The saved preset is selected where the list now shows it (a replaced file moves to the
    // end: it is the newest). What plays is what was saved: nothing is loaded.
    scanUserPresets();
    const auto index = userPresetFiles.indexOf (file);
    p.selectedPresetId = index >= 0 ? factoryPresetCount + 1 + index : factoryPresetCount + 1 + numUserPresets();
    refreshPresetList (juce::dontSendNotification);
}

void NimbralBassAudioProcessorEditor::removeCurrentPreset()
{
    auto& p = glommetProcessor;
    const auto folder = getPresetsFolder();

    if (folder.isDirectory() && p.selectedPresetId > factoryPresetCount)
    {
        // A modified preset is shown with "*", which is not part of its file name.
        const auto name = presetsSection.presetList.getText().upToFirstOccurrenceOf ("*", false, false);
        const auto file = folder.getChildFile (name + ".xml");
        if (isAcceptablePresetName (name) && file.existsAsFile() && file.deleteFile())
            --p.selectedPresetId;
    }

    refreshPresetList();
}

void NimbralBassAudioProcessorEditor::selectAdjacentPreset (bool forward)
{
    // With twelve factory and three user presets the count is 15: forward from 15 gives 1 and back
    // from 1 gives 15. From 0, or from an ID past the end, forward gives 1 and back gives 15.
    const auto count = factoryPresetCount + numUserPresets();
    const auto id = glommetProcessor.selectedPresetId.load();
    const bool outside = id < 1 || id > count;

    int next;
    if (forward)
        next = (outside || id == count) ? 1 : id + 1;
    else
        next = (outside || id == 1) ? count : id - 1;

    // The box may show that item already while the processor's choice differs: it must
    // still tell the editor.
    auto& box = presetsSection.presetList;
    // Selecting the item already shown would send no notification, so the box is silently set to
    // nothing first.
    if (box.getSelectedId() == next)
        box.setSelectedId (0, juce::dontSendNotification);
    box.setSelectedId (next, juce::sendNotificationAsync);
}
}
