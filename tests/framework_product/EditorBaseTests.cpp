#include "EditorTestRig.h"

#include "framework/ui/state/UserFolders.h"
#include "tests/support/DisplayServer.h"
#include "tests/support/FakeSettingsService.h"
#include "tests/support/Signals.h"

using namespace frameworkproduct;
using nimbral::test::FakeSettingsService;
using nimbral::test::MouseDriver;

namespace
{
using Rig = EditorRig<>;

int indexOf (const juce::Component& parent, const juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}
}

TEST (EditorBase, OpensWithTheTopBarPresetBrowserAndHiddenPopups)
{
    Rig rig ("Editor Top Bar", desktopFacts());
    auto& e = *rig.editor;

    // The product's hooks in the base's order (the sections' own first).
    const juce::StringArray sectionHooks { "createComponents", "setupMidiMenus", "setMidiMenuCallbacks",
                                           "setButtonCallbacks", "createAttachments" };
    juce::StringArray expected (sectionHooks);
    expected.addArray (sectionHooks);
    expected.addArray (juce::StringArray { "addSections", "setCallbacks", "refreshFromState" });
    EXPECT_EQ (e.hookLog, expected);

    for (auto* shown : std::initializer_list<juce::Component*> { &e.aboutButton, &e.manualButton, &e.tunerButton,
                                                                 &e.midiMapButton, &e.monoButton, e.presetComponent.get() })
    {
        ASSERT_NE (shown, nullptr);
        EXPECT_TRUE (shown->isVisible() && shown->getParentComponent() == &e) << shown->getName();
    }

    // SETTINGS belongs to the standalone program; the popups start hidden.
    EXPECT_EQ (e.settingsButton.getParentComponent(), nullptr);
    EXPECT_EQ (e.settingsWindow, nullptr);
    for (auto* hidden : std::initializer_list<juce::Component*> { &e.veil, &e.aboutWindow, e.tunerWindow.get(),
                                                                  e.midiLearnPopup.get(), &e.currentPresetMidiMenu })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
    EXPECT_EQ (e.savePanel, nullptr);

    // Stacking: sections, buttons, veil, popups, preset browser, preset MIDI menus.
    EXPECT_LT (indexOf (e, e.controls), indexOf (e, e.aboutButton));
    EXPECT_LT (indexOf (e, e.midiMapButton), indexOf (e, e.veil));
    EXPECT_LT (indexOf (e, e.veil), indexOf (e, e.aboutWindow));
    EXPECT_LT (indexOf (e, *e.midiLearnPopup), indexOf (e, *e.presetComponent));
    EXPECT_LT (indexOf (e, *e.presetComponent), indexOf (e, e.previousPresetMidiMenu));

    // Top bar at 1800 x 864: bar 43.2, buttons d = 0.95 bar, gaps 0.55 d.
    const auto W = 1800.0f, H = 864.0f;
    ASSERT_EQ (e.getWidth(), 1800);
    ASSERT_EQ (e.getHeight(), 864);
    const auto bar = 0.05f * H, d = 0.95f * bar, y = (bar - d) / 2.0f, gap = 0.55f * d;
    EXPECT_RECT_NEAR (exactBounds (e.aboutButton, e.aboutButton), juce::Rectangle<float> (0.02f * H, y, 2.5f * d, d));
    EXPECT_RECT_NEAR (exactBounds (e.manualButton, e.manualButton),
                      juce::Rectangle<float> (0.02f * H + 2.5f * d + gap, y, 2.8f * d, d));
    const auto tunerX = W - gap - 2.7f * d;
    EXPECT_RECT_NEAR (exactBounds (e.tunerButton, e.tunerButton), juce::Rectangle<float> (tunerX, y, 2.7f * d, d));
    const auto monoX = tunerX - gap - 2.5f * d;
    EXPECT_RECT_NEAR (exactBounds (e.monoButton, e.monoButton), juce::Rectangle<float> (monoX, y, 2.5f * d, d));
    EXPECT_RECT_NEAR (exactBounds (e.midiMapButton, e.midiMapButton),
                      juce::Rectangle<float> (monoX - gap - 3.0f * d, y, 3.0f * d, d));
    EXPECT_RECT_NEAR (exactBounds (*e.presetComponent, *e.presetComponent), juce::Rectangle<float> (0.3f * W, 0.0f, 0.4f * W, bar));

    // A mono input hides MONO and MIDI MAP moves next to TUNER.
    rig.processor.setMonoAvailable (false);
    EXPECT_FALSE (e.monoButton.isVisible());
    EXPECT_NEAR (exactBounds (e.midiMapButton, e.midiMapButton).getX(), tunerX - gap - 3.0f * d, 1.0e-2f);

    // Rendered: the top bar's captions and the sections show.
    const auto image = nimbral::test::renderComponent (e);
    EXPECT_FALSE (nimbral::test::inkBounds (image, e.aboutButton.getBounds(), juce::Colour (0xFF101010)).isEmpty());
    EXPECT_EQ (image.getPixelAt (e.controls.getX() + 5, e.controls.getY() + 30), juce::Colour (0xFF204060));
}

TEST (EditorBase, SizeRuleKeepsTheRatioWithinTheDisplayAndIsStored)
{
    Rig rig ("Editor Size", desktopFacts());
    auto& e = *rig.editor;
    auto& store = rig.processor.store();
    EXPECT_TRUE (e.isResizable());
    EXPECT_EQ (store.lastUIWidth.load(), 1800);
    EXPECT_EQ (store.lastUIHeight.load(), 864);

    struct Case { int width, height, expectedWidth; };
    for (const auto& c : { Case { 1500, 500, 1500 },     // the ratio wins over the height asked for
                           Case { 1500, 1500, 1824 },    // too high: the width that fits 95 % of the
                                                         // display's height, then its width limit
                           Case { 3000, 1440, 1824 },    // 95 % of the display's width
                           Case { 1400, 672, 1400 } })
    {
        e.setSize (c.width, c.height);
        EXPECT_EQ (e.getWidth(), c.expectedWidth) << c.width;
        EXPECT_EQ (e.getHeight(), (int) ((float) c.expectedWidth * FrameworkTestEditor::ratio)) << c.width;
        EXPECT_EQ (store.lastUIWidth.load(), e.getWidth());
        EXPECT_EQ (store.lastUIHeight.load(), e.getHeight());
    }

    // A tall ratio is limited by 95 % of the display's height.
    e.setAspectRatio (1.0f);
    e.setSize (1200, 1200);
    EXPECT_EQ (e.getHeight(), 1026);
    EXPECT_EQ (e.getWidth(), 1026);

    // The next editor opens at the stored width; a stored width beyond the display is cut.
    rig.editor.reset();
    store.lastUIWidth = 1300;
    FrameworkTestEditor reopened (rig.processor, desktopFacts());
    EXPECT_EQ (reopened.getWidth(), 1300);
    EXPECT_EQ (reopened.getHeight(), 624);

    store.lastUIWidth = 2600;
    auto smallDisplay = desktopFacts();
    smallDisplay.displayUserArea = juce::Rectangle<int> (0, 0, 1280, 800);
    FrameworkTestEditor onSmallDisplay (rig.processor, smallDisplay);
    EXPECT_EQ (onSmallDisplay.getWidth(), 1216);
    EXPECT_LE (onSmallDisplay.getHeight(), 760);
}

TEST (EditorBase, AbletonLiveAndCubaseShrinkToALowerHostWindow)
{
    for (const auto host : { "live", "cubase", "other" })
    {
        SCOPED_TRACE (host);
        auto facts = desktopFacts();
        facts.isAbletonLive = juce::String (host) == "live";
        facts.isCubase = juce::String (host) == "cubase";
        Rig rig (juce::String ("Editor Host ") + host, facts);

        juce::Component hostWindow;
        hostWindow.setSize (1800, 600);
        hostWindow.addAndMakeVisible (*rig.editor);
        rig.editor->setSize (1700, 816);

        const auto expected = juce::String (host) == "other" ? 1700 : (int) (600.0f / FrameworkTestEditor::ratio);
        EXPECT_EQ (rig.editor->getWidth(), expected);
        hostWindow.removeChildComponent (rig.editor.get());
    }
}

TEST (EditorBase, VeilAndPopupsOpenAndCloseTogether)
{
    auto facts = desktopFacts();
    facts.isVst3 = true;
    Rig rig ("Editor Popups", facts);
    auto& e = *rig.editor;
    const auto H = (float) e.getHeight(), W = (float) e.getWidth();

    // ABOUT: the VST3 build shows the credit and the trademark line.
    Rig::click (e.aboutButton);
    ASSERT_TRUE (e.aboutWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_TRUE (e.aboutWindow.showVstLine);
    EXPECT_EQ (e.aboutWindow.getNumberOfShownLines(), 2);
    const auto about = exactBounds (e.aboutWindow, e.aboutWindow);
    EXPECT_NEAR (about.getWidth(), 0.72f * H, 1.0e-2f);
    EXPECT_NEAR (about.getHeight(), 2.0f * 0.075f * H + 0.45f * H, 1.0e-2f);
    EXPECT_NEAR (about.getCentreX(), W / 2.0f, 1.0e-2f);
    EXPECT_RECT_NEAR (exactBounds (e.veil, e.veil), juce::Rectangle<float> (0.0f, 0.0f, W, H));

    // The veil darkens the editor in the image.
    const auto image = nimbral::test::renderComponent (e);
    EXPECT_LT (image.getPixelAt (e.controls.getX() + 5, e.controls.getY() + 30).getBrightness(),
               juce::Colour (0xFF204060).getBrightness() * 0.5f);

    MouseDriver (e.veil).press ({ 5.0f, (float) e.getHeight() - 5.0f });
    EXPECT_FALSE (e.aboutWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_EQ (e.hookLog[e.hookLog.size() - 1], "onPopupsClosed");

    // Its own quit cross closes it too.
    Rig::click (e.aboutButton);
    Rig::click (e.aboutWindow.quitButton);
    EXPECT_FALSE (e.aboutWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());

    // The preset browser's Save popup shows the veil; the veil closes it without saving.
    const auto presetsBefore = rig.processor.store().getUserPresets().size();
    e.presetComponent->openSavePopup();
    EXPECT_TRUE (e.veil.isVisible());
    MouseDriver (e.veil).press ({ 5.0f, 5.0f });
    EXPECT_FALSE (e.presetComponent->savePopupShown);
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_EQ (rig.processor.store().getUserPresets().size(), presetsBefore);

    // The one-time VST3 re-layout waits for the host's window (EditorBaseWindow has the rest).
    const auto size = e.getBounds();
    e.tick();
    EXPECT_FALSE (e.vst3NudgeDone);
    EXPECT_EQ (e.getBounds(), size);
}

TEST (EditorBase, TunerWindowFollowsTheProcessorAndTheTimer)
{
    Rig rig ("Editor Tuner", desktopFacts());
    auto& e = *rig.editor;
    auto& p = rig.processor;
    auto& tuner = *e.tunerWindow;

    p.tunerMuted = true;
    Rig::click (e.tunerButton);
    ASSERT_TRUE (tuner.isVisible());
    EXPECT_TRUE (p.tunerVisible.load());
    EXPECT_TRUE (tuner.mute.getToggleState());
    EXPECT_NEAR (tuner.floatHeight, 0.55f * (float) e.getHeight(), 1.0e-2f);
    EXPECT_NEAR (tuner.floatWidth, 1.6f * 0.55f * (float) e.getHeight(), 1.0e-2f);

    Rig::click (tuner.mute);
    EXPECT_FALSE (p.tunerMuted.load());

    // A 110 Hz tone: the timer runs the detector on each block and the window shows A.
    const auto tone = nimbral::test::makeSine (1, 256 * 40, 48000.0, 110.0, 0.5f);
    for (int block = 0; block < 40; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            rig.buffer.copyFrom (ch, 0, tone, 0, block * 256, 256);
        juce::MidiBuffer none;
        p.processBlock (rig.buffer, none);
        e.tick();
    }
    EXPECT_FALSE (tuner.idle);
    EXPECT_EQ (tuner.noteName, "A");
    EXPECT_EQ (tuner.needleIndex, 0);

    // Silence: after 15 ticks the tuner is idle again.
    for (int tick = 0; tick < 15; ++tick)
    {
        rig.buffer.clear();
        juce::MidiBuffer none;
        p.processBlock (rig.buffer, none);
        e.tick();
    }
    EXPECT_TRUE (tuner.idle);
    EXPECT_EQ (tuner.noteName, "-");

    // The veil closes it: the processor stops collecting, MUTE keeps its state.
    MouseDriver (e.veil).press ({ 5.0f, 5.0f });
    EXPECT_FALSE (tuner.isVisible());
    EXPECT_FALSE (p.tunerVisible.load());
    EXPECT_FALSE (tuner.mute.getToggleState());

    // Hidden, the timer leaves the block alone.
    p.tunerBlockReady = true;
    e.tick();
    EXPECT_TRUE (p.tunerBlockReady.load());
}

TEST (EditorBase, MidiLearnAssignsAControllerToAKnobAndAProgramChangeToASwitch)
{
    Rig rig ("Editor Learn", desktopFacts());
    auto& e = *rig.editor;
    auto& p = rig.processor;
    auto& section = e.controls;

    // A knob waits for a controller.
    Rig::click (section.gainMenu.button);
    ASSERT_TRUE (e.midiLearnPopup->isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_TRUE (p.learnController.load());
    EXPECT_FALSE (p.learnProgramChange.load());
    EXPECT_EQ (e.getPendingMidiTarget(), gainId);
    const auto H = (float) e.getHeight();
    EXPECT_NEAR (e.midiLearnPopup->floatHeight, 0.25f * H, 1.0e-2f);
    EXPECT_NEAR (e.midiLearnPopup->floatWidth, 2.5f * 0.25f * H, 1.0e-2f);

    // A program change while learning a controller goes to the map as usual, not to learning.
    rig.send ({ pc (9), cc (7, 100) });
    rig.deliver();
    EXPECT_FALSE (e.midiLearnPopup->isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_FALSE (p.learnController.load());
    EXPECT_EQ (rig.map().getKeyForTarget (gainId), "C7");
    EXPECT_EQ (section.gainMenu.getMidiKeyText(), "C7");
    EXPECT_TRUE (rig.mapFileText().contains ("Gain=\"C7\""));

    // The controller now drives the knob's parameter.
    rig.send ({ cc (7, 127) });
    EXPECT_FLOAT_EQ (p.getParameterTree().getParameter (gainId)->getValue(), 1.0f);

    // A switch waits for a program change.
    section.boostSwitch.onRightClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                                        0.0f, 0.0f, 0.0f, 0.0f, &section.boostSwitch, &section.boostSwitch,
                                                        juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_TRUE (section.boostMenu.isVisible());
    Rig::click (section.boostMenu.button);
    EXPECT_TRUE (p.learnProgramChange.load());
    EXPECT_FALSE (p.learnController.load());
    rig.send ({ cc (7, 3), pc (3) });
    rig.deliver();
    EXPECT_EQ (rig.map().getKeyForTarget (boostId), "P3");
    EXPECT_EQ (section.boostMenu.getMidiKeyText(), "P3");
    EXPECT_FALSE (section.boostMenu.isVisible());
    EXPECT_TRUE (rig.mapFileText().contains ("Boost=\"P3\""));

    // Learning C7 for the switch's neighbour takes it from the knob: one key, one target.
    Rig::click (e.moreControls.gainMenu.button);
    rig.send ({ cc (7, 1) });
    rig.deliver();
    EXPECT_EQ (section.gainMenu.getMidiKeyText(), "C7");   // the same target in both sections
}

TEST (EditorBase, MidiLearnCancelLeavesTheMapAndClearEmptiesTheTarget)
{
    Rig rig ("Editor Cancel Clear", desktopFacts());
    auto& e = *rig.editor;
    auto& section = e.controls;
    rig.map().learnKey (gainId, "C20");
    const auto fileBefore = rig.mapFileText();

    section.gainMenu.setVisible (true);
    Rig::click (section.gainMenu.button);
    Rig::click (e.midiLearnPopup->cancelButton);
    EXPECT_FALSE (e.isLearningMidi());
    EXPECT_FALSE (rig.processor.learnController.load());
    EXPECT_FALSE (section.gainMenu.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_EQ (rig.mapFileText(), fileBefore);
    EXPECT_EQ (section.gainMenu.getMidiKeyText(), "C20");

    Rig::click (section.gainMenu.button);
    Rig::click (e.midiLearnPopup->clearButton);
    EXPECT_FALSE (e.isLearningMidi());
    EXPECT_EQ (rig.map().getKeyForTarget (gainId), "");
    EXPECT_EQ (section.gainMenu.getMidiKeyText(), "---");
    EXPECT_TRUE (rig.mapFileText().contains ("Gain=\"\""));

    // The veil ends learning as CANCEL does.
    Rig::click (section.boostMenu.button);
    ASSERT_TRUE (rig.processor.learnProgramChange.load());
    MouseDriver (e.veil).press ({ 5.0f, 5.0f });
    EXPECT_FALSE (rig.processor.learnProgramChange.load());
    EXPECT_FALSE (e.midiLearnPopup->isVisible());
    rig.send ({ pc (4) });
    rig.deliver();
    EXPECT_EQ (rig.map().getKeyForTarget (boostId), "");
}

TEST (EditorBase, ClosingWhileLearningLeavesNothingBehind)
{
    Rig rig ("Editor Close Learning", desktopFacts());
    auto& p = rig.processor;
    const MidiKeyDisplay* menus[] = { &rig.editor->controls.gainMenu, &rig.editor->previousPresetMidiMenu };
    for (auto* menu : menus)
        ASSERT_TRUE (rig.map().isRegistered (menu));

    Rig::click (rig.editor->controls.gainMenu.button);
    ASSERT_TRUE (p.learnController.load());
    rig.send ({ cc (11, 64) });   // queued for the editor, not yet delivered

    rig.editor.reset();
    EXPECT_FALSE (p.learnController.load());
    EXPECT_FALSE (p.learnProgramChange.load());
    EXPECT_FALSE (p.tunerVisible.load());
    for (auto* menu : menus)
        EXPECT_FALSE (rig.map().isRegistered (menu));

    // The queued key and any later one reach no editor and change no mapping.
    rig.deliver();
    rig.send ({ cc (11, 64) });
    rig.deliver();
    EXPECT_EQ (rig.map().getKeyForTarget (gainId), "");
    p.onMidiLearned ("C1");
    p.onMonoAvailabilityChanged();

    // A new editor learns and updates only its own menus.
    FrameworkTestEditor second (p, desktopFacts());
    rig.map().learnKey (gainId, "C12");
    EXPECT_EQ (second.controls.gainMenu.getMidiKeyText(), "C12");
}

TEST (EditorBase, MidiMapModeKeepsEveryMenuShown)
{
    Rig rig ("Editor Midi Map", desktopFacts());
    auto& e = *rig.editor;
    std::initializer_list<NimbralMidiMenu*> menus { &e.controls.gainMenu, &e.controls.boostMenu, &e.moreControls.gainMenu,
                                                    &e.previousPresetMidiMenu, &e.nextPresetMidiMenu, &e.currentPresetMidiMenu };

    Rig::click (e.midiMapButton);
    ASSERT_TRUE (e.midiMapButton.getToggleState());
    for (auto* menu : menus)
        EXPECT_TRUE (menu->isVisible() && menu->keepVisible) << menu->getComponentID();

    // Learning in this mode leaves the menu on screen.
    Rig::click (e.controls.boostMenu.button);
    rig.send ({ pc (1) });
    rig.deliver();
    EXPECT_TRUE (e.controls.boostMenu.isVisible());

    Rig::click (e.midiMapButton);
    for (auto* menu : menus)
        EXPECT_FALSE (menu->isVisible() || menu->keepVisible) << menu->getComponentID();

    // The preset menus lie over their controls at the section scale, as opened and after a
    // resize (the browser lays its controls out after the overlays).
    for (const auto width : { e.getWidth(), 1000 })
    {
        e.setSize (width, (int) ((float) width * e.aspectRatio));
        const auto s = 0.045f * (float) e.getHeight(), m = 2.8f * s;
        EXPECT_FLOAT_EQ (e.sectionScale, s);
        EXPECT_FLOAT_EQ (e.controls.sectionScale, s);
        auto& browser = *e.presetComponent;
        const auto nextRight = (float) browser.getX() + (float) browser.nextButton.getX() + browser.nextButton.floatX
                             + browser.nextButton.floatWidth;
        EXPECT_NEAR (exactBounds (e.nextPresetMidiMenu, e.nextPresetMidiMenu).getX(), nextRight - 1.25f * m, 1.0e-2f) << width;
        EXPECT_NEAR (e.nextPresetMidiMenu.floatWidth, m, 1.0e-3f);
    }
}

TEST (EditorBase, PresetMenusLearnProgramChangesForPresetActions)
{
    Rig rig ("Editor Preset Menus", desktopFacts());
    auto& e = *rig.editor;

    // Before the first preset change the current preset's menu has no target.
    EXPECT_EQ (e.currentPresetMidiMenu.getMidiKeyText(), "");
    e.currentPresetMidiMenu.learnRequested();
    EXPECT_FALSE (e.isLearningMidi());
    EXPECT_EQ (e.previousPresetMidiMenu.getMidiKeyText(), "---");

    // Right-clicking NEXT shows its menu; learning takes a program change.
    e.presetComponent->onNextRightClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                                           0.0f, 0.0f, 0.0f, 0.0f, &e, &e, juce::Time(), {}, juce::Time(),
                                                           1, false));
    EXPECT_TRUE (e.nextPresetMidiMenu.isVisible());
    Rig::click (e.nextPresetMidiMenu.button);
    EXPECT_TRUE (rig.processor.learnProgramChange.load());
    rig.send ({ pc (5) });
    rig.deliver();
    EXPECT_EQ (rig.map().getKeyForTarget ("switch_preset_next"), "P5");
    EXPECT_EQ (e.nextPresetMidiMenu.getMidiKeyText(), "P5");

    // Loading a preset gives the current menu its target, blanks written "-_-".
    rig.processor.store().loadPreset (factoryClean);
    rig.deliver();
    EXPECT_EQ (e.currentPresetMidiMenu.target, "set_preset_Factory-_-Clean");
    EXPECT_EQ (e.currentPresetMidiMenu.getMidiKeyText(), "---");
    EXPECT_GT (e.controls.refreshes, 1);

    Rig::click (e.currentPresetMidiMenu.button);
    rig.send ({ pc (6) });
    rig.deliver();
    EXPECT_EQ (rig.map().getKeyForTarget ("set_preset_Factory-_-Clean"), "P6");
}

TEST (EditorBase, ManualOpensFromTheProductFolderWhenItExists)
{
    Rig rig ("Editor Manual Product", desktopFacts());
    auto& e = *rig.editor;
    juce::Array<juce::File> opened;
    e.openDocument = [&opened] (const juce::File& f) { opened.add (f); return true; };

    const auto manual = nimbral::productDocumentsFolder ("Editor Manual Product").getChildFile ("Editor_Manual_Product_Manual.pdf");
    EXPECT_EQ (e.getManualFile(), manual);
    EXPECT_TRUE (manual.isAChildOf (nimbral::test::testDocuments()));

    Rig::click (e.manualButton);
    EXPECT_TRUE (opened.isEmpty());

    ASSERT_TRUE (manual.create());
    Rig::click (e.manualButton);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], manual);
}

TEST (EditorBase, SettingsInTheStandaloneProgramOpensTheDeviceSelector)
{
    {
        // Standalone without the shell's service, and a plug-in with it: no SETTINGS.
        auto facts = desktopFacts();
        facts.isStandalone = true;
        Rig noService ("Editor Settings None", facts);
        EXPECT_EQ (noService.editor->settingsButton.getParentComponent(), nullptr);

        FakeSettingsService service;
        Rig plugIn ("Editor Settings Plugin", desktopFacts());
        EXPECT_EQ (plugIn.editor->settingsButton.getParentComponent(), nullptr);
        EXPECT_EQ (service.windowsCreated, 0);
    }

    FakeSettingsService service;
    auto facts = desktopFacts();
    facts.isStandalone = true;
    Rig rig ("Editor Settings", facts);
    auto& e = *rig.editor;
    ASSERT_NE (e.settingsWindow, nullptr);
    EXPECT_TRUE (e.settingsButton.isVisible());
    EXPECT_FALSE (e.settingsWindow->isVisible());

    // Right of MANUAL after one gap.
    const auto manual = exactBounds (e.manualButton, e.manualButton);
    const auto gap = 0.55f * manual.getHeight();
    EXPECT_NEAR (exactBounds (e.settingsButton, e.settingsButton).getX(), manual.getRight() + gap, 1.0e-2f);

    Rig::click (e.settingsButton);
    EXPECT_EQ (service.selectorsShown, 1);
    EXPECT_EQ (service.shownIn, e.settingsWindow.get());
    // The processor's buses (stereo) win over the holder's configured channels.
    EXPECT_EQ (service.request.maxInputChannels, 2);
    EXPECT_EQ (service.request.maxOutputChannels, 2);
    EXPECT_TRUE (service.request.showMidiInputs && service.request.showMidiOutput);
    EXPECT_FALSE (service.request.showChannelsAsStereoPairs || service.request.hideAdvancedOptions);
    EXPECT_TRUE (e.settingsWindow->isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_NEAR (e.settingsWindow->floatWidth, 0.95f * (float) e.getHeight(), 1.0e-2f);
    EXPECT_NEAR (e.settingsWindow->floatHeight, 0.85f * (float) e.getHeight(), 1.0e-2f);

    MouseDriver (e.veil).press ({ 5.0f, 5.0f });
    EXPECT_FALSE (e.settingsWindow->isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    rig.editor.reset();
}

TEST (EditorBase, ProductCreatesItsEditorThroughTheBase)
{
    FrameworkTestProcessor processor ("Editor Create");
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* base = dynamic_cast<NimbralLegacyUpdatedEditor*> (editor.get());
    ASSERT_NE (base, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_EQ (editor->getHeight(), (int) ((float) editor->getWidth() * FrameworkTestEditor::ratio));
}

//==============================================================================
// Editors in a window on a display server: the build runs these under xvfb-run; without a
// display they skip.
class EditorBaseWindow : public nimbral::test::DesktopWindowTest {};

TEST_F (EditorBaseWindow, TheVst3NudgeWaitsForTheHostsWindowThenRunsOnceAndEndsAtTheSameSize)
{
    // Off the desktop stands for a view the host has not attached yet.
    for (const auto vst3 : { false, true })
    {
        SCOPED_TRACE (vst3 ? "VST3" : "other wrapper");
        auto facts = desktopFacts();
        facts.isVst3 = vst3;
        Rig rig (vst3 ? "Editor Nudge VST3" : "Editor Nudge Other", facts);
        auto& e = *rig.editor;
        const auto size = e.getBounds();

        nimbral::test::ResizeCounter resizes (e);

        e.tick();
        EXPECT_EQ (resizes.count, 0);
        EXPECT_FALSE (e.vst3NudgeDone);

        e.addToDesktop (0);
        e.tick();
        e.tick();
        EXPECT_EQ (resizes.count, vst3 ? 3 : 0);
        EXPECT_EQ (e.vst3NudgeDone, vst3);
        EXPECT_EQ (e.getBounds().withZeroOrigin(), size.withZeroOrigin());

        e.removeFromDesktop();
    }
}
