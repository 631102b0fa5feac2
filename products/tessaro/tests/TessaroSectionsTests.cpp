// Tessaro's section frame, logo panel, preset bar and the input, preamp, equaliser (with the
// tone-matching panel) and output sections, headless: layout rules, enablement by simulated
// clicks and host changes, the hooks each control runs, and the tone-matching states driven
// against the processor's own tone matching.

#include "products/tessaro/tests/TessaroSectionTestHost.h"
#include "products/tessaro/tests/TessaroTestSupport.h"

using namespace tessaro;
using namespace tessaro::test;

namespace
{
/** A bare frame with one control shown only while expanded. */
struct PlainSection : public Section
{
    // The extra label goes into expandedOnlyControls before addExpandedControls() runs, and
    // addBaseControls() comes last. A section built on this frame fills its list first in the same
    // way; the animation test relies on extra being hidden when collapsed and shown when expanded.
    PlainSection()
    {
        expandedOnlyControls.add (&extra);
        addExpandedControls();
        addBaseControls();
    }

    // Pairs the frame's own standby button with a parameter ID, in the form Attachments::bind()
    // takes. The list holds a raw pointer into this section, so it must not be used after the
    // section is gone.
    ParameterBindings parameterBindings() { return { { &standbyButton, "inputSectionOn" } }; }

    juce::Label extra;
};

}

//==============================================================================
TEST (TessaroSectionFrame, CaptionsArePlacedByTheirCode)
{
    // Target (100, 200, 40, 60); five characters at size 10 take 55 x 11.
    struct Case
    {
        // The placement code passed to placeCaptionAt(): it selects the side of the target, the
        // gap and the justification.
        int code;
        // Expected top-left corner of the caption box. Its size is the same in each case and is
        // checked separately.
        float x, y;
        int justification;   // 0: kept
    };
    using J = juce::Justification;
    // Worked from the target's edges: codes 1, 2 and 3 centre the box, x = 100 + (40 - 55) / 2 =
    // 92.5. Code 2 sits directly on top, y = 200 - 11 = 189, and code 1 leaves 4 px more, 185.
    // Code 3 overlaps the target by a third of the caption height, y = 200 - 22 / 3. Code 6 starts
    // 4 px right of the target, 140 + 4 = 144, and code 10 lies 4 px below it, 260 + 4 = 264.
    const Case cases[] = {
        { 0, 49.0f, 210.0f, J::right },      { 1, 92.5f, 185.0f, J::centred },  { 2, 92.5f, 189.0f, J::centred },
        { 3, 92.5f, 200.0f - 22.0f / 3.0f, J::centred }, { 4, 85.0f, 185.0f, J::right }, { 5, 85.0f, 189.0f, J::right },
        { 6, 144.0f, 200.0f, J::left },      { 7, 45.0f, 225.2f, J::right },    { 8, 144.0f, 225.2f, 0 },
        { 9, 41.0f, 249.0f, J::right },      { 10, 92.5f, 264.0f, J::centred }, { 11, 92.5f, 260.0f, J::centred },
        { 12, 92.5f, 255.8f, J::centred },   { 13, 92.5f, 251.2f, J::centred }, { 14, 144.0f, 249.0f, J::left },
        { 15, 85.0f, 260.0f, J::left },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        // The arguments are the target, the code, the number of characters and the font size. The
        // box follows from the count and the size alone, not from measured glyphs: 5 x 10 x 1.1 =
        // 55 wide and 10 x 1.1 = 11 high.
        const auto placement = placeCaptionAt ({ 100.0f, 200.0f, 40.0f, 60.0f }, c.code, 5, 10.0f);
        // Compared with a small tolerance because positions such as 200 - 22 / 3 and 225.2 have no
        // exact float value.
        EXPECT_NEAR (placement.bounds.getX(), c.x, 1.0e-4f);
        EXPECT_NEAR (placement.bounds.getY(), c.y, 1.0e-4f);
        EXPECT_FLOAT_EQ (placement.bounds.getWidth(), 55.0f);
        EXPECT_FLOAT_EQ (placement.bounds.getHeight(), 11.0f);
        EXPECT_EQ (placement.keepsJustification, c.justification == 0);
        // When a code keeps the label's justification, the placement's own justification field
        // says nothing useful, so it is compared only for the codes that set one.
        if (c.justification != 0)
            EXPECT_EQ (placement.justification.getFlags(), c.justification);
    }

    // Through a section: truncated bounds, the caption font at the size, code 8 keeps the
    // label's own justification; characters are code points.
    PlainSection section;
    juce::Component target;
    target.setBounds (100, 200, 40, 60);
    juce::Label caption;
    // The literal is split after the two bytes of the first letter because a hex escape takes in
    // as many hex digits as follow, and B and E are hex digits. The text has five bytes but four
    // characters, so a width of 44 rather than 55 shows that characters are counted.
    caption.setText (juce::CharPointer_UTF8 ("\xc3\x9c" "BER"), juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::bottomLeft);
    section.placeCaption (caption, target, 8, 10);
    // x is 100 + 40 + 4 = 144 and y is 225.2 cut to 225. Label bounds are integers, so the
    // fractions that placeCaptionAt() returns are dropped here, not rounded.
    EXPECT_EQ (caption.getBounds(), rect (144, 225, 44, 11));
    EXPECT_EQ (caption.getJustificationType(), juce::Justification (juce::Justification::bottomLeft));
    EXPECT_FLOAT_EQ (caption.getFont().getHeight(), 10.0f);
    EXPECT_EQ (caption.getFont().getTypefacePtr(), section.fontSet->mediumTypeface);
    section.placeCaption (caption, target, 3, 10);
    // The same four characters centred by code 3: x = 120 - 44 / 2 = 98, and y = 200 - 22 / 3 =
    // 192.67, cut to 192.
    EXPECT_EQ (caption.getBounds(), rect (98, 192, 44, 11));
}

// Checks that a section's header depends on three things: its size, its name and whether it is
// expanded. Some names move the title or the buttons, so the same frame is renamed several times
// at one size, and the bounds are read again after each change.
TEST (TessaroSectionFrame, TitleSwitchesAndResetButtonsFollowTheNameAndState)
{
    PlainSection section;
    section.setSize (415, 321);
    section.setSectionName ("I N");

    // Collapsed: a = 12.45, u = 32.1, v = 28.89; title at (u + 1.2 a, 0.05 H).
    EXPECT_EQ (section.titleLabel.getText(), "I N");
    // With u = 32.1 and a = 12.45 the title starts at 32.1 + 1.2 x 12.45 = 47.04, and at 0.05 x
    // 321 = 16.05 from the top. The width of 83 is 0.2 x 415 and the height is 0.07 x 321 = 22.47,
    // both cut to integers.
    EXPECT_EQ (section.titleLabel.getBounds(), rect (47, 16, 83, 22));
    EXPECT_EQ (section.titleLabel.getFont().getTypefacePtr(), section.fontSet->semiBoldTypeface);
    // The switch is u = 32.1 square, starts at a = 12.45 and is centred on the title's height:
    // 16.05 + (22.47 - 32.1) / 2 = 11.235.
    EXPECT_EQ (section.standbyButton.getBounds(), rect (12, 11, 32, 32));
    // J = (title height - v) / 2 + title y = 12.84: "-" keeps J from the right edge.
    EXPECT_EQ (section.collapseButton.getBounds(), rect (373, 12, 28, 28));
    // "+" and "-" share one place when collapsed, so only their visibility decides which of them
    // the player sees and hits.
    EXPECT_EQ (section.expandButton.getBounds(), section.collapseButton.getBounds());
    EXPECT_TRUE (section.expandButton.isVisible());
    EXPECT_EQ (section.mainBackground.sectionName, "I N");
    EXPECT_EQ (section.standbyVeil.sectionName, "I N");

    // The time effects' title sits at the right with the switch just before it; MOD FX moves "+".
    section.setSectionName ("T I M E   F X");
    EXPECT_EQ (section.titleLabel.getBounds(), rect (240, 16, 145, 22));
    // The switch ends at 206 + 32 = 238, two pixels before the title's left edge at 240.
    EXPECT_EQ (section.standbyButton.getBounds(), rect (206, 11, 32, 32));
    section.setSectionName ("M O D   F X");
    EXPECT_EQ (section.titleLabel.getBounds(), rect (47, 16, 145, 22));
    EXPECT_EQ (section.expandButton.getX(), 166);

    // Expanded, before the editor's first layout: reset buttons of height 20 are 90, 90 and 60 wide.
    section.setSectionName ("I N");
    section.expanded = true;
    // With no editor and no animation to change the size, the flag alone moves nothing, so the
    // layout is run by hand. It is still 415 x 321, which separates the effect of the expanded
    // flag from the effect of a larger size.
    section.resized();
    EXPECT_EQ (section.startValuesButton.getBounds(), rect (103, 9, 90, 20));
    // The three buttons stand in a row with gaps of 18: 103 + 90 + 18 = 211, and 211 + 90 + 18 =
    // 319 for UNDO.
    EXPECT_EQ (section.presetValuesButton.getBounds(), rect (211, 9, 90, 20));
    EXPECT_EQ (section.undoButton.getBounds(), rect (319, 9, 60, 20));
    EXPECT_EQ (section.titleLabel.getBounds(), rect (42, 11, 103, 16));

    // The logo panel's title never shows "+".
    PlainSection logoTitled;
    logoTitled.setSectionName ("T E S S A R O");
    // The frame has no size and no editor here, so the name alone must hide the button.
    EXPECT_FALSE (logoTitled.expandButton.isVisible());
    EXPECT_EQ (logoTitled.startValuesButton.getName(), "START VALUES");
    EXPECT_EQ (logoTitled.undoButton.getName(), "UNDO");
}

TEST (TessaroSectionFrame, ExpandAndCollapseAnimateAndFadeTheLogoOnlyForTheEffectSections)
{
    // The desktop's shared animator moves the components, so the test can ask it directly which of
    // them are in motion.
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (const auto* place : { &inputPlace, &modulationPlace, &timePlace, &impulseResponsePlace })
    {
        SCOPED_TRACE (place->name);
        // The two effect sections are recognised by the address of their place, which works
        // because the loop runs over pointers to the shared constants.
        const bool fades = place == &modulationPlace || place == &timePlace;
        EditorStandIn editor;
        // Declared after the editor so that it is destroyed first: it holds raw pointers to the
        // editor's logo panel, dimming layer and background.
        PlainSection section;
        editor.adopt (section, *place);
        EXPECT_FALSE (section.extra.isVisible());
        // The notch in the background is sized from the logo panel, not from the section: 0.3 x
        // 243 = 72.9 for each of the four sections, although their rectangles differ.
        EXPECT_EQ (section.mainBackground.notchRadius, 0.3f * 243.0f);

        section.expandButton.triggerClick();
        // triggerClick() only posts a message, so nothing has happened until the message loop has
        // run. The same wait is needed before the checks on collapsing.
        nimbral::test::pumpMessages (1);
        EXPECT_TRUE (section.expanded);
        EXPECT_TRUE (animator.isAnimating (&section));
        // For the other sections the logo panel must not be animated at all; ending at full
        // opacity would not be enough.
        EXPECT_EQ (animator.isAnimating (&editor.logo), fades);
        EXPECT_TRUE (editor.veil.isVisible());
        EXPECT_FALSE (section.expandButton.isVisible());
        EXPECT_TRUE (section.collapseButton.isVisible());
        EXPECT_TRUE (section.startValuesButton.isVisible() && section.undoButton.isVisible());
        EXPECT_TRUE (section.extra.isVisible());
        EXPECT_TRUE (section.mainBackground.expanded && section.standbyVeil.expanded);
        // The section lies above the veil, which lies above everything else.
        EXPECT_EQ (editor.getChildren().getLast(), &section);
        // Children are stored from back to front, so the last one is in front, and the second to
        // last place means that only the section covers the dimming layer. The logo panel, brought
        // to the front by adopt(), must end up below both.
        EXPECT_EQ (editor.getIndexOfChildComponent (&editor.veil), editor.getNumChildComponents() - 2);

        editor.finishAnimations();
        // finishAnimations() cancels each child's animation at its target, so the bounds are exact
        // here and do not depend on how much time has passed.
        EXPECT_EQ (section.getBounds(), place->expanded);
        EXPECT_FLOAT_EQ (editor.logo.getAlpha(), fades ? 0.0f : 1.0f);
        // The height now comes from the editor: 0.035 x 717 = 25.095, cut to 25, in place of the
        // 20 used before an editor has set resetButtonHeight.
        EXPECT_EQ (section.undoButton.getHeight(), 25);

        section.collapseButton.triggerClick();
        nimbral::test::pumpMessages (1);
        EXPECT_FALSE (section.expanded);
        EXPECT_FALSE (editor.veil.isVisible());
        // After collapsing, the background must again be the rearmost child; anywhere else in the
        // order it would cover whatever lies behind it.
        EXPECT_EQ (editor.getChildren().getFirst(), &editor.background);
        EXPECT_FALSE (section.extra.isVisible() || section.startValuesButton.isVisible());
        EXPECT_EQ (animator.isAnimating (&editor.logo), fades);
        editor.finishAnimations();
        EXPECT_EQ (section.getBounds(), place->collapsed);
        EXPECT_FLOAT_EQ (editor.logo.getAlpha(), 1.0f);
        EXPECT_TRUE (section.expandButton.isVisible());
    }
}

// Checks the standby state by asking which component lies under a point, since this is how JUCE
// chooses the target of a click. The switch is moved once by the host and once by the mouse, and
// both ways must leave the veil matching the parameter.
TEST (TessaroSectionFrame, StandbyVeilFollowsTheSwitchAndTheHostAndTakesTheControlsClicks)
{
    SectionRig<InputSection> rig (inputPlace);
    auto& s = rig.section;
    EXPECT_FALSE (s.standbyVeil.isVisible());

    // From the host, as from a preset: the attachment clicks the switch.
    rig.set ("inputSectionOn", 0.0f);
    EXPECT_TRUE (s.standbyVeil.isVisible());
    // The veil must win over the knob at the knob's centre, while the standby and expand buttons
    // must stay above the veil. Otherwise a section in standby could not be switched on again or
    // expanded with the mouse.
    EXPECT_EQ (s.getComponentAt (s.gainKnob.getBounds().getCentre()), &s.standbyVeil);
    EXPECT_EQ (s.getComponentAt (s.standbyButton.getBounds().getCentre()), &s.standbyButton);
    EXPECT_EQ (s.getComponentAt (s.expandButton.getBounds().getCentre()), &s.expandButton);

    click (s.standbyButton);
    EXPECT_EQ (rig.raw ("inputSectionOn"), 1.0f);
    EXPECT_FALSE (s.standbyVeil.isVisible());
    EXPECT_EQ (s.getComponentAt (s.gainKnob.getBounds().getCentre()), &s.gainKnob);
}

// Checks how the three reset buttons enable and disable each other. START VALUES and PRESET VALUES
// each switch themselves off and the other one on, and both make UNDO available. UNDO only
// switches itself off and leaves the other two as they were.
TEST (TessaroSectionFrame, ResetButtonsRunTheirHooksThenSwitchTheirStates)
{
    // Shown (as while expanded), so that the mouse reaches them.
    PlainSection section;
    section.setBounds (0, 0, 415, 321);
    for (auto* button : { &section.startValuesButton, &section.presetValuesButton, &section.undoButton })
        button->setVisible (true);
    HookLog log;
    section.onStartValues = log.hook ("start");
    section.onPresetValues = log.hook ("preset");
    section.onUndo = log.hook ("undo");

    struct State
    {
        bool start, preset, undo;
    };
    // Reads all three buttons after each step, so that a click changing a button it should leave
    // alone is noticed as well.
    const auto expectState = [&section] (State s)
    {
        EXPECT_EQ (section.startValuesButton.isEnabled(), s.start);
        EXPECT_EQ (section.presetValuesButton.isEnabled(), s.preset);
        EXPECT_EQ (section.undoButton.isEnabled(), s.undo);
    };

    expectState ({ false, false, false });
    // The editor enables START and PRESET VALUES when a parameter of the section changes.
    section.startValuesButton.setEnabled (true);
    section.presetValuesButton.setEnabled (true);

    click (section.startValuesButton);
    // START VALUES is now off because its values have just been applied, and UNDO has become
    // available.
    expectState ({ false, true, true });
    click (section.undoButton);
    // Undoing does not enable START VALUES again: in this frame only PRESET VALUES does that, or
    // the editor from outside.
    expectState ({ false, true, false });
    click (section.presetValuesButton);
    expectState ({ true, false, true });
    click (section.undoButton);
    expectState ({ true, false, false });
    EXPECT_EQ (log.take(), "start, undo, preset, undo");

    // Empty hooks do nothing.
    PlainSection bare;
    bare.startValuesButton.setVisible (true);
    bare.startValuesButton.setEnabled (true);
    click (bare.startValuesButton);
    // Calling an empty std::function throws, so the click must check the hook first. It must still
    // carry out its own part, which is enabling UNDO.
    EXPECT_TRUE (bare.undoButton.isEnabled());
}

//==============================================================================
TEST (TessaroLogoSection, KnobGeometryHitTestAndGlowLaws)
{
    TessaroSection logo;
    logo.setSectionName ("T E S S A R O");
    logo.setBounds (0, 0, 200, 200);
    // The knob is a square of 0.75 x 200 = 150. Radius and centre describe the circle inside it: 2
    // + 75 = 77 across and 48 + 75 = 123 down.
    EXPECT_EQ (logo.knob.getBounds(), rect (2, 48, 150, 150));
    EXPECT_FLOAT_EQ (logo.knobRadius, 75.0f);
    EXPECT_FLOAT_EQ (logo.knobCentreX, 77.0f);
    EXPECT_FLOAT_EQ (logo.knobCentreY, 123.0f);
    EXPECT_EQ (logo.knob.getName(), "octaver");
    EXPECT_EQ (logo.knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_FALSE (logo.expandButton.isVisible());
    EXPECT_TRUE (logo.logo.isValid());

    // Only the knob's circle takes the mouse. Elsewhere hitTest() is false, so JUCE passes the
    // click to what lies behind; this matters because adopt() keeps the panel in front while its
    // square overlaps the collapsed equaliser. A point exactly one radius from the centre, at y =
    // 48, already counts as outside.
    EXPECT_TRUE (logo.hitTest (77, 123));
    EXPECT_FALSE (logo.hitTest (199, 0));
    EXPECT_FALSE (logo.hitTest (77, 123 - 75));

    struct Case
    {
        double value;
        float knobAlpha;
        int crescentByte;
    };
    // The knob's opacity is value / 20, held between 0.05 and 1: 10 gives 0.5, and from 20 on it
    // is full. The crescent's is 1.28 per unit as a rounded byte, held between 1 and 128: 10 gives
    // 12.8, so 13, and 20 gives 25.6, so 26. The values -5 and 400 lie outside the knob's range
    // and check that both laws clamp.
    for (const auto& c : { Case { 0.0, 0.05f, 1 }, Case { 10.0, 0.5f, 13 }, Case { 20.0, 1.0f, 26 }, Case { 50.0, 1.0f, 64 },
                           Case { 100.0, 1.0f, 128 }, Case { -5.0, 0.05f, 1 }, Case { 400.0, 1.0f, 128 } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_FLOAT_EQ (TessaroSection::knobAlphaFor (c.value), c.knobAlpha);
        EXPECT_EQ ((int) TessaroSection::crescentAlphaFor (c.value), c.crescentByte);
    }

    // Bound to "tessaro" with the editor's value callback: the knob's alpha follows the host.
    TreeOwner tree;
    Attachments attachments;
    attachments.bind (tree.tree, logo.parameterBindings());
    // The panel does not connect this callback itself, so the test does it as the editor would.
    // Without it a host change would move the knob and leave its opacity behind.
    logo.knob.onValueChange = [&logo] { logo.updateKnobGlow(); };
    tree.set ("tessaro", 10.0f);
    EXPECT_NEAR (logo.knob.getAlpha(), 0.5f, 0.003f);   // kept as a byte
    tree.set ("tessaro", 60.0f);
    // 60 / 20 = 3 is held at full opacity, which a byte stores exactly, so no wider tolerance is
    // needed here.
    EXPECT_FLOAT_EQ (logo.knob.getAlpha(), 1.0f);
}

// Checks the painted glow, not just the numbers behind it. The emblem and the knob are taken away
// first, so that the ink found inside the crescent's rectangle can come from the crescent alone.
TEST (TessaroLogoSection, CrescentGlowsByTheOctaverAmountWithOrWithoutTheEmblem)
{
    EditorStandIn editor;   // the look-and-feel and the theme
    auto& logo = editor.logo;
    // The path's bounds are widened to whole pixels, so that its soft edges are part of the
    // searched area too.
    const auto crescent = TessaroSection::crescentPath (243.0f, 243.0f).getBounds().getSmallestIntegerContainer();
    const auto ground = juce::Colours::black;

    // Without the emblem (and with the knob hidden) only the crescent is drawn: at 0 it is
    // almost invisible, at 100 it is the glow colour at half opacity.
    logo.logo = {};
    // A JUCE slider starts with the range 0 to 10, so without this line setValue (100.0) would be
    // cut to 10 and the crescent would stay faint.
    logo.knob.setRange (0.0, 100.0, 1.0);   // as its attachment to "tessaro" sets it
    logo.knob.setVisible (false);
    logo.knob.setValue (0.0);
    // No value callback is connected in this test, so the glow has to be refreshed by hand after
    // each setValue().
    logo.updateKnobGlow();
    // At 0 the crescent still has opacity 1 of 255, so the strongest pixel may differ very
    // slightly from black, but not by a visible amount.
    EXPECT_LT (colourDistance (strongestInk (paintComponent (logo, ground), crescent, ground), ground), 4);
    logo.knob.setValue (100.0);
    logo.updateKnobGlow();
    EXPECT_COLOUR_NEAR (strongestInk (paintComponent (logo, ground), crescent, ground),
                        over (ground, logo.palette->accent5.withAlpha ((juce::uint8) 128)), 3);
    logo.knob.setVisible (true);

    // With the emblem the picture is drawn too (centred, reduced to fit).
    logo.logo = getAssetImage ("Tessaro_800.png");
    const auto image = paintComponent (logo, ground);
    EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.9);
}

//==============================================================================
TEST (TessaroPresetBar, LayoutHooksAndLogo)
{
    EditorStandIn editor;
    TopSection bar;
    editor.addAndMakeVisible (bar);
    // This makes H = 28 and W = 1750, from which the positions below follow. The box, for example,
    // runs from 0.38 x 1750 = 665 to 0.62 x 1750 = 1085, so it is 420 wide.
    bar.setBounds (0, 5, 1750, 28);

    // H = 28: the box spans 0.38 .. 0.62 W; buttons from the right edge by multiples of H.
    EXPECT_EQ (bar.presetList.getBounds(), rect (665, 1, 420, 25));
    EXPECT_EQ (bar.previousButton.getBounds(), rect (637, 1, 25, 25));
    EXPECT_EQ (bar.nextButton.getBounds(), rect (1087, 1, 25, 25));
    EXPECT_EQ (bar.saveButton.getBounds(), rect (589, 2, 44, 22));
    EXPECT_EQ (bar.removeButton.getBounds(), rect (1115, 2, 58, 22));
    EXPECT_EQ (bar.recallButton.getBounds(), rect (1452, 2, 58, 22));
    EXPECT_EQ (bar.undoButton.getBounds(), rect (1514, 2, 44, 22));
    EXPECT_EQ (bar.monoButton.getBounds(), rect (1582, 2, 56, 22));
    EXPECT_EQ (bar.themeButton.getBounds(), rect (1660, 2, 22, 22));
    // Measured from the right edge: 1750 - 1.6 x 28 = 1705.2, cut to 1705. THEME and MONO fit the
    // same pattern with 3.2 H, giving 1660.4, and 6 H, giving 1582.
    EXPECT_EQ (bar.tunerButton.getBounds(), rect (1705, 2, 22, 22));

    HookLog log;
    // The template argument must match the hook's parameter type; the value is logged after the
    // name, so a step forward reads "step true".
    bar.onPresetStep = log.hookWith<bool> ("step");
    bar.onThemeChanged = log.hookWith<bool> ("theme");
    bar.onSave = log.hook ("save");
    bar.onRemove = log.hook ("remove");
    bar.onTuner = log.hook ("tuner");
    bar.onRecall = log.hook ("recall");
    bar.onUndo = log.hook ("undo");
    bar.connectCallbacks();

    // The element type is spelled out because the buttons may be of different classes, for which a
    // plain braced list could not deduce one. THEME appears twice on purpose: it is a toggle, and
    // its hook must report true and then false.
    for (auto* button : std::initializer_list<juce::Button*> { &bar.previousButton, &bar.nextButton, &bar.saveButton,
                                                               &bar.removeButton, &bar.tunerButton, &bar.themeButton,
                                                               &bar.themeButton, &bar.recallButton, &bar.undoButton })
        click (*button);
    EXPECT_EQ (log.take(), "step false, step true, save, remove, tuner, theme true, theme false, recall, undo");

    // MONO is bound to "monoOn".
    TreeOwner tree;
    Attachments attachments;
    attachments.bind (tree.tree, bar.parameterBindings());
    click (bar.monoButton);
    EXPECT_EQ (tree.raw ("monoOn"), 1.0f);

    // The editor switches RECALL and UNDO; every layout enables both again.
    bar.recallButton.setEnabled (false);
    bar.undoButton.setEnabled (false);
    // JUCE calls resized() only when the size really changes, so the bar is given a different size
    // to force a new layout.
    bar.setSize (1600, 26);
    EXPECT_TRUE (bar.recallButton.isEnabled() && bar.undoButton.isEnabled());

    // Before the editor gives it a logo the bar paints nothing of its own.
    bar.setSize (1750, 28);
    auto plain = juce::Image (juce::Image::ARGB, 1750, 28, true);
    {
        juce::Graphics g (plain);
        // paint() is called directly, so the bar's children are not drawn and ink in the image can
        // only come from the bar itself.
        bar.paint (g);
    }
    EXPECT_TRUE (nimbral::test::inkBounds (plain, plain.getBounds(), juce::Colours::transparentBlack).isEmpty());

    // A logo smaller than its box (5 H x 0.5 H at 0.25 H) is drawn at its size, left and
    // vertically centred.
    juce::Image small (juce::Image::ARGB, 20, 6, true);
    small.clear (small.getBounds(), juce::Colours::white);
    // At H = 28 the box is 140 x 14, so a 20 x 6 picture fits without scaling, and the ink found
    // must have exactly the picture's size. A picture stretched to the box would fail the
    // comparison below.
    bar.logoImage = small;
    auto drawn = juce::Image (juce::Image::ARGB, 1750, 28, true);
    {
        juce::Graphics g (drawn);
        bar.paint (g);
    }
    EXPECT_EQ (nimbral::test::inkBounds (drawn, drawn.getBounds(), juce::Colours::transparentBlack), rect (7, 10, 20, 6));
}

//==============================================================================
TEST (TessaroInputSection, GateSwitchEnablesItsThreeControlsAlsoAfterAPresetLoad)
{
    SectionRig<InputSection> rig (inputPlace);
    auto& s = rig.section;
    s.onGateChanged = rig.log.hook ("gate");
    s.onFilterChanged = rig.log.hook ("filter");

    // Switched off before the editor connects: connecting applies it.
    rig.set ("inputGateOn", 0.0f);
    // Connecting must also apply the switch's present state. The parameter was changed before any
    // callback existed, so there will be no later click to disable the three controls.
    s.connectCallbacks();
    const auto gateControlsEnabled = [&s] { return s.gateSlider.isEnabled() && s.attackKnob.isEnabled() && s.releaseKnob.isEnabled(); };
    // A separate test for "all disabled" instead of the opposite of "all enabled": that would also
    // hold with just one of the three controls disabled.
    const auto gateControlsDisabled = [&s] { return ! s.gateSlider.isEnabled() && ! s.attackKnob.isEnabled() && ! s.releaseKnob.isEnabled(); };
    EXPECT_TRUE (gateControlsDisabled());

    click (s.gateOnButton);
    EXPECT_EQ (rig.raw ("inputGateOn"), 1.0f);
    EXPECT_TRUE (gateControlsEnabled());
    click (s.gateOnButton);
    EXPECT_TRUE (gateControlsDisabled());
    // The gate switch must leave the rest of the section alone.
    EXPECT_TRUE (s.gainKnob.isEnabled() && s.filterSlider.isEnabled());

    // A preset load changes the parameter; the attachment's click follows it.
    rig.set ("inputGateOn", 1.0f);
    EXPECT_TRUE (gateControlsEnabled());
    // Neither clicking the switch nor a host change may run the gate hook or the filter hook; only
    // moving the gate's controls does that.
    EXPECT_EQ (rig.log.take(), "");

    // Each control goes to the middle of its own range, whatever that range is, and the
    // synchronous notification runs the hook before the next control moves. Three moves must give
    // exactly three calls.
    for (auto* slider : { &s.gateSlider, &s.attackKnob, &s.releaseKnob })
        slider->setValue (slider->getMinimum() + 0.5 * (slider->getMaximum() - slider->getMinimum()), juce::sendNotificationSync);
    EXPECT_EQ (rig.log.take(), "gate, gate, gate");
}

// Checks two rules of the input section. The filter's label is brought up to date before its hook
// runs, so a hook can rely on the text, and the three character buttons act as a radio group whose
// attachments also write the buttons that go off.
TEST (TessaroInputSection, CharactersAreExclusiveAndTheFilterLabelLeadsItsHook)
{
    SectionRig<InputSection> rig (inputPlace);
    auto& s = rig.section;
    rig.set ("inputFilter", 85.0f);

    juce::String labelAtHook;
    // Reads the label from inside the hook. Reading it after the change would not show whether the
    // label or the hook came first.
    s.onFilterChanged = [&] { labelAtHook = s.filterValueLabel.valueLabel.getText() + " " + s.filterValueLabel.unitLabel.getText(); };
    s.connectCallbacks();
    // The stored value shows as soon as the editor connects.
    EXPECT_EQ (s.filterValueLabel.valueLabel.getText() + s.filterValueLabel.unitLabel.getText(), "85Hz");

    rig.set ("inputFilter", 44.0f);
    EXPECT_EQ (labelAtHook, "44 Hz");

    rig.editor.expand (s);
    click (s.hotButton);
    // One click must change the parameters of the whole group: the chosen one becomes 1 and the
    // others 0. Otherwise a saved preset could hold two characters at once.
    EXPECT_EQ (rig.raw ("inputHot"), 1.0f);
    EXPECT_EQ (rig.raw ("inputSmooth"), 0.0f);
    EXPECT_EQ (rig.raw ("inputNormal"), 0.0f);
    click (s.smoothButton);
    EXPECT_EQ (rig.raw ("inputSmooth"), 1.0f);
    EXPECT_EQ (rig.raw ("inputHot"), 0.0f);
    EXPECT_EQ (s.hotButton.getRadioGroupId(), InputSection::characterRadioGroup);
    EXPECT_TRUE (s.normalButton.isConnectedOnLeft() && s.normalButton.isConnectedOnRight());
    EXPECT_TRUE (s.smoothButton.isConnectedOnRight() && ! s.smoothButton.isConnectedOnLeft());
}

// Fixes the input section's rectangles in both states. Positions are fractions of the section's
// size cut to integers, so the collapsed gate slider at 0.6 x 415 = 249 is 0.24 x 415 = 99.6, that
// is 99, wide.
TEST (TessaroInputSection, CollapsedAndExpandedLayouts)
{
    SectionRig<InputSection> rig (inputPlace);
    auto& s = rig.section;

    // 415 x 321.
    EXPECT_EQ (s.gainKnob.getBounds(), rect (49, 70, 134, 134));
    EXPECT_EQ (s.gateSlider.getBounds(), rect (249, 57, 99, 179));
    // The meter shares the slider's rectangle exactly, so its level can be read against the
    // slider's position.
    EXPECT_EQ (s.gateMeter.getBounds(), s.gateSlider.getBounds());
    EXPECT_EQ (s.gateOnButton.getBounds(), rect (348, 206, 41, 26));
    EXPECT_EQ (s.filterSlider.getBounds(), rect (124, 272, 269, 26));
    EXPECT_EQ (s.filterValueLabel.getBounds(), rect (0, 272, 112, 25));
    // The box is 5 x 19 x 1.1 = 104.5 wide and 20.9 high. Centred on the knob's middle at 49 + 67
    // = 116 it starts at 63.75, cut to 63. Two thirds of its height lie above the knob: 70 - 13.93
    // = 56.07, cut to 56.
    EXPECT_EQ (s.gainCaption.getBounds(), rect (63, 56, 104, 20));   // "INPUT", code 3 at size 19
    EXPECT_FALSE (s.attackKnob.isVisible() || s.characterHeader.isVisible());

    rig.editor.expand (s);
    // 954 x 482: c = 124.02, q = 43.407, n = 12.402.
    EXPECT_EQ (s.smoothButton.getBounds(), rect (290, 120, 124, 43));
    // The rows follow each other at q + n = 55.8, so 120, 176 and 232 are one step apart. HOT is
    // narrower but has the same middle: 290 + 62 = 318 + 34 = 352.
    EXPECT_EQ (s.normalButton.getBounds(), rect (290, 176, 124, 43));
    EXPECT_EQ (s.hotButton.getBounds(), rect (318, 232, 68, 43));
    EXPECT_EQ (s.attackKnob.getBounds(), rect (591, 86, 143, 143));
    EXPECT_EQ (s.slopeKnob.getBounds(), rect (76, 327, 157, 157));
    EXPECT_EQ (s.characterHeader.getBounds(), rect (287, 88, 130, 13));
    EXPECT_EQ (s.characterHeader.getFont().getTypefacePtr(), s.fontSet->lightTypeface);
    EXPECT_TRUE (s.attackKnob.isVisible() && s.releaseKnob.isVisible() && s.slopeKnob.isVisible());
    EXPECT_TRUE (s.smoothButton.isVisible() && s.attackCaption.isVisible());
    EXPECT_EQ (s.gateOnButton.getBounds(), rect (849, 299, 47, 31));
}

//==============================================================================
TEST (TessaroPreampSection, ModelChoiceWritesThePreampAndShowsOnlyItsSecondSwitchWhileExpanded)
{
    SectionRig<PreampSection> rig (preampPlace);
    auto& s = rig.section;
    // The model buttons reach the parameter through this hook, which writes it as the editor does.
    // Models are counted from 0 here, so modelButtons[2] gives "model 2" and stores 2.0.
    s.onModelSelected = [&rig] (int model)
    {
        rig.log.calls.add ("model " + juce::String (model));
        rig.set ("preamp", (float) model);
    };
    s.onAccentChange = rig.log.hookWith<int> ("accent");
    s.connectCallbacks();

    // Model 3 while collapsed: the parameter and the accent change, no second switch shows.
    click (s.modelButtons[2]);
    // The order matters as well as the calls: the model is chosen first, and the accent colour
    // follows it.
    EXPECT_EQ (rig.log.take(), "model 2, accent 2");
    EXPECT_EQ (rig.raw ("preamp"), 2.0f);
    for (auto& second : s.secondSwitches)
        EXPECT_FALSE (second.isVisible());

    rig.editor.expand (s);
    // Expanding must show the switch of the model chosen while collapsed, so the choice has to
    // outlast the layout change. Just one of the switches may be visible.
    for (int m = 0; m < PreampSection::numModels; ++m)
        EXPECT_EQ (s.secondSwitches[(size_t) m].isVisible(), m == 2) << m;
    EXPECT_EQ (s.secondSwitches[2].getName(), "HEADROOM");

    click (s.modelButtons[0]);
    EXPECT_EQ (rig.log.take(), "model 0, accent 0");
    for (int m = 0; m < PreampSection::numModels; ++m)
        EXPECT_EQ (s.secondSwitches[(size_t) m].isVisible(), m == 0) << m;
    click (s.modelButtons[0]);   // already on: the choice is made again
    EXPECT_EQ (rig.log.take(), "model 0, accent 0");

    // The editor's refresh after a preset with "preamp" = 4: model 5's button (leftmost) on,
    // without running the model hook again.
    rig.set ("preamp", 4.0f);
    s.modelButtons[4].setToggleState (true, juce::dontSendNotification);
    // A silent toggle runs no callback, so the visible switch would still belong to the old model.
    // Whoever sets the button this way must make this call as well.
    s.showSecondSwitchFor (4);
    EXPECT_EQ (rig.log.take(), "");
    EXPECT_EQ (s.selectedModel(), 4);
    EXPECT_TRUE (s.secondSwitches[4].isVisible() && ! s.secondSwitches[0].isVisible());
    for (int m = 0; m < 4; ++m)
        EXPECT_LT (s.modelButtons[4].getX(), s.modelButtons[(size_t) m].getX());
}

// Checks that each pedal switch governs its own controls and captions, whether the mouse or the
// host moves it. All four pedals start switched on, so a group that is disabled by mistake stands
// out against the others.
TEST (TessaroPreampSection, APedalSwitchEnablesAndColoursOnlyItsOwnGroup)
{
    SectionRig<PreampSection> rig (preampPlace);
    auto& s = rig.section;
    for (const auto* id : { "screamOn", "bruteOn", "fuzzOn", "pushOn" })
        rig.set (id, 1.0f);
    s.connectCallbacks();
    rig.editor.expand (s);

    const auto& p = *s.palette;
    // True only if each control in the group has the expected state; one that differs is enough to
    // fail. The parameter is generic so that one helper serves the four groups.
    const auto groupEnabled = [] (const auto& group, bool on)
    {
        for (auto* control : group)
            if (control->isEnabled() != on)
                return false;
        return true;
    };

    click (s.screamOnButton);
    EXPECT_EQ (rig.raw ("screamOn"), 0.0f);
    EXPECT_TRUE (groupEnabled (s.screamGroup, false));
    EXPECT_TRUE (groupEnabled (s.bruteGroup, true) && groupEnabled (s.fuzzGroup, true) && groupEnabled (s.pushGroup, true));
    for (auto* caption : { &s.toneCaption, &s.screamGainCaption, &s.screamLevelCaption })
        EXPECT_TRUE (hasLabelText (*caption, p.disabledText));
    for (auto* caption : { &s.bassCaption, &s.fuzzGainCaption, &s.compCaption })
        EXPECT_TRUE (hasLabelText (*caption, p.labelText));
    // The switch itself must stay out of the group it disables, or the pedal could not be switched
    // on again.
    EXPECT_TRUE (s.screamOnButton.isEnabled() && s.driveKnob.isEnabled());

    // From the host (a preset): the attachment's click refreshes the groups.
    rig.set ("fuzzOn", 0.0f);
    EXPECT_TRUE (groupEnabled (s.fuzzGroup, false));
    EXPECT_TRUE (hasLabelText (s.fuzzGainCaption, p.disabledText));
    rig.set ("screamOn", 1.0f);
    EXPECT_TRUE (groupEnabled (s.screamGroup, true));
    EXPECT_TRUE (hasLabelText (s.toneCaption, p.labelText));
}

// Moves the controls one by one and compares the whole log after each, so that a missing call, a
// doubled call and a call to the wrong hook all fail.
TEST (TessaroPreampSection, EachControlRunsItsHookAndTheOutputShowsDecibels)
{
    SectionRig<PreampSection> rig (preampPlace);
    auto& s = rig.section;
    s.onScreamToneChanged = rig.log.hook ("scream");
    s.onFuzzBrightChanged = rig.log.hook ("bright");
    s.onBruteToneChanged = rig.log.hook ("brute");
    s.onPreampFiltersChanged = rig.log.hook ("filters");
    s.onPushChanged = rig.log.hook ("push");
    s.onDriveChanged = rig.log.hook ("drive");
    for (const auto* id : { "screamOn", "bruteOn", "fuzzOn", "pushOn" })
        rig.set (id, 1.0f);
    s.connectCallbacks();
    rig.editor.expand (s);

    // Pairs a control with the one log entry it should cause. An empty string means that moving
    // the control runs none of the connected hooks.
    struct Case
    {
        MinimalSlider* slider;
        const char* hook;
    };
    for (const auto& c : { Case { &s.screamToneKnob, "scream" }, Case { &s.bruteBassKnob, "brute" }, Case { &s.bruteTrebleKnob, "brute" },
                           Case { &s.highPassKnob, "filters" }, Case { &s.lowKnob, "filters" }, Case { &s.midKnob, "filters" },
                           Case { &s.trebleKnob, "filters" }, Case { &s.lowPassKnob, "filters" }, Case { &s.pushCompKnob, "push" },
                           Case { &s.pushAmountFader, "push" }, Case { &s.driveKnob, "drive" }, Case { &s.screamGainKnob, "" },
                           Case { &s.bruteLevelKnob, "" }, Case { &s.mixFader, "" } })
    {
        SCOPED_TRACE (c.slider->getName());
        // The slider goes to the end it is not at, because JUCE sends no notification when a
        // slider is set to the value it already has.
        moveToTheOtherEnd (*c.slider);
        EXPECT_EQ (rig.log.take(), c.hook);
    }
    click (s.fuzzBrightButton);
    EXPECT_EQ (rig.log.take(), "bright");

    rig.set ("preampOutputGain", -3.0f);
    // The host's change passes through the attachment to the control and from there to the label,
    // which shows one decimal place even for a whole number.
    EXPECT_EQ (s.outputValueLabel.valueLabel.getText() + s.outputValueLabel.unitLabel.getText(), "-3.0dB");
}

// Checks the preamp's rectangles in both states, and that expanding also changes the pedal
// buttons' names, which must return to the short form on collapsing.
TEST (TessaroPreampSection, LayoutsPlaceTheModelsLeftToRightFromModelFiveAndRenameThePedals)
{
    SectionRig<PreampSection> rig (preampPlace);
    auto& s = rig.section;

    // 415 x 321: model squares of 25 centred on 0.2 .. 0.8 W.
    EXPECT_EQ (s.modelButtons[4].getBounds(), rect (70, 44, 25, 25));
    // From left to right the order is model 5 and then 1 to 4, with centres 0.15 W apart. Model 1
    // is centred on 0.35 x 415 = 145.25, so its square starts at 145.25 - 12.45 = 132.8, cut to
    // 132.
    EXPECT_EQ (s.modelButtons[0].getBounds(), rect (132, 44, 25, 25));
    EXPECT_EQ (s.modelButtons[3].getBounds(), rect (319, 44, 25, 25));
    EXPECT_EQ (s.driveKnob.getBounds(), rect (133, 134, 147, 147));
    EXPECT_EQ (s.screamOnButton.getBounds(), rect (20, 268, 118, 32));
    EXPECT_EQ (s.bruteOnButton.getBounds(), rect (291, 268, 102, 32));
    EXPECT_EQ (s.midKnob.getBounds(), rect (174, 72, 65, 65));
    EXPECT_EQ (s.screamOnButton.getName(), "add_scream");

    rig.editor.expand (s);
    // 1245 x 595.
    EXPECT_EQ (s.screamOnButton.getName(), "add_expanded_scream");
    EXPECT_EQ (s.pushOnButton.getName(), "add_expanded_push");
    EXPECT_EQ (s.driveKnob.getBounds(), rect (833, 193, 208, 208));
    EXPECT_EQ (s.modelButtons[4].getBounds(), rect (751, 89, 35, 35));
    EXPECT_EQ (s.screamAmountFader.getBounds(), rect (552, 109, 62, 99));
    EXPECT_NEAR (s.highPassKnob.getBounds().getCentreX(), 713, 1);
    EXPECT_GT (s.highPassKnob.getWidth(), s.lowKnob.getWidth());
    EXPECT_TRUE (s.screamToneKnob.isVisible() && s.mixFader.isVisible() && s.outputValueLabel.isVisible());

    rig.editor.collapse (s);
    // The name must go back together with the layout; otherwise the collapsed section would keep
    // the expanded names.
    EXPECT_EQ (s.screamOnButton.getName(), "add_scream");
    EXPECT_FALSE (s.screamToneKnob.isVisible() || s.secondSwitches[0].isVisible());
}

//==============================================================================
namespace
{
// The expected state of the panel's controls at one step. The values are given by position in the
// calls below, so a change in the order of these members must be made in each call too.
struct PanelState
{
    bool getToneShown, getToneEnabled, doneShown, resetEnabled, matchEnabled;
    const char* matchName;
    bool tonesEnabled, amountEnabled;
};

// Compares the whole panel with one expected state. DONE is checked for being enabled only while
// it is shown, and the tone buttons share a single flag because they are enabled and disabled
// together.
void expectPanel (const ToneMatchSection& p, const PanelState& s, const char* state)
{
    SCOPED_TRACE (state);
    EXPECT_EQ (p.getToneButton.isVisible(), s.getToneShown);
    EXPECT_EQ (p.getToneButton.isEnabled(), s.getToneEnabled);
    EXPECT_EQ (p.doneButton.isVisible(), s.doneShown);
    if (s.doneShown)
        EXPECT_TRUE (p.doneButton.isEnabled());
    EXPECT_EQ (p.resetButton.isEnabled(), s.resetEnabled);
    EXPECT_EQ (p.matchButton.isEnabled(), s.matchEnabled);
    EXPECT_EQ (p.matchButton.getName(), s.matchName);
    for (auto& tone : p.toneButtons)
        EXPECT_EQ (tone.isEnabled(), s.tonesEnabled);
    EXPECT_EQ (p.amountKnob.isEnabled(), s.amountEnabled);
}
}

// Takes the panel through a full run: switch on, capture, finish, match, choose a tone, reset and
// capture again. The hooks stand in for the editor and call a real processor, so each click must
// change the panel and leave the processor in the matching state. Each step depends on the one
// before, so the order cannot be changed.
TEST (TessaroToneMatchPanel, RunsItsStatesAgainstTheProcessorsToneMatching)
{
    NimbralGuitarAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& tm = processor.toneMatch;

    EditorStandIn editor;
    ToneMatchSection panel;
    editor.addAndMakeVisible (panel);
    // This is the size the expanded equaliser gives the panel, as its own layout test shows.
    panel.setBounds (0, 0, 398, 476);
    Attachments attachments;
    attachments.bind (processor.parameters, { { &panel.onButton, "toneMatchingOn" }, { &panel.amountKnob, "toneMatchingAmount" } });

    // The editor's hooks (the processor side of tone matching).
    HookLog log;
    panel.onToneMatchToggled = [&]
    {
        log.calls.add ("toggled");
        // Reads the parameter and not the button, so it depends on the attachment having written
        // the new value before the panel runs this hook.
        panel.getToneButton.setEnabled (get (processor, "toneMatchingOn") != 0.0f);
    };
    panel.onGetTone = [&]
    {
        // The old spectrum is cleared before capturing starts, so that no frame of the new take is
        // added to the previous one.
        processor.resetToneMatchSignalSpectrum();
        tm.toneMatchCaptureActive = true;
    };
    // Stops the capture but keeps what was collected, because MATCH still needs it. Only RESET, or
    // a new GET TONE, throws it away.
    panel.onDone = [&] { tm.toneMatchCaptureActive = false; };
    panel.onReset = [&]
    {
        processor.resetToneMatchSignalSpectrum();
        tm.toneMatchCaptureActive = false;
    };
    panel.onMatch = [&]
    {
        // The captured spectrum is stored first, and then the capture is finished.
        processor.storeToneMatchSignalSpectrum();
        processor.finishToneMatchCapture();
    };
    panel.onTargetChosen = [&] (int target)
    {
        log.calls.add ("target " + juce::String (target));
        for (int i = 0; i < 3; ++i)
            processor.analyseToneMatchTarget (target);
        processor.setChosenToneMatchCurve (target);
    };
    panel.onAmountChanged = log.hook ("amount");
    panel.connectCallbacks();

    expectPanel (panel, { true, false, false, false, false, "M A T C H", false, false }, "initial");
    EXPECT_TRUE (hasLabelText (panel.amountLabel, panel.palette->disabledText));

    click (panel.onButton);
    EXPECT_EQ (get (processor, "toneMatchingOn"), 1.0f);
    expectPanel (panel, { true, true, false, false, false, "M A T C H", false, false }, "armed");

    click (panel.getToneButton);
    EXPECT_TRUE (tm.toneMatchCaptureActive.load());
    EXPECT_TRUE (panel.capturing);
    // DONE takes the place of GET TONE, which is hidden but still enabled.
    expectPanel (panel, { false, true, true, false, false, "M A T C H", false, false }, "capturing");

    // The player plays; the editor's timer accumulates the captured frames.
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise on each run, so the spectrum captured here is repeatable.
    juce::Random random (7);
    for (int i = 0; i < 40; ++i)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 256; ++n)
                block.setSample (ch, n, random.nextFloat() * 0.5f - 0.25f);
        // Processing happens in place and overwrites the block, so it is filled with fresh noise
        // in each round. Forty blocks of 256 samples are 10240 samples, about 0.21 s at 48 kHz.
        processor.processBlock (block, midi);
        if (tm.toneMatchFrameReady.load())
        {
            // The frame is added before its flag is cleared, so it is used exactly once and the
            // flag stays set until the frame has been read.
            processor.accumulateToneMatchFrame();
            tm.toneMatchFrameReady = false;
        }
    }

    click (panel.doneButton);
    EXPECT_FALSE (tm.toneMatchCaptureActive.load());
    expectPanel (panel, { true, false, false, true, true, "M A T C H", false, false }, "captured");
    EXPECT_TRUE (hasLabelText (panel.amountLabel, panel.palette->labelText));   // although the knob is disabled

    click (panel.matchButton);
    // The panel stays in this state even though the processor finishes during the click: it learns
    // of the result only through setMatched(), which the editor calls.
    expectPanel (panel, { true, false, false, true, false, "M A T C H I N G", false, false }, "matching");

    // The editor's timer sees the filters ready, calls setMatched and selects the chosen tone.
    ASSERT_TRUE (tm.toneMatchTargetReady[2].load());
    EXPECT_TRUE (tm.toneMatchDone.load());
    panel.setMatched (true);
    // Sent with a notification so that it acts like a click and runs onTargetChosen. Curve 0 is
    // still the chosen one, hence "target 0" in the log.
    panel.toneButtons[(size_t) tm.chosenToneMatchCurve.load()].setToggleState (true, juce::sendNotification);
    expectPanel (panel, { true, false, false, true, false, "M A T C H E D", true, true }, "matched");
    EXPECT_EQ (log.take(), "toggled, target 0");

    // TONE 2 chooses target 1; the tone switched off by the radio group calls nothing.
    click (panel.toneButtons[1]);
    EXPECT_EQ (log.take(), "target 1");
    EXPECT_EQ (tm.chosenToneMatchCurve.load(), 1);
    panel.amountKnob.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (log.take(), "amount");

    // DONE after a match leaves MATCH disabled ("M A T C H E D").
    click (panel.resetButton);
    expectPanel (panel, { true, true, false, false, false, "M A T C H", true, false }, "reset");
    click (panel.getToneButton);
    click (panel.doneButton);
    expectPanel (panel, { true, false, false, true, true, "M A T C H", true, false }, "captured again");

    // Switching tone matching off: GET TONE off (editor), the rest follows the match flag.
    click (panel.onButton);
    EXPECT_FALSE (panel.getToneButton.isEnabled());
    EXPECT_TRUE (panel.resetButton.isEnabled() && panel.amountKnob.isEnabled());
}

// Checks the panel's rectangles at a size that gives round numbers, and then the small dot on GET
// TONE, which is only painted and so has to be found by its pixels.
TEST (TessaroToneMatchPanel, LayoutAndTheCaptureIndicator)
{
    EditorStandIn editor;
    ToneMatchSection panel;
    editor.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 400, 500);
    panel.connectCallbacks();

    // d = 20, f = 35.
    EXPECT_EQ (panel.onButton.getBounds(), rect (310, 40, 70, 35));
    EXPECT_EQ (panel.getToneButton.getBounds(), rect (29, 100, 150, 35));
    // The two buttons can share one rectangle because only one of them is visible at a time.
    EXPECT_EQ (panel.doneButton.getBounds(), panel.getToneButton.getBounds());
    EXPECT_EQ (panel.resetButton.getBounds(), rect (220, 100, 150, 35));
    EXPECT_EQ (panel.matchButton.getBounds(), rect (136, 175, 127, 42));
    EXPECT_EQ (panel.toneButtons[0].getBounds(), rect (20, 275, 80, 40));
    // The row keeps the margin d on both sides: it starts at 20 and ends at 300 + 80 = 380 = 400 -
    // 20.
    EXPECT_EQ (panel.toneButtons[2].getBounds(), rect (300, 275, 80, 40));
    EXPECT_EQ (panel.amountKnob.getBounds(), rect (130, 325, 140, 140));
    EXPECT_EQ (panel.amountLabel.getBounds(), rect (130, 467, 140, 25));
    EXPECT_EQ (panel.titleLabel.getBounds(), rect (0, 0, 400, 30));

    // The dot (diameter 8.75 at 165.9, 104.4) glows in the accent only while capturing.
    const auto dot = juce::Point<float> (170.3f, 108.8f);
    const auto ground = juce::Colours::black;
    const auto idle = paintComponent (panel, ground);
    // The strongest ink of the wider area must equal that of the 5 x 5 px inside the dot, which
    // shows that the dot is where it is expected and that nothing nearby is stronger.
    EXPECT_EQ (strongestInk (idle, juce::Rectangle<int> (160, 100, 20, 20), ground), strongestInk (idle, juce::Rectangle<int> (168, 106, 5, 5), ground));
    EXPECT_COLOUR_NEAR (idle.getPixelAt ((int) dot.x, (int) dot.y), panel.palette->grid, 8);

    // No editor hook is connected here, so GET TONE has to be enabled by hand before it can be
    // clicked.
    panel.getToneButton.setEnabled (true);
    click (panel.getToneButton);
    const auto capturing = paintComponent (panel, ground);
    EXPECT_COLOUR_NEAR (capturing.getPixelAt ((int) dot.x, (int) dot.y), panel.palette->accent1, 8);
    // The dot's radius is 8.75 / 2 = 4.375, so a point 6.5 px from its centre lies about 2 px
    // outside it, and ink there can only come from the halo. The same point must be empty in the
    // idle picture.
    EXPECT_TRUE (inkNear (capturing, { dot.x + 6.5f, dot.y }, ground, 0.5f, 10));    // the faint halo
    EXPECT_FALSE (inkNear (idle, { dot.x + 6.5f, dot.y }, ground, 0.5f, 10));
}

//==============================================================================
TEST (TessaroEqualiserSection, ABandChosenAsACutShowsItsFrequencyOnceCollapsed)
{
    SectionRig<EQSection> rig (equaliserPlace);
    auto& s = rig.section;
    s.onBandTypeChosen = [&rig] (int band, int type)
    {
        rig.log.calls.add ("type " + juce::String (band) + " " + juce::String (type));
        // Hooks and parameter names count the bands from 1 while the control arrays count from 0,
        // so typeButtons[0] belongs to "eq1Type".
        rig.set ("eq" + juce::String (band) + "Type", (float) type);
    };
    s.connectCallbacks();

    // Collapsed: every band shows its gain (shelves and bells).
    for (int band = 0; band < EQSection::numBands; ++band)
    {
        EXPECT_TRUE (s.gainKnobs[(size_t) band].isVisible());
        EXPECT_FALSE (s.frequencyKnobs[(size_t) band].isVisible());
    }
    EXPECT_FALSE (s.typeButtons[0].isVisible() || s.qKnobs[0].isVisible() || s.toneMatchPanel.isVisible());

    rig.editor.expand (s);
    EXPECT_TRUE (s.toneMatchPanel.isVisible() && s.qKnobs[0].isVisible() && s.frequencyKnobs[0].isVisible());
    click (s.typeButtons[0]);
    EXPECT_TRUE (s.typePicker.isVisible() && s.pickerCover.isVisible());
    // One picker serves all the bands, so it must remember which band opened it; otherwise the
    // choice would reach the wrong parameter.
    EXPECT_EQ (s.typePicker.bandIndex, 1);
    click (*s.typePicker.buttons[0]);
    EXPECT_EQ (rig.log.take(), "type 1 0");
    EXPECT_EQ (rig.raw ("eq1Type"), 0.0f);
    EXPECT_EQ (s.typeButtons[0].getName(), "eqButtonLowCut");
    EXPECT_FALSE (s.typePicker.isVisible() || s.pickerCover.isVisible());

    rig.editor.collapse (s);
    EXPECT_TRUE (s.frequencyKnobs[0].isVisible());
    EXPECT_FALSE (s.gainKnobs[0].isVisible());
    // Band 2 is still a bell or a shelf, so its gain stays: the swap of knobs is decided for each
    // band separately.
    EXPECT_TRUE (s.gainKnobs[1].isVisible());
    EXPECT_FALSE (s.eqView.expanded);

    // The editor's refresh names a button from its parameter; unknown types only repaint.
    s.setTypeButtonName (s.typeButtons[3], 4);
    EXPECT_EQ (s.typeButtons[3].getName(), "eqButtonHighCut");
    s.setTypeButtonName (s.typeButtons[3], 9);
    EXPECT_EQ (s.typeButtons[3].getName(), "eqButtonHighCut");
}

// Opens the picker from each band's button in turn. It must stay at least 0.01 W away from both
// sides of the section, and a click beside it must close it and leave the band as it was.
TEST (TessaroEqualiserSection, PickerStaysInsideTheSectionAndItsCoverClosesItWithoutAChange)
{
    SectionRig<EQSection> rig (equaliserPlace);
    auto& s = rig.section;
    s.onBandTypeChosen = rig.log.hookWith<int, int> ("type");
    s.connectCallbacks();
    rig.editor.expand (s);

    // 1660 x 595: the picker is 282 x 62.
    ASSERT_EQ (s.typePicker.getWidth(), 282);
    const auto W = (float) s.getWidth();
    for (int band = 1; band <= EQSection::numBands; ++band)
    {
        SCOPED_TRACE (band);
        click (s.typeButtons[(size_t) (band - 1)]);
        const auto& button = s.typeButtons[(size_t) (band - 1)];
        // The limit is 0.01 x 1660 = 16.6 from the left and 1643.4 on the right, with one pixel
        // allowed for the integer bounds.
        EXPECT_GE ((float) s.typePicker.getX(), 0.01f * W - 1.0f);
        EXPECT_LE ((float) s.typePicker.getRight(), 0.99f * W + 1.0f);
        EXPECT_EQ (s.typePicker.getBounds().getCentreY(), (int) ((float) button.getY() + 0.3f * (float) button.getHeight()));
        if (band == 2)
            EXPECT_NEAR (s.typePicker.getBounds().getCentreX(), button.getBounds().getCentreX(), 1);
        click (s.pickerCover);
        EXPECT_FALSE (s.typePicker.isVisible() || s.pickerCover.isVisible());
    }
    // Band 4 sits near the right edge: held 0.01 W inside it.
    EXPECT_EQ (rig.log.take(), "");
    EXPECT_EQ (s.typeButtons[3].getName(), "eqButtonHighShelf");
    // The parameter still has the value it had before the picker was opened, the high shelf that
    // the button's name shows.
    EXPECT_EQ (rig.raw ("eq4Type"), 3.0f);

    EXPECT_EQ (s.eqView.getBounds(), rect (33, 49, 1195, 404));
    EXPECT_EQ (s.toneMatchPanel.getBounds(), rect (1254, 59, 398, 476));
    EXPECT_EQ (s.outputGainKnob.getBounds(), rect (1116, 10, 96, 96));
    EXPECT_TRUE (s.eqView.expanded);
}

// Moves the three knobs of each band and checks that the hook gets that band's number, counted
// from 1. This catches a callback that holds on to the loop variable or is connected to the
// neighbouring band.
TEST (TessaroEqualiserSection, EveryKnobOfABandReportsThatBand)
{
    SectionRig<EQSection> rig (equaliserPlace);
    auto& s = rig.section;
    s.onBandChanged = rig.log.hookWith<int> ("band");
    s.connectCallbacks();

    // (A frequency the parameter snaps comes back once more through the attachment.)
    for (int band = 0; band < EQSection::numBands; ++band)
        for (auto* knob : { &s.gainKnobs[(size_t) band], &s.frequencyKnobs[(size_t) band], &s.qKnobs[(size_t) band] })
        {
            moveToTheOtherEnd (*knob);
            // A copy, because take() empties the log. The number of calls is left open and only
            // their text is checked, since a snapped value may report twice.
            const auto calls = rig.log.calls;
            rig.log.take();
            EXPECT_FALSE (calls.isEmpty());
            for (const auto& call : calls)
                EXPECT_EQ (call, "band " + juce::String (band + 1));
        }

    // Bound: the host moves band 3's gain, the knob follows and reports band 3.
    rig.set ("eq3Gain", -6.0f);
    EXPECT_EQ (s.gainKnobs[2].getValue(), -6.0);
    EXPECT_EQ (rig.log.take(), "band 3");

    s.setViewFlag (true);
    EXPECT_TRUE (s.eqView.viewPhoneLayout);
}

//==============================================================================
TEST (TessaroOutputSection, SwitchesEnableTheirSlidersAndTheLayoutsFollowTheTables)
{
    SectionRig<OutputSection> rig (outputPlace);
    auto& s = rig.section;
    s.onTightChanged = rig.log.hook ("tight");
    s.onLimiterChanged = rig.log.hook ("limiter");
    rig.set ("outputBassCompOn", 0.0f);
    rig.set ("outputLimiterOn", 1.0f);
    s.connectCallbacks();

    EXPECT_FALSE (s.tightLevelSlider.isEnabled());
    EXPECT_TRUE (s.limiterThresholdSlider.isEnabled());
    click (s.tightSwitch);
    click (s.limiterSwitch);
    EXPECT_TRUE (s.tightLevelSlider.isEnabled());
    EXPECT_FALSE (s.limiterThresholdSlider.isEnabled());
    EXPECT_EQ (rig.raw ("outputBassCompOn"), 1.0f);
    EXPECT_EQ (rig.raw ("outputLimiterOn"), 0.0f);

    for (auto* slider : { &s.tightLevelSlider, &s.limiterThresholdSlider, &s.releaseKnob })
        moveToTheOtherEnd (*slider);
    // The release knob has no hook of its own: it reports through the limiter's, which therefore
    // appears twice.
    EXPECT_EQ (rig.log.take(), "tight, limiter, limiter");
    rig.set ("outputLevel", -6.0f);
    EXPECT_EQ (s.outputValueLabel.valueLabel.getText(), "-6.0");

    // 415 x 321.
    EXPECT_EQ (s.tightSwitch.getBounds(), rect (78, 76, 41, 26));
    EXPECT_EQ (s.tightLevelSlider.getBounds(), rect (56, 105, 87, 182));
    EXPECT_EQ (s.limiterThresholdSlider.getBounds(), rect (190, 96, 99, 192));
    // The level indicator lies exactly over the threshold slider in both layouts, so the level and
    // the threshold can be read on one scale.
    EXPECT_EQ (s.levelIndicator.getBounds(), s.limiterThresholdSlider.getBounds());
    EXPECT_EQ (s.outputLevelSlider.getBounds(), rect (344, 96, 41, 192));
    EXPECT_EQ (s.tightLabel.getBounds(), rect (52, 291, 93, 18));   // "TIGHT" at 17, 4 px below
    EXPECT_FALSE (s.waveView.isVisible() || s.releaseKnob.isVisible());
    EXPECT_FALSE (s.waveView.expanded);

    rig.editor.expand (s);
    // 954 x 482.
    EXPECT_TRUE (s.waveView.isVisible() && s.releaseKnob.isVisible() && s.releaseLabel.isVisible());
    EXPECT_TRUE (s.waveView.expanded);
    EXPECT_EQ (s.waveView.getBounds(), rect (286, 28, 381, 120));
    EXPECT_EQ (s.releaseKnob.getBounds(), rect (486, 289, 143, 143));
    EXPECT_EQ (s.limiterThresholdSlider.getBounds(), rect (348, 168, 124, 241));
    EXPECT_EQ (s.levelIndicator.getBounds(), s.limiterThresholdSlider.getBounds());
    // The label starts 4 px after the knob's right edge: 486 + 143 + 4 = 633.
    EXPECT_EQ (s.releaseLabel.getX(), 486 + 143 + 4);
}

//==============================================================================
TEST (TessaroSectionSnapshots, InputPreampEqualiserAndOutputCollapsedAndExpanded)
{
    snapshotBothStates<InputSection> (inputPlace, "input", [] (auto& rig) { rig.section.connectCallbacks(); });
    snapshotBothStates<PreampSection> (preampPlace, "preamp", [] (auto& rig)
    {
        rig.section.connectCallbacks();
        // Selects a model without running a callback, so that both pictures show a lit model
        // button. It comes before the first picture, because the same rig is painted collapsed and
        // then expanded.
        rig.section.modelButtons[1].setToggleState (true, juce::dontSendNotification);
    });
    snapshotBothStates<EQSection> (equaliserPlace, "equaliser", [] (auto& rig) { rig.section.connectCallbacks(); });
    snapshotBothStates<OutputSection> (outputPlace, "output", [] (auto& rig) { rig.section.connectCallbacks(); });
}

// Paints the two parts that have no expanded state. The logo panel must not be nearly all one
// colour, and each child of the preset bar must stand out from the background.
TEST (TessaroSectionSnapshots, LogoPanelAndPresetBar)
{
    EditorStandIn editor;
    // No attachment sets the range here, and within JUCE's starting range of 0 to 10 the value 60
    // would be cut to 10, leaving the knob half transparent.
    editor.logo.knob.setRange (0.0, 100.0, 1.0);
    editor.logo.knob.setValue (60.0);
    editor.logo.updateKnobGlow();
    const auto logo = paintComponent (editor.logo, editor.logo.palette->background);
    nimbral::test::keepSnapshot (logo, "tessaro_section_logo");
    EXPECT_LT (nimbral::test::largestFlatColourShare (logo), 0.9);

    TopSection bar;
    editor.addAndMakeVisible (bar);
    bar.setBounds (0, 5, 1750, 28);
    bar.logoImage = getAssetImage ("nimbral_logo_white.png");
    // Set without a notification, so that the text appears in the box without counting as the
    // choice of a preset.
    bar.presetList.setText ("NEW PRESET*", juce::dontSendNotification);
    const auto image = paintComponent (bar, bar.palette->background);
    nimbral::test::keepSnapshot (image, "tessaro_section_preset_bar");
    for (auto* child : bar.getChildren())
        EXPECT_FALSE (nimbral::test::inkBounds (image, child->getBounds(), bar.palette->background, 12).isEmpty()) << child->getName();
    EXPECT_FALSE (nimbral::test::inkBounds (image, { 7, 7, 140, 14 }, bar.palette->background, 12).isEmpty());   // the logo
}
