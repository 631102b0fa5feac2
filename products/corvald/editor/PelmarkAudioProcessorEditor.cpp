/*
 * Builds the plug-in's window and connects its controls to the processor. Four full-size section
 * pages share the window and one is shown at a time, chosen by the processor's selectedSection; a
 * veil lies under popups and the MIDI-learn prompt and closes them when clicked. A timer moves
 * levels, gain reduction and tuner pitch from the processor to the display. MIDI learn is a small
 * state machine: a start method arms the processor, then a received key, a clear or a cancel ends
 * it through stopMidiLearn. The processor outlives the editor, so the destructor disconnects what
 * the constructor attached.
 */
#include "products/corvald/editor/PelmarkAudioProcessorEditor.h"

#include "framework/processor/editor/NimbralStandaloneSettingsService.h"
#include "framework/ui/state/UserFolders.h"
#include "products/corvald/editor/PelmarkImages.h"

namespace pelmark
{
namespace
{
// Returns a value so that it can run from the constructor's initialiser list. Members initialise
// in declaration order, so lookSelected's place in the class decides which components are built
// after the look is chosen.
bool selectLook()
{
    useCorvaldLook();
    return true;
}

// Strips every trailing star, so "Lead*" and "Lead" lead to the same MIDI target.
juce::String withoutModifiedMark (juce::String name)
{
    while (name.endsWithChar ('*'))
        name = name.dropLastCharacters (1);
    return name;
}
}

//==============================================================================
PelmarkAudioProcessorEditor::PelmarkAudioProcessorEditor (PelmarkAudioProcessor& p, std::optional<NimbralEditorHostFacts> facts)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameters (p.getParameterTree()),
      hostFacts (facts.has_value() ? *facts : NimbralEditorHostFacts::of (p)),
      isStandalone (hostFacts.isStandalone),
      limitToParentHeight (hostFacts.isAbletonLive),
      lookSelected (selectLook()),
      topBar (p.getParameterTree(), hostFacts.isStandalone),
      bottomBar (p.getParameterTree()),
      stompSection (p.getParameterTree()),
      ampSection (p.getParameterTree()),
      cabSection (p.getParameterTree()),
      fxSection (p.getParameterTree()),
      sections { &stompSection, &ampSection, &cabSection, &fxSection },
      midiManager (p.getMidiManagerHolder())
{
    processor.editorOpened();

    lookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colour (0xFFFFFFFF));
    lookAndFeel.setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    lookAndFeel.setColour (juce::ListBox::textColourId, juce::Colour (0xFFFFFFFF));
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF2B2B2B));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF1E1E1E));
    lookAndFeel.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF111111));
    lookAndFeel.setColour (juce::ListBox::outlineColourId, juce::Colour (0xFF111111));
    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xFFDCDCDC));

    stompSection.setBufferedToImage (true);

    // Plug-in builds keep a null settings window, and so does a standalone without the service;
    // later uses check for that.
    if (isStandalone)
        if (auto* service = NimbralStandaloneSettingsService::get())
            settingsWindow = service->createSettingsWindow();

    // Held in a member so that the way a chooser is launched can be replaced. The inner lambda
    // copies onResult because launchAsync returns before the user has chosen.
    launchFileChooser = [] (juce::FileChooser& chooser, int flags, std::function<void (const juce::File&)> onResult)
    {
        chooser.launchAsync (flags, [onResult] (const juce::FileChooser& fc) { onResult (fc.getResult()); });
    };

    formatManager.registerBasicFormats();
    // Made the default as well, so components without a look of their own use it; the destructor
    // has to undo both settings.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    backgroundImage = getBackgroundImage();

    connectMidiLearnRequests();
    createAttachments();
    setCallbacks();
    // The order of adding is the stacking order: sections at the bottom, then the bars, the veil,
    // and the popups on top.
    addSections();
    addBars();
    addChildComponent (veil);
    addPopups();
    updateSectionSelection();
    fxSection.setBufferedToImage (true);

    // Read before the limits are set: setting them lays out, and layouts store the width.
    const auto width = initialWidth();

    // Host windows ask the constrainer before they resize; the ratio is a hair wider so that a
    // host rounding the height up in floats lands on the height the editor keeps.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // aspectRatio is height over width, while the constrainer expects width over height, hence the
    // inverse.
    getConstrainer()->setFixedAspectRatio (1.00001 / (double) aspectRatio);
    setSize (width, (int) ((float) width * aspectRatio));

    // Drops levels gathered while no editor was reading them, so the meters do not open on an old
    // peak.
    processor.inputLevel = 0.0f;
    processor.ampLevel = 0.0f;
    processor.outputLevel = 0.0f;
    startTimer (timerIntervalMs);
}

PelmarkAudioProcessorEditor::~PelmarkAudioProcessorEditor()
{
    // Ends learning while the processor, the prompt and the menus are all still there to be reset.
    if (learning)
        stopMidiLearn();

    stopTimer();

    // Nothing of this editor is reached from the processor after this.
    processor.onImpulseResponseChanged = { [] {}, [] {} };
    processor.onImpulseResponsesLoaded = [] (bool) {};
    processor.detachEditor();

    // The manager was given the menus' plain addresses in bindPresetMidiMenu, so they must be
    // withdrawn before the menus are destroyed.
    if (midiManager.has_value())
        for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &setPresetMidiMenu })
            (*midiManager)->unregisterMenu (menu);

    presetBrowser.reset();

    setLookAndFeel (nullptr);
    // Another open editor may have installed its own default since; it is cleared only if it is
    // still this one, which is about to be destroyed.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
juce::Rectangle<int> PelmarkAudioProcessorEditor::mainDisplayUserArea() const
{
    if (hostFacts.displayUserArea.has_value())
        return *hostFacts.displayUserArea;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    // An empty area stands for an unknown display, and the callers then apply no display limit.
    return {};
}

int PelmarkAudioProcessorEditor::initialWidth() const
{
    auto width = store().lastUIWidth.load();
    const auto area = mainDisplayUserArea();

    // A stored width may take up at most 80% of the display: on a 1920-wide area, 1800 is reduced
    // to 1536.
    if (! area.isEmpty() && (float) width > 0.8f * (float) area.getWidth())
        width = (int) (0.8f * (float) area.getWidth());

    // The width comes from the host's state: a damaged or foreign one must still give an
    // editor within the limits (a small display may ask for less than the minimum).
    const auto widest = juce::jmin (maximumWidth, (int) ((float) maximumHeight / aspectRatio));
    const auto narrowest = area.isEmpty() ? minimumWidth : juce::jmin (minimumWidth, (int) (0.8f * (float) area.getWidth()));
    return juce::jlimit (narrowest, widest, width);
}

void PelmarkAudioProcessorEditor::resized()
{
    if (getWidth() <= 0)
        return;

    auto w = (float) getWidth();

    // Here the editor can be taller than the parent that holds it, so the width is recalculated
    // from the parent's height.
    if (limitToParentHeight)
        if (auto* parent = getParentComponent(); parent != nullptr && getHeight() > parent->getHeight())
            w = (float) parent->getHeight() / aspectRatio;

    if (const auto area = mainDisplayUserArea(); ! area.isEmpty())
        w = juce::jmin (w, 0.95f * (float) area.getWidth());

    const auto width = (int) w;
    const auto height = (int) (w * aspectRatio);

    // setSize calls resized() again, so this pass stops and leaves the layout to the nested call.
    // The size settles because the limits only reduce it and the height always follows from the
    // width.
    if (width != getWidth() || height != getHeight())
    {
        setSize (width, height);
        return;
    }

    // Reached only with a settled size, so sizes that were about to be corrected are not
    // remembered.
    store().lastUIWidth = width;

    layoutComponents();
    layoutPopups();

    if (veil.isVisible())
        veil.setBounds (getLocalBounds());
}

void PelmarkAudioProcessorEditor::layoutComponents()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    waitingLabel.setFloatCentre (0.5f * W, 0.46f * H, 0.7f * W, 0.055f * H, (*fonts)[mediumKerned005]);
    cancelButton.setFloatBounds (0.5f * W - 0.08f * H, 0.505f * H, 0.16f * H, 0.04f * H);
    clearButton.setFloatBounds (0.5f * W - 0.08f * H, 0.55f * H, 0.16f * H, 0.04f * H);

    topBar.setFloatBounds (0.0f, 0.0f, W, 0.18f * H);
    bottomBar.setFloatBounds (0.0f, 0.82f * H, W, 0.18f * H);

    // Hidden sections are laid out too, so switching pages needs no new layout.
    for (auto* section : sections)
        section->setFloatBounds (0.0f, 0.0f, W, H);

    if (presetBrowser != nullptr)
        presetBrowser->setFloatBounds (0.0325f * W, 0.078f * H, 0.185f * W, 0.085f * H);

    // At H = 1000, r is 22, m is 59.4 and n is 148.5. The menus' top is then 78 + 21.25 - 29.7 =
    // 69.55, which centres them a quarter of the way down the preset browser.
    const auto r = 0.022f * H, m = 2.7f * r, n = 2.5f * m;
    const auto top = 0.078f * H + 0.25f * 0.085f * H - 0.5f * m;
    previousPresetMidiMenu.setFloatBounds (0.0325f * W - 0.3f * n, top, n, m);
    setPresetMidiMenu.setFloatBounds (0.0325f * W + 0.33f * 0.185f * W, top, n, m);
    nextPresetMidiMenu.setFloatBounds (0.0325f * W + 0.185f * W - 0.5f * n, top, n, m);

    // Pinned menus were arranged for the previous size, so they are arranged again once their
    // controls have moved.
    if (topBar.midiMapToggle.getToggleState())
        arrangePinnedMenus (*this);
}

void PelmarkAudioProcessorEditor::placeCentred (juce::Component& popup, float width, float height)
{
    // A component that is not a FloatPrecisionComponent keeps its present bounds.
    if (auto* floatPopup = dynamic_cast<nimbral::ui::FloatPrecisionComponent*> (&popup))
        floatPopup->setFloatCentre ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f, width, height);
}

// Hidden popups are skipped, so one opened after a resize gets its bounds from its onOpen
// callback, which calls this again.
void PelmarkAudioProcessorEditor::layoutPopups()
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    if (settingsWindow != nullptr && settingsWindow->isVisible())
        placeCentred (*settingsWindow, 0.6f * W, 0.85f * H);
    if (aboutWindow.isVisible())
        placeCentred (aboutWindow, 0.35f * W, 0.6f * H);
    if (tunerWindow.isVisible())
        placeCentred (tunerWindow, 0.4f * W, 0.4f * H);
}

void PelmarkAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}

//==============================================================================
void PelmarkAudioProcessorEditor::connectMidiLearnRequests()
{
    const auto request = [this] (const juce::String& target, NimbralComponent* control) { startMidiLearnForControl (target, control); };

    // The panels are listed separately because each has its own callback to fill; all of them
    // receive a copy of the same handler.
    for (auto* section : std::initializer_list<PelmarkEditorSection*> {
             &bottomBar, &stompSection.overdrive, &stompSection.toneShaper, &stompSection.toneControl, &ampSection,
             &cabSection, &cabSection.firstSlotPanel, &cabSection.secondSlotPanel, &fxSection.eqPanel,
             &fxSection.limiterPanel, &fxSection.delayPanel, &fxSection.reverbPanel })
        section->onMidiLearnRequested = request;
}

void PelmarkAudioProcessorEditor::createAttachments()
{
    attachButtonToParameter (tunerMuteAttachment, parameters, ids::tunerMute, tunerWindow.muteButton);
}

void PelmarkAudioProcessorEditor::setCallbacks()
{
    // These handlers capture this editor, so they may only run while it exists.
    processor.onMonoAvailabilityChanged = [this] { applyChannelConfiguration (processor.monoAvailable.load()); };
    processor.onImpulseResponsesLoaded = [this] (bool both) { cabSection.exportButton.setEnabled (both); };
    processor.onImpulseResponseChanged[0] = [this]
    {
        cabSection.setImpulseResponseName1 (processor.getExternalImpulseResponseName (0), true);
    };
    processor.onImpulseResponseChanged[1] = [this]
    {
        cabSection.setImpulseResponseName2 (processor.getExternalImpulseResponseName (1), true);
    };
    processor.onMidiLearned = [this] (const juce::String& key) { storeLearnedMidiKey (key); };

    cancelButton.onClick = [this] { stopMidiLearn(); };
    clearButton.onClick = [this] { clearLearnedMidiKey(); };
    topBar.midiMapToggle.onClick = [this] { setMidiMapMode (topBar.midiMapToggle.getToggleState()); };

    for (auto& sectionButton : bottomBar.sectionButtons)
    {
        auto& button = sectionButton.button;
        button.onClick = [this, &button]
        {
            // Only a click of the pointer chooses the section; the radio attachment turning
            // the button on for a parameter change does not.
            if (! button.pointerClickInProgress && ! button.isMouseOver())
                return;

            // Clamped to the four pages, then stored in the processor so that the choice survives
            // closing the editor.
            processor.selectedSection = juce::jlimit (0, 3, (int) bottomBar.rawValue (ids::sectionSelection));
            updateSectionSelection();
        };
    }

    // updateSectionSelection reads selectedSection and not the parameter, so a parameter change
    // alone redraws the current page and puts the button back in step with it.
    if (bottomBar.sectionAttachment != nullptr)
        bottomBar.sectionAttachment->onChange = [this] { updateSectionSelection(); };

    tunerWindow.fineTuneSlider.onValueChange = [this]
    {
        const auto value = (float) tunerWindow.fineTuneSlider.getValue();
        // Written to the store as well as the tuner, so that refreshSelectedSection can restore it
        // later.
        store().fineTune = value;
        tunerWindow.referenceFrequency = value;
    };

    cabSection.onExportIR = [this] { exportImpulseResponse(); };
    // The editor counts slots from 1 and the processor from 0; the conversion is made where the
    // processor is called.
    cabSection.onLoadIR1 = [this] { chooseImpulseResponse (1); };
    cabSection.onLoadIR2 = [this] { chooseImpulseResponse (2); };
    cabSection.exportEqToggle.onStateChange = [this]
    {
        processor.exportThroughEqualiser = cabSection.exportEqToggle.getToggleState();
    };

    for (auto* popup : std::initializer_list<nimbral::ui::NimbralPopupWindow*> { settingsWindow.get(), &aboutWindow, &tunerWindow })
    {
        if (popup == nullptr)
            continue;

        // The popup is already visible when this runs, which layoutPopups needs in order to place
        // it.
        popup->onOpen = [this]
        {
            setVeilVisible (true);
            layoutPopups();
        };
        popup->onQuit = [this] { setVeilVisible (false); };
    }

    topBar.settingsButton.onClick = [this] { openSettings(); };
    topBar.aboutButton.onClick = [this] { showPopup (aboutWindow); };
    topBar.manualButton.onClick = [this] { openManual(); };
    bottomBar.tunerButton.onClick = [this] { showPopup (tunerWindow); };
    // A click outside a popup lands on the veil, so this one handler dismisses whatever is open.
    veil.onClick = [this] { closeAllPopups(); };
}

void PelmarkAudioProcessorEditor::addSections()
{
    for (auto* section : sections)
        addChildComponent (*section);
}

void PelmarkAudioProcessorEditor::applyChannelConfiguration (bool stereo)
{
    topBar.setStereo (stereo);
}

void PelmarkAudioProcessorEditor::addBars()
{
    // True for two or more input channels; the processor's mono-availability callback later passes
    // its own flag through the same method.
    applyChannelConfiguration (processor.getTotalNumInputChannels() > 1);
    addAndMakeVisible (topBar);
    addAndMakeVisible (bottomBar);
    createPresetBrowser();
}

void PelmarkAudioProcessorEditor::createPresetBrowser()
{
    // The store hands over a plain pointer and presetBrowser takes ownership. Without a browser
    // the three preset menus are neither bound nor added.
    presetBrowser.reset (store().createPresetManagerComponent (*this, false));
    if (presetBrowser == nullptr)
        return;

    auto& browser = *presetBrowser;
    browser.onSavePopupOpened = [this] { setVeilVisible (true); };
    browser.onDeletePopupOpened = [this] { setVeilVisible (true); };
    browser.onSavePopupClosed = [this] { setVeilVisible (false); };
    browser.onDeletePopupClosed = [this] { setVeilVisible (false); };
    browser.onPresetStateLoaded = [this] { updateSectionSelection(); };
    browser.onPreviousRightClick = [this] { previousPresetMidiMenu.setVisible (true); };
    browser.onNextRightClick = [this] { nextPresetMidiMenu.setVisible (true); };
    browser.onListRightClick = [this] { setPresetMidiMenu.setVisible (true); };
    addAndMakeVisible (browser);

    // These two targets are fixed. The third menu's target depends on the selected preset, so
    // updateSectionSelection binds it and renews it.
    bindPresetMidiMenu (previousPresetMidiMenu, MidiLearnDispatch::previousPresetTarget);
    bindPresetMidiMenu (nextPresetMidiMenu, MidiLearnDispatch::nextPresetTarget);

    for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &setPresetMidiMenu })
        addChildComponent (*menu);
}

void PelmarkAudioProcessorEditor::bindPresetMidiMenu (NimbralMidiMenu& menu, const juce::String& target)
{
    menu.target = target;
    menu.showMidiKeyText (midiManager.has_value() ? (*midiManager)->getMidiKeyText (target) : juce::String ("---"));
    // The safe pointer turns null if the menu is gone by the time learning is requested.
    menu.learnRequested = [this, target, safe = juce::Component::SafePointer<NimbralMidiMenu> (&menu)]
    {
        startMidiLearnForMenu (target, safe.getComponent());
    };

    // The old registration is removed first because a menu can be bound again to a new target;
    // otherwise it would stay listed under the previous preset as well.
    if (midiManager.has_value())
    {
        (*midiManager)->unregisterMenu (&menu);
        (*midiManager)->registerMenu (target, &menu);
    }
}

void PelmarkAudioProcessorEditor::addPopups()
{
    addChildComponent (tunerWindow);

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_VST3 || hostFacts.isVst3)
        aboutWindow.setTrademarkShown (true);

    addChildComponent (aboutWindow);

    if (isStandalone && settingsWindow != nullptr)
        addChildComponent (*settingsWindow);

    // Added last, so the learn prompt starts above the popups.
    addChildComponent (waitingLabel);
    addChildComponent (cancelButton);
    addChildComponent (clearButton);
}

void PelmarkAudioProcessorEditor::showPopup (nimbral::ui::NimbralPopupWindow& popup)
{
    // Must come before onOpen, which lays out visible popups only; in the reverse order the window
    // would open with old or empty bounds.
    popup.setVisible (true);
    popup.toFront (false);
    popup.onOpen();
    popup.popupShown();
}

//==============================================================================
int PelmarkAudioProcessorEditor::shownSection() const
{
    // Clamped on reading too, since selectedSection belongs to the processor and may hold a value
    // not set by a click here.
    return juce::jlimit (0, 3, processor.selectedSection);
}

PelmarkEditorSection* PelmarkAudioProcessorEditor::sectionAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int) sections.size()) ? sections[(size_t) index] : nullptr;
}

void PelmarkAudioProcessorEditor::updateSectionSelection()
{
    const auto s = shownSection();

    // Set without notification so that showing the state does not act as a click on the button.
    for (size_t i = 0; i < bottomBar.sectionButtons.size(); ++i)
        bottomBar.sectionButtons[i].button.setToggleState ((int) i == s, juce::dontSendNotification);

    for (size_t i = 0; i < sections.size(); ++i)
        sections[i]->setVisible ((int) i == s);

    // Must follow the visibility change, because only visible sections are refreshed.
    refreshSelectedSection();

    // The modified mark is removed so that an edited preset keeps the mapping learned under its
    // plain name.
    if (presetBrowser != nullptr)
        bindPresetMidiMenu (setPresetMidiMenu, MidiManager::presetSelectionTarget (withoutModifiedMark (presetBrowser->presetList.getText())));
}

void PelmarkAudioProcessorEditor::refreshSelectedSection()
{
    for (auto* section : sections)
        if (section->isVisible())
            section->refreshFromParameters();

    // Index 2 is the cabinet page, the third entry of sections.
    if (shownSection() == 2)
    {
        cabSection.exportButton.setEnabled (processor.isImpulseResponseExportReady());
        cabSection.setImpulseResponseName1 (processor.getExternalImpulseResponseName (0), false);
        cabSection.setImpulseResponseName2 (processor.getExternalImpulseResponseName (1), false);
        cabSection.exportEqToggle.setToggleState (processor.exportThroughEqualiser.load(), juce::dontSendNotification);
    }

    applyChannelConfiguration (processor.getTotalNumInputChannels() > 1);

    const auto fineTune = store().fineTune.load();
    // A slider sends no change for a value it already has, and otherwise sends it later, so the
    // reference frequency is also set directly on the next line.
    tunerWindow.fineTuneSlider.setValue (fineTune, juce::sendNotificationAsync);
    tunerWindow.referenceFrequency = fineTune;
}

void PelmarkAudioProcessorEditor::setVeilVisible (bool shouldBeVisible)
{
    // Requests are not counted: one call with false hides the veil however many calls asked for
    // it.
    if (veil.isVisible() == shouldBeVisible)
        return;

    veil.setVisible (shouldBeVisible);
    if (shouldBeVisible)
    {
        veil.setFloatBounds (0.0f, 0.0f, (float) getWidth(), (float) getHeight());
        // showPopup raises its window to the front, so it is either the tuner or above it; going
        // behind the tuner keeps the veil from covering the open popup.
        veil.toBehind (&tunerWindow);
    }
}

void PelmarkAudioProcessorEditor::closeAllPopups()
{
    // The processor's flags are tested as well as learning, so an armed processor is disarmed even
    // if the editor is not in learn mode.
    if (processor.learnProgramChange.load() || processor.learnController.load() || learning)
        stopMidiLearn();

    if (presetBrowser != nullptr)
    {
        // The browser's own popups are not NimbralPopupWindow members of this editor, so they are
        // closed separately from the loop below.
        if (presetBrowser->savePopupShown)
        {
            setVeilVisible (false);
            presetBrowser->closeSavePopup();
        }

        if (presetBrowser->deletePopupShown)
        {
            setVeilVisible (false);
            presetBrowser->closeDeletePopup();
        }
    }

    for (auto* popup : std::initializer_list<nimbral::ui::NimbralPopupWindow*> { settingsWindow.get(), &aboutWindow, &tunerWindow })
        if (popup != nullptr && popup->isVisible())
        {
            popup->setVisible (false);
            // Hiding the window does not by itself lower the veil; its onQuit callback does.
            popup->onQuit();
        }
}

//==============================================================================
void PelmarkAudioProcessorEditor::timerCallback()
{
    // The limiter display runs on every second tick; ampTick below halves the amplifier
    // animation's rate in the same way.
    if (++limiterTick > 1)
    {
        limiterTick = 0;

        if (fxSection.isVisible())
        {
            // Stays at zero if the limiter or the whole effects section is off, so the display
            // falls back to rest.
            float limiterReduction = 0.0f, bandReduction = 0.0f;
            if (fxSection.isOn (ids::fxLimiterOn) && fxSection.isOn (ids::fxOn))
            {
                limiterReduction = processor.limiter.takeLimiterReduction();
                bandReduction = processor.limiter.takeLowEndReduction();
            }
            fxSection.limiterPanel.showGainReduction (limiterReduction, bandReduction);
        }
    }

    if (tunerWindow.isVisible())
    {
        if (processor.tunerInputSilent.load())
        {
            tunerWindow.registerSilentTick();
        }
        else
        {
            float frequency = 0.0f;
            // With no new pitch to take, the tuner keeps its last reading; silence is reported
            // separately so that the window can react to it.
            if (processor.takeTunerPitch (frequency))
                tunerWindow.setFrequency (frequency);
        }
    }

    // Reading and clearing in one atomic step means a level written by the audio thread in between
    // is not lost, and each tick shows only what arrived since the last.
    topBar.outputMeter.setLevel (processor.outputLevel.exchange (0.0f));
    topBar.inputMeter.setLevel (processor.inputLevel.exchange (0.0f));

    if (++ampTick > 1)
    {
        ampTick = 0;

        if (ampSection.isVisible())
        {
            const auto powered = ampSection.isOn (ids::power) && ampSection.isOn (ids::ampOn);
            // Without power the animation is still stepped, with level 0, so that it can run down
            // instead of freezing.
            ampSection.stepAnimation (powered, powered ? processor.ampLevel.exchange (0.0f) : 0.0f);
        }
    }
}

//==============================================================================
void PelmarkAudioProcessorEditor::startMidiLearnForControl (const juce::String& target, NimbralComponent* control)
{
    if (target.isEmpty())
        return;

    // Control and menu exclude each other, so a learned key updates the label of the one that
    // asked.
    learnControl = control;
    learnMenu = nullptr;
    learnTarget = target;
    learning = true;

    // On/off parameters learn from program changes; other targets, including an ID with no
    // parameter, learn from controllers.
    if (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (target)) != nullptr)
        processor.learnProgramChange = true;
    else
        processor.learnController = true;

    showLearnPrompt (true);
}

void PelmarkAudioProcessorEditor::startMidiLearnForMenu (const juce::String& target, NimbralMidiMenu* menu)
{
    if (target.isEmpty())
        return;

    learnMenu = menu;
    learnControl = nullptr;
    learnTarget = target;
    learning = true;
    // Preset actions are single events, so they learn from program changes without looking up a
    // parameter.
    processor.learnProgramChange = true;

    showLearnPrompt (true);
}

void PelmarkAudioProcessorEditor::storeLearnedMidiKey (const juce::String& key)
{
    // A key still on its way when learning ended belongs to nobody.
    if (! learning || learnTarget.isEmpty() || key.isEmpty())
        return;

    // The mapping and labels are updated before stopMidiLearn, which forgets the control and menu
    // they belong to.
    if (midiManager.has_value())
        (*midiManager)->learnKey (learnTarget, key);

    if (learnControl != nullptr)
        learnControl->setMidiLabelText (key);
    if (learnMenu != nullptr)
        learnMenu->showMidiKeyText (key);

    stopMidiLearn();
}

void PelmarkAudioProcessorEditor::clearLearnedMidiKey()
{
    // learnTarget still names the target being learned, so its existing mapping is removed and
    // learning ends without a new key.
    if (midiManager.has_value() && learnTarget.isNotEmpty())
        (*midiManager)->clearMapping (learnTarget);

    stopMidiLearn();
}

// The common end of learning, whether by key, clear, cancel, veil click or closing the editor.
// learnTarget is left as it was, so it is the learning flag that makes storeLearnedMidiKey ignore
// late keys.
void PelmarkAudioProcessorEditor::stopMidiLearn()
{
    processor.learnProgramChange = false;
    processor.learnController = false;
    learning = false;

    if (learnControl != nullptr)
        learnControl->setMidiMenuPinned (false);
    // In MIDI map mode keepVisible is set, and the menu stays on screen after its key is learned.
    if (learnMenu != nullptr && ! learnMenu->keepVisible)
        learnMenu->setVisible (false);

    learnControl = nullptr;
    learnMenu = nullptr;

    showLearnPrompt (false);
}

void PelmarkAudioProcessorEditor::showLearnPrompt (bool shown)
{
    setVeilVisible (shown);
    for (auto* c : std::initializer_list<juce::Component*> { &waitingLabel, &cancelButton, &clearButton })
    {
        c->setVisible (shown);
        // Raised after the veil is shown, so the label and buttons stay above it and can be
        // clicked.
        if (shown)
            c->toFront (false);
    }
}

void PelmarkAudioProcessorEditor::setMidiMapMode (bool on)
{
    for (auto* section : sections)
        section->setMidiMenusPinned (on);
    bottomBar.setMidiMenusPinned (on);
    // Arranged after both the sections and the bottom bar have pinned their menus, so that all of
    // them are taken into account.
    if (on)
        arrangePinnedMenus (*this);

    for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &setPresetMidiMenu })
    {
        // Tells stopMidiLearn to leave the menu showing for as long as the mode lasts.
        menu->keepVisible = on;
        menu->setVisible (on);
    }

    repaint();
}

//==============================================================================
juce::File PelmarkAudioProcessorEditor::impulseResponseStartFolder (int slot) const
{
    const auto index = slot == 2 ? 1 : 0;

    // Tries this slot's last folder, then the other slot's. For slot 2 the order is index 1, then
    // 0. Empty or relative paths are passed over because a juce::File needs an absolute one.
    for (const auto& path : { processor.getExternalImpulseResponseDirectory (index),
                              processor.getExternalImpulseResponseDirectory (1 - index) })
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            return juce::File (path);

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File();
}

void PelmarkAudioProcessorEditor::chooseImpulseResponse (int slot)
{
    // Kept in a member because the dialog is asynchronous and the chooser must outlive this call;
    // choosing again replaces it.
    fileChooser = std::make_unique<juce::FileChooser> ("Choose a file to open...", impulseResponseStartFolder (slot), "*.wav", true);

    const auto safe = juce::Component::SafePointer<PelmarkAudioProcessorEditor> (this);
    launchFileChooser (*fileChooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [safe, slot] (const juce::File& result)
                       {
                           // The editor can be closed while the dialog is open, in which case the
                           // result is dropped.
                           if (safe != nullptr)
                               safe->impulseResponseChosen (result, slot);
                       });
}

void PelmarkAudioProcessorEditor::impulseResponseChosen (const juce::File& file, int slot)
{
    // Cancelling the dialog yields an empty File, which ends here.
    if (file == juce::File() || ! file.existsAsFile())
        return;

    // Only a file some format reads goes to the processor, which reads it again itself.
    if (std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file)); reader == nullptr)
        return;

    processor.loadExternalImpulseResponse (file.getFullPathName(), slot == 2 ? 1 : 0);
}

void PelmarkAudioProcessorEditor::exportImpulseResponse()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    fileChooser = std::make_unique<juce::FileChooser> ("Save IR to file", documents.isDirectory() ? documents : juce::File(),
                                                       "*.wav", true);

    const auto safe = juce::Component::SafePointer<PelmarkAudioProcessorEditor> (this);
    launchFileChooser (*fileChooser, juce::FileBrowserComponent::saveMode,
                       [safe] (const juce::File& result)
                       {
                           if (safe != nullptr)
                               safe->exportTargetChosen (result);
                       });
}

void PelmarkAudioProcessorEditor::exportTargetChosen (const juce::File& chosen)
{
    // An empty result means the dialog was cancelled, and nothing is written.
    if (chosen == juce::File() || chosen.getFileName().isEmpty())
        return;

    // Replaces or adds the extension, so "Room" and "Room.aif" both become "Room.wav".
    const auto file = chosen.withFileExtension ("wav");
    PelmarkAudioProcessor::writeImpulseResponseFile (file, processor.getImpulseResponseForExport());
}

juce::File PelmarkAudioProcessorEditor::getManualFile() const
{
    return nimbral::productDocumentsFolder (NimbralProcessorBase::productName).getChildFile ("Mr_Corvald_Manual.pdf");
}

void PelmarkAudioProcessorEditor::openManual()
{
    const auto manual = getManualFile();
    // Does nothing if the manual is not installed or no opener is set; calling an empty
    // std::function would throw.
    if (manual.existsAsFile() && openDocument != nullptr)
        openDocument (manual);
}

void PelmarkAudioProcessorEditor::openSettings()
{
    auto* service = NimbralStandaloneSettingsService::get();
    // The button can be clicked where there is no settings window or service, and it then has no
    // effect.
    if (! isStandalone || settingsWindow == nullptr || service == nullptr)
        return;

    // The selector is put into the window before it is shown, so that it opens with its content in
    // place.
    service->showDeviceSelector (*settingsWindow, NimbralDeviceSelectorRequest::forProcessor (processor, *service));
    showPopup (*settingsWindow);
}
}
