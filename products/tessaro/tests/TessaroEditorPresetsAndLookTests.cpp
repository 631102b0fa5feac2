// Tessaro's editor with the presets, tone matching through its panel, and the whole window
// as a player sees it (snapshots in both themes, the OpenGL context on a real display).

#include "products/tessaro/editor/TessaroFactoryPresets.h"
#include "products/tessaro/tests/TessaroEditorRig.h"
#include "products/tessaro/tests/TessaroSectionTestHost.h"
#include "framework/ui/OpenGLSupport.h"
#include "tests/support/ButtonFaces.h"
#include "tests/support/DisplayServer.h"

namespace tessaro::test
{
namespace
{
juce::File freshPresetsFolder()
{
    auto folder = TessaroPresets::getPresetsFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** The box's selection as picking it from the menu makes it. */
void choose (EditorRig& rig, int id)
{
    rig.editor->topSection.presetList.setSelectedId (id, juce::sendNotificationAsync);
    rig.settle();
}

/** From the last entry (selected) next wraps to the first, and previous back to the last. */
void expectSteppingWrapsAt (EditorRig& rig, int lastId)
{
    for (const auto& [button, expected] : { std::pair { &rig.editor->topSection.nextButton, 1 },
                                            std::pair { &rig.editor->topSection.previousButton, lastId } })
    {
        pressButton (*button);
        rig.settle();
        EXPECT_EQ (rig.processor.selectedPresetId.load(), expected);
    }
}

float storedValue (int factoryId, const juce::String& parameterID)
{
    const auto xml = juce::parseXML (factoryPresetText (factoryId));
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == parameterID)
            return (float) param->getDoubleAttribute ("value");
    ADD_FAILURE() << parameterID << " not stored in preset " << factoryId;
    return 0.0f;
}
}

//==============================================================================
TEST (TessaroEditorPresets, ChoosingAPresetKeepsMonoAndShowsItsPlainName)
{
    freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;
    auto& box = e.topSection.presetList;

    // An edit whose marker is still on its way when the player picks an entry does not
    // turn the choice into a marked text that is never loaded.
    rig.set ("monoOn", 1.0f);
    rig.set ("inputGain", 11.0f);
    choose (rig, 10);
    EXPECT_EQ (rig.get ("monoOn"), 1.0f);
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 10);
    EXPECT_FALSE (rig.processor.isPresetModified.load());
    EXPECT_EQ (box.getText(), juce::String ("Glommet Bass"));
    EXPECT_EQ (rig.get ("inputGain"), storedValue (10, "inputGain"));
    EXPECT_FALSE (e.topSection.removeButton.isEnabled());

    // An edit marks the name; a "*" text is never a preset to load.
    rig.set ("inputGain", 2.0f);
    rig.settle();
    EXPECT_EQ (box.getText(), juce::String ("Glommet Bass*"));
    box.setText ("Tight Lead*", juce::sendNotificationAsync);
    rig.settle();
    EXPECT_EQ (rig.get ("inputGain"), 2.0f);

    // Choosing another preset after an edit shows its name plain.
    choose (rig, 36);
    EXPECT_EQ (box.getText(), juce::String ("Tight Lead"));
    EXPECT_FALSE (rig.processor.isPresetModified.load());

    // Stepping wraps over the 36 factory presets (no user presets here).
    expectSteppingWrapsAt (rig, 36);
}

TEST (TessaroEditorPresets, OpeningTheEditorShowsTheStoredPresetWithoutApplyingIt)
{
    freshPresetsFolder();
    EditorRig rig;
    choose (rig, 5);
    // The host's state since then: preset 5 selected, a value the preset does not hold.
    rig.close();
    rig.processor.ignoreParameterChanges = true;
    rig.set ("inputGain", 13.0f);
    rig.processor.ignoreParameterChanges = false;
    rig.processor.isPresetModified = false;

    rig.open();
    rig.settle (5);
    EXPECT_EQ (rig.get ("inputGain"), 13.0f);
    EXPECT_EQ (rig.editor->topSection.presetList.getText(), juce::String (factoryPresetTable()[4].name));
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 5);
}

TEST (TessaroEditorPresets, AnEditorOpeningOnANewInstanceMarksNothing)
{
    // What the editor's refresh sets again (the cabinet entries, the stock reverb's echo)
    // reaches the tree's listeners the first time even when nothing changes.
    NimbralGuitarAudioProcessor processor;
    ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.0, 256, 2, 2));
    processor.selectedPresetId = 5;
    {
        NimbralGuitarAudioProcessorEditor editor (processor, nimbral::test::displayOf (2560, 1400));
        for (int i = 0; i < 3; ++i)
        {
            nimbral::test::pumpMessages (10);
            processor.deliverPendingEditorNotifications();
        }
        EXPECT_FALSE (processor.isPresetModified.load());
        EXPECT_EQ (editor.topSection.presetList.getText(), juce::String (factoryPresetTable()[4].name));
        for (auto* section : std::initializer_list<Section*> { &editor.irSection, &editor.timeFXSection })
            EXPECT_FALSE (section->startValuesButton.isEnabled());
    }
    nimbral::test::pumpMessages (5);
}

TEST (TessaroEditorPresets, PresetValuesRestoreThePresetSelectedWhenTheEditorOpened)
{
    freshPresetsFolder();
    EditorRig rig;
    choose (rig, 5);
    rig.close();
    rig.open();

    choose (rig, 10);
    ASSERT_NE (storedValue (5, "preampGain"), storedValue (10, "preampGain"));
    // A player's edit in the section enables its PRESET VALUES.
    rig.set ("preampGain", 1.0f);
    rig.settle();
    ASSERT_TRUE (rig.editor->preampSection.presetValuesButton.isEnabled());
    pressButton (rig.editor->preampSection.presetValuesButton);
    for (const auto& id : rig.editor->sectionParameterIds[1])
        EXPECT_FLOAT_EQ (rig.get (id), storedValue (5, id)) << id;
}

TEST (TessaroEditorPresets, SaveRefuseStepAndRemoveUserPresets)
{
    const auto folder = freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;
    auto& box = e.topSection.presetList;

    rig.set ("inputGain", 4.0f);
    e.savePreset ("Lead One");
    rig.settle();
    EXPECT_TRUE (folder.getChildFile ("Lead One.xml").existsAsFile());
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 37);
    EXPECT_EQ (box.getText(), juce::String ("Lead One"));
    EXPECT_TRUE (e.topSection.removeButton.isEnabled());

    rig.set ("inputGain", 8.0f);
    e.savePreset ("Lead Two");
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 38);
    EXPECT_FALSE (rig.processor.isPresetModified.load());

    // A name with a path in it is refused and writes nothing.
    for (const auto* name : { "../Escape", "a/b", "" })
    {
        e.savePreset (name);
        EXPECT_TRUE (rig.refusedNames.contains (name)) << name;
    }
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Escape.xml").exists());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    // From the last entry next wraps to 1; previous from 1 to the last; a user preset loads
    // its own values.
    expectSteppingWrapsAt (rig, 38);
    EXPECT_EQ (rig.get ("inputGain"), 8.0f);
    choose (rig, 37);
    EXPECT_EQ (rig.get ("inputGain"), 4.0f);
    EXPECT_TRUE (e.topSection.removeButton.isEnabled());

    // Removing the second selects the first; removing the first leaves nothing selected.
    choose (rig, 38);
    e.removeCurrentPreset();
    rig.settle();
    EXPECT_FALSE (folder.getChildFile ("Lead Two.xml").exists());
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 37);
    EXPECT_EQ (box.getText(), juce::String ("Lead One"));
    e.removeCurrentPreset();
    rig.settle();
    EXPECT_EQ (rig.processor.selectedPresetId.load(), 0);
    EXPECT_FALSE (e.topSection.removeButton.isEnabled());
}

TEST (TessaroEditorPresets, BarButtonsThatCannotBeUsedFadeAsAPlayerMeetsThem)
{
    using nimbral::test::fainter;
    using nimbral::test::standOut;

    freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;
    auto& bar = e.topSection;

    // On a factory preset REMOVE can do nothing; saved as the player's own, it can.
    choose (rig, 5);
    ASSERT_FALSE (bar.removeButton.isEnabled());
    const auto factoryRemove = standOut (e, bar.removeButton);
    pressButton (bar.saveButton);
    ASSERT_NE (e.savePanel, nullptr);
    ASSERT_TRUE (e.savePanel->isVisible());
    e.savePanel->nameEditor.setText ("Faded One");
    pressButton (e.savePanel->actionButton);
    rig.settle();
    ASSERT_EQ (rig.processor.selectedPresetId.load(), 37);
    ASSERT_TRUE (bar.removeButton.isEnabled());
    EXPECT_TRUE (fainter (factoryRemove, standOut (e, bar.removeButton))) << "REMOVE";

    // RECALL, once used, waits for UNDO, and UNDO, once used, for RECALL.
    ASSERT_TRUE (bar.recallButton.isEnabled() && bar.undoButton.isEnabled());
    const auto recall = standOut (e, bar.recallButton), undo = standOut (e, bar.undoButton);
    pressButton (bar.recallButton);
    ASSERT_FALSE (bar.recallButton.isEnabled());
    EXPECT_TRUE (fainter (standOut (e, bar.recallButton), recall)) << "RECALL";
    pressButton (bar.undoButton);
    ASSERT_FALSE (bar.undoButton.isEnabled());
    EXPECT_TRUE (fainter (standOut (e, bar.undoButton), undo)) << "UNDO";

    // In either theme, every button of the bar that can be disabled.
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "bright");
        e.setThemeDark (dark);
        for (auto* button : std::initializer_list<juce::Button*> { &bar.removeButton, &bar.recallButton, &bar.undoButton,
                                                                   &bar.previousButton, &bar.nextButton })
            EXPECT_TRUE (nimbral::test::fadesWhenDisabled (e, *button));
    }
}

//==============================================================================
namespace
{
/** Plays noise through the prepared processor while the editor's timer runs. */
void playWithTicks (EditorRig& rig, int rounds)
{
    juce::Random random (11);
    for (int round = 0; round < rounds; ++round)
    {
        rig.play ([&random] (int) { return random.nextFloat() * 0.6f - 0.3f; }, 8);
        rig.tick();
    }
}

float largestCaptured (const NimbralGuitarAudioProcessor& p)
{
    const auto& s = p.toneMatch.toneMatchSignalSpectrum;
    return *std::max_element (s.begin(), s.begin() + ToneMatching::designedValues);
}
}

TEST (TessaroEditorToneMatch, CaptureMatchAndTargetsThroughThePanel)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& panel = e.eqSection.toneMatchPanel;
    auto& view = e.eqSection.eqView;
    auto& p = rig.processor;

    e.eqSection.expandButton.triggerClick();
    nimbral::test::pumpMessages (2);
    rig.finishAnimations();

    pressButton (panel.onButton);
    ASSERT_TRUE (rig.get ("toneMatchingOn") != 0.0f);
    EXPECT_TRUE (view.toneMatchingShown);
    EXPECT_TRUE (panel.getToneButton.isEnabled());

    // GET TONE: the spectrum accumulates while the player plays; pressed again it starts over.
    pressButton (panel.getToneButton);
    EXPECT_TRUE (p.toneMatch.toneMatchCaptureActive.load());
    EXPECT_TRUE (view.capturing);
    playWithTicks (rig, 12);
    EXPECT_GT (largestCaptured (p), 0.0f);
    panel.getToneButton.setVisible (true);
    pressButton (panel.getToneButton);
    EXPECT_EQ (largestCaptured (p), 0.0f);
    playWithTicks (rig, 12);

    pressButton (panel.doneButton);
    EXPECT_FALSE (p.toneMatch.toneMatchCaptureActive.load());
    EXPECT_TRUE (view.captured && ! view.capturing);

    // MATCH: the filters are designed; the next tick shows the result and selects the stored
    // target through its own button (the editor's own timer may already have shown it).
    pressButton (panel.matchButton);
    EXPECT_TRUE (p.toneMatch.toneMatchDone.load());
    rig.tick();
    EXPECT_FALSE (e.matchPending);
    nimbral::test::pumpMessages (5);
    EXPECT_EQ (panel.matchButton.getName(), juce::String (ToneMatchSection::matchedName));
    EXPECT_TRUE (panel.toneButtons[0].getToggleState());
    EXPECT_TRUE (view.matchShown);

    // TONE 2: three analyses of target 1, which becomes the chosen curve; its curve reaches
    // the view once the analyser has it.
    pressButton (panel.toneButtons[1]);
    EXPECT_EQ (p.toneMatch.chosenToneMatchCurve.load(), 1);
    for (int i = 0; i < 200 && p.toneMatch.toneMatchTargetAnalysisRequested.load(); ++i)
    {
        juce::Thread::sleep (5);
        rig.tick();
    }
    EXPECT_FALSE (p.toneMatch.toneMatchTargetAnalysisRequested.load());
    for (size_t i = 0; i < view.targetLevels.size(); ++i)
        ASSERT_EQ (view.targetLevels[i], p.toneMatch.toneMatchTargetCurve[i]) << i;

    // The amount picks the matching curve: 1 the first, 10 the last (moved by the host on
    // this thread, which reaches the knob before the parameter tree).
    for (const auto& [amount, curve] : { std::pair { 1.0f, 0 }, { 10.0f, 9 } })
    {
        rig.set ("toneMatchingAmount", amount);
        rig.settle();
        const auto& values = p.toneMatch.toneMatchCurves[1][(size_t) curve];
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_FLOAT_EQ (view.matchLevels[i], (float) NimbralGuitarAudioProcessorEditor::curveLevelFor (values[i])) << i;
    }

    // Off: no capture to start and no tone-matching drawing; the capture stays.
    const auto kept = largestCaptured (p);
    pressButton (panel.onButton);
    EXPECT_FALSE (panel.getToneButton.isEnabled());
    EXPECT_FALSE (view.toneMatchingShown);
    EXPECT_EQ (largestCaptured (p), kept);
}

TEST (TessaroEditorToneMatch, AStoredMatchShowsAgainAndRefreshesDoNotChangeIt)
{
    juce::MemoryBlock state;
    juce::AudioBuffer<float> stored;
    {
        EditorRig rig;
        auto& panel = rig.editor->eqSection.toneMatchPanel;
        pressButton (panel.onButton);
        pressButton (panel.getToneButton);
        playWithTicks (rig, 12);
        pressButton (panel.doneButton);
        pressButton (panel.matchButton);
        rig.tick();
        rig.processor.getStateInformation (state);
        stored.makeCopyOf (rig.processor.toneMatch.toneMatchSignalStore);
    }

    EditorRig rig;
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    rig.close();
    rig.open();
    rig.tick();
    nimbral::test::pumpMessages (5);
    EXPECT_EQ (rig.editor->eqSection.toneMatchPanel.matchButton.getName(), juce::String (ToneMatchSection::matchedName));

    // Every refresh designs the match from the stored capture, not from a copy the last
    // design smoothed.
    const auto filterOf = [&rig] { return *rig.processor.toneMatch.getFilter (0, 5); };
    const auto designed = filterOf();
    for (int i = 0; i < 2; ++i)
        rig.editor->refreshFromState();
    const auto& after = rig.processor.toneMatch.toneMatchSignalStore;
    ASSERT_EQ (after.getNumSamples(), stored.getNumSamples());
    for (int i = 0; i < after.getNumSamples(); ++i)
        ASSERT_EQ (after.getSample (0, i), stored.getSample (0, i)) << i;
    const auto again = filterOf();
    for (int i = 0; i < again.getNumSamples(); ++i)
        ASSERT_EQ (again.getSample (0, i), designed.getSample (0, i)) << i;
}

//==============================================================================
namespace
{
/** Every visible control of the editor lies inside it and shows ink on its panel; one-line
    captions fit their boxes. */
void expectEveryControlShown (NimbralGuitarAudioProcessorEditor& editor, const juce::Image& image, const juce::String& what)
{
    const auto ground = editor.tessaroPalette->surface;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || child->getAlpha() < 0.5f)
                continue;

            auto* label = dynamic_cast<juce::Label*> (child);
            const bool control = label != nullptr || dynamic_cast<juce::Button*> (child) != nullptr
                              || dynamic_cast<juce::Slider*> (child) != nullptr;
            if (! control)
            {
                visit (*child);
                continue;
            }
            if (label != nullptr && label->getText().isEmpty())
                continue;

            const auto area = editor.getLocalArea (child->getParentComponent(), child->getBounds());
            SCOPED_TRACE ((what + ": " + child->getName() + " " + area.toString()).toStdString());
            EXPECT_FALSE (area.isEmpty());
            EXPECT_TRUE (editor.getLocalBounds().contains (area));
            EXPECT_FALSE (nimbral::test::inkBounds (image, area, ground, 12).isEmpty());
            if (label != nullptr && ! label->getText().containsChar ('\n'))
                EXPECT_LE (label->getFont().getStringWidthFloat (label->getText()), (float) label->getWidth() + 1.0f);
        }
    };
    for (auto* section : editor.sections)
        visit (*section);
    visit (editor.topSection);
}
}

TEST (TessaroEditorLook, TheWholeWindowInBothThemesAtTheDefaultAndTheSmallestSize)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.set ("tessaro", 12.0f);
    const auto tone = [] (int i) { return 0.4f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / 48000.0f); };

    for (const bool dark : { true, false })
        for (const int width : { 1750, 1000 })
        {
            const auto name = juce::String ("tessaro_editor_") + (dark ? "dark" : "bright") + "_" + juce::String (width);
            SCOPED_TRACE (name);
            e.setThemeDark (dark);
            e.setSize (width, (int) ((float) width * 0.41f));
            for (int round = 0; round < 6; ++round)
            {
                rig.play (tone, 8);
                rig.tick();
            }

            const auto image = rig.snapshot();
            nimbral::test::keepSnapshot (image, name);
            EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.8);
            expectEveryControlShown (e, image, name);
        }

    // The octaver knob shows through the emblem's porthole: its ring differs from the panel
    // with the knob turned down.
    e.setThemeDark (true);
    e.setSize (1750, 717);
    const auto knobArea = e.getLocalArea (&e.tessaroSection, e.tessaroSection.knob.getBounds());
    const auto up = rig.snapshot();
    rig.set ("tessaro", 0.0f);
    const auto down = rig.snapshot();
    int differing = 0;
    for (int y = knobArea.getY(); y < knobArea.getBottom(); ++y)
        for (int x = knobArea.getX(); x < knobArea.getRight(); ++x)
            differing += nimbral::test::nearlySameColour (up.getPixelAt (x, y), down.getPixelAt (x, y), 8) ? 0 : 1;
    EXPECT_GT (differing, knobArea.getWidth() * knobArea.getHeight() / 20);
}

TEST (TessaroEditorLook, WithoutADisplayNoOpenGLContextIsAttached)
{
    if (nimbral::test::prepareForDesktopWindows())
        GTEST_SKIP() << "a display is present (the window tests cover it)";

    EditorRig rig;
    EXPECT_FALSE (nimbral::ui::getOpenGLRenderer().available);
    EXPECT_FALSE (rig.editor->openGLAttached);
    EXPECT_EQ (rig.editor->openGLContext.getTargetComponent(), nullptr);
}

namespace
{
/** The share of the editor's pixels on the screen (0..1, every other row and column) that
    match the editor painted into an image; waits up to two seconds for the display. */
double shareShownAsRendered (EditorRig& rig)
{
    auto& e = *rig.editor;
    double share = 0.0;
    for (int attempt = 0; attempt < 40 && share < 0.95; ++attempt)
    {
        rig.settle (2);
        const auto rendered = rig.snapshot();
        const auto shown = nimbral::test::readScreen (e.getScreenBounds());
        if (! shown.isValid() || shown.getBounds() != rendered.getBounds())
            return 0.0;

        int same = 0;
        for (int y = 0; y < shown.getHeight(); y += 2)
            for (int x = 0; x < shown.getWidth(); x += 2)
                same += nimbral::test::nearlySameColour (shown.getPixelAt (x, y), rendered.getPixelAt (x, y), 8) ? 1 : 0;
        share = same / (((shown.getWidth() + 1) / 2) * ((shown.getHeight() + 1) / 2) * 1.0);
        if (share < 0.95)
            juce::Thread::sleep (50);
    }
    return share;
}

void showOnTheDesktop (EditorRig& rig)
{
    rig.editor->setTopLeftPosition (20, 40);
    rig.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    rig.editor->setVisible (true);
    rig.settle (5);
}
}

// On a display server (the build runs these under xvfb-run, with and without GLX).
// The virtual display draws OpenGL, where it offers it at all, with Mesa's software rasteriser,
// which would redraw the whole window on the CPU for every frame: the editor keeps JUCE's own
// renderer, and the window shows it and follows its changes.
TEST (TessaroEditorWindow, KeepsJucesRendererWhereOpenGLIsSoftwareAndStillPaints)
{
    if (! nimbral::test::prepareForDesktopWindows())
        GTEST_SKIP() << "no display server (run under xvfb-run)";

    const auto renderer = nimbral::ui::getOpenGLRenderer();
    EXPECT_EQ (renderer.available, nimbral::test::displayOffersExtension ("GLX"));
    if (renderer.available)
    {
        EXPECT_TRUE (renderer.name.containsIgnoreCase ("llvmpipe") || renderer.name.containsIgnoreCase ("softpipe"))
            << renderer.name;
        EXPECT_FALSE (renderer.accelerated.value_or (false));
    }
    EXPECT_FALSE (nimbral::ui::shouldDrawThroughOpenGL());

    EditorRig rig;
    auto& e = *rig.editor;
    showOnTheDesktop (rig);
    EXPECT_FALSE (e.openGLAttached);
    EXPECT_EQ (e.openGLContext.getTargetComponent(), nullptr);
    EXPECT_FALSE (e.openGLContext.isAttached());
    EXPECT_GT (shareShownAsRendered (rig), 0.95);

    // A change the player makes reaches the screen.
    e.setThemeDark (! rig.processor.isThemeDark.load());
    EXPECT_GT (shareShownAsRendered (rig), 0.95);
    EXPECT_EQ (e.openGLContext.getTargetComponent(), nullptr);

    rig.close();
}

// Where the display renders OpenGL in hardware (stood in for here, since the virtual display
// has none), the editor in a window draws through one context, attached once.
TEST (TessaroEditorWindow, AttachesOneContextWhereTheDisplayRendersInHardware)
{
    if (! nimbral::test::prepareForDesktopWindows())
        GTEST_SKIP() << "no display server (run under xvfb-run)";

    auto hardware = nimbral::ui::getOpenGLRenderer();
    hardware.name = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    hardware.accelerated = true;
    const nimbral::ui::ScopedOpenGLRendererStandIn standIn (hardware);
    const bool available = hardware.available;

    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.openGLAttached, available);

    showOnTheDesktop (rig);
    EXPECT_EQ (e.openGLContext.getTargetComponent(), available ? &e : nullptr);
    EXPECT_EQ (e.openGLContext.isAttached(), available);

    // Moved into a host's window, it keeps its one context.
    juce::Component window;
    window.setSize (1800, 760);
    e.removeFromDesktop();
    window.addAndMakeVisible (e);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    rig.settle (5);
    e.setSize (1800, 738);
    rig.settle (5);
    EXPECT_EQ (e.openGLContext.getTargetComponent(), available ? &e : nullptr);
    EXPECT_EQ (e.openGLContext.isAttached(), available);

    rig.close();
    window.removeFromDesktop();
}
}
