/*
 * Opens the older-generation editor in a test rig, drives it with simulated clicks and checks what
 * it shows and reports. Buttons and show calls open popups over a veil, and a popup closes through
 * its own buttons or by a press on the veil. The hooks of OlderFormTestEditor log layouts, saved
 * names and removals, so the tests can read what the base asked of the product. Popup sizes are
 * checked as fractions of the editor's height.
 */
#include "EditorTestRig.h"

using namespace frameworkproduct;
using nimbral::test::MouseDriver;

namespace
{
using OlderRig = EditorRig<OlderFormTestEditor>;

// Asks for the direct parent and the component's own visible flag. Unlike JUCE's isShowing, this
// does not need the editor to be in an on-screen window.
bool isShownChild (const juce::Component& parent, const juce::Component& child)
{
    return child.getParentComponent() == &parent && child.isVisible();
}
}

TEST (OlderEditorBase, HeaderButtonsAndHiddenPopups)
{
    OlderRig rig ("Older Header", olderTestForm(), desktopFacts());
    auto& e = *rig.editor;

    for (auto* button : { &e.aboutButton, &e.tunerButton, &e.manualButton })
        EXPECT_TRUE (isShownChild (e, *button)) << button->getName();
    EXPECT_EQ (e.settingsButton.getParentComponent(), nullptr);

    // No top bar of the newer products.
    for (auto* absent : std::initializer_list<juce::Component*> { &e.monoButton, &e.midiMapButton, &e.previousPresetMidiMenu })
        EXPECT_EQ (absent->getParentComponent(), nullptr);
    EXPECT_EQ (e.presetComponent, nullptr);
    EXPECT_EQ (e.midiLearnPopup, nullptr);

    for (auto* popup : std::initializer_list<juce::Component*> { &e.veil, &e.aboutWindow, e.tunerWindow.get(),
                                                                 e.savePanel.get(), e.removePanel.get() })
    {
        // Some popups are held by pointer and depend on the form, so null is ruled out before the
        // pointer is used.
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), &e);
        EXPECT_FALSE (popup->isVisible());
    }

    // The product's hooks: its layouts on every resize, in this order.
    e.hookLog.clear();
    // JUCE calls resized within setSize when the size changes, so the log is complete on return.
    // It was cleared first to drop the layouts from construction.
    e.setSize (1000, 500);
    EXPECT_EQ (e.hookLog, juce::StringArray ({ "layoutContent", "layoutHeaderButtons", "layoutFinished" }));

    // The tuner's reference slider follows the product's parameter.
    e.tunerWindow->referenceSlider.setValue (432.0, juce::sendNotificationSync);
    // The slider notified synchronously, so the parameter already holds the plain value 432, which
    // lies inside its 370 to 520 range.
    EXPECT_FLOAT_EQ (rig.processor.getParameterTree().getRawParameterValue (tunerPitchId)->load(), 432.0f);
}

TEST (OlderEditorBase, VelmarHasOnlyAboutAndNoStandaloneProgram)
{
    OlderRig rig ("Older Velmar", NimbralEditorForm::olderWithoutTuner(), desktopFacts());
    auto& e = *rig.editor;
    EXPECT_TRUE (isShownChild (e, e.aboutButton));
    for (auto* absent : { &e.tunerButton, &e.manualButton, &e.settingsButton })
        EXPECT_EQ (absent->getParentComponent(), nullptr) << absent->getName();
    // This form builds no tuner window, so code shared between the forms has to allow for a null
    // pointer here.
    EXPECT_EQ (e.tunerWindow, nullptr);
    EXPECT_FALSE (e.aboutWindow.showCreditLine);
    ASSERT_NE (e.savePanel, nullptr);   // owned, never opened
}

TEST (OlderEditorBase, SavePanelHandsTheNameToTheHookOverTheVeil)
{
    OlderRig rig ("Older Save", olderTestForm(), desktopFacts());
    auto& e = *rig.editor;
    auto& panel = *e.savePanel;
    const auto H = (float) e.getHeight(), W = (float) e.getWidth();

    e.showSavePanel();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    const auto bounds = exactBounds (panel, panel);
    // The size follows the editor's height alone: at a height of 500 the panel is 320 by 200 and
    // its buttons are 30 high. The width matters just for centring.
    EXPECT_NEAR (bounds.getWidth(), 0.64f * H, 1.0e-2f);
    EXPECT_NEAR (bounds.getHeight(), 0.4f * H, 1.0e-2f);
    EXPECT_NEAR (bounds.getCentreX(), W / 2.0f, 1.0e-2f);
    EXPECT_NEAR (bounds.getCentreY(), H / 2.0f, 1.0e-2f);
    // Tessaro and Glommet scale the panel's buttons with the editor's height.
    EXPECT_NEAR (panel.cancelButton.floatHeight, 0.06f * H, 1.0e-2f);

    // Rendered over the veil: the panel's background lies on darkened content.
    const auto image = nimbral::test::renderComponent (e);
    // The point lies on the panel's vertical centre line, 35 percent of the way down. Were the
    // veil drawn on top, the pixel would be darker than the palette colour.
    EXPECT_EQ (image.getPixelAt ((int) bounds.getCentreX(), (int) (bounds.getY() + 0.35f * bounds.getHeight())),
               e.palette->popupBackground);

    panel.nameEditor.setText ("Glassy");
    rig.click (panel.actionButton);
    // The action button passes the typed text to savePreset, then both panel and veil close.
    EXPECT_EQ (e.savedNames, juce::StringArray ("Glassy"));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (e.veil.isVisible());

    // The veil closes it without saving.
    e.showSavePanel();
    // The name from last time is still there and its six characters are selected, so typing
    // replaces it.
    EXPECT_EQ (panel.nameEditor.getHighlightedRegion(), juce::Range<int> (0, 6));
    // The point (3, 3) is in the veil's corner, well outside the centred panel.
    MouseDriver (e.veil).press ({ 3.0f, 3.0f });
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    // Still the one name from the first round, so closing by the veil did not call the hook again.
    EXPECT_EQ (e.savedNames.size(), 1);
    EXPECT_TRUE (e.hookLog.contains ("onPopupsClosed"));
}

TEST (OlderEditorBase, RemovePanelConfirmsThroughTheHook)
{
    OlderRig rig ("Older Remove", olderTestForm(), desktopFacts());
    auto& e = *rig.editor;
    auto& panel = *e.removePanel;

    e.showRemovePanel();
    EXPECT_NEAR (panel.floatHeight, 0.32f * (float) e.getHeight(), 1.0e-2f);
    // Cancel closes the panel without calling the hook; opening it again below shows that it can
    // still confirm afterwards.
    rig.click (panel.cancelButton);
    EXPECT_EQ (e.removals, 0);
    EXPECT_FALSE (e.veil.isVisible());

    e.showRemovePanel();
    rig.click (panel.actionButton);
    EXPECT_EQ (e.removals, 1);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
}

TEST (OlderEditorBase, PopupSizesAndTheTuner)
{
    auto facts = desktopFacts();
    facts.isVst3 = true;
    OlderRig rig ("Older Popups", olderTestForm(), facts);
    auto& e = *rig.editor;
    e.setAboutExtraLine ("Made with partners");
    const auto H = (float) e.getHeight();

    rig.click (e.aboutButton);
    EXPECT_EQ (e.aboutWindow.getNumberOfShownLines(), 3);
    EXPECT_NEAR (e.aboutWindow.floatWidth, 0.72f * H, 1.0e-2f);
    // Each of the three lines adds 0.075 of the height to a fixed 0.45. At a height of 500 that is
    // 112.5 + 225 = 337.5.
    EXPECT_NEAR (e.aboutWindow.floatHeight, 3.0f * 0.075f * H + 0.45f * H, 1.0e-2f);
    MouseDriver (e.veil).press ({ 3.0f, 3.0f });
    EXPECT_FALSE (e.aboutWindow.isVisible());

    rig.click (e.tunerButton);
    // Opening the window sets a flag on the processor, which is how the audio side learns that the
    // tuner is on show.
    EXPECT_TRUE (rig.processor.tunerVisible.load());
    EXPECT_NEAR (e.tunerWindow->floatWidth, 0.88f * H, 1.0e-2f);
    EXPECT_NEAR (e.tunerWindow->floatHeight, 0.55f * H, 1.0e-2f);
    rig.click (e.tunerWindow->mute);
    EXPECT_TRUE (rig.processor.tunerMuted.load());
    // The window's own quit button has to clear the processor's flag and take the veil down, not
    // just hide the window.
    rig.click (e.tunerWindow->quitButton);
    EXPECT_FALSE (rig.processor.tunerVisible.load());
    EXPECT_FALSE (e.veil.isVisible());

    // Closing the editor hides the tuner for the processor.
    rig.click (e.tunerButton);
    // The tuner is left open, so the flag is still set when the editor is destroyed and has to be
    // cleared on that path. From here on the reference e points to a destroyed editor and must not
    // be used.
    rig.editor.reset();
    EXPECT_FALSE (rig.processor.tunerVisible.load());
}

TEST (OlderEditorBase, ThemeSwitchesThePaletteAndTheAboutLogo)
{
    OlderRig rig ("Older Theme", olderTestForm(), desktopFacts());
    auto& e = *rig.editor;
    // Taken as a copy, because the palette's entries change with the theme and this colour is
    // compared again after switching back.
    const auto darkBackground = e.palette->popupBackground;

    e.setTheme (false);
    EXPECT_FALSE (e.palette->isDark());
    EXPECT_EQ (e.palette->popupBackground, juce::Colour (0xFFDCDCDC));
    EXPECT_EQ (e.palette->text, juce::Colour (0xFF000000));
    EXPECT_TRUE (e.aboutWindow.makerLogo == e.aboutWindow.loadLogoImage ("nimbral_logo_dark"));
    // Shows that the two logo images compare as different, without which the check above would
    // prove nothing.
    EXPECT_FALSE (e.aboutWindow.makerLogo == e.aboutWindow.loadLogoImage ("nimbral_logo_bright"));
    EXPECT_EQ (e.tunerWindow->tunerLabel.findColour (juce::Label::textColourId), (*e.palette)[85]);
    // The preset panels read the bright colours too.
    EXPECT_EQ (e.savePanel->titleLabel.findColour (juce::Label::textColourId), juce::Colour (0xFF000000));
    EXPECT_EQ (e.savePanel->actionButton.customColour, e.palette->confirm);
    EXPECT_EQ (e.savePanel->nameEditor.findColour (juce::TextEditor::backgroundColourId), e.palette->textFieldBackground);

    e.setTheme (true);
    EXPECT_TRUE (e.palette->isDark());
    EXPECT_EQ (e.palette->popupBackground, darkBackground);
    EXPECT_EQ (e.palette->text, juce::Colour (0xFFFFFFFF));
    // The label is asked as well as the palette, so a switch back that stopped short of the preset
    // panels would show here.
    EXPECT_EQ (e.savePanel->titleLabel.findColour (juce::Label::textColourId), juce::Colour (0xFFFFFFFF));
}
