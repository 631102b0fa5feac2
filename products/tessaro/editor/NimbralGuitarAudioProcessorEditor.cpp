// Tessaro's editor: construction and teardown, size and layout, the attachments and the
// hooks. The flows that run after construction (refresh, snapshots, timer, theme, tone
// matching, export, presets) are in NimbralGuitarAudioProcessorEditorFlows.cpp.

#include "products/tessaro/editor/NimbralGuitarAudioProcessorEditor.h"

#include "framework/ui/OpenGLSupport.h"

#include "TessaroImageData.h"

#include <map>

namespace tessaro
{
namespace
{
NimbralEditorForm tessaroForm()
{
    // The older widget generation's colours for the base's popups: chosen before the base
    // builds the first widget that holds the framework palette.
    nimbral::ui::ColourPalette::selectTable (nimbral::ui::ColourPalette::Table::older);

    auto form = NimbralEditorForm::olderProduct();
    // The preset bar has its own tuner button.
    form.showTunerButton = false;
    form.about.version = TESSARO_VERSION_STRING;
    form.about.productImages = { NIMBRAL_EMBEDDED_FILES (TessaroImageData) };
    return form;
}

/** The about window's second notice line: the cabinet partner's trademarks. */
const char* const partnerTrademarkNotice = "BRENNIC and the Brennic shield are trademarks of Brennic Audio,\n"
                                           "used with its permission.";

/** The attachments in creation order: runs of one kind (slider or button) and their IDs. */
struct AttachmentRun
{
    bool slider;
    std::vector<const char*> parameterIDs;
};

const std::vector<AttachmentRun>& attachmentRuns()
{
    static const std::vector<AttachmentRun> runs {
        { false, { "monoOn" } },
        { false, { "inputSectionOn", "preampSectionOn", "eqSectionOn", "modFXSectionOn", "timeFXSectionOn", "irSectionOn",
                   "outputSectionOn" } },
        { false, { "inputSmooth", "inputNormal", "inputHot", "inputGateOn" } },
        { true, { "inputGain", "inputGateThreshold", "inputGateAttack", "inputGateRelease", "inputFilter", "inputFilterSlope" } },
        { true, { "preampGain", "screamTone", "screamGain", "screamLevel" } },
        { false, { "screamOn" } },
        { true, { "screamAmount", "bruteBass", "bruteTreble", "bruteLevel" } },
        { false, { "bruteOn" } },
        { true, { "bruteAmount" } },
        { false, { "fuzzOn", "fuzzBrightOn" } },
        { true, { "fuzzGain", "fuzzAmount", "pushComp" } },
        { false, { "pushOn" } },
        { true, { "pushAmount", "formLow", "formMid", "formHigh", "preampMix", "preampHighPassFilter", "preampLowPassFilter" } },
        { false, { "powerampFlat", "powerampStudio", "powerampLive" } },
        { true, { "resonance", "presence", "pwrAmpHot" } },
        { false, { "preamp1G2", "preamp2G2", "preamp3G2", "preamp4G2", "preamp5G2" } },
        { true, { "preampOutputGain" } },
        { true, { "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain", "eq1Q", "eq2Q", "eq3Q", "eq4Q", "eq1Frequency", "eq2Frequency",
                  "eq3Frequency", "eq4Frequency", "eqOutGain" } },
        { false, { "flangerOn", "chorusOn", "phaserOn" } },
        { true, { "flangerTime", "flangerDepth" } },
        { false, { "flangerRateMode" } },
        { true, { "flangerRate", "flangerRateNote", "flangerFeedback", "flangerMix", "chorusTime", "chorusDepth" } },
        { false, { "chorusRateMode" } },
        { true, { "chorusRate", "chorusRateNote", "chorusFeedback", "chorusMix", "phaserCenter", "phaserDepth" } },
        { false, { "phaserRateMode" } },
        { true, { "phaserRate", "phaserRateNote", "phaserFeedback", "phaserMix" } },
        { false, { "delayOn", "reverbOn", "delayMode", "reverbMode", "revActiveIR" } },
        { true, { "delayMix", "reverbMix" } },
        { false, { "delayTimeMode" } },
        { true, { "delayNote", "delayTime", "delaySlapbackTime", "delayFeedback" } },
        { false, { "echoTimeMode" } },
        { true, { "echoNote", "echoTime", "echoFeedback", "echoSpace", "algorithmRevSize", "algorithmRevWidth",
                  "algorithmRevDamping" } },
        { false, { "outputBassCompOn" } },
        { true, { "outputBassCompLevel" } },
        { false, { "outputLimiterOn" } },
        { true, { "outputLimiterThreshold", "outputLimiterRelease", "outputLevel" } },
        { false, { "toneMatchingOn" } },
        { true, { "toneMatchingAmount" } },
        { false, { "test1", "irOn1", "irOn2", "irOn3", "irOn4" } },
        { true, { "tessaro" } },
    };
    return runs;
}

/** The IDs each section's reset buttons restore, in restore order. */
const std::array<std::vector<const char*>, NimbralGuitarAudioProcessorEditor::numListedSections>& sectionParameterLists()
{
    static const std::array<std::vector<const char*>, NimbralGuitarAudioProcessorEditor::numListedSections> lists { {
        { "inputGain", "inputSmooth", "inputNormal", "inputHot", "inputGateOn", "inputGateThreshold", "inputGateAttack",
          "inputGateRelease", "inputFilter", "inputFilterSlope" },
        { "preampGain", "screamGain", "screamTone", "screamLevel", "screamOn", "screamAmount", "bruteBass", "bruteTreble",
          "bruteLevel", "bruteOn", "bruteAmount", "fuzzOn", "fuzzGain", "fuzzBrightOn", "fuzzAmount", "pushComp", "pushOn",
          "pushAmount", "formLow", "formMid", "formHigh", "preampMix", "preampHighPassFilter", "preampLowPassFilter", "preamp",
          "preamp1G2", "preamp2G2", "preamp3G2", "preamp4G2", "preampOutputGain" },
        { "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain", "eq1Q", "eq2Q", "eq3Q", "eq4Q", "eq1Frequency", "eq2Frequency",
          "eq3Frequency", "eq4Frequency", "eq1Type", "eq2Type", "eq3Type", "eq4Type", "eqOutGain" },
        { "flangerOn", "chorusOn", "phaserOn", "flangerTime", "flangerDepth", "flangerRate", "flangerFeedback", "flangerMix",
          "chorusTime", "chorusDepth", "chorusRate", "chorusFeedback", "chorusMix", "phaserCenter", "phaserDepth",
          "phaserRate", "phaserFeedback", "phaserMix" },
        { "delayOn", "reverbOn", "delayMode", "reverbMode", "delayMix", "reverbMix", "echoTimeMode", "echoTime", "echoNote",
          "echoFeedback", "echoSpace", "delayType", "delayTimeMode", "delayTime", "delayNote", "delaySlapbackTime",
          "delayFeedback", "algorithmRevSize", "algorithmRevWidth", "algorithmRevDamping", "revActiveIR" },
        { "powerampFlat", "powerampStudio", "powerampLive", "resonance", "presence", "pwrAmpHot", "ir1ActiveNo",
          "ir2ActiveNo", "ir3ActiveNo", "ir4ActiveNo", "irXValue", "irYValue", "test1", "irOn1", "irOn2", "irOn3", "irOn4" },
        { "outputBassCompOn", "outputBassCompLevel", "outputLimiterOn", "outputLimiterThreshold", "outputLimiterRelease",
          "outputLevel", "toneMatchingOn", "toneMatchingAmount" },
    } };
    return lists;
}
}

//==============================================================================
NimbralGuitarAudioProcessorEditor::NimbralGuitarAudioProcessorEditor (NimbralGuitarAudioProcessor& p,
                                                                      std::optional<HostFacts> facts)
    : NimbralLegacyUpdatedEditor (p, p.parameters, tessaroForm(), facts),
      tessaroProcessor (p),
      presets (p),
      timeFXSection (p.hostIsFlStudio),
      sections { &inputSection, &preampSection, &eqSection, &modFXSection, &timeFXSection, &tessaroSection, &irSection,
                 &outputSection },
      listedSections { &inputSection, &preampSection, &eqSection, &modFXSection, &timeFXSection, &irSection, &outputSection }
{
    for (size_t list = 0; list < sectionParameterLists().size(); ++list)
        for (const auto* id : sectionParameterLists()[list])
            sectionParameterIds[list].add (id);

    onPresetNameRefused = [safe = juce::Component::SafePointer<NimbralGuitarAudioProcessorEditor> (this)] (const juce::String&)
    {
        if (safe != nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                    "A preset name must not be empty and must not contain \"*\", "
                                                    "\"/\", \"\\\", \"..\" or control characters.",
                                                    "OK", safe.getComponent());
    };

    // A preset's parameters replace the tree's: everything the attachments do not drive
    // follows.
    presets.onStateReplaced = [this] { refreshFromState(); };

    // This editor's look for its own children; JUCE's default while it lives, for what is
    // drawn outside the editor's tree (menus, the chooser's own window).
    setLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // Opening refreshes from the state as it stands: an earlier restore needs no second one.
    tessaroProcessor.stateRestored = false;

    createAttachments();
    connectCallbacks();
    addEditorComponents();
    setInitialSize();
    refreshFromState();
    rebuildPresetList();
    startValuesSnapshot = tessaroProcessor.parameters.copyState();
    takePresetValuesSnapshot();

    // The standalone program adds the editor to its window only after construction; the
    // first layout there attaches the context.
    attachOpenGLContext();

    startTimer (timerIntervalMs);

    // Header buttons (ABOUT, SETTINGS in the standalone program, MANUAL), the veil and the
    // popups, over everything added so far.
    initialise();
    setAboutExtraLine (partnerTrademarkNotice);

    tessaroProcessor.setEditorInterface (this);
}

NimbralGuitarAudioProcessorEditor::~NimbralGuitarAudioProcessorEditor()
{
    stopTimer();
    tessaroProcessor.setEditorInterface (nullptr);
    topSection.presetList.removeListener (this);

    setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    openGLContext.detach();

    // Every attachment goes before the control it is attached to, last first.
    for (auto slot = attachments.rbegin(); slot != attachments.rend(); ++slot)
    {
        slot->slider.reset();
        slot->button.reset();
    }
    attachments.clear();

    irFileChooser.reset();
}

float NimbralGuitarAudioProcessorEditor::raw (const char* parameterID) const
{
    // From the parameter itself, not the tree's copy: a control's callback that runs while the
    // parameter tells its listeners of a change (host automation on this thread reaches the
    // attachments before the tree) must see the new value.
    if (auto* parameter = tessaroProcessor.parameters.getParameter (parameterID))
        return parameter->convertFrom0to1 (parameter->getValue());
    return 0.0f;
}

//==============================================================================
void NimbralGuitarAudioProcessorEditor::createAttachments()
{
    std::map<juce::String, juce::Component*> controls;
    const auto collect = [&controls] (const ParameterBindings& bindings)
    {
        for (const auto& binding : bindings)
            controls[binding.parameterID] = binding.control;
    };
    collect (topSection.parameterBindings());
    collect (inputSection.parameterBindings());
    collect (preampSection.parameterBindings());
    collect (eqSection.parameterBindings());
    collect (modFXSection.parameterBindings());
    collect (timeFXSection.parameterBindings());
    collect (irSection.parameterBindings());
    collect (outputSection.parameterBindings());
    collect (tessaroSection.parameterBindings());

    auto& tree = tessaroProcessor.parameters;
    for (const auto& run : attachmentRuns())
        for (const auto* id : run.parameterIDs)
        {
            AttachmentSlot slot;
            const auto control = controls.find (id);
            if (control != controls.end() && tree.getParameter (id) != nullptr)
            {
                if (auto* slider = dynamic_cast<juce::Slider*> (control->second); slider != nullptr && run.slider)
                    slot.slider = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, *slider);
                else if (auto* button = dynamic_cast<juce::Button*> (control->second); button != nullptr && ! run.slider)
                    slot.button = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id, *button);
            }
            attachments.push_back (std::move (slot));
        }

    // The pad sets both coordinates itself; its attachments send no first update (the
    // refresh places the puck).
    auto* y = tree.getParameter ("irYValue");
    auto* x = tree.getParameter ("irXValue");
    if (x != nullptr && y != nullptr)
        irSection.pad.attachParameters (*x, *y);
}

//==============================================================================
void NimbralGuitarAudioProcessorEditor::connectCallbacks()
{
    auto& p = tessaroProcessor;

    // Preset bar.
    topSection.onPresetStep = [this] (bool next) { stepPreset (next); };
    topSection.onThemeChanged = [this] (bool dark) { setThemeDark (dark); };
    topSection.onTuner = [this]
    {
        if (tunerWindow != nullptr)
            showPopup (*tunerWindow);
    };
    topSection.onSave = [this] { showSavePanel(); };
    topSection.onRemove = [this] { showRemovePanel(); };
    topSection.onRecall = [this] { recallStartValues(); };
    topSection.onUndo = [this] { undoWholeState(); };
    topSection.connectCallbacks();

    // The reset buttons of each listed section restore that section's list.
    for (size_t i = 0; i < listedSections.size(); ++i)
    {
        auto& section = *listedSections[i];
        section.onStartValues = [this, i] { restoreSectionValues (sectionParameterIds[i], startValuesSnapshot, true); };
        section.onPresetValues = [this, i] { restoreSectionValues (sectionParameterIds[i], presetValuesSnapshot, true); };
        section.onUndo = [this, i]
        {
            const auto snapshot = undoSnapshot;
            restoreSectionValues (sectionParameterIds[i], snapshot, false);
        };
    }

    inputSection.onFilterChanged = [&p] { p.updateInputFilter(); };
    inputSection.onGateChanged = [&p] { p.updateInputGate(); };
    inputSection.connectCallbacks();

    preampSection.onModelSelected = [this] (int model)
    {
        setParameterFromEditor ("preamp", (float) model);
        repaint();
    };
    preampSection.onAccentChange = [this] (int model) { selectAccentSet (model); };
    preampSection.onScreamToneChanged = [&p] { p.updateScreamFilters(); };
    preampSection.onFuzzBrightChanged = [&p] { p.updateFuzzBrightImpulseResponse(); };
    preampSection.onBruteToneChanged = [&p] { p.updateBruteFilters(); };
    preampSection.onPreampFiltersChanged = [&p] { p.updatePreampFilters(); };
    preampSection.onPushChanged = [&p] { p.updatePushPedal(); };
    preampSection.onDriveChanged = [this, &p]
    {
        p.updatePreampGainImpulseResponses();
        repaint();
    };
    preampSection.connectCallbacks();

    eqSection.onBandTypeChosen = [this] (int band, int type) { setEqBandType (band, (float) type); };
    eqSection.onBandChanged = [this, &p] (int band)
    {
        p.updateEqBand (band);
        eqSection.eqView.repaint();
    };
    eqSection.eqView.onResized = [this] { renderAnalyserPaths(); };
    eqSection.connectCallbacks();

    auto& toneMatch = eqSection.toneMatchPanel;
    toneMatch.onAmountChanged = [this, &p]
    {
        p.updateToneMatchFilter();
        updateToneMatchCurve();
    };
    toneMatch.onToneMatchToggled = [this] { updateToneMatchingShown(); };
    toneMatch.onTargetChosen = [this] (int target) { selectToneMatchTarget (target); };
    toneMatch.onGetTone = [this] { startToneCapture(); };
    toneMatch.onDone = [this] { stopToneCapture(); };
    toneMatch.onReset = [this] { resetToneCapture(); };
    toneMatch.onMatch = [this] { finishToneCapture(); };
    toneMatch.connectCallbacks();

    modFXSection.onFlangerChanged = [&p] { p.updateFlanger(); };
    modFXSection.onChorusChanged = [&p] { p.updateChorus(); };
    modFXSection.onPhaserChanged = [&p] { p.updatePhaser(); };
    modFXSection.connectCallbacks();

    timeFXSection.onExternalReverbSwitched = [this] (bool useExternal) { setParameterFromEditor ("revActiveIR", useExternal ? 1.0f : 0.0f); };
    timeFXSection.onDelayTypeChosen = [&p] (int type) { p.setParameterNotifyingHost ("delayType", (float) type); };
    timeFXSection.onReverbFileLoaded = [&p] (const juce::File& file) { return p.loadReverbImpulseResponseFile (file.getFullPathName()); };
    timeFXSection.onEchoChanged = [&p] { p.updateEcho(); };
    timeFXSection.onDelayChanged = [&p] { p.updateDelay(); };
    timeFXSection.onAlgorithmicReverbChanged = [&p] { p.updateAlgorithmicReverb(); };
    timeFXSection.onStockReverbChosen = [&p] (int index)
    {
        // Before the host or the audio device has prepared the processor there is no rate
        // to load a response at.
        if (p.currentSampleRate.load() > 0)
            p.selectStockReverbImpulseResponse (index);
    };
    timeFXSection.connectCallbacks();

    irSection.onExport = [this] { exportMixedImpulseResponse(); };
    irSection.onPowerAmpChanged = [&p] { p.updatePowerAmpFilters(); };
    irSection.onImpulseResponseChosen = [&p] (int slot, int entry) { p.selectCabinetImpulseResponse (slot, entry); };
    irSection.onCustomImpulseResponseLoaded = [&p] (int slot, const juce::File& file)
    {
        return p.loadCabinetImpulseResponseFile (slot, file.getFullPathName());
    };
    irSection.connectCallbacks();

    outputSection.onTightChanged = [&p] { p.updateTightCompressor(); };
    outputSection.onLimiterChanged = [&p] { p.updateOutputLimiter(); };
    outputSection.connectCallbacks();

    tessaroSection.knob.onValueChange = [this] { tessaroSection.updateKnobGlow(); };

    shadow.onClick = [this]
    {
        collapseAllSections();
        shadow.setVisible (false);
    };
}

void NimbralGuitarAudioProcessorEditor::addEditorComponents()
{
    addAndMakeVisible (background);
    addAndMakeVisible (topSection);
    // MONO is a setting of the player's rig: always offered, whatever the channel counts.
    topSection.monoButton.setVisible (true);
    topSection.presetList.addListener (this);

    for (auto* section : sections)
    {
        addAndMakeVisible (*section);
        section->logoSection = &tessaroSection;
        section->editorVeil = &shadow;
        section->editorBackground = &background;
    }

    // Above every section, shown only while one is expanded (a section's expand shows it).
    addChildComponent (shadow);

    setSectionTitles();
}

void NimbralGuitarAudioProcessorEditor::setSectionTitles()
{
    inputSection.setSectionName (titles::input);
    preampSection.setSectionName (titles::preamp);
    eqSection.setSectionName (titles::equaliser);
    irSection.setSectionName (titles::powerAmpAndCabinet);
    outputSection.setSectionName (titles::output);
    modFXSection.setSectionName (titles::modulationEffects);
    timeFXSection.setSectionName (titles::timeEffects);
    tessaroSection.setSectionName (titles::product);
}

void NimbralGuitarAudioProcessorEditor::setInitialSize()
{
    setAspectRatio (heightToWidth);
    // A stored width beyond the display is capped; one outside the limits (a damaged or
    // foreign state) is brought within them.
    const auto width = openingWidth (tessaroProcessor.uiWidth.load(), minimumWidth, maximumWidth, maximumHeight);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    // Hosts ask the constrainer before they resize a plug-in's window, and the editor cannot
    // answer a host's size with one of its own: the window would keep the host's height. The
    // editor's heights are truncated, so its true ratio is a little above 1 / 0.41; the
    // default size's own ratio keeps 1750 x 717 exactly (the wrapper rounds up).
    getConstrainer()->setFixedAspectRatio (1750.0 / 717.0);
    setBounds (getX(), getY(), width, (int) ((float) width * heightToWidth));
}

//==============================================================================
bool NimbralGuitarAudioProcessorEditor::attachOpenGLContext()
{
    if (openGLContext.isAttached() || ! nimbral::ui::shouldDrawThroughOpenGL())
        return false;

    // The standalone program's editor has no parent until its window adopts it.
    if (isStandalone && getParentComponent() == nullptr)
        return false;

    openGLContext.attachTo (*getTopLevelComponent());
    return true;
}

void NimbralGuitarAudioProcessorEditor::layoutContent()
{
    if (! openGLAttached && attachOpenGLContext())
        openGLAttached = true;

    layoutSections();
}

void NimbralGuitarAudioProcessorEditor::layoutSections()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto bar = 0.04f * H, m = 0.025f * H;
    const auto g = (H - bar - 2.2f * m - 0.3f * m) / 2.0f;
    const auto c = (W - 5.0f * m) / 4.0f;
    const auto y1 = 0.3f * m + bar + 0.2f * m, y2 = y1 + g + m;
    const auto x1 = m, x2 = 2.0f * m + c, x3 = 3.0f * m + 2.0f * c, x4 = 4.0f * m + 3.0f * c;
    const auto eqWidth = (W - 3.0f * m) / 2.0f;

    // Collapsed and expanded rectangle of each listed section, in list order.
    const std::array<juce::Rectangle<int>, 2 * numListedSections> places {
        truncatedBounds (x1, y1, c, g),       truncatedBounds (x1, y1, 2.3f * c, 1.5f * g),
        truncatedBounds (x1, y2, c, g),       truncatedBounds (x1, y2 - 0.85f * g, 3.0f * c, 1.85f * g),
        truncatedBounds (x2, y1, eqWidth, g), truncatedBounds (x2 - (4.0f * c - eqWidth) / 2.0f, y1, 4.0f * c, 1.85f * g),
        truncatedBounds (x2, y2, c, g),       truncatedBounds (x2 - c, y2 - 0.85f * g, 3.0f * c, 1.85f * g),
        truncatedBounds (x3, y2, c, g),       truncatedBounds (x3 - c, y2 - 0.85f * g, 3.0f * c, 1.85f * g),
        truncatedBounds (x4, y1, c, g),       truncatedBounds (x4 - 2.0f * c, y1, 3.0f * c, 1.85f * g),
        truncatedBounds (x4, y2, c, g),       truncatedBounds (x4 - 1.3f * c, y2 - 0.5f * g, 2.3f * c, 1.5f * g),
    };
    std::copy (places.begin(), places.end(), sectionBounds.begin());
    sectionBounds[14] = truncatedBounds (0.0f, 0.3f * m, W, bar);
    sectionBounds[15] = truncatedBounds (0.52f * W - 0.17f * H, 0.475f * H - 0.17f * H, 0.34f * H, 0.34f * H);

    background.setBounds (0, 0, (int) W, (int) H);
    for (size_t i = 0; i < listedSections.size(); ++i)
    {
        auto& section = *listedSections[i];
        section.collapsedBounds = sectionBounds[2 * i];
        section.expandedBounds = sectionBounds[2 * i + 1];
        section.resetButtonHeight = 0.035f * H;
    }
    tessaroSection.resetButtonHeight = 0.035f * H;

    topSection.setBounds (sectionBounds[14]);
    for (auto* section : listedSections)
    {
        // A running animation would carry on to the old rectangle.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (section, false);
        section->setBounds (section->expanded ? section->expandedBounds : section->collapsedBounds);
    }
    shadow.setBounds (0, 0, (int) W, (int) H);
    tessaroSection.setBounds (sectionBounds[15]);
}

void NimbralGuitarAudioProcessorEditor::layoutHeaderButtons()
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto x0 = 0.07f * W;
    const auto b = 0.04f * H * 0.9f;
    const auto y = 0.0075f * H + (0.04f * H - b) / 2.0f;
    const auto gap = 0.55f * b;

    aboutButton.setFloatBounds (x0, y, 2.5f * b, b);
    const auto manualX = x0 + 2.5f * b + gap;
    manualButton.setFloatBounds (manualX, y, 2.8f * b, b);
    if (isStandalone)
        settingsButton.setFloatBounds (manualX + 2.8f * b + gap, y, 3.0f * b, b);
}

//==============================================================================
void NimbralGuitarAudioProcessorEditor::setParameterFromEditor (const juce::String& parameterID, float plainValue)
{
    auto* parameter = tessaroProcessor.parameters.getParameter (parameterID);
    if (parameter == nullptr)
        return;

    // A value the parameter holds already is no edit (the tree would still report the first
    // such set to its listeners, which would mark the preset modified).
    const auto normalised = parameter->convertTo0to1 (plainValue);
    if (juce::approximatelyEqual (parameter->getValue(), normalised))
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void NimbralGuitarAudioProcessorEditor::setEqBandType (int band, float typeValue)
{
    if (band < 1 || band > EQSection::numBands)
        return;

    setParameterFromEditor ("eq" + juce::String (band) + "Type", typeValue);
    tessaroProcessor.updateEqBand (band);
    eqSection.eqView.repaint();
}

void NimbralGuitarAudioProcessorEditor::collapseAllSections()
{
    for (auto* section : sections)
        if (section->expanded)
            section->collapse();
}
}
