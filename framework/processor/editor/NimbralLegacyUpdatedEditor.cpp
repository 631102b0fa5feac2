/*
 * Runs the shared part of a plug-in editor: top bar, popups above a clickable veil, window size,
 * preset browser and MIDI learn, with product differences read from a form. initialiseEditor
 * builds a newer form and initialise an older one, whose save and remove panels it needs. From
 * then on resized settles the size and places the children. Popups open through showPopup, whose
 * onOpen raises the veil and lays out the overlays. MIDI learn runs from a menu to startMidiLearn,
 * then from the processor's callback to completeMidiLearn, and ends in stopMidiLearn.
 */
#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"

#include "framework/ui/state/UserFolders.h"

namespace
{
constexpr float displayFraction = 0.95f;

// Tuner window text colours of the framework palette (as the tuner builds them).
constexpr int tunerTitleEntry = 85;
constexpr int tunerCentsEntry = 86;

// Fills gaps in the form's details: an empty product name becomes the processor's name, and the
// pitch-detection credit stays on only when the form also has a tuner.
NimbralAboutDetails aboutDetailsFor (const NimbralEditorForm& form, const juce::AudioProcessor& processor)
{
    auto details = form.about;
    if (details.productName.isEmpty())
        details.productName = processor.getName();
    details.showCreditLine = details.showCreditLine && form.withTuner;
    return details;
}

// A function-local static, so the host is detected once, at the first call, and the result is
// shared by later editors in the process.
const juce::PluginHostType& hostType()
{
    static const juce::PluginHostType host;
    return host;
}
}

//==============================================================================
NimbralEditorForm NimbralEditorForm::newerProduct()
{
    return {};
}

NimbralEditorForm NimbralEditorForm::withoutMidi()
{
    NimbralEditorForm form;
    form.withTuner = false;
    form.withManual = false;
    form.withMidiLearn = false;
    form.reverbHookOrder = true;
    return form;
}

NimbralEditorForm NimbralEditorForm::olderProduct()
{
    NimbralEditorForm form;
    form.generation = Generation::older;
    form.withMidiLearn = false;
    form.withPresetBrowser = false;
    form.presetPanelsSizedByHeight = true;
    form.tuner.tunerPitchParameterId = "tuner-pitch";
    form.tuner.olderSliderForm = true;
    return form;
}

// Starts from the older form and switches parts off. The tuner settings it inherits stay set but
// have no effect, as no tuner window is built without withTuner.
NimbralEditorForm NimbralEditorForm::olderWithoutTuner()
{
    auto form = olderProduct();
    form.withTuner = false;
    form.withManual = false;
    form.presetPanelsSizedByHeight = false;
    return form;
}

NimbralEditorHostFacts NimbralEditorHostFacts::of (const juce::AudioProcessor& processor)
{
    NimbralEditorHostFacts facts;
    facts.isVst3 = processor.wrapperType == juce::AudioProcessor::wrapperType_VST3;
    facts.isStandalone = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    facts.isAbletonLive = hostType().isAbletonLive();
    facts.isCubase = hostType().isCubase() || hostType().isCubaseBridged();
    return facts;
}

//==============================================================================
NimbralLegacyUpdatedEditor::NimbralLegacyUpdatedEditor (NimbralLegacyUpdatedProcessor& p,
                                                        juce::AudioProcessorValueTreeState& tree,
                                                        Form formToUse,
                                                        std::optional<HostFacts> facts)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameters (tree),
      form (std::move (formToUse)),
      hostFacts (facts.has_value() ? *facts : HostFacts::of (p)),
      isVst3 (hostFacts.isVst3),
      isAbletonLive (hostFacts.isAbletonLive),
      isCubase (hostFacts.isCubase),
      isStandalone (hostFacts.isStandalone),
      aboutWindow (aboutDetailsFor (form, p))
{
    // Outside the standalone wrapper, or when no settings service is registered, settingsWindow
    // stays null.
    if (isStandalone)
        if (auto* service = NimbralStandaloneSettingsService::get())
            settingsWindow = service->createSettingsWindow();

    // These two panels exist exactly in the older generation. The older branch of layoutOverlays
    // and initialise use them without a null check, so creation must keep to the same condition.
    if (! isNewer())
    {
        savePanel = std::make_unique<nimbral::ui::SavePresetPanel>();
        removePanel = std::make_unique<nimbral::ui::RemovePresetPanel>();
        savePanel->setReferenceSizeFromParentHeight (form.presetPanelsSizedByHeight);
        removePanel->setReferenceSizeFromParentHeight (form.presetPanelsSizedByHeight);
    }

    if (form.withTuner)
        tunerWindow = std::make_unique<NimbralTunerWindow> (parameters, form.tuner);

    if (hasMidiLearn())
    {
        // The editor keeps its own holder of the MIDI map, which the preset menus are registered
        // with and removed from.
        midiManager = midiManagerHolderOf (processor);
        midiLearnPopup = std::make_unique<NimbralMidiLearnPopup>();

        if (auto* mono = parameters.getParameter ("mono"))
            monoAttachment = std::make_unique<juce::ButtonParameterAttachment> (*mono, monoButton, parameters.undoManager);
    }
}

NimbralLegacyUpdatedEditor::~NimbralLegacyUpdatedEditor()
{
    // Learning may still be armed: the processor's flags and callbacks go back to their idle
    // forms first, so that a key arriving later reaches nothing of this editor.
    pendingTarget.clear();
    pendingMenu = nullptr;
    processor.detachEditor();

    // The preset menus are members of this editor, so the map has to let go of their pointers
    // before they are destroyed.
    if (auto* manager = getMidiManager())
        for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &currentPresetMidiMenu })
            manager->unregisterMenu (menu);

    presetComponent.reset();
    // Declared before its button, so it has to go first by hand.
    monoAttachment.reset();
}

bool NimbralLegacyUpdatedEditor::hasMidiLearn() const noexcept
{
    return isNewer() && form.withMidiLearn;
}

//==============================================================================
juce::Rectangle<int> NimbralLegacyUpdatedEditor::mainDisplayUserArea() const
{
    // A display area given in the host facts wins over the real screen. With neither, the result
    // is empty, and the callers then skip their screen limits.
    if (hostFacts.displayUserArea.has_value())
        return *hostFacts.displayUserArea;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return {};
}

void NimbralLegacyUpdatedEditor::setInitialSize (float heightToWidthRatio)
{
    // Stored before setSize, because that call runs resized at once and the size rule there
    // divides by this ratio.
    aspectRatio = heightToWidthRatio;

    auto width = 0;
    if (auto* store = processor.getStateAndPresetManager())
        width = store->lastUIWidth.load();

    const auto area = mainDisplayUserArea();
    // A stored width is kept unless it exceeds 95% of the screen; with none stored (0) that limit
    // itself is used. On a screen 1920 wide, 1200 stays 1200, while 3000 and 0 both become 1824.
    if (! area.isEmpty())
        width = width > 0 ? juce::jmin (width, (int) (displayFraction * (float) area.getWidth()))
                          : (int) (displayFraction * (float) area.getWidth());

    setResizable (true, true);
    setResizeLimits (1000, 100, 4000, 2000);
    setSize (width, (int) ((float) width * aspectRatio));
}

int NimbralLegacyUpdatedEditor::openingWidth (int storedWidth, int minimumWidth, int maximumWidth, int maximumHeight) const
{
    auto width = storedWidth;
    if (const auto area = mainDisplayUserArea(); ! area.isEmpty())
        width = juce::jmin (width, (int) (displayFraction * (float) area.getWidth()));

    // The height limit is turned into a width through the ratio, and the tighter limit wins. With
    // ratio 0.5, a maximum width of 2000 and a maximum height of 900 the cap is 1800, so a stored
    // 2500 opens at 1800 if the screen is wide enough. minimumWidth must not exceed the cap, as
    // jlimit expects ordered limits.
    const auto widest = juce::jmin (maximumWidth, (int) ((float) maximumHeight / aspectRatio));
    return juce::jlimit (minimumWidth, widest, width);
}

// Settles on a width first and derives the height from it, so the aspect ratio holds up to
// rounding. Example with ratio 0.5: an editor of 2000 x 1000 on a 1600 x 1000 screen gets width
// 950 / 0.5 = 1900 from the height limit, then 1520 from the width limit, and ends at 1520 x 760.
void NimbralLegacyUpdatedEditor::applySizeRule()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto width = w;

    // Older products follow a shorter parent in Ableton Live only, newer ones in Cubase too.
    const auto followsParent = isNewer() ? (isAbletonLive || isCubase) : isAbletonLive;
    if (auto* parent = getParentComponent(); followsParent && parent != nullptr && parent->getHeight() < getHeight())
        width = (float) parent->getHeight() / aspectRatio;

    const auto area = mainDisplayUserArea();
    if (! area.isEmpty())
    {
        const auto maxHeight = displayFraction * (float) area.getHeight();
        if (h > maxHeight)
            width = maxHeight / aspectRatio;

        width = juce::jmin (width, displayFraction * (float) area.getWidth());
    }

    const auto newWidth = (int) width;
    const auto newHeight = (int) ((float) newWidth * aspectRatio);
    // Bounds are set only on a real difference. This ends the recursion: setBounds calls resized,
    // which comes back here and finds the size settled.
    if (newWidth != getWidth() || newHeight != getHeight())
        setBounds (getX(), getY(), newWidth, newHeight);
}

void NimbralLegacyUpdatedEditor::resized()
{
    if (getWidth() < 1)
        return;

    // A changed size comes back here at once and lays out the final size there.
    const auto before = getBounds();
    applySizeRule();
    if (getBounds() != before)
        return;

    if (! isNewer())
    {
        layoutContent();
        layoutHeaderButtons();
        layoutOverlays();
        layoutFinished();
        return;
    }

    // In this order finishInitialisation runs at every layout, whereas the other order runs it
    // once, from initialiseEditor. An override used with this form must therefore bear repeated
    // calls.
    if (form.reverbHookOrder)
    {
        finishInitialisation();
        layoutTopBar();
        layoutOverlays();
        layoutPresetManager();
    }
    else
    {
        layoutSections();
        layoutAdditionalComponents();
        layoutTopBar();
        layoutOverlays();
        layoutPresetManager();
    }

    // The preset menus lie over the browser's controls, which only now have their places.
    placePresetMidiMenus();

    // Reached only with the settled size and only in newer forms. setInitialSize reads the width
    // back when the editor is next opened.
    if (auto* store = processor.getStateAndPresetManager())
    {
        store->lastUIWidth = getWidth();
        store->lastUIHeight = getHeight();
    }
}

void NimbralLegacyUpdatedEditor::layoutTopBar()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto bar = H * topBarFraction;
    // The button height d is the unit for widths and gaps. With d = 40 the about button is 100
    // wide and the next one starts 22 after it.
    const auto d = 0.95f * bar;
    const auto y = (bar - d) / 2.0f;
    const auto gap = 0.55f * d;

    auto left = 0.02f * H;
    const auto placeFromLeft = [&] (nimbral::ui::FloatPrecisionTextButton& button, float width)
    {
        button.setFloatBounds (left, y, width, d);
        left += width + gap;
    };

    placeFromLeft (aboutButton, 2.5f * d);
    if (form.withManual)
        placeFromLeft (manualButton, 2.8f * d);
    if (showsSettings())
        placeFromLeft (settingsButton, 3.0f * d);

    auto right = W;
    const auto placeFromRight = [&] (auto& button, float width)
    {
        // The gap is taken before the button is placed, so the first one ends a gap short of the
        // window's right edge.
        right -= gap + width;
        button.setFloatBounds (right, y, width, d);
    };

    if (form.withTuner && form.showTunerButton)
        placeFromRight (tunerButton, 2.7f * d);
    if (hasMidiLearn())
    {
        // A hidden mono button takes no room, and the MIDI map button moves to the right in its
        // place. That is why a change of mono availability lays the bar out again.
        if (monoButton.isVisible())
            placeFromRight (monoButton, 2.5f * d);
        placeFromRight (midiMapButton, 3.0f * d);
    }
}

void NimbralLegacyUpdatedEditor::layoutPresetManager()
{
    // The browser is null in forms without one, and also while sizes are set before
    // initialiseTopBar has created it.
    if (presetComponent == nullptr)
        return;

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    presetComponent->setFloatBounds (0.3f * W, 0.0f, 0.4f * W, H * topBarFraction);
}

void NimbralLegacyUpdatedEditor::placeCentred (juce::Component& popup, float width, float height)
{
    const auto cx = (float) getWidth() / 2.0f;
    const auto cy = (float) getHeight() / 2.0f;

    // A popup that is not a FloatPrecisionComponent is left where it is.
    if (auto* floatPopup = dynamic_cast<nimbral::ui::FloatPrecisionComponent*> (&popup))
        floatPopup->setFloatCentre (cx, cy, width, height);
}

void NimbralLegacyUpdatedEditor::layoutOverlays()
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // 0.45 of the editor height plus 0.075 per notice line: with two lines in an editor 800 high,
    // 360 + 120 = 480.
    const auto aboutHeight = (float) aboutWindow.getNumberOfShownLines() * 0.075f * H + 0.45f * H;

    if (! isNewer())
    {
        if (showsSettings() && settingsWindow->isVisible())
            placeCentred (*settingsWindow, 1.2f * H, 0.85f * H);

        veil.setFloatBounds (0.0f, 0.0f, W, H);

        if (aboutWindow.isVisible())
            placeCentred (aboutWindow, 0.72f * H, aboutHeight);
        if (savePanel->isVisible())
            placeCentred (*savePanel, 0.64f * H, 0.4f * H);
        if (removePanel->isVisible())
            placeCentred (*removePanel, 0.64f * H, 0.32f * H);
        if (tunerWindow != nullptr && tunerWindow->isVisible())
            placeCentred (*tunerWindow, 1.6f * 0.55f * H, 0.55f * H);
        return;
    }

    // Hidden popups are passed over here and in the checks below, so a popup gets its place when
    // it opens, through its onOpen.
    if (midiLearnPopup != nullptr && midiLearnPopup->isVisible())
    {
        const auto h = 0.25f * H;
        placeCentred (*midiLearnPopup, 2.5f * h, h);
    }

    // placePresetMidiMenus reads this value afterwards, so the overlays have to be laid out before
    // the preset menus. At a height of 800 it is 36.
    sectionScale = 0.045f * H;
    for (auto* section : sections)
        if (section != nullptr)
            section->setSectionScale (sectionScale);

    if (showsSettings() && settingsWindow->isVisible())
    {
        if (form.alternativePopupProportions)
            placeCentred (*settingsWindow, 0.9f * W, 0.65f * H);
        else
            placeCentred (*settingsWindow, 0.95f * H, 0.85f * H);
    }

    veil.setFloatBounds (0.0f, 0.0f, W, H);

    if (aboutWindow.isVisible())
        placeCentred (aboutWindow, 0.45f * H * 1.6f, aboutHeight);

    if (tunerWindow != nullptr && tunerWindow->isVisible())
        placeCentred (*tunerWindow, 1.6f * 0.55f * H, 0.55f * H);
}

void NimbralLegacyUpdatedEditor::placePresetMidiMenus()
{
    if (presetComponent == nullptr || ! hasMidiLearn())
        return;

    const auto s = sectionScale;
    const auto m = 2.8f * s;
    // The menus are children of the editor while the controls belong to the browser, so the
    // browser's position is added to turn the controls' places into editor coordinates.
    const auto origin = presetComponent->getPosition().toFloat();

    // A control's exact edges in editor coordinates.
    const auto leftOf = [&origin] (const nimbral::ui::FloatBlock& block, const juce::Component& c)
    {
        return origin.x + (float) c.getX() + block.floatX;
    };
    const auto topOf = [&origin] (const nimbral::ui::FloatBlock& block, const juce::Component& c)
    {
        return origin.y + (float) c.getY() + block.floatY;
    };

    auto& previous = presetComponent->previousButton;
    auto& next = presetComponent->nextButton;
    auto& list = presetComponent->presetList;

    // With s = 36 the menu is 100.8 wide and starts 126 left of the button's right edge, so it
    // ends 25.2 short of that edge.
    previousPresetMidiMenu.setFloatBounds (leftOf (previous, previous) + previous.floatWidth - 1.25f * m,
                                           topOf (previous, previous) + 0.25f * s, m, s);
    nextPresetMidiMenu.setFloatBounds (leftOf (next, next) + next.floatWidth - 1.25f * m,
                                       topOf (next, next) + 0.25f * s, m, s);
    currentPresetMidiMenu.setFloatBounds (leftOf (list, list) + 0.25f * m, topOf (list, list) + 0.25f * s, m, s);
}

//==============================================================================
void NimbralLegacyUpdatedEditor::initialiseEditor()
{
    // This order lays out the sections and loads the state before the callbacks are set, and
    // leaves finishInitialisation to the resized call at its end. The sections' learn requests are
    // not connected here.
    if (form.reverbHookOrder)
    {
        createEditorComponents();
        addSections();
        createAttachments();
        initialiseTopBar();
        layoutSections();
        refreshFromState();
        setCallbacks();
        resized();
        return;
    }

    createEditorComponents();
    addSections();
    createAttachments();
    initialiseTopBar();
    setCallbacks();

    // Runs after addSections, as it replaces the sections' default do-nothing handler. Menus read
    // the handler when clicked, so ones registered earlier use it too.
    for (auto* section : sections)
        if (section != nullptr)
            section->onMidiLearnRequested = [this] (const juce::String& target, NimbralMidiMenu* menu)
            {
                // Switch parameters learn a program change, other parameters a controller.
                startMidiLearn (target, menu, isSwitchParameter (target));
            };

    finishInitialisation();
    refreshFromState();

    // The size was set before the top bar and the preset browser existed.
    resized();
}

void NimbralLegacyUpdatedEditor::initialiseTopBar()
{
    installCommonCallbacks();
    installTopBarCallbacks();

    addHeaderButtons();

    if (hasMidiLearn())
    {
        addAndMakeVisible (midiMapButton);
        addChildComponent (monoButton);
        monoButton.setVisible (processor.monoAvailable.load());
    }

    // JUCE draws later children in front, so popups added after the header buttons lie over them.
    addPopups();

    if (auto* store = processor.getStateAndPresetManager(); store != nullptr && form.withPresetBrowser)
    {
        // The store returns a plain pointer and presetComponent takes ownership. The null check
        // below covers a store that creates none.
        presetComponent.reset (store->createPresetManagerComponent (*this, true));

        if (presetComponent != nullptr)
        {
            installPresetBrowserCallbacks();
            addAndMakeVisible (*presetComponent);

            if (hasMidiLearn())
            {
                // The third menu is not registered here, because its target depends on the current
                // preset; onPresetChanged does it.
                registerMidiMenu (previousPresetMidiMenu, MidiLearnDispatch::previousPresetTarget);
                registerMidiMenu (nextPresetMidiMenu, MidiLearnDispatch::nextPresetTarget);
            }
        }
    }

    // Added after the browser so that the menus lie in front of the controls they cover.
    if (hasMidiLearn())
        for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &currentPresetMidiMenu })
            addChildComponent (*menu);
}

// For older forms only: the save and remove panels are used without a check and exist in no other
// form.
void NimbralLegacyUpdatedEditor::initialise()
{
    installCommonCallbacks();

    savePanel->onSave = [this] (const juce::String& name) { savePreset (name); };
    removePanel->onRemove = [this] { removeCurrentPreset(); };

    addHeaderButtons();

    addPopups();
    resized();
}

void NimbralLegacyUpdatedEditor::addHeaderButtons()
{
    addAndMakeVisible (aboutButton);
    if (form.withTuner && form.showTunerButton)
        addAndMakeVisible (tunerButton);
    if (showsSettings())
        addAndMakeVisible (settingsButton);
    if (form.withManual)
        addAndMakeVisible (manualButton);
}

void NimbralLegacyUpdatedEditor::addPopups()
{
    // The veil goes in first, which keeps it behind the popups but in front of the header buttons
    // added earlier.
    addChildComponent (veil);
    addChildComponent (aboutWindow);
    aboutWindow.setVstLineShown (isVst3);

    if (tunerWindow != nullptr)
        addChildComponent (*tunerWindow);
    if (savePanel != nullptr)
        addChildComponent (*savePanel);
    if (removePanel != nullptr)
        addChildComponent (*removePanel);
    if (midiLearnPopup != nullptr)
        addChildComponent (*midiLearnPopup);
    if (showsSettings())
        addChildComponent (*settingsWindow);
}

void NimbralLegacyUpdatedEditor::installCommonCallbacks()
{
    veil.onClick = [this] { closeAllPopups(); };

    const auto veilFollows = [this] (nimbral::ui::NimbralPopupWindow& popup)
    {
        // The layout has to follow the opening, as layoutOverlays ignores popups while they are
        // hidden.
        popup.onOpen = [this]
        {
            veil.setVisible (true);
            layoutOverlays();
        };
        popup.onQuit = [this] { veil.setVisible (false); };
    };

    veilFollows (aboutWindow);
    aboutButton.onClick = [this] { showPopup (aboutWindow); };

    if (showsSettings())
    {
        veilFollows (*settingsWindow);
        settingsButton.onClick = [this] { openSettings(); };
    }

    manualButton.onClick = [this] { openManual(); };

    if (tunerWindow != nullptr)
    {
        veilFollows (*tunerWindow);

        // Wraps the veil handler just installed instead of replacing it, so veilFollows must run
        // before this. The moved handler lives on in the new one's capture.
        auto open = std::move (tunerWindow->onOpen);
        tunerWindow->onOpen = [this, open]
        {
            open();
            // Lets the audio thread start collecting tuner input; onQuit stops it again, so a
            // closed tuner costs almost nothing.
            processor.tunerVisible = true;
            tunerWindow->setMuteState (processor.tunerMuted.load());
        };

        auto quit = std::move (tunerWindow->onQuit);
        tunerWindow->onQuit = [this, quit]
        {
            quit();
            processor.tunerVisible = false;
        };

        tunerWindow->onMuteChanged = [this] (bool muted) { processor.tunerMuted = muted; };
        tunerButton.onClick = [this] { showPopup (*tunerWindow); };
    }

    // The casts give the three pointer types one common base, which the braced list needs. A null
    // pointer stays null and is skipped.
    for (auto* panel : { static_cast<nimbral::ui::NimbralPopupWindow*> (savePanel.get()),
                         static_cast<nimbral::ui::NimbralPopupWindow*> (removePanel.get()),
                         static_cast<nimbral::ui::NimbralPopupWindow*> (midiLearnPopup.get()) })
        if (panel != nullptr)
            veilFollows (*panel);
}

void NimbralLegacyUpdatedEditor::installTopBarCallbacks()
{
    if (! hasMidiLearn())
        return;

    midiMapButton.onClick = [this] { setMidiMenusVisible (midiMapButton.getToggleState()); };

    midiLearnPopup->onCancel = [this] { stopMidiLearn(); };
    midiLearnPopup->onClear = [this]
    {
        // The mapping is cleared before stopMidiLearn, which empties pendingTarget.
        if (auto* manager = getMidiManager(); manager != nullptr && pendingTarget.isNotEmpty())
            manager->clearMapping (pendingTarget);
        stopMidiLearn();
    };

    // Both processor callbacks capture this editor, so they must not outlive it; the destructor's
    // detachEditor call resets them.
    processor.onMonoAvailabilityChanged = [this]
    {
        monoButton.setVisible (processor.monoAvailable.load());
        layoutTopBar();
    };

    processor.onMidiLearned = [this] (const juce::String& key) { completeMidiLearn (key); };
}

void NimbralLegacyUpdatedEditor::installPresetBrowserCallbacks()
{
    auto& browser = *presetComponent;
    browser.onSavePopupOpened = [this] { veil.setVisible (true); };
    browser.onDeletePopupOpened = [this] { veil.setVisible (true); };
    browser.onSavePopupClosed = [this] { veil.setVisible (false); };
    browser.onDeletePopupClosed = [this] { veil.setVisible (false); };
    browser.onPresetStateLoaded = [this] { onPresetChanged(); };

    if (hasMidiLearn())
    {
        browser.onPreviousRightClick = [this] { previousPresetMidiMenu.setVisible (true); };
        browser.onNextRightClick = [this] { nextPresetMidiMenu.setVisible (true); };
        browser.onListRightClick = [this] { currentPresetMidiMenu.setVisible (true); };
    }
}

//==============================================================================
void NimbralLegacyUpdatedEditor::showPopup (nimbral::ui::NimbralPopupWindow& popup)
{
    // Visible first, because onOpen lays out only visible popups; popupShown comes last, when the
    // popup has its place and size.
    popup.setVisible (true);
    popup.onOpen();
    popup.popupShown();
}

void NimbralLegacyUpdatedEditor::showSavePanel()
{
    if (savePanel != nullptr)
        showPopup (*savePanel);
}

void NimbralLegacyUpdatedEditor::showRemovePanel()
{
    if (removePanel != nullptr)
        showPopup (*removePanel);
}

void NimbralLegacyUpdatedEditor::openSettings()
{
    auto* service = NimbralStandaloneSettingsService::get();
    if (! showsSettings() || service == nullptr)
        return;

    // The service puts the device selector into the window before it is shown, anew at each
    // opening.
    service->showDeviceSelector (*settingsWindow, NimbralDeviceSelectorRequest::forProcessor (processor, *service));
    showPopup (*settingsWindow);
}

void NimbralLegacyUpdatedEditor::closeAllPopups()
{
    const auto close = [] (nimbral::ui::NimbralPopupWindow* popup)
    {
        // Only an open popup is closed, so onQuit does not run for ones that were never shown.
        if (popup != nullptr && popup->isVisible())
        {
            popup->setVisible (false);
            popup->onQuit();
        }
    };

    close (&aboutWindow);
    close (settingsWindow.get());

    // Closed through stopMidiLearn rather than close, so that the processor is disarmed along with
    // the popup.
    if (midiLearnPopup != nullptr && midiLearnPopup->isVisible())
        stopMidiLearn();

    close (tunerWindow.get());
    close (savePanel.get());
    close (removePanel.get());

    onPopupsClosed();

    // The browser handles its own save and delete popups, so they are closed through it and the
    // veil is lowered here.
    if (presetComponent != nullptr)
    {
        if (presetComponent->savePopupShown)
        {
            veil.setVisible (false);
            presetComponent->closeSavePopup();
        }

        if (presetComponent->deletePopupShown)
        {
            veil.setVisible (false);
            presetComponent->closeDeletePopup();
        }
    }
}

//==============================================================================
bool NimbralLegacyUpdatedEditor::isSwitchParameter (const juce::String& parameterID) const
{
    // An unknown ID gives a null parameter, the cast of null stays null, and the answer is false.
    return dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (parameterID)) != nullptr;
}

void NimbralLegacyUpdatedEditor::startMidiLearn (const juce::String& target, NimbralMidiMenu* menu, bool learnProgramChange)
{
    if (target.isEmpty() || midiLearnPopup == nullptr)
        return;

    // The target is stored before the processor is armed, since completeMidiLearn ignores a key
    // that finds no target. Exactly one of the two flags ends up set.
    pendingMenu = menu;
    pendingTarget = target;
    processor.learnProgramChange = learnProgramChange;
    processor.learnController = ! learnProgramChange;

    showPopup (*midiLearnPopup);
}

void NimbralLegacyUpdatedEditor::stopMidiLearn()
{
    // Disarmed first, so that no further key is asked for while the rest is put away.
    processor.learnProgramChange = false;
    processor.learnController = false;

    // In MIDI MAP mode every menu stays on screen, the one just used included.
    if (pendingMenu != nullptr && ! pendingMenu->keepVisible)
        pendingMenu->setVisible (false);

    pendingMenu = nullptr;
    pendingTarget.clear();

    if (midiLearnPopup != nullptr)
    {
        midiLearnPopup->setVisible (false);
        midiLearnPopup->onQuit();
    }
}

void NimbralLegacyUpdatedEditor::completeMidiLearn (const juce::String& key)
{
    // A key that arrives after cancelling finds an empty target and is dropped.
    if (pendingTarget.isEmpty())
        return;

    if (auto* manager = getMidiManager())
        manager->learnKey (pendingTarget, key);

    if (pendingMenu != nullptr)
        pendingMenu->showMidiKeyText (key);

    // Comes last because it clears the target and menu used above.
    stopMidiLearn();
}

void NimbralLegacyUpdatedEditor::registerMidiMenu (NimbralMidiMenu& menu, const juce::String& target)
{
    auto* manager = getMidiManager();

    menu.target = target;
    menu.showMidiKeyText (manager != nullptr ? manager->getMidiKeyText (target) : juce::String ("---"));
    menu.learnRequested = [this, target, safeMenu = juce::Component::SafePointer<NimbralMidiMenu> (&menu)]
    {
        // The preset targets learn a program change, hence the fixed true.
        startMidiLearn (target, safeMenu.getComponent(), true);
    };

    if (manager != nullptr)
    {
        // A menu stands for one target: the preset menu moves with the current preset.
        manager->unregisterMenu (&menu);
        manager->registerMenu (target, &menu);
    }
}

void NimbralLegacyUpdatedEditor::setMidiMenusVisible (bool shouldBeVisible)
{
    for (auto* section : sections)
        if (section != nullptr)
            section->setMidiMenusVisible (shouldBeVisible);

    for (auto* menu : { &previousPresetMidiMenu, &nextPresetMidiMenu, &currentPresetMidiMenu })
    {
        menu->keepVisible = shouldBeVisible;
        menu->setVisible (shouldBeVisible);
    }
}

void NimbralLegacyUpdatedEditor::onPresetChanged()
{
    refreshFromState();

    if (presetComponent == nullptr || ! hasMidiLearn())
        return;

    if (auto* store = processor.getStateAndPresetManager())
    {
        auto name = store->getCurrentPresetName();
        // The star is cut only while the preset is modified: a modified "Lead*" becomes "Lead",
        // but an unmodified preset whose own name ends in a star keeps it.
        if (store->isPresetModified() && name.endsWithChar ('*'))
            name = name.dropLastCharacters (1);

        registerMidiMenu (currentPresetMidiMenu, MidiManager::presetSelectionTarget (name));
    }
}

//==============================================================================
juce::File NimbralLegacyUpdatedEditor::getManualFile() const
{
    const auto product = processor.getName();
    // Spaces become underscores in the file name only: "My Amp" gives "My_Amp_Manual.pdf", while
    // the folder is looked up by the unchanged name.
    return nimbral::productDocumentsFolder (product).getChildFile (product.replaceCharacter (' ', '_') + "_Manual.pdf");
}

void NimbralLegacyUpdatedEditor::openManual()
{
    // Without the file or an opener the click does nothing.
    const auto manual = getManualFile();
    if (manual.existsAsFile() && openDocument != nullptr)
        openDocument (manual);
}

void NimbralLegacyUpdatedEditor::setAboutExtraLine (const juce::String& text)
{
    aboutWindow.setExtraLine (text);
}

void NimbralLegacyUpdatedEditor::setTheme (bool dark)
{
    // The palette switches first, as the tuner label colours below are read from it. Labels store
    // the colour they are given, so they have to be set again.
    palette->applyThemeSet (dark);

    aboutWindow.setMakerLogo (dark ? "nimbral_logo_bright" : "nimbral_logo_dark");
    aboutWindow.refreshColours();

    if (tunerWindow != nullptr)
    {
        tunerWindow->tunerLabel.setColour (juce::Label::textColourId, (*palette)[tunerTitleEntry]);
        tunerWindow->flatLabel.setColour (juce::Label::textColourId, (*palette)[tunerCentsEntry]);
        tunerWindow->sharpLabel.setColour (juce::Label::textColourId, (*palette)[tunerCentsEntry]);
        tunerWindow->repaint();
    }

    for (auto* panel : { static_cast<nimbral::ui::PresetPopupPanel*> (savePanel.get()),
                         static_cast<nimbral::ui::PresetPopupPanel*> (removePanel.get()) })
        if (panel != nullptr)
            panel->refreshColours();

    aboutWindow.repaint();
    if (settingsWindow != nullptr)
        settingsWindow->repaint();
}

void NimbralLegacyUpdatedEditor::updateTunerDisplay()
{
    if (tunerWindow == nullptr || ! tunerWindow->isVisible())
        return;

    // In silence no block is taken; one that is ready stays with the display until the input
    // returns.
    if (processor.tunerInputSilent.load())
    {
        tunerWindow->registerSilentTick();
        return;
    }

    float frequency = 0.0f;
    // Takes at most one block per call. A result of -1, meaning no pitch, is passed on to the
    // window as it is.
    if (processor.takeTunerPitch (frequency))
        tunerWindow->setFrequency (frequency);
}

void NimbralLegacyUpdatedEditor::nudgeVst3Layout()
{
    // Not before the host has put the editor in its window: until the view is attached, the
    // VST3 wrapper runs the editor's messages and timers on a thread of its own, and a resize
    // there would call the host's frame from that thread while the host builds its window.
    if (! isVst3 || vst3NudgeDone || getPeer() == nullptr)
        return;

    // Set before the resizing, which runs resized at once, so a call arriving from there finds the
    // nudge already done.
    vst3NudgeDone = true;
    const auto width = getWidth();
    // JUCE calls resized only when the size really changes, so the width takes a detour and
    // returns. From 1000 with ratio 0.5 the sizes asked for are 1001 x 500, 999 x 499 and 1000 x
    // 500.
    for (auto w : { width + 1, width - 1, width })
        setSize (w, (int) ((float) w * aspectRatio));
}
