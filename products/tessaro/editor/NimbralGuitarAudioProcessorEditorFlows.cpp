// Tessaro's editor after construction: the refresh from the processor's state, the value
// snapshots behind RECALL, UNDO and the sections' reset buttons, the 50 ms timer, theme and
// accent colours, tone matching, the cabinet export and the presets.

#include "products/tessaro/editor/NimbralGuitarAudioProcessorEditor.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

namespace tessaro
{
namespace
{
constexpr int editorExportSampleRate = 44100;

/** Raises a flag for the lifetime of the object and then puts back what it was (the
    processor's preset-loading flag, which a preset load may hold already). */
struct EditorLoadingFlag
{
    explicit EditorLoadingFlag (std::atomic<bool>& f) : flag (f), previous (f.exchange (true)) {}
    ~EditorLoadingFlag() { flag = previous; }
    std::atomic<bool>& flag;
    const bool previous;
};
}

//==============================================================================
// Refresh.

void NimbralGuitarAudioProcessorEditor::refreshFromState()
{
    auto& p = tessaroProcessor;

    p.updateAllFromParameters();
    p.eqCurveChanged = true;

    inputSection.updateGateControls();
    outputSection.updateDynamicsControls();

    // The preamp model with its accent colours, then the theme.
    syncAccentToPreamp();

    updateEqCurve();
    restoreToneMatchDisplay();

    refreshImpulseResponseSection();
    refreshTimeSection();

    modFXSection.refreshControls();
    timeFXSection.refreshControls();
    tessaroSection.updateKnobGlow();

    showStoredPresetSelection();
}

void NimbralGuitarAudioProcessorEditor::refreshImpulseResponseSection()
{
    auto& p = tessaroProcessor;

    std::array<juce::String, IRSection::numSlots> names, folders;
    {
        const juce::ScopedLock lock (p.responseLock);
        for (size_t slot = 0; slot < names.size(); ++slot)
        {
            names[slot] = p.impulseResponses.userCabinetImpulseResponses[slot].name;
            folders[slot] = p.impulseResponses.userCabinetImpulseResponses[slot].folder;
        }
    }
    irSection.showUserFiles (names, folders);

    static constexpr std::array<const char*, IRSection::numSlots> entryIDs { "ir1ActiveNo", "ir2ActiveNo", "ir3ActiveNo",
                                                                             "ir4ActiveNo" };
    // Choosing the stored entries sets their parameters again: no edit of the sound.
    const EditorLoadingFlag loading (p.ignoreParameterChanges);
    for (int slot = 0; slot < IRSection::numSlots; ++slot)
        irSection.selectSlotEntry (slot, (int) raw (entryIDs[(size_t) slot]));
    irSection.updatePadSlotSwitches();

    // FLAT, STUDIO and LIVE act as one radio group: FLAT stands for neither of the others.
    auto& modes = irSection.powerAmpModeButtons;
    if (! modes[1].getToggleState() && ! modes[2].getToggleState())
        modes[0].setToggleState (true, juce::dontSendNotification);

    // The puck follows the stored point.
    irSection.pad.resized();
    irSection.pad.repaint();
}

void NimbralGuitarAudioProcessorEditor::refreshTimeSection()
{
    auto& p = tessaroProcessor;
    auto& time = timeFXSection;

    if (! isOn ("delayMode"))
        time.echoButton.setToggleState (true, juce::dontSendNotification);
    if (! isOn ("reverbMode"))
        time.classicButton.setToggleState (true, juce::dontSendNotification);

    const auto type = (int) raw ("delayType");
    if (juce::isPositiveAndBelow (type, (int) time.delayTypeButtons.size()))
        time.delayTypeButtons[(size_t) type].setToggleState (true, juce::dontSendNotification);

    time.refreshControls();
    time.updateEchoTimeControls();
    time.updateDelayTimeControls();

    // The list reports a stock choice as a switch away from the user's file: while that file
    // plays, the list's echo of this selection is skipped. (A selection that changes nothing
    // sends no echo, so the skip is armed only for a change.)
    const auto stock = p.indexOfChosenStockRevIR.load();
    if (time.reverbList.getSelectedId() != stock)
    {
        time.suppressListChange = isOn ("revActiveIR");
        time.reverbList.setSelectedId (stock, juce::sendNotificationAsync);
    }

    juce::String name, folder;
    {
        const juce::ScopedLock lock (p.responseLock);
        name = p.impulseResponses.userReverbImpulseResponse.name;
        folder = p.impulseResponses.userReverbImpulseResponse.folder;
    }
    time.setReverbImpulseResponseFile (name, folder);
}

void NimbralGuitarAudioProcessorEditor::showStoredPresetSelection()
{
    auto& p = tessaroProcessor;
    auto& box = topSection.presetList;

    // The box shows the processor's choice without applying it again: what plays is the
    // state just restored (a preset file changed since must not replace it).
    if (const auto id = p.selectedPresetId.load(); id > 0)
    {
        const EditorLoadingFlag loading (p.ignoreParameterChanges);
        box.setSelectedId (id, juce::dontSendNotification);
        markPresetNameModified();
    }
    else
    {
        box.setText ("PRESETS", juce::dontSendNotification);
    }
}

//==============================================================================
// Snapshots.

void NimbralGuitarAudioProcessorEditor::restoreSectionValues (const juce::StringArray& parameterIDs,
                                                              const juce::ValueTree& snapshot, bool takeUndoSnapshot)
{
    if (takeUndoSnapshot)
        undoSnapshot = tessaroProcessor.parameters.copyState();

    for (const auto& id : parameterIDs)
    {
        const auto child = snapshot.getChildWithProperty ("id", id);
        if (! child.isValid() || ! child.hasProperty ("value"))
            return;

        // A snapshot may come from a preset file: a value that is no number ends it too.
        const auto value = (double) child.getProperty ("value");
        if (! std::isfinite (value))
            return;

        setParameterFromEditor (id, (float) value);
    }

    refreshFromState();
}

void NimbralGuitarAudioProcessorEditor::recallStartValues()
{
    topSection.recallButton.setEnabled (false);
    topSection.undoButton.setEnabled (true);

    undoSnapshot = tessaroProcessor.parameters.copyState();

    const EditorLoadingFlag loading (tessaroProcessor.ignoreParameterChanges);
    if (startValuesSnapshot.isValid())
        tessaroProcessor.parameters.replaceState (startValuesSnapshot.createCopy());
    refreshFromState();
}

void NimbralGuitarAudioProcessorEditor::undoWholeState()
{
    topSection.recallButton.setEnabled (true);
    topSection.undoButton.setEnabled (false);

    // UNDO before any recall has nothing to go back to.
    if (! undoSnapshot.isValid())
        return;

    const EditorLoadingFlag loading (tessaroProcessor.ignoreParameterChanges);
    tessaroProcessor.parameters.replaceState (undoSnapshot.createCopy());
    refreshFromState();
}

//==============================================================================
// Processor to editor.

void NimbralGuitarAudioProcessorEditor::markPresetNameModified()
{
    auto& box = topSection.presetList;
    const auto text = box.getText();

    if (text.endsWithChar ('*') || ! tessaroProcessor.isPresetModified.load())
        return;

    // An entry the player has just chosen, whose notification is still on its way, is about
    // to replace the sound: marking it would turn its text into one that is never loaded.
    if (const auto chosen = box.getSelectedId(); chosen != 0 && chosen != tessaroProcessor.selectedPresetId.load())
        return;

    // Without a notification: a marked text is never loaded, and a notification still on its
    // way when the box shows an entry again would load that entry over the player's sound.
    box.setText (text.isEmpty() || text == "PRESETS" ? juce::String ("NEW PRESET*") : text + "*", juce::dontSendNotification);
}

void NimbralGuitarAudioProcessorEditor::markSectionModified (const juce::String& parameterID)
{
    if (tessaroProcessor.ignoreParameterChanges.load())
        return;

    topSection.recallButton.setEnabled (true);
    topSection.undoButton.setEnabled (false);

    for (size_t i = 0; i < listedSections.size(); ++i)
        if (sectionParameterIds[i].contains (parameterID))
        {
            listedSections[i]->startValuesButton.setEnabled (true);
            listedSections[i]->presetValuesButton.setEnabled (true);
            listedSections[i]->undoButton.setEnabled (false);
        }
}

//==============================================================================
// Theme and accent colours.

void NimbralGuitarAudioProcessorEditor::showTheme (bool dark)
{
    setTheme (dark);

    tessaroPalette->isDark = dark ? 1 : 0;
    tessaroPalette->applyTheme();
    lookAndFeel.isDarkTheme = dark;
    lookAndFeel.applyPaletteColours();

    topSection.logoImage = getAssetImage (dark ? "nimbral_logo_white.png" : "nimbral_logo_black.png");
    topSection.themeButton.setToggleState (dark, juce::dontSendNotification);
    topSection.presetList.repaint();
    topSection.repaint();

    background.resized();
    background.repaint();

    for (auto* section : sections)
    {
        for (auto* child : section->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setColour (juce::Label::textColourId, tessaroPalette->labelText);
            else if (auto* valueLabel = dynamic_cast<ValueLabel*> (child))
            {
                valueLabel->valueLabel.setColour (juce::Label::textColourId, tessaroPalette->foreground);
                valueLabel->unitLabel.setColour (juce::Label::textColourId, tessaroPalette->labelText);
            }
        }
        section->mainBackground.repaint();
        section->repaint();
    }

    eqSection.eqView.resized();
    eqSection.eqView.repaint();
    repaint();
}

void NimbralGuitarAudioProcessorEditor::setThemeDark (bool dark)
{
    tessaroProcessor.isThemeDark = dark;
    showTheme (dark);
}

void NimbralGuitarAudioProcessorEditor::selectAccentSet (int index)
{
    tessaroPalette->setAccentSet (index);
    lookAndFeel.applyPaletteColours();

    background.resized();
    background.repaint();
    topSection.repaint();
    shadow.repaint();
    eqSection.eqView.resized();
    eqSection.eqView.repaint();

    if (irSection.pad.getWidth() > 0)
    {
        irSection.pad.updateCornerGlows();
        irSection.pad.repaint();
    }

    for (auto* section : sections)
        section->repaint();
}

void NimbralGuitarAudioProcessorEditor::syncAccentToPreamp()
{
    const auto model = juce::jlimit (0, PreampSection::numModels - 1, (int) raw ("preamp"));

    preampSection.modelButtons[(size_t) model].setToggleState (true, juce::dontSendNotification);
    preampSection.showSecondSwitchFor (model);
    selectAccentSet (model);
    showTheme (tessaroProcessor.isThemeDark.load());
}

//==============================================================================
// Timer.

void NimbralGuitarAudioProcessorEditor::timerCallback()
{
    auto& p = tessaroProcessor;
    auto& view = eqSection.eqView;
    const juce::Rectangle<int> viewArea (view.getWidth(), view.getHeight());

    nudgeVst3Layout();

    // A state the host restored while the editor is open.
    if (p.stateRestored.exchange (false))
        refreshFromState();

    if (p.takeEqAnalyserSpectrumReady())
    {
        const juce::ScopedLock lock (view.pathLock);
        p.buildEqAnalyserPath (view.preSpectrumPath, viewArea, true);
        p.buildEqAnalyserPath (view.postSpectrumPath, viewArea, false);
        repaintPending = true;
    }

    updateEqCurve();
    updateTunerDisplay();

    if (p.waveformReady.load (std::memory_order_acquire))
    {
        p.waveformDisplay = p.waveformSnapshot;
        p.waveformReady.store (false, std::memory_order_release);

        auto& wave = outputSection.waveView;
        std::copy_n (p.waveformDisplay.begin(), WaveView::numValues, wave.targetValues.begin());
        wave.smoothTowardsTargets();
    }

    std::array<float, NimbralGuitarAudioProcessor::meterHistoryLength> first {}, second {};
    const auto copy = [] (const NimbralGuitarAudioProcessor::MeterHistory& history, std::array<float, NimbralGuitarAudioProcessor::meterHistoryLength>& into)
    {
        for (size_t i = 0; i < into.size(); ++i)
            into[i] = history[i].load (std::memory_order_relaxed);
    };
    copy (p.inputLevelHistory, first);
    copy (p.gatedLevelHistory, second);
    inputSection.gateMeter.setLevels (first.data(), second.data());
    copy (p.outputLevelHistory, first);
    copy (p.gainReductionHistory, second);
    outputSection.levelIndicator.setLevels (first.data(), second.data());

    auto& toneMatch = p.toneMatch;

    // The spectrum being captured.
    if (toneMatch.toneMatchCaptureActive.load() && p.takeToneMatchCaptureSpectrumReady())
    {
        const juce::ScopedLock lock (view.pathLock);
        p.buildToneMatchCapturePath (view.sourceSpectrumPath, viewArea);
        repaintPending = true;
    }

    // The capture's peaks: the frame the audio thread handed over, then handed back.
    if (view.toneMatchingShown && toneMatch.toneMatchFrameReady.load (std::memory_order_acquire))
    {
        p.accumulateToneMatchFrame();
        toneMatch.toneMatchFrameReady.store (false, std::memory_order_release);
    }

    // The chosen target's curve, once its analysis is in.
    if (toneMatch.toneMatchTargetAnalysisRequested.load() && eqSection.expanded && p.takeToneMatchTargetSpectrumReady())
    {
        p.computeToneMatchSignalCurve();
        std::copy (toneMatch.toneMatchTargetCurveX.begin(), toneMatch.toneMatchTargetCurveX.end(), view.targetX.begin());
        std::copy (toneMatch.toneMatchTargetCurve.begin(), toneMatch.toneMatchTargetCurve.end(), view.targetLevels.begin());
        view.updateSignalPath();
        repaintPending = true;
    }

    // The match result, and the stored target chosen through its own button.
    if (matchPending && toneMatch.toneMatchTargetReady[2].load())
    {
        eqSection.toneMatchPanel.setMatched (true);
        matchPending = false;

        const auto chosen = toneMatch.chosenToneMatchCurve.load();
        if (juce::isPositiveAndBelow (chosen, (int) eqSection.toneMatchPanel.toneButtons.size()))
            eqSection.toneMatchPanel.toneButtons[(size_t) chosen].triggerClick();
    }

    if (repaintPending)
    {
        view.repaint();
        repaintPending = false;
    }
}

double NimbralGuitarAudioProcessorEditor::curveLevelFor (double magnitude)
{
    auto dB = magnitude > 0.0 ? 20.0 * std::log10 (magnitude) : -100.0;
    dB = juce::jmax (-100.0, dB);
    return (double) (1.0f - ((float) dB + 24.0f) / 48.0f);
}

void NimbralGuitarAudioProcessorEditor::updateEqCurve()
{
    auto& p = tessaroProcessor;
    // Taken before the bands are read: a change that lands while the curve is built raises
    // the flag again for the next tick.
    if (! p.eqCurveChanged.exchange (false))
        return;

    // The view repaints itself when its curve is rebuilt.
    repaintPending = false;

    p.computeEqBandMagnitudes();

    eqCurveMagnitudes.fill (1.0);
    for (const auto& band : p.eqBandMagnitudes)
        for (size_t i = 0; i < eqCurveMagnitudes.size(); ++i)
            eqCurveMagnitudes[i] *= band[i];

    bool typeChanged = false;
    for (int band = 1; band <= EQSection::numBands; ++band)
    {
        auto& button = eqSection.typeButtons[(size_t) band - 1];
        const auto before = button.getName();
        eqSection.setTypeButtonName (button, (int) raw (("eq" + juce::String (band) + "Type").toRawUTF8()));
        typeChanged = typeChanged || button.getName() != before;
    }
    // Collapsed, a cut filter's knob shows its frequency instead of its gain.
    if (typeChanged && ! eqSection.expanded)
        eqSection.resized();

    auto& view = eqSection.eqView;
    for (size_t i = 0; i < eqCurveMagnitudes.size(); ++i)
        view.curveLevels[i] = curveLevelFor (eqCurveMagnitudes[i]);
    view.updateEqCurvePath();
}

void NimbralGuitarAudioProcessorEditor::renderAnalyserPaths()
{
    auto& view = eqSection.eqView;
    const juce::Rectangle<int> area (view.getWidth(), view.getHeight());
    const juce::ScopedLock lock (view.pathLock);
    tessaroProcessor.buildEqAnalyserPathFromHeldLevels (view.preSpectrumPath, area, true);
    tessaroProcessor.buildEqAnalyserPathFromHeldLevels (view.postSpectrumPath, area, false);
}

//==============================================================================
// Tone matching.

void NimbralGuitarAudioProcessorEditor::updateToneMatchingShown()
{
    const auto shown = isOn ("toneMatchingOn");
    eqSection.eqView.toneMatchingShown = shown;
    eqSection.toneMatchPanel.getToneButton.setEnabled (shown);
    eqSection.eqView.repaint();
}

void NimbralGuitarAudioProcessorEditor::startToneCapture()
{
    tessaroProcessor.resetToneMatchSignalSpectrum();
    tessaroProcessor.toneMatch.toneMatchCaptureActive = true;
    auto& view = eqSection.eqView;
    view.capturing = true;
    view.captured = false;
    view.repaint();
}

void NimbralGuitarAudioProcessorEditor::stopToneCapture()
{
    tessaroProcessor.toneMatch.toneMatchCaptureActive = false;
    auto& view = eqSection.eqView;
    view.capturing = false;
    view.captured = true;
    view.repaint();
}

void NimbralGuitarAudioProcessorEditor::resetToneCapture()
{
    tessaroProcessor.resetToneMatchSignalSpectrum();
    tessaroProcessor.toneMatch.toneMatchCaptureActive = false;
    auto& view = eqSection.eqView;
    view.capturing = false;
    view.captured = false;
    view.matchShown = false;
    view.repaint();
}

void NimbralGuitarAudioProcessorEditor::finishToneCapture()
{
    // The capture is kept as it was taken (the state and presets store it); the design
    // smooths the working copy.
    tessaroProcessor.storeToneMatchSignalSpectrum();
    tessaroProcessor.finishToneMatchCapture();

    eqSection.toneMatchPanel.matched = false;
    matchPending = true;
}

void NimbralGuitarAudioProcessorEditor::restoreToneMatchDisplay()
{
    updateToneMatchingShown();

    if (tessaroProcessor.toneMatch.toneMatchDone.load())
    {
        // From the stored capture, not from the working copy an earlier match smoothed: a
        // refresh must give the same match every time.
        tessaroProcessor.restoreToneMatchSignalSpectrum();
        finishToneCapture();
    }
}

void NimbralGuitarAudioProcessorEditor::selectToneMatchTarget (int target)
{
    auto& p = tessaroProcessor;
    for (int i = 0; i < 3; ++i)
        p.analyseToneMatchTarget (target);

    p.toneMatch.chosenToneMatchCurve = ToneMatching::validTarget (target);
    p.updateToneMatchFilter();
    updateToneMatchCurve();
}

void NimbralGuitarAudioProcessorEditor::updateToneMatchCurve()
{
    const auto& toneMatch = tessaroProcessor.toneMatch;
    const auto amount = juce::jlimit (0, ToneMatching::numAmounts - 1, (int) (raw ("toneMatchingAmount") - 1.0f));
    const auto target = ToneMatching::validTarget (toneMatch.chosenToneMatchCurve.load());
    const auto& curve = toneMatch.toneMatchCurves[(size_t) target][(size_t) amount];

    auto& view = eqSection.eqView;
    std::copy (toneMatch.toneMatchCurveX.begin(), toneMatch.toneMatchCurveX.end(), view.matchX.begin());
    for (size_t i = 0; i < curve.size(); ++i)
        view.matchLevels[i] = (float) curveLevelFor ((double) curve[i]);

    view.matchShown = true;
    view.updateMatchCurvePath();
}

//==============================================================================
// Export.

void NimbralGuitarAudioProcessorEditor::exportMixedImpulseResponse()
{
    irFileChooser = std::make_unique<juce::FileChooser> ("Save IR to file",
                                                         juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                         "*.wav", true, false, this);
    irFileChooser->launchAsync (juce::FileBrowserComponent::saveMode,
                                [safe = juce::Component::SafePointer<NimbralGuitarAudioProcessorEditor> (this)] (const juce::FileChooser& chooser)
                                {
                                    if (safe != nullptr)
                                        safe->exportChosenFile (chooser.getURLResult());
                                });
}

void NimbralGuitarAudioProcessorEditor::exportChosenFile (const juce::URL& chosen)
{
    if (chosen.toString (false).isEmpty() || ! chosen.isLocalFile())
        return;
    writeMixedImpulseResponse (chosen.getLocalFile().withFileExtension ("wav"));
}

bool NimbralGuitarAudioProcessorEditor::writeMixedImpulseResponse (const juce::File& file)
{
    return tessaroProcessor.exportCabinetImpulseResponse (file);
}

//==============================================================================
// Presets.

void NimbralGuitarAudioProcessorEditor::rebuildPresetList()
{
    auto& box = topSection.presetList;
    presets.scanUserPresets();

    // Emptied first without a notification, so that refilling sends none either: opening
    // the editor shows the stored choice and applies nothing.
    box.clear (juce::dontSendNotification);
    fillPresetList (box, presets.getUserPresetNames());
    showStoredPresetSelection();
    topSection.removeButton.setEnabled (TessaroPresets::isUserPresetId (tessaroProcessor.selectedPresetId.load()));
}

void NimbralGuitarAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &topSection.presetList || ! presets.acceptsPresetBoxChange (box->getText()))
        return;

    applyPresetById (box->getSelectedId());
}

void NimbralGuitarAudioProcessorEditor::applyPresetById (int id)
{
    // Cleared first, so that the refresh inside the load shows the name without "*".
    tessaroProcessor.isPresetModified = false;
    const auto userPreset = presets.applyPresetById (id, topSection.presetList.getText());
    topSection.removeButton.setEnabled (userPreset);
}

void NimbralGuitarAudioProcessorEditor::stepPreset (bool forward)
{
    auto& box = topSection.presetList;
    const auto next = presets.stepPreset (forward);

    // The box may show that entry already (as text) while the processor's choice differs:
    // it must still report the selection.
    if (box.getSelectedId() == next)
        box.setSelectedId (0, juce::dontSendNotification);
    box.setSelectedId (next, juce::sendNotificationAsync);
}

void NimbralGuitarAudioProcessorEditor::takePresetValuesSnapshot()
{
    presetValuesSnapshot = presets.takePresetValuesSnapshot (topSection.presetList.getText());
}

void NimbralGuitarAudioProcessorEditor::savePreset (const juce::String& name)
{
    if (! TessaroPresets::isAcceptablePresetName (name))
    {
        if (onPresetNameRefused != nullptr)
            onPresetNameRefused (name);
        return;
    }

    // A write that fails changes nothing (a file of that name stays as it was).
    const auto id = presets.savePreset (name);
    if (! id.has_value())
        return;

    // The saved file is applied once when the box reports the selection.
    auto& box = topSection.presetList;
    fillPresetList (box, presets.getUserPresetNames());
    box.setSelectedId (*id, juce::sendNotificationAsync);
}

void NimbralGuitarAudioProcessorEditor::removeCurrentPreset()
{
    auto& box = topSection.presetList;
    const auto id = presets.removeCurrentPreset (box.getText());
    if (! id.has_value())
        return;

    // The preset before it is applied, or nothing is selected after the first one.
    fillPresetList (box, presets.getUserPresetNames());
    box.setSelectedId (*id, juce::sendNotificationAsync);
}
}
