// Brontak's sections in an open editor: their geometry, the enable rules of their switches,
// MIDI menus and MIDI learn, the cabinet pad, and a state load refreshing every section.

#include "EditorFixture.h"

#include "tests/support/Signals.h"

using namespace brontak;
using namespace brontak::test;
using nimbral::test::MouseDriver;

namespace
{
const auto right = juce::ModifierKeys::rightButtonModifier;

void rightClick (juce::Component& c)
{
    MouseDriver mouse (c);
    mouse.press ({ 2.0f, 2.0f }, right);
    mouse.release ({ 2.0f, 2.0f }, right);
}
}

TEST (BrontakSections, InputSectionWorkedExampleAndOctaveSwitches)
{
    EditorRig rig;
    auto& input = rig.editor->inputSection;

    // In the section's own coordinates (its integer origin is (17, 27) in the editor).
    const auto gain = exactBoundsOf (input.gainKnob);
    EXPECT_NEAR (gain.getWidth(), 118.44f, 1.0e-2f);
    // The horizontal centre is half of the section's width of 252, which is 126, plus the 0.28 of
    // a pixel that the integer origin leaves over.
    EXPECT_NEAR (gain.getCentreX(), 126.28f, 1.0e-2f);
    EXPECT_NEAR (gain.getCentreY(), 107.13f, 1.0e-2f);
    EXPECT_NEAR (input.inputMenu.floatWidth, 108.864f, 1.0e-3f);
    EXPECT_NEAR (input.inputMenu.floatHeight, 38.88f, 1.0e-3f);
    EXPECT_NEAR (exactBoundsOf (input.octaveDownSwitch).getWidth(), 0.085f * 252.0f, 1.0e-3f);
    EXPECT_EQ (input.gainValue.getText(), "0.0");
    EXPECT_EQ (input.lowCrossoverValue.getText(), "200");
    EXPECT_EQ (input.highCrossoverValue.getText(), "1000");

    // Switching the octave down off greys its whole group and leaves the octave up alone.
    rig.set ("OctaverLowOn", 0.0f);
    EditorRig::pump();
    EXPECT_FALSE (input.octaveDownKnob.isEnabled());
    EXPECT_FALSE (input.octaveDownUnit.isEnabled());
    EXPECT_EQ (input.octaveDownCaption.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    EXPECT_EQ (input.octaveDownUnit.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    EXPECT_TRUE (input.octaveUpKnob.isEnabled());
    EXPECT_EQ (input.octaveUpCaption.findColour (juce::Label::textColourId), juce::Colour (0xff9b9b9b));

    // No pump follows the click, so the parameter and the whole group must be up to date by the
    // time click() returns. The caption and the unit share one grey when off but have different
    // colours when on, so each needs its own colour restored.
    MouseDriver (input.octaveDownSwitch).click();
    EXPECT_EQ (rig.plain ("OctaverLowOn"), 1.0f);
    EXPECT_TRUE (input.octaveDownKnob.isEnabled());
    EXPECT_EQ (input.octaveDownCaption.findColour (juce::Label::textColourId), juce::Colour (0xff9b9b9b));
    EXPECT_EQ (input.octaveDownUnit.findColour (juce::Label::textColourId), juce::Colour (0xff809d5a));

    // Typing into the gain's value: a number sets the gain, a word sets 0.
    input.gainKnob.onDoubleClick();
    ASSERT_NE (input.gainValue.getCurrentTextEditor(), nullptr);
    input.gainValue.getCurrentTextEditor()->setText ("12.5");
    // Passing false keeps the typed text, so hiding the editor commits it to the label; true would
    // discard it.
    input.gainValue.hideEditor (false);
    EditorRig::pump();
    EXPECT_NEAR (rig.plain ("inputGain"), 12.5f, 1.0e-4f);
    input.gainKnob.onDoubleClick();
    // The gain still stands at 12.5 here, so a reading of 0 shows that the word was taken as zero
    // and not just dropped.
    input.gainValue.getCurrentTextEditor()->setText ("loud");
    input.gainValue.hideEditor (false);
    EditorRig::pump();
    EXPECT_NEAR (rig.plain ("inputGain"), 0.0f, 1.0e-4f);
}

TEST (BrontakSections, RightClickTogglesAMenuUnlessMidiMapHoldsThemAll)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& input = e.inputSection;

    rightClick (input.gainKnob);
    EXPECT_TRUE (input.inputMenu.isVisible());
    rightClick (input.gainKnob);
    EXPECT_FALSE (input.inputMenu.isVisible());

    e.setMidiMenusVisible (true);
    rightClick (input.gainKnob);
    EXPECT_TRUE (input.inputMenu.isVisible());

    // MIDI MAP shows every menu of every section, sub-sections included.
    int shown = 0;
    // The lambda calls itself through this std::function, which it captures by reference, to reach
    // menus nested in sub-sections. It reads each menu's own visible flag, not whether its parents
    // are showing.
    std::function<void (juce::Component&)> count = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* menu = dynamic_cast<NimbralMidiMenu*> (child))
                shown += menu->isVisible() ? 1 : 0;
            count (*child);
        }
    };
    for (auto* section : e.sections)
        count (*section);
    EXPECT_EQ (shown, 32) << "one menu for every parameter-bound control";

    for (auto* menu : { &e.trebleSection.amountMenu, &e.trebleSection.drive.mixMenu, &e.trebleSection.toneStack.toneStackOnMenu,
                        &e.outputSection.limiterMenu, &e.outputSection.cab.customMenu, &e.centerSection.amountMenu })
        EXPECT_TRUE (menu->isVisible()) << menu->getComponentID();

    e.setMidiMenusVisible (false);
    EXPECT_FALSE (e.outputSection.cab.cabOnMenu.isVisible());
}

TEST (BrontakSections, LearnButtonsOfSubSectionsStartMidiLearnForTheirParameter)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // Learning is stopped at the end of each round, so a true reading can't be left over from the
    // menu before. In JUCE triggerClick() only posts a message, which is why a pump comes before
    // each check.
    for (auto* menu : { &e.trebleSection.drive.mixMenu, &e.outputSection.cab.cabOnMenu, &e.inputSection.inputMenu })
    {
        menu->button.triggerClick();
        EditorRig::pump();
        EXPECT_TRUE (e.isLearningMidi()) << menu->getComponentID();
        e.stopMidiLearn();
    }

    e.trebleSection.drive.mixMenu.button.triggerClick();
    EditorRig::pump();
    EXPECT_EQ (e.getPendingMidiTarget(), "PreampMix");
    EXPECT_TRUE (rig.processor.learnController.load());

    // Learning is still on for PreampMix here, so this click also shows that a new target replaces
    // the pending one without a stop in between.
    e.outputSection.cab.cabOnMenu.button.triggerClick();
    EditorRig::pump();
    EXPECT_EQ (e.getPendingMidiTarget(), "CabOn");
    EXPECT_TRUE (rig.processor.learnProgramChange.load()) << "switches learn program changes";
    e.stopMidiLearn();
}

TEST (BrontakSections, PreampAndToneStackSwitchesEnableTheirControls)
{
    EditorRig rig;
    auto& drive = rig.editor->trebleSection.drive;
    auto& tone = rig.editor->trebleSection.toneStack;

    EXPECT_TRUE (drive.dot2.getToggleState()) << "the default model is the second";
    MouseDriver (drive.dot3).click();
    EXPECT_EQ (rig.parameter ("PreampModel").getCurrentValueAsText(), "Preamp 3");
    EXPECT_TRUE (drive.dot3.getToggleState());
    EXPECT_FALSE (drive.dot1.getToggleState() || drive.dot2.getToggleState());
    // Plain values of the model count from 0, so 1 selects the second dot. Set from outside the
    // editor, the parameter must move the dots just as a click does.
    rig.set ("PreampModel", 1.0f);
    EditorRig::pump();
    EXPECT_TRUE (drive.dot2.getToggleState());

    MouseDriver (drive.preampSwitch).click();
    EXPECT_EQ (rig.plain ("PreampOn"), 0.0f);
    for (auto* c : std::initializer_list<juce::Component*> { &drive.driveKnob, &drive.hotSwitch, &drive.cleanSwitch, &drive.mixKnob,
                                                             &drive.dot1, &drive.dot2, &drive.dot3 })
        EXPECT_FALSE (c->isEnabled()) << c->getName();
    EXPECT_TRUE (drive.preampSwitch.isEnabled());
    EXPECT_EQ (drive.mixCaption.findColour (juce::Label::textColourId), juce::Colour (0xff555555));

    MouseDriver (tone.toneStackSwitch).click();
    EXPECT_EQ (tone.heading.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    for (auto* band : tone.bands())
    {
        EXPECT_FALSE (band->knob.isEnabled());
        EXPECT_EQ (band->caption.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    }
    EXPECT_TRUE (tone.gentleSwitch.isEnabled());
    MouseDriver (tone.brightSwitch).click();
    EXPECT_EQ (rig.plain ("Bright"), 1.0f);

    // The knob offset moves only the drive and mix knobs.
    const auto w = rig.editor->trebleSection.floatWidth;
    // The shift of 0.05 is taken from the treble section's width and the 0.425 from the drive's
    // own height, while the dot below sits at a tenth of the drive's own width with no shift.
    EXPECT_NEAR (exactBoundsOf (drive.driveKnob).getCentreX(), drive.floatX + 0.05f * w + 0.425f * drive.floatHeight, 1.0e-2f);
    EXPECT_NEAR (exactBoundsOf (drive.dot1).getCentreX(), drive.floatX + 0.1f * drive.floatWidth, 1.0e-2f);
}

TEST (BrontakSections, BandRowsPlaceTheirControlsAndSoloToggles)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& treble = e.trebleSection;
    const auto w = treble.floatWidth, h = treble.floatHeight;

    EXPECT_NEAR (treble.floatX + w - exactBoundsOf (treble.amountKnob).getCentreX(), 0.05f * w + 0.425f * h, 1.0e-2f);
    const auto solo = exactBoundsOf (treble.soloToggle);
    EXPECT_NEAR (treble.floatX + w - solo.getRight(), 0.00625f * w, 1.0e-2f);
    // The top gap is also a share of the width, not the height, so the toggle sits equally far
    // from both edges of its corner.
    EXPECT_NEAR (solo.getY() - treble.floatY, 0.00625f * w, 1.0e-2f);
    EXPECT_NEAR (exactBoundsOf (e.bassSection.bypassSwitch).getWidth(), 6.0f * exactBoundsOf (e.bassSection.bypassSwitch).getHeight(), 1.0e-3f);
    EXPECT_TRUE (e.bassSection.bypassSwitch.isVisible());
    EXPECT_FALSE (e.middleSection.bypassSwitch.isShowing());
    EXPECT_GT (exactBoundsOf (e.bassSection.growlKnob).getCentreY(), e.bassSection.floatCentreY) << "bass growl in the lower half";
    EXPECT_LT (exactBoundsOf (e.middleSection.growlKnob).getCentreY(), e.middleSection.floatCentreY);
    EXPECT_EQ (e.middleSection.growlCaption.getText(), "G R U N T");
    EXPECT_EQ (e.centerSection.amountKnob.enabledColour, juce::Colour (0xfff7d136));
    EXPECT_EQ (e.inputSection.octaveUpKnob.enabledColour, juce::Colour (0xff57af27));

    // The limiter's value sits left of its fader, the output's right, 0.25 x 0.038 h below.
    auto& out = e.outputSection;
    const auto oh = out.floatHeight;
    for (auto* group : { &out.limiterValue, &out.outputValue })
        EXPECT_NEAR (exactBoundsOf (*group).getWidth(), 0.152f * oh, 1.0e-2f);
    EXPECT_LT (exactBoundsOf (out.limiterValue).getCentreX(), exactBoundsOf (out.limiterFader).getCentreX());
    EXPECT_GT (exactBoundsOf (out.outputValue).getCentreX(), exactBoundsOf (out.outputFader).getCentreX());
    EXPECT_NEAR (exactBoundsOf (out.outputValue).getY() - exactBoundsOf (out.outputFader).getBottom(), 0.25f * 0.038f * oh, 1.0e-2f);
}

TEST (BrontakSections, PreampTitleEndsBeforeThePreampSwitchAtEverySize)
{
    for (const auto width : { 1000, 1800, 4000 })
    {
        SCOPED_TRACE (width);
        // The display must hold the largest editor: at an aspect of 0.48, 4000 wide means 1920
        // tall, within 2400. The width check below ends the test if the editor came out at another
        // size.
        EditorRig rig (displayOf (4400, 2400), width);
        auto& treble = rig.editor->trebleSection;
        ASSERT_EQ (rig.editor->getWidth(), width);

        const auto w = treble.floatWidth;
        const auto image = nimbral::test::renderComponent (treble);
        // With w at 1000 the title's box starts at (20, 4) and is 256 wide and 32 tall. Rounding
        // outwards keeps partly covered pixels at its edges in the search.
        const auto titleBox = juce::Rectangle<float> (0.02f * w, 0.004f * w, 0.256f * w, 0.032f * w)
                                  .getSmallestIntegerContainer();

        // The amber title's pixels (palette entry 54, ffe8a33f, anti-aliased over the plate).
        int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
        const auto box = titleBox.getIntersection (image.getBounds());
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The title's full colour is 232, 163, 63: red is over 170, red less blue is 169,
                // and green is under 190. Greys fail on the difference, and a yellow such as 247,
                // 209, 54 fails on green.
                if (c.getRed() > 170 && c.getRed() - c.getBlue() > 90 && c.getGreen() < 190)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
            }

        ASSERT_GE (right, left) << "no title drawn";
        // The switch's x is relative to the drive, which sits inside the treble section, so both
        // offsets are added to match the image's pixels.
        const auto switchLeft = treble.drive.getX() + treble.drive.preampSwitch.getX();
        EXPECT_LT (right, switchLeft) << "the title runs under the preamp switch";
        // These two lower limits keep the title from passing the check above by shrinking away.
        // With w at 1000 it needs more than 16 rows and more than 60 columns; the added 1 counts
        // both end pixels.
        EXPECT_GT (bottom - top + 1, (int) (0.5f * 0.032f * w)) << "the title keeps its height";
        EXPECT_GT (right - left + 1, (int) (0.06f * w)) << "the whole word, narrowed";
    }
}

//==============================================================================
TEST (BrontakCabPad, GeometryDragsAndGlows)
{
    EditorRig rig;
    auto& cab = rig.editor->outputSection.cab;
    auto& pad = cab.pad;

    // These follow from the width of 176.4: the margin is 5 percent of it, the radius is half the
    // width less the margin (88.2 - 8.82 = 79.38), the range is twice the radius, and the first
    // pole lies at 0.9 of the radius (71.44).
    EXPECT_NEAR (pad.floatWidth, 176.4f, 1.0e-2f);
    EXPECT_NEAR (pad.margin, 8.82f, 1.0e-2f);
    EXPECT_NEAR (pad.radius, 79.38f, 1.0e-2f);
    EXPECT_NEAR (pad.range, 158.76f, 1.0e-2f);
    EXPECT_NEAR (pad.poles[0].x - pad.floatCentreX, 71.44f, 1.0e-2f);

    // Dragged above the top: the top of the circle; beyond the right edge at the centre's height.
    const juce::Point<float> centre (pad.floatCentreX, pad.floatCentreY);
    struct Drag { juce::Point<float> to; float x, y; };
    // The order matters: the second drag leaves the puck at the right end, where the glow checks
    // that follow expect it. The expected values are normalised, with y at 0 at the top.
    for (const auto& d : { Drag { { centre.x, -40.0f }, 0.5f, 0.0f }, Drag { { 400.0f, centre.y }, 1.0f, 0.5f } })
    {
        MouseDriver mouse (pad);
        mouse.press (centre);
        mouse.drag (d.to);
        mouse.release (d.to);
        EXPECT_NEAR (rig.parameter ("CabX").getValue(), d.x, 1.0e-3f);
        EXPECT_NEAR (rig.parameter ("CabY").getValue(), d.y, 1.0e-3f);
    }

    // At the right end of the circle pole "2" glows fully (81 degrees, alpha 191), the rest not,
    // during the drag and after it.
    EXPECT_NEAR (pad.glowAlphas[0], 191.0f, 0.5f);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (pad.glowAlphas[i], 0.0f) << i;
    const auto arc = pad.arcs[0].getBounds();
    // The angle 0.2 pi is 36 degrees, so the arc must be taller than a 72-degree one at 0.9 of the
    // radius, about 84 pixels. The full 81 degrees would give about 92.8 there.
    EXPECT_GT (arc.getHeight(), 2.0f * 0.9f * pad.radius * std::sin (0.2f * juce::MathConstants<float>::pi));
    EXPECT_FLOAT_EQ (TessaroIRPad::glowStrength (0.0f, 80.0f, false), 1.0f);
    EXPECT_FLOAT_EQ (TessaroIRPad::glowStrength (80.0f, 80.0f, true), 0.0f);
    // The strength is still full at 40 of 80, and has dropped to 0.6375 at 60 of 80.
    EXPECT_NEAR (TessaroIRPad::glowStrength (40.0f, 80.0f, false), 1.0f, 1.0e-6f);
    EXPECT_NEAR (TessaroIRPad::glowStrength (60.0f, 80.0f, false), 0.6375f, 1.0e-5f);

    // Host automation moves the puck without any mouse action.
    rig.set ("CabX", 0.0f);
    rig.set ("CabY", 0.5f);
    EditorRig::pump();
    EXPECT_NEAR (pad.puck.x, pad.floatX + pad.margin, 1.0e-3f);
    EXPECT_GT (pad.glowAlphas[2], 150.0f) << "the left pole glows now";

    // The cab off, or a user response on, disables the pad and greys the numbers.
    MouseDriver (cab.cabSwitch).click();
    EXPECT_FALSE (pad.isEnabled());
    EXPECT_FALSE (cab.loadButton.isEnabled());
    EXPECT_EQ (cab.left.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
    // CabX is 0 from the automation above. A drag that got through would end 30 right of the
    // centre, near 0.5 + 30 / 158.76 = 0.69, so an unchanged value means it was ignored.
    const auto before = rig.parameter ("CabX").getValue();
    MouseDriver mouse (pad);
    mouse.press (centre);
    mouse.drag ({ centre.x + 30.0f, centre.y });
    mouse.release ({ centre.x + 30.0f, centre.y });
    EXPECT_EQ (rig.parameter ("CabX").getValue(), before);

    // The cab is turned on again first, so that the user response alone is what disables the pad
    // next. The load button stays usable then, unlike with the cab off.
    MouseDriver (cab.cabSwitch).click();
    EXPECT_TRUE (pad.isEnabled());
    EXPECT_EQ (cab.top.findColour (juce::Label::textColourId), juce::Colour (0xff9b9b9b));
    rig.set ("CabCustomIR", 1.0f);
    EditorRig::pump();
    EXPECT_FALSE (pad.isEnabled());
    EXPECT_TRUE (cab.loadButton.isEnabled());
    EXPECT_EQ (cab.bottom.findColour (juce::Label::textColourId), juce::Colour (0xff555555));
}

TEST (BrontakSections, AStateLoadRefreshesEverySection)
{
    EditorRig rig;
    juce::MemoryBlock defaults;
    rig.processor.getStateInformation (defaults);

    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "OctaverHighOn", 0.0f }, { "PreampOn", 0.0f }, { "ToneStackOn", 0.0f }, { "CabOn", 0.0f },
             { "PreampModel", 0.0f }, { "inputGain", -6.5f }, { "CabX", 0.2f }, { "outputLevel", -12.0f } })
        rig.set (id, value);
    juce::MemoryBlock changed;
    rig.processor.getStateInformation (changed);

    // Loading the defaults first moves the controls away from the changed values. Without this
    // step they could already show them, and the second load could pass without refreshing
    // anything.
    rig.processor.setStateInformation (defaults.getData(), (int) defaults.getSize());
    EditorRig::pump (60);
    auto& e = *rig.editor;
    EXPECT_TRUE (e.inputSection.octaveUpKnob.isEnabled());

    rig.processor.setStateInformation (changed.getData(), (int) changed.getSize());
    EditorRig::pump (60);
    EXPECT_FALSE (e.inputSection.octaveUpKnob.isEnabled());
    EXPECT_FALSE (e.trebleSection.drive.mixKnob.isEnabled());
    EXPECT_FALSE (e.trebleSection.toneStack.low.knob.isEnabled());
    EXPECT_FALSE (e.outputSection.cab.pad.isEnabled());
    EXPECT_TRUE (e.trebleSection.drive.dot1.getToggleState());
    EXPECT_EQ (e.inputSection.gainValue.getText(), "-6.5");
    EXPECT_EQ (e.outputSection.outputValue.getText(), "-12.0");
    EXPECT_NEAR (e.outputSection.cab.pad.puck.x, e.outputSection.cab.pad.floatX + e.outputSection.cab.pad.margin
                                                     + 0.2f * e.outputSection.cab.pad.range, 1.0e-2f);
}
