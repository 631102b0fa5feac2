// Tessaro's editor as a player meets it: size and layout, attachments both ways, the hooks,
// the sections' reset buttons and the preset bar's RECALL and UNDO, the refresh after bulk
// changes, the timer's flows into the views, theme and accent colours, the central element,
// and the cabinet export.

#include "products/tessaro/tests/TessaroEditorRig.h"
#include "products/tessaro/tests/TessaroSectionTestHost.h"
#include "tests/support/Signals.h"

#include <atomic>
#include <thread>

namespace tessaro::test
{
namespace
{
int countSlots (const NimbralGuitarAudioProcessorEditor& editor, bool sliders)
{
    int n = 0;
    for (const auto& slot : editor.attachments)
        n += sliders ? (slot.slider != nullptr ? 1 : 0) : (slot.button != nullptr ? 1 : 0);
    return n;
}
}

//==============================================================================
TEST (TessaroEditorSize, OpensAtTheStoredWidthWithinTheDisplayAndTheLimits)
{
    struct Case
    {
        int storedWidth, displayWidth, displayHeight, width, height;
    };

    // 717 = int (1750 x 0.41); 2432 = 0.95 x 2560, 997 = int (2432 x 0.41); a width below the
    // limits (a foreign state) opens at the smallest size.
    for (const auto& c : { Case { 1750, 2560, 1400, 1750, 717 }, Case { 3000, 2560, 1400, 2432, 997 },
                           Case { 400, 2560, 1400, 1000, 410 }, Case { 1750, 1600, 1000, 1520, 623 } })
    {
        SCOPED_TRACE (juce::String (c.storedWidth) + " on " + juce::String (c.displayWidth));
        EditorRig rig (false, c.storedWidth, nimbral::test::displayOf (c.displayWidth, c.displayHeight));
        EXPECT_EQ (rig.editor->getWidth(), c.width);
        EXPECT_EQ (rig.editor->getHeight(), c.height);
    }

    EditorRig rig (false);
    auto* constrainer = rig.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (rig.editor->isResizable());
    EXPECT_EQ (constrainer->getMinimumWidth(), 1000);
    EXPECT_EQ (constrainer->getMaximumWidth(), 4000);
    EXPECT_EQ (constrainer->getMinimumHeight(), 110);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1500);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1750.0 / 717.0, 1.0e-9);

    // The height follows the width; the editor never writes its size back.
    rig.editor->setSize (2000, 500);
    EXPECT_EQ (rig.editor->getHeight(), 820);
    EXPECT_EQ (rig.processor.uiWidth.load(), 1750);
}

TEST (TessaroEditorLayout, SectionsPresetBarAndOctaverElementTakeTheirRectangles)
{
    EditorRig rig (false);
    auto& e = *rig.editor;

    EXPECT_EQ (e.topSection.getBounds(), rect (0, 5, 1750, 28));
    EXPECT_EQ (e.tessaroSection.getBounds(), rect (788, 218, 243, 243));

    const std::array<std::pair<Section*, const SectionPlace*>, 7> places { {
        { &e.inputSection, &inputPlace }, { &e.preampSection, &preampPlace }, { &e.eqSection, &equaliserPlace },
        { &e.modFXSection, &modulationPlace }, { &e.timeFXSection, &timePlace }, { &e.irSection, &impulseResponsePlace },
        { &e.outputSection, &outputPlace } } };
    for (const auto& [section, place] : places)
    {
        SCOPED_TRACE (place->name);
        EXPECT_EQ (section->sectionName, juce::String (place->name));
        EXPECT_EQ (section->getBounds(), place->collapsed);
        EXPECT_EQ (section->collapsedBounds, place->collapsed);
        EXPECT_EQ (section->expandedBounds, place->expanded);
        EXPECT_NEAR (section->resetButtonHeight, 25.095f, 1.0e-3f);
        EXPECT_TRUE (section->isVisible());
    }
    EXPECT_EQ (e.tessaroSection.sectionName, juce::String ("T E S S A R O"));

    // Stacking: the sections in order, the octaver element over the three it dents, the
    // dimming layer over all of them (hidden until a section expands).
    const auto index = [&e] (juce::Component& c) { return e.getIndexOfChildComponent (&c); };
    EXPECT_LT (index (e.background), index (e.inputSection));
    EXPECT_GT (index (e.tessaroSection), index (e.timeFXSection));
    EXPECT_GT (index (e.shadow), index (e.outputSection));
    EXPECT_FALSE (e.shadow.isVisible());
    EXPECT_TRUE (e.topSection.monoButton.isVisible());

    // The header: ABOUT at 0.07 W, MANUAL after it; no TUNER (the preset bar has one).
    EXPECT_EQ (e.aboutButton.getX(), 122);
    EXPECT_GT (e.manualButton.getX(), e.aboutButton.getRight());
    EXPECT_TRUE (e.aboutButton.isVisible() && e.manualButton.isVisible());
    EXPECT_FALSE (e.tunerButton.isVisible());
    EXPECT_FALSE (e.settingsButton.isVisible());

    // A section expanded while the editor is resized lands on its new expanded rectangle.
    rig.editor->modFXSection.expandButton.triggerClick();
    nimbral::test::pumpMessages (2);
    rig.finishAnimations();
    EXPECT_EQ (e.modFXSection.getBounds(), modulationPlace.expanded);
    e.setSize (2000, 820);
    EXPECT_EQ (e.modFXSection.getBounds(), e.modFXSection.expandedBounds);
    EXPECT_NE (e.modFXSection.expandedBounds, modulationPlace.expanded);
    EXPECT_EQ (e.inputSection.getBounds(), e.inputSection.collapsedBounds);
}

//==============================================================================
TEST (TessaroEditorWiring, AttachmentsBindEveryControlBothWays)
{
    EditorRig rig;
    auto& e = *rig.editor;

    ASSERT_EQ (e.attachments.size(), 125u);
    EXPECT_EQ (countSlots (e, true), 79);
    EXPECT_EQ (countSlots (e, false), 46);

    struct Case
    {
        const char* id;
        juce::Component* control;
        float plain;
    };

    // Host automation moves the control; the control moves the parameter.
    for (const auto& c : { Case { "test1", &e.irSection.irOnButton, 0.0f }, Case { "monoOn", &e.topSection.monoButton, 1.0f },
                           Case { "eqSectionOn", &e.eqSection.standbyButton, 0.0f },
                           Case { "toneMatchingOn", &e.eqSection.toneMatchPanel.onButton, 1.0f },
                           Case { "inputGain", &e.inputSection.gainKnob, 6.0f }, Case { "tessaro", &e.tessaroSection.knob, 12.0f },
                           Case { "toneMatchingAmount", &e.eqSection.toneMatchPanel.amountKnob, 3.0f },
                           Case { "preamp5G2", &e.preampSection.secondSwitches[4], 1.0f } })
    {
        SCOPED_TRACE (c.id);
        rig.set (c.id, c.plain);
        if (auto* button = dynamic_cast<juce::Button*> (c.control))
        {
            EXPECT_EQ (button->getToggleState(), c.plain != 0.0f);
            button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
            EXPECT_EQ (rig.get (c.id) != 0.0f, c.plain == 0.0f);
        }
        else if (auto* slider = dynamic_cast<juce::Slider*> (c.control))
        {
            EXPECT_FLOAT_EQ ((float) slider->getValue(), c.plain);
            slider->setValue (slider->getMinimum(), juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (rig.get (c.id), (float) slider->getMinimum());
        }
    }

    // The pad's own attachments follow the host.
    auto& pad = e.irSection.pad;
    rig.set ("irXValue", 0.7f);
    rig.set ("irYValue", 0.3f);
    EXPECT_NEAR (pad.normalisedX, 0.7f, 1.0e-3f);
    EXPECT_NEAR (pad.normalisedY, 0.3f, 1.0e-3f);
}

TEST (TessaroEditorWiring, HooksReachTheProcessor)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // A preamp model: the parameter and its accent colours.
    pressButton (e.preampSection.modelButtons[2]);
    EXPECT_EQ (rig.get ("preamp"), 2.0f);
    EXPECT_EQ (e.tessaroPalette->accentSet, e.tessaroPalette->accentSets[2]);

    // A band's type from the picker, a delay type from its button.
    pressButton (e.eqSection.typeButtons[1]);
    EXPECT_TRUE (e.eqSection.typePicker.isVisible());
    pressButton (*e.eqSection.typePicker.buttons[4]);
    EXPECT_EQ (rig.get ("eq2Type"), 4.0f);
    e.timeFXSection.delayTypeButtons[2].setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (rig.get ("delayType"), 2.0f);

    // A stock reverb and a cabinet entry.
    e.timeFXSection.onStockReverbChosen (7);
    EXPECT_EQ (rig.processor.indexOfChosenStockRevIR.load(), 7);
    e.irSection.onImpulseResponseChosen (2, 1);
    EXPECT_EQ (rig.get ("ir3ActiveNo"), 1.0f);

    // The octaver knob's alpha: 0.05 at 0, 0.5 at 10, opaque from 20.
    for (const auto& [value, alpha] : { std::pair { 0.0f, 0.05f }, { 10.0f, 0.5f }, { 20.0f, 1.0f }, { 40.0f, 1.0f } })
    {
        rig.set ("tessaro", value);
        EXPECT_NEAR (e.tessaroSection.knob.getAlpha(), alpha, 1.0f / 255.0f) << value;   // stored as a byte
    }
}

TEST (TessaroEditorWiring, AStockReverbBeforeTheProcessorIsPreparedChangesNothing)
{
    EditorRig rig (false);
    rig.editor->timeFXSection.onStockReverbChosen (9);
    EXPECT_EQ (rig.processor.indexOfChosenStockRevIR.load(), 1);
}

//==============================================================================
TEST (TessaroEditorMarkers, AChangeMarksItsSectionRecallAndThePresetName)
{
    EditorRig rig;
    auto& e = *rig.editor;

    struct Case
    {
        const char* id;
        float plain;
        Section* marked;
    };

    // The second switch of model 5 and the modulation sync switches are in no list; the
    // tone-match IDs belong to the output list although their controls sit in the equaliser.
    for (const auto& c : { Case { "inputGain", 3.0f, &e.inputSection }, Case { "preamp1G2", 1.0f, &e.preampSection },
                           Case { "preamp5G2", 1.0f, nullptr }, Case { "flangerRateMode", 1.0f, nullptr },
                           Case { "toneMatchingAmount", 4.0f, &e.outputSection }, Case { "irYValue", 0.5f, &e.irSection },
                           Case { "monoOn", 1.0f, nullptr } })
    {
        SCOPED_TRACE (c.id);
        for (auto* section : e.listedSections)
        {
            section->startValuesButton.setEnabled (false);
            section->presetValuesButton.setEnabled (false);
            section->undoButton.setEnabled (true);
        }
        e.topSection.recallButton.setEnabled (false);
        e.topSection.undoButton.setEnabled (true);

        rig.set (c.id, c.plain);

        EXPECT_TRUE (e.topSection.recallButton.isEnabled());
        EXPECT_FALSE (e.topSection.undoButton.isEnabled());
        for (auto* section : e.listedSections)
        {
            const bool marked = section == c.marked;
            EXPECT_EQ (section->startValuesButton.isEnabled(), marked) << section->sectionName;
            EXPECT_EQ (section->presetValuesButton.isEnabled(), marked) << section->sectionName;
            EXPECT_EQ (section->undoButton.isEnabled(), ! marked) << section->sectionName;
        }
    }

    // While a preset or a whole state is applied nothing is marked.
    e.topSection.recallButton.setEnabled (false);
    rig.processor.ignoreParameterChanges = true;
    rig.set ("inputGain", -3.0f);
    rig.processor.ignoreParameterChanges = false;
    EXPECT_FALSE (e.topSection.recallButton.isEnabled());
}

TEST (TessaroEditorMarkers, ThePresetNameShowsAnEditOnce)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& box = e.topSection.presetList;

    struct Case
    {
        const char* shown;
        bool modified;
        const char* expected;
    };

    // The box shows the processor's choice (36, "Tight Lead") or none.
    rig.processor.selectedPresetId = 36;
    for (const auto& c : { Case { "Tight Lead", true, "Tight Lead*" }, Case { "Tight Lead*", true, "Tight Lead*" },
                           Case { "", true, "NEW PRESET*" }, Case { "PRESETS", true, "NEW PRESET*" },
                           Case { "Tight Lead", false, "Tight Lead" } })
    {
        box.setText (c.shown, juce::dontSendNotification);
        rig.processor.isPresetModified = c.modified;
        e.markPresetNameModified();
        EXPECT_EQ (box.getText(), juce::String (c.expected)) << c.shown;
    }

    // An edit through the processor's listener.
    box.setText ("Tight Lead", juce::dontSendNotification);
    rig.processor.isPresetModified = false;
    rig.set ("inputGain", 5.0f);
    rig.set ("inputGain", 6.0f);
    rig.settle();
    EXPECT_EQ (box.getText(), juce::String ("Tight Lead*"));
    EXPECT_TRUE (rig.processor.isPresetModified.load());

    // The marker tells the box's listener nothing: an entry the box shows afterwards without
    // a notification (a refresh) is not loaded over the player's sound.
    rig.processor.selectedPresetId = 0;
    box.setText ("PRESETS", juce::dontSendNotification);
    rig.set ("inputGain", 7.0f);
    EXPECT_EQ (box.getText(), juce::String ("NEW PRESET*"));
    box.setText ("Tight Lead", juce::dontSendNotification);
    rig.settle();
    EXPECT_EQ (rig.get ("inputGain"), 7.0f);
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 0);
}

//==============================================================================
TEST (TessaroEditorSnapshots, SectionResetButtonsRestoreTheirOwnList)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // UNDO before any restore has nothing to go back to.
    const auto gainAtStart = rig.get ("inputGain");
    e.inputSection.onUndo();
    EXPECT_EQ (rig.get ("inputGain"), gainAtStart);

    rig.set ("inputGain", 9.0f);
    rig.set ("preampGain", 7.0f);
    pressButton (e.inputSection.startValuesButton);
    EXPECT_EQ (rig.get ("inputGain"), gainAtStart);
    EXPECT_EQ (rig.get ("preampGain"), 7.0f);
    EXPECT_FALSE (e.inputSection.startValuesButton.isEnabled());
    EXPECT_TRUE (e.inputSection.undoButton.isEnabled());

    pressButton (e.inputSection.undoButton);
    EXPECT_EQ (rig.get ("inputGain"), 9.0f);
    EXPECT_FALSE (e.inputSection.undoButton.isEnabled());

    // A snapshot without an ID ends the restore there, without a refresh.
    juce::ValueTree partial ("PARAMETERS");
    for (const auto* id : { "inputGain", "inputSmooth", "inputNormal", "inputHot" })
        partial.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 1.0 } }), nullptr);
    rig.set ("inputGateThreshold", -30.0f);
    rig.processor.eqCurveChanged = false;
    e.restoreSectionValues (e.sectionParameterIds[0], partial, true);
    EXPECT_EQ (rig.get ("inputGain"), 1.0f);
    EXPECT_EQ (rig.get ("inputHot"), 1.0f);
    EXPECT_EQ (rig.get ("inputGateThreshold"), -30.0f);
    EXPECT_FALSE (rig.processor.eqCurveChanged.load());
}

TEST (TessaroEditorSnapshots, RecallAndUndoTheWholeState)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& top = e.topSection;
    const auto start = rig.get ("outputLevel");

    // UNDO first: nothing to undo.
    pressButton (top.undoButton);
    EXPECT_EQ (rig.get ("outputLevel"), start);

    rig.set ("outputLevel", -7.0f);
    rig.set ("delayFeedback", 0.6f);
    top.presetList.setText ("Tight Lead", juce::dontSendNotification);
    rig.processor.isPresetModified = false;

    pressButton (top.recallButton);
    EXPECT_EQ (rig.get ("outputLevel"), start);
    EXPECT_FALSE (top.recallButton.isEnabled());
    EXPECT_TRUE (top.undoButton.isEnabled());
    // A recall is no edit: the name stays as it was.
    rig.settle();
    EXPECT_FALSE (rig.processor.isPresetModified.load());

    pressButton (top.undoButton);
    EXPECT_EQ (rig.get ("outputLevel"), -7.0f);
    EXPECT_FLOAT_EQ (rig.get ("delayFeedback"), 0.6f);
    EXPECT_TRUE (top.recallButton.isEnabled());
    EXPECT_FALSE (top.undoButton.isEnabled());
}

//==============================================================================
TEST (TessaroEditorRefresh, ARestoredStateBringsEverySectionInLine)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // A state whose values no attachment shows by itself.
    rig.set ("delayType", 1.0f);
    rig.set ("powerampStudio", 0.0f);
    rig.set ("powerampLive", 0.0f);
    rig.set ("powerampFlat", 0.0f);
    rig.set ("preamp", 4.0f);
    rig.set ("eq1Type", 0.0f);
    rig.set ("inputGateOn", 0.0f);
    rig.processor.selectedPresetId = 0;
    rig.processor.isThemeDark = false;
    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);

    // The editor has shown something else since; the host restores the state.
    pressButton (e.preampSection.modelButtons[1]);
    e.timeFXSection.delayTypeButtons[0].setToggleState (true, juce::dontSendNotification);
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    rig.tick();
    rig.settle();

    EXPECT_TRUE (e.timeFXSection.delayTypeButtons[1].getToggleState());
    EXPECT_TRUE (e.irSection.powerAmpModeButtons[0].getToggleState());
    EXPECT_TRUE (e.preampSection.modelButtons[4].getToggleState());
    EXPECT_EQ (e.tessaroPalette->accentSet, e.tessaroPalette->accentSets[4]);
    EXPECT_EQ (e.tessaroPalette->isDark, 0);
    EXPECT_FALSE (e.topSection.themeButton.getToggleState());
    EXPECT_EQ (e.eqSection.typeButtons[0].getName(), juce::String ("eqButtonLowCut"));
    EXPECT_FALSE (e.inputSection.gateSlider.isEnabled());
    EXPECT_EQ (e.topSection.presetList.getText(), juce::String ("PRESETS"));
}

//==============================================================================
TEST (TessaroEditorCurve, LevelsFollowTheFormula)
{
    // 1 - (dB + 24) / 48: +24 dB at the top edge, -24 dB at the bottom; +30 dB lies above the
    // top, a magnitude of 0 counts as -100 dB, far below the bottom.
    for (const auto& [magnitude, level] : { std::pair { 1.0, 0.5 }, { std::pow (10.0, 30.0 / 20.0), 1.0 - 54.0 / 48.0 },
                                            { std::pow (10.0, 24.0 / 20.0), 0.0 }, { std::pow (10.0, -24.0 / 20.0), 1.0 },
                                            { 0.0, 1.0 + 76.0 / 48.0 }, { 1.0e-9, 1.0 + 76.0 / 48.0 } })
        EXPECT_NEAR (NimbralGuitarAudioProcessorEditor::curveLevelFor (magnitude), level, 1.0e-5) << magnitude;
}

TEST (TessaroEditorTimer, TheEqualiserCurveFollowsTheBands)
{
    EditorRig rig;
    for (const auto* id : { "eq1Gain", "eq2Gain", "eq3Gain", "eq4Gain" })
        rig.set (id, 0.0f);
    for (int band = 1; band <= 4; ++band)
        rig.processor.updateEqBand (band);
    rig.play ([] (int) { return 0.0f; }, 2);
    rig.tick();

    const auto& levels = rig.editor->eqSection.eqView.curveLevels;
    for (auto level : levels)
        ASSERT_NEAR (level, 0.5, 1.0e-3);
    EXPECT_FALSE (rig.processor.eqCurveChanged.load());

    // A band raised by 12 dB (the knob's hook asks for the new design).
    rig.editor->eqSection.gainKnobs[1].setValue (12.0, juce::sendNotificationSync);
    rig.play ([] (int) { return 0.0f; }, 2);
    rig.tick();
    EXPECT_LT (*std::min_element (levels.begin(), levels.end()), 0.4);
}

namespace
{
/** The display point whose frequency lies nearest to f. */
size_t eqPointNearest (const NimbralGuitarAudioProcessor& p, double f)
{
    const auto& freqs = p.eqDisplayFrequencies;
    return (size_t) std::distance (freqs.begin(), std::min_element (freqs.begin(), freqs.end(), [f] (double a, double b)
    {
        return std::abs (std::log (a / f)) < std::abs (std::log (b / f));
    }));
}

/** The picture of the whole editor draws the equaliser curve where its levels put it: in the
    column of each point, the pixel nearest the curve's colour lies on the point's level and is
    nearer that colour than the view's background. */
void expectCurveDrawn (NimbralGuitarAudioProcessorEditor& e, const juce::String& name, std::initializer_list<size_t> points)
{
    SCOPED_TRACE (name);
    const auto picture = nimbral::test::renderComponent (e);
    nimbral::test::keepSnapshot (picture, name);

    auto& view = e.eqSection.eqView;
    const auto origin = e.getLocalPoint (&view, juce::Point<int>());
    const auto curve = e.tessaroPalette->accent2;
    const auto background = view.expanded ? e.tessaroPalette->raisedSurface : e.tessaroPalette->surface;
    for (const auto point : points)
    {
        const int x = origin.x + (int) view.curveX[point];
        int row = -1, nearest = colourDistance (background, curve);
        for (int y = 0; y < view.getHeight(); ++y)
        {
            const auto c = picture.getPixelAt (x, origin.y + y);
            if (const auto d = colourDistance (c, curve); d < nearest && d < colourDistance (c, background))
                row = y, nearest = d;
        }
        EXPECT_NEAR ((double) row, view.curveLevels[point] * view.getHeight(), 2.0) << "point " << point;
    }
}

double levelOf (double dB)
{
    return 1.0 - (dB + 24.0) / 48.0;
}
}

TEST (TessaroEditorCurve, DrawnFromTheFirstFrameBeforeAnyPrepareAndFollowsTheBandControls)
{
    // The standalone program without an audio device, or a host that opens the editor before it
    // plays: the processor has never been prepared.
    EditorRig rig (false);
    auto& e = *rig.editor;
    auto& s = e.eqSection;
    const auto& levels = s.eqView.curveLevels;
    ASSERT_EQ (rig.processor.currentSampleRate.load(), 0);
    const auto at250 = eqPointNearest (rig.processor, 250.0), at1k = eqPointNearest (rig.processor, 1000.0),
               at5k = eqPointNearest (rig.processor, 5000.0);

    // The first frame: the default bands, with band 2's dip of 4 dB at 250 Hz.
    expectCurveDrawn (e, "tessaro_eq_curve_unprepared_opened", { 40, at250, 150, at1k, 220, at5k });
    EXPECT_NEAR (levels[at250], levelOf (-4.0), 0.02);
    EXPECT_NEAR (levels[at5k], levelOf (0.0), 0.01);

    // The player raises band 2 to +10 dB at 1 kHz: the curve moves with the knobs.
    s.frequencyKnobs[1].setValue (1000.0, juce::sendNotificationSync);
    s.gainKnobs[1].setValue (10.0, juce::sendNotificationSync);
    rig.tick();
    EXPECT_NEAR (levels[at1k], levelOf (10.0), 0.01);
    EXPECT_EQ ((size_t) std::distance (levels.begin(), std::min_element (levels.begin(), levels.end())), at1k);
    expectCurveDrawn (e, "tessaro_eq_curve_unprepared_raised", { 40, at250, 150, at1k, 220, at5k });

    // Expanded, a narrower Q and then a high shelf chosen through the band's picker.
    s.expandButton.triggerClick();
    nimbral::test::pumpMessages (2);
    rig.finishAnimations();
    const auto broad = levels[at250];
    s.qKnobs[1].setValue (4.0, juce::sendNotificationSync);
    rig.tick();
    EXPECT_GT (levels[at250], broad + 0.01);   // less boost two octaves away
    expectCurveDrawn (e, "tessaro_eq_curve_unprepared_expanded_narrow", { 40, at250, 150, at1k, 220, at5k });

    pressButton (s.typeButtons[1]);
    pressButton (*s.typePicker.buttons[3]);
    rig.tick();
    EXPECT_EQ (rig.get ("eq2Type"), 3.0f);
    EXPECT_NEAR (levels[at5k], levelOf (10.0), 0.02);
    expectCurveDrawn (e, "tessaro_eq_curve_unprepared_expanded_shelf", { 40, at250, 150, at1k, 220, at5k });
    EXPECT_EQ (rig.processor.currentSampleRate.load(), 0);
}

TEST (TessaroEditorTimer, WaveformMetersAndSpectraReachTheViews)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto tone = [] (int i) { return 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 48000.0f); };

    bool spectrum = false;
    for (int round = 0; round < 60 && ! spectrum; ++round)
    {
        rig.play (tone, 8);
        juce::Thread::sleep (5);
        rig.tick();
        spectrum = ! e.eqSection.eqView.postSpectrumPath.isEmpty();
    }
    EXPECT_TRUE (spectrum);

    const auto& wave = e.outputSection.waveView.targetValues;
    EXPECT_GT (*std::max_element (wave.begin(), wave.end()), 0.01f);
    EXPECT_GT (e.inputSection.gateMeter.firstTrace.back(), -60.0f);
    EXPECT_GT (e.outputSection.levelIndicator.firstTrace.back(), -80.0f);
}

//==============================================================================
TEST (TessaroEditorTheme, ThemeAndAccentRecolourTheWholeEditor)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& palette = *e.tessaroPalette;

    // Two clicks come back to the first theme; the processor stores each.
    const bool first = e.topSection.themeButton.getToggleState();
    const auto before = rig.snapshot();
    pressButton (e.topSection.themeButton);
    EXPECT_EQ (rig.processor.isThemeDark.load(), ! first);
    EXPECT_EQ (palette.isDark != 0, ! first);
    EXPECT_EQ (e.lookAndFeel.isDarkTheme, ! first);
    EXPECT_FALSE (nimbral::test::samePixels (before, rig.snapshot()));
    pressButton (e.topSection.themeButton);
    EXPECT_EQ (rig.processor.isThemeDark.load(), first);

    // Every plain label of a section takes the caption colour, even one coloured otherwise.
    e.modFXSection.knobCaptions[0][0].setColour (juce::Label::textColourId, juce::Colours::red);
    e.showTheme (false);
    EXPECT_EQ (e.modFXSection.knobCaptions[0][0].findColour (juce::Label::textColourId), palette.labelText);
    EXPECT_EQ (e.topSection.logoImage, getAssetImage ("nimbral_logo_black.png"));

    // Model 3 in the bright theme: accent set 3, its bright entries.
    pressButton (e.preampSection.modelButtons[3]);
    EXPECT_EQ (palette.accent1, palette.accentSets[3][6]);
    rig.set ("preamp", 4.7f);
    e.syncAccentToPreamp();
    EXPECT_TRUE (e.preampSection.modelButtons[4].getToggleState());
    EXPECT_EQ (palette.accentSet, palette.accentSets[4]);

    e.setThemeDark (true);
}

//==============================================================================
TEST (TessaroEditorSections, TheDimmingLayerCollapsesAndTheCentralElementFadesBack)
{
    EditorRig rig;
    auto& e = *rig.editor;

    e.modFXSection.expandButton.triggerClick();
    nimbral::test::pumpMessages (2);
    rig.finishAnimations();
    EXPECT_TRUE (e.modFXSection.expanded);
    EXPECT_TRUE (e.shadow.isVisible());
    EXPECT_FLOAT_EQ (e.tessaroSection.getAlpha(), 0.0f);

    MouseDriver (e.shadow).click();
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE (animator.isAnimating (&e.modFXSection));
    EXPECT_TRUE (animator.isAnimating (&e.tessaroSection));
    rig.finishAnimations();

    EXPECT_FALSE (e.modFXSection.expanded);
    EXPECT_EQ (e.modFXSection.getBounds(), modulationPlace.collapsed);
    EXPECT_FLOAT_EQ (e.tessaroSection.getAlpha(), 1.0f);
    EXPECT_FALSE (e.shadow.isVisible());
    EXPECT_FALSE (e.modFXSection.startValuesButton.isVisible());
}

//==============================================================================
TEST (TessaroEditorExport, TheMixIsWrittenAt44100HzAndAFailedExportKeepsTheOldFile)
{
    EditorRig rig;
    auto& p = rig.processor;
    const auto folder = nimbral::test::testHome().getChildFile ("exports");
    folder.deleteRecursively();
    folder.createDirectory();

    const auto setMix = [&p] (float value)
    {
        const juce::ScopedLock lock (p.responseLock);
        p.mixedCabinetImpulseResponse.setSize (1, 4800);
        p.mixedCabinetImpulseResponse.clear();
        for (int i = 0; i < 4800; ++i)
            p.mixedCabinetImpulseResponse.setSample (0, i, value * std::exp (-(float) i / 800.0f));
    };

    // The start of the response (the resampler's first outputs ramp in from silence).
    const auto peak = [] (const juce::AudioBuffer<float>& b) { return b.getMagnitude (0, 0, juce::jmin (16, b.getNumSamples())); };

    const auto read = [] (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> samples;
        if (reader != nullptr)
        {
            EXPECT_EQ (reader->sampleRate, 44100.0);
            EXPECT_EQ (reader->bitsPerSample, 24u);
            EXPECT_EQ (reader->numChannels, 1u);
            samples.setSize (1, (int) reader->lengthInSamples);
            reader->read (&samples, 0, samples.getNumSamples(), 0, true, false);
        }
        return samples;
    };

    // The chosen name takes the extension "wav", whatever it had.
    setMix (0.5f);
    for (const auto* chosen : { "mix", "mix.aif", "mix.wav" })
        rig.editor->exportChosenFile (juce::URL (folder.getChildFile (chosen)));
    EXPECT_FALSE (folder.getChildFile ("mix.aif").exists());
    const auto file = folder.getChildFile ("mix.wav");
    auto samples = read (file);
    // 4800 samples at 48 kHz are 4410 at 44.1 kHz.
    EXPECT_EQ (samples.getNumSamples(), 4410);
    const auto firstPeak = peak (samples);
    EXPECT_NEAR (firstPeak, 0.5f, 0.05f);

    // A second export replaces the first.
    setMix (0.25f);
    rig.editor->exportChosenFile (juce::URL (file));
    EXPECT_NEAR (peak (read (file)), 0.5f * firstPeak, 1.0e-3f);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Nothing to write (no channel) and a cancelled dialog leave the file as it was.
    juce::MemoryBlock bytes, after;
    file.loadFileAsData (bytes);
    {
        const juce::ScopedLock lock (p.responseLock);
        p.mixedCabinetImpulseResponse.setSize (0, 0);
    }
    EXPECT_FALSE (rig.editor->writeMixedImpulseResponse (file));
    rig.editor->exportChosenFile ({});
    file.loadFileAsData (after);
    EXPECT_EQ (after, bytes);
}

//==============================================================================
TEST (TessaroEditorLifecycle, ClosingWithWorkPendingWhileTheAudioRunsLeavesNothingBehind)
{
    EditorRig rig;
    auto& p = rig.processor;

    std::atomic<bool> running { true }, finite { true };
    std::thread audio ([&p, &running, &finite]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.4f - 0.2f);
            p.processBlock (buffer, midi);
            finite = finite.load() && nimbral::test::allFiniteAndNormal (buffer);
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        if (rig.editor == nullptr)
            rig.open();
        auto& e = *rig.editor;

        // An expansion under way, a preset chosen, a target click posted and a host edit,
        // none of them delivered when the window goes.
        e.eqSection.expandButton.triggerClick();
        nimbral::test::pumpMessages (2);
        e.topSection.presetList.setSelectedId (3, juce::sendNotificationAsync);
        e.eqSection.toneMatchPanel.toneButtons[1].triggerClick();
        rig.set ("inputGain", (float) round);
        rig.editor.reset();
        nimbral::test::pumpMessages (30);
        p.deliverPendingEditorNotifications();
    }

    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
    // The choice went with its editor.
    EXPECT_EQ (p.selectedPresetId.load(), 0);
    EXPECT_EQ (rig.get ("inputGain"), 3.0f);
}
}
