// Mr Corvald's widgets: the value laws and frame indices of the knobs and faders, the cyber
// shape rule, meter and diode ballistics, the kit buttons, mouse behaviour (MIDI menus by
// right press, the MIDI-map block, the selector) and a gallery snapshot of every widget kind
// in its states (kept under NIMBRAL_SNAPSHOT_DIR).

#include "framework/ui/tests/UiTestHelpers.h"
#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/editor/PelmarkWidgets.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pelmark;
using nimbral::test::MouseDriver;
using nimbral::test::samePixels;

namespace
{
// Declared first in each test that builds widgets, so useCorvaldLook() has run before any widget
// is constructed. There is no destructor, so nothing is put back when the test ends. The shape
// test goes without it because it only calls functions that need no widget.
struct CorvaldLook
{
    CorvaldLook() { useCorvaldLook(); }
};

// A pixel must be more than half opaque as well as bright, so faint antialiased edges on a
// transparent picture do not count. The scan stops at the first hit, and an image without pixels
// gives false.
bool anyPixelBrighterThan (const juce::Image& image, float brightness)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128 && image.getPixelAt (x, y).getBrightness() > brightness)
                return true;
    return false;
}

/** The button's own drawing (its override is public where JUCE's is not). */
template <typename ButtonType>
juce::Image paintButton (ButtonType& button, bool highlighted, bool down)
{
    // The picture takes its size from the button, so the bounds must be set before the call. Hover
    // and press come from the arguments, not from a mouse, which lets a test ask for any
    // combination.
    return nimbral::test::renderWith (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g)
    {
        button.paintButton (g, highlighted, down);
    });
}
}

//==============================================================================
TEST (CorvaldSliderLaws, KnobStripsPickTheirFrameByEqualStepsWithTheLastValueOnTheLastFrame)
{
    CorvaldLook look;
    struct Case { double value; int frame; };
    // With 64 frames over 0 to 10 a step is 0.15625 wide: 1.0 / 0.15625 = 6.4 gives frame 6, and
    // 9.99 gives 63.9, so 63. The end value would work out as 64, one past the strip, and has to
    // be held at 63.
    for (const auto& c : { Case { 0.0, 0 }, Case { 1.0, 6 }, Case { 9.99, 63 }, Case { 10.0, 63 } })
        EXPECT_EQ (PelmarkKnobStripSlider::frameIndexFor (c.value, 0.0, 10.0, 64), c.frame) << c.value;

    // A real strip: 129 overdrive frames, the frame cut from the strip.
    PelmarkKnobStripSlider knob ("k", "overdrive_knob_strip");
    EXPECT_EQ (knob.getFrameCount(), 129);
    EXPECT_EQ (knob.getFrameSize(), 200);
    knob.setRange (0.0, 10.0);
    knob.setValue (10.0);
    EXPECT_EQ (knob.getCurrentFrameIndex(), 128);
    // Frames are stacked downwards in the strip, so frame 128 starts at y = 128 * 200 = 25600.
    // Comparing pixels proves the cut is right, not only the index.
    EXPECT_TRUE (samePixels (knob.getCurrentFrame(), knob.getStrip().getClippedImage ({ 0, 128 * 200, 200, 200 })));
    knob.setValue (5.0);
    // Half of 129 frames is 64.5, which is cut down to 64, the exact middle of an odd count.
    EXPECT_EQ (knob.getCurrentFrameIndex(), 64);
}

TEST (CorvaldSliderLaws, FlatKnobSweepsThroughTheTopAndFadersReachBothEdges)
{
    CorvaldLook look;
    PelmarkFlatSlider knob;
    knob.setRange (0.0, 1.0);
    // A square of 100 puts the centre at (50, 50), the point from which the angles below are
    // measured.
    knob.setFloatBounds (0.0f, 0.0f, 100.0f, 100.0f);

    const auto angleOfDot = [&knob]
    {
        // Screen y grows downwards, so a positive angle lies below the centre. The sweep runs from
        // 144 degrees through 270 (which atan2 reports as -90) to 396, the same direction as 36.
        // That is 252 degrees, and half of it, 126, lands on the top.
        const auto d = knob.dotCentre() - juce::Point<float> (50.0f, 50.0f);
        return juce::radiansToDegrees (std::atan2 (d.y, d.x));
    };
    knob.setValue (0.0);
    EXPECT_NEAR (angleOfDot(), 144.0f, 0.01f);   // lower left
    knob.setValue (1.0);
    EXPECT_NEAR (angleOfDot(), 36.0f, 0.01f);    // lower right
    knob.setValue (0.5);
    EXPECT_NEAR (angleOfDot(), -90.0f, 0.01f);   // straight up
    EXPECT_NEAR (knob.dotCentre().getDistanceFrom ({ 50.0f, 50.0f }), 37.0f, 0.01f);

    PelmarkFlatHorizontalSlider fader;
    fader.setRange (0.0, 1.0);
    fader.setFloatBounds (0.0f, 0.0f, 200.0f, 20.0f);
    // The thumb's radius is 0.65 * 20 / 2 = 6.5, so its centre travels from 6.5 to 193.5. The
    // checks add or take off the radius because it is the thumb's edge, not its centre, that must
    // touch the ends.
    const auto r = 0.65f * 20.0f / 2.0f;
    fader.setValue (0.0);
    EXPECT_NEAR (fader.thumbCentreX() - r, 0.0f, 1.0e-4f);
    EXPECT_NEAR (fader.shape.getBounds().getX(), 0.0f, 1.0e-3f);
    fader.setValue (1.0);
    EXPECT_NEAR (fader.thumbCentreX() + r, 200.0f, 1.0e-4f);

    PelmarkEQSlider eq ("EQ_1k", "eq_fader_red");
    // The thumb here is a rectangle 18 high and 1.35 * 18 = 24.3 wide. Its left edge can therefore
    // travel 200 - 24.3 = 175.7, from touching the left end at -12 to touching the right end at
    // 12.
    eq.setRange (-12.0, 12.0);
    eq.setFloatBounds (0.0f, 0.0f, 200.0f, 20.0f);
    eq.setValue (-12.0);
    EXPECT_NEAR (eq.thumbArea().getX(), 0.0f, 1.0e-4f);
    eq.setValue (12.0);
    EXPECT_NEAR (eq.thumbArea().getRight(), 200.0f, 1.0e-3f);
    EXPECT_NEAR (eq.thumbArea().getHeight(), 18.0f, 1.0e-4f);
    EXPECT_NEAR (eq.thumbArea().getWidth(), 1.35f * 18.0f, 1.0e-4f);

    // A whole number is written without decimals, and a fraction keeps its digit.
    EXPECT_EQ (PelmarkFineTuneSlider::valueText (440.0), "440 Hz");
    EXPECT_EQ (PelmarkFineTuneSlider::valueText (441.5), "441.5 Hz");
}

//==============================================================================
TEST (CorvaldButtons, CyberShapeCutsTwoOppositeCornersByHalfTheHeight)
{
    using P = juce::Point<float>;
    // The flags stand in the order in which cyberShape takes them. The points are listed in path
    // order, starting at the top left and going clockwise.
    struct Case { bool slant, squareLeft, squareRight, outline; std::vector<P> points; };
    // The box is 100 by 20, so the cut is 10. Without slant the top left and bottom right corners
    // go, with slant the top right and bottom left. A squared side gets its corner back but keeps
    // six points: (100, 10) then simply lies on a straight edge. The outline is drawn 1 inside the
    // box, and in the unslanted case its cuts are 9.5 along and 9 down, as from (10.5, 1) to (1,
    // 10).
    const Case cases[] = {
        { false, false, false, false, { { 10, 0 }, { 100, 0 }, { 100, 10 }, { 90, 20 }, { 0, 20 }, { 0, 10 } } },
        { true, false, false, false, { { 0, 0 }, { 90, 0 }, { 100, 10 }, { 100, 20 }, { 10, 20 }, { 0, 10 } } },
        { false, false, true, false, { { 10, 0 }, { 100, 0 }, { 100, 10 }, { 100, 20 }, { 0, 20 }, { 0, 10 } } },
        { true, true, false, false, { { 0, 0 }, { 90, 0 }, { 100, 10 }, { 100, 20 }, { 0, 20 }, { 0, 10 } } },
        { false, false, false, true, { { 10.5f, 1 }, { 99, 1 }, { 99, 10 }, { 89.5f, 19 }, { 1, 19 }, { 1, 10 } } },
        // The slanted outline's lower-left cut is measured from x itself.
        { true, false, false, true, { { 1, 1 }, { 89.5f, 1 }, { 99, 10 }, { 99, 19 }, { 9.5f, 19 }, { 1, 10 } } },
    };

    for (const auto& c : cases)
    {
        const auto points = nimbral::test::pathPoints (cyberShape (0.0f, 0.0f, 100.0f, 20.0f, c.slant, c.squareLeft, c.squareRight, c.outline));
        // The counts are asserted, which ends the test on a mismatch, because the loop below
        // indexes both lists with the same i.
        ASSERT_EQ (points.size(), c.points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_NEAR (points[i].x, c.points[i].x, 1.0e-4f) << i;
            EXPECT_NEAR (points[i].y, c.points[i].y, 1.0e-4f) << i;
        }
    }

    EXPECT_EQ (PelmarkCyberTapButton::spacedOut ("CRM65"), "C  R  M  6  5");
}

TEST (CorvaldButtons, TextsImagesAndDimmingFollowTheStates)
{
    CorvaldLook look;

    // Mono shows its state by its text only.
    PelmarkCyberToggleButton mono ("MONO", juce::String ("Mono"), juce::String ("Stereo"), true);
    EXPECT_FALSE (mono.fillsWhenOn());
    // The first string is the text for on and the second the text for off. A new button is off,
    // hence the second one.
    EXPECT_EQ (mono.shownText(), "Stereo");
    mono.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (mono.shownText(), "Mono");

    PelmarkCyberToggleButton section ("STOMP", false, false, true);
    EXPECT_TRUE (section.fillsWhenOn());
    EXPECT_EQ (section.shownText(), "STOMP");
    section.indentText = true;
    section.setFloatBounds (0.0f, 0.0f, 100.0f, 20.0f);
    EXPECT_NEAR (section.textArea().getX(), 6.0f + 17.0f, 1.0e-4f);

    // A silver switch shows its on picture only while pressed; an amp switch by its state.
    PelmarkSwitchButton silver ("S", "silver_switch_off", "silver_switch_on", true);
    silver.setToggleState (true, juce::dontSendNotification);
    // A juce::Image is a handle to shared pixel data, so equal pointers prove that the very same
    // picture was chosen. Pixel comparison could not tell two identical pictures apart.
    EXPECT_EQ (silver.shownImage (false).getPixelData(), silver.offImage.getPixelData());
    EXPECT_EQ (silver.shownImage (true).getPixelData(), silver.onImage.getPixelData());
    PelmarkSwitchButton amp ("A", "amp_switch_off", "amp_switch_on", false);
    // Built with false as its last argument, the switch ignores the press: asked for its pressed
    // picture while off, it still gives the off one.
    EXPECT_EQ (amp.shownImage (true).getPixelData(), amp.offImage.getPixelData());
    amp.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (amp.shownImage (false).getPixelData(), amp.onImage.getPixelData());

    // A dimmed switch or knob is darker than a lit one.
    amp.setBounds (0, 0, 60, 60);
    amp.setFloatBounds (0.0f, 0.0f, 60.0f, 60.0f);
    const auto litImage = paintButton (amp, false, false);
    amp.lit = false;
    const auto dimImage = paintButton (amp, false, false);
    // The small margin lets the centre pixel be equally bright in both pictures. It is the
    // whole-image comparison on the next line that demands a visible difference.
    EXPECT_LT (dimImage.getPixelAt (30, 30).getBrightness(), litImage.getPixelAt (30, 30).getBrightness() + 1.0e-6f);
    EXPECT_FALSE (samePixels (litImage, dimImage));
}

TEST (CorvaldKitButtons, CaptionsBackgroundsAndThePresetArrowsRightPress)
{
    CorvaldLook look;

    // The sharp toggle writes its name in capitals.
    NimbralSharpToggleButton lower ("mute"), upper ("MUTE");
    for (auto* b : { &lower, &upper })
    {
        b->setBounds (0, 0, 80, 24);
        b->setFloatBounds (0.0f, 0.0f, 80.0f, 24.0f);
    }
    // The two names differ in case alone and the sizes are equal, so matching pictures mean that
    // the caption is put in capitals before it is drawn.
    EXPECT_TRUE (samePixels (paintButton (lower, false, false), paintButton (upper, false, false)));

    // A two-text toggle with no off text shows only its rounded background while off.
    NimbralBaseTwoTextToggleButton twoText ("MUTE ON");
    twoText.setBounds (0, 0, 80, 24);
    twoText.setFloatBounds (0.0f, 0.0f, 80.0f, 24.0f);
    twoText.onText = "MUTE ON";
    // The same limit of 0.5 serves both states: the background by itself has to stay below it, and
    // the drawing with the on text has to rise above it.
    EXPECT_FALSE (anyPixelBrighterThan (paintButton (twoText, false, false), 0.5f));
    twoText.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (anyPixelBrighterThan (paintButton (twoText, false, false), 0.5f));

    // A disabled minimal toggle never shows a background, even pressed.
    NimbralMinimalTwoTextToggleButton minimal ("HIDE MIDI MAP");
    minimal.setBounds (0, 0, 80, 24);
    minimal.setFloatBounds (0.0f, 0.0f, 80.0f, 24.0f);
    minimal.setEnabled (false);
    const auto pressed = paintButton (minimal, true, true);
    // An empty rectangle means that no pixel differs from transparent by more than the tolerance
    // of 8. It also shows that the button's name is not drawn as a caption when neither text has
    // been set.
    EXPECT_EQ (nimbral::test::inkBounds (pressed, pressed.getBounds(), juce::Colours::transparentBlack, 8), juce::Rectangle<int>());

    // The arrow's right press runs its callback and still presses the button.
    NimbralPreviousNextButton next (true);
    next.setBounds (0, 0, 30, 30);
    // JUCE components start out hidden, and this one has no parent whose addAndMakeVisible would
    // show it.
    next.setVisible (true);
    int rightPresses = 0, clicks = 0;
    next.onRightClick = [&rightPresses] { ++rightPresses; };
    next.onClick = [&clicks] { ++clicks; };
    MouseDriver (next).click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rightPresses, 1);
    EXPECT_EQ (clicks, 1);
}

//==============================================================================
TEST (CorvaldMeters, LevelMeterFallsByFivePercentAndDiodesLightByReduction)
{
    CorvaldLook look;
    PelmarkLevelMeter meter (true);
    meter.setFloatBounds (0.0f, 0.0f, 200.0f, 20.0f);

    // A rise is taken over in a single call. Full scale is 0 dB and fills 0.96 of the bar, which
    // leaves room above it for overshoot.
    meter.setLevel (1.0f);
    EXPECT_FLOAT_EQ (meter.peak, 1.0f);
    EXPECT_FLOAT_EQ (meter.fill, 0.96f);
    // Each call with a lower level keeps 95 percent of the peak: 1.0, then 0.95, then 0.95 * 0.95
    // = 0.9025. The fall goes by calls, not by elapsed time, so its speed depends on how often
    // setLevel is called.
    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.peak, 0.95f);
    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.peak, 0.9025f);

    struct FillCase { float level, fill; };
    // These values fit a scale that is linear in decibels from -60 to +2.5, a span of 62.5. A
    // level of 0.1 is -20 dB, so (60 - 20) / 62.5 = 0.64, and 0.001 is -60 dB, the empty end. Zero
    // has no finite decibel value and must also give an empty bar.
    for (const auto& c : { FillCase { 0.0f, 0.0f }, FillCase { 0.001f, 0.0f }, FillCase { std::pow (10.0f, 2.5f / 20.0f), 1.0f },
                           FillCase { 0.1f, 0.64f } })
        EXPECT_NEAR (PelmarkLevelMeter::fillFor (c.level), c.fill, 1.0e-5f) << c.level;

    // Both ends are compared exactly, so they must be plain 0 and 1, not merely close to them.
    EXPECT_EQ (PelmarkLevelMeter::brightnessFor (0.05f), 0.0f);
    EXPECT_NEAR (PelmarkLevelMeter::brightnessFor (0.1f), 0.5f, 1.0e-5f);
    EXPECT_EQ (PelmarkLevelMeter::brightnessFor (0.5f), 1.0f);

    struct DiodeCase { int diodes; float reduction; int lit; };
    // The ten-diode cases fit a first lamp at 1 and another every 2.4 after it: 12.0 gives 1 + 11
    // / 2.4, cut down to 5, and 22.6 reaches the tenth. More reduction lights no further lamp, and
    // a negative value lights none. The three-diode column has wider steps: 9.0 lights two and
    // 24.0 all three.
    const DiodeCase diodes[] = {
        { 10, 0.0f, 0 }, { 10, 1.0f, 1 }, { 10, 12.0f, 5 }, { 10, 22.6f, 10 }, { 10, 40.0f, 10 }, { 10, -2.0f, 0 },
        { 3, 0.9f, 0 }, { 3, 1.0f, 1 }, { 3, 9.0f, 2 }, { 3, 24.0f, 3 },
    };
    for (const auto& c : diodes)
    {
        // A new column for every case, so no earlier reading can influence the count.
        PelmarkGainReductionIndicator column (c.diodes);
        column.setGainReduction (c.reduction);
        EXPECT_EQ (column.active, c.lit) << c.diodes << " diodes at " << c.reduction;
    }
}

//==============================================================================
TEST (CorvaldControlMouse, RightPressOpensTheMenuWithoutMovingAndPinningBlocksTheControl)
{
    CorvaldLook look;
    // The parent is declared before the wrappers and so outlives them. They are destroyed first,
    // and JUCE takes each one out of its parent as it goes.
    juce::Component parent;
    parent.setSize (400, 400);

    PelmarkAmpSliderComponent knob ("MASTER");
    PelmarkFXLedSwitchComponent toggle ("EQ_ON");
    for (auto* w : std::initializer_list<NimbralComponent*> { &knob, &toggle })
        parent.addAndMakeVisible (*w);
    knob.setControlBounds (40.0f, 40.0f, 80.0f, 80.0f, 16.0f);
    toggle.setControlBounds (200.0f, 40.0f, 80.0f, 80.0f, 16.0f);
    knob.knob.setRange (0.0, 10.0);
    knob.knob.setValue (5.0);

    // A right press on a knob opens the menu and does not drag.
    MouseDriver kd (knob.knob);
    // The same upward drag of 40 is made three times: with the right button, while pinned, and
    // with the left button after unpinning. Only the last may change the value, which shows that
    // the first two were really blocked and not just too short.
    kd.press ({ 40.0f, 40.0f }, juce::ModifierKeys::rightButtonModifier);
    kd.drag ({ 40.0f, 0.0f }, juce::ModifierKeys::rightButtonModifier);
    kd.release ({ 40.0f, 0.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (knob.labelShown && knob.buttonShown);
    EXPECT_EQ (knob.knob.getValue(), 5.0);

    // Moving near the knob's edge closes it again.
    knob.knob.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 2.0f, 40.0f }, {}, 1.0f, 0, 0, 0, 0,
                                           &knob.knob, &knob.knob, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false));
    EXPECT_FALSE (knob.labelShown);

    // A right press on a switch opens its menu and still toggles it.
    toggle.button.setClickingTogglesState (true);
    MouseDriver (toggle.button).click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (toggle.buttonShown);
    EXPECT_TRUE (toggle.button.getToggleState());

    // Pinned: presses do nothing and the menu stays.
    knob.setMidiMenuPinned (true);
    toggle.setMidiMenuPinned (true);
    MouseDriver pinned (knob.knob);
    pinned.press ({ 40.0f, 40.0f });
    pinned.drag ({ 40.0f, 0.0f });
    pinned.release ({ 40.0f, 0.0f });
    EXPECT_EQ (knob.knob.getValue(), 5.0);
    MouseDriver (toggle.button).click();
    // The switch was left on by the right press, so a click that got through the block would have
    // turned it off.
    EXPECT_TRUE (toggle.button.getToggleState());
    // A request to hide is ignored while pinned. Only unpinning closes the menu.
    knob.setMidiMenuShown (false);
    EXPECT_TRUE (knob.labelShown);

    // Unpinned, the left button drags the knob again.
    knob.setMidiMenuPinned (false);
    EXPECT_FALSE (knob.labelShown);
    MouseDriver free (knob.knob);
    free.press ({ 40.0f, 40.0f });
    free.drag ({ 40.0f, 0.0f });
    free.release ({ 40.0f, 0.0f });
    // Only the direction is checked, because the amount depends on the slider's drag sensitivity.
    EXPECT_GT (knob.knob.getValue(), 5.0);

    // A wrapper whose menu is disabled never opens it.
    toggle.setMidiMenuPinned (false);
    toggle.midiMenuDisabled = true;
    toggle.setMidiMenuShown (true);
    toggle.setMidiMenuPinned (true);
    EXPECT_FALSE (toggle.labelShown);
}

TEST (CorvaldSelector, OpensItsListMarksTheChoiceAndClosesOnAPick)
{
    CorvaldLook look;
    // Three names for four places: the list is filled up with an entry whose name is empty.
    PelmarkCyberButtonSelector selector ("SPEAKER", false, { "CRM65", "OLD30", "SPK3" }, 4);
    selector.place (100.0f, 100.0f, 120.0f, 20.0f);

    ASSERT_EQ (selector.items.size(), 4u);
    EXPECT_EQ (selector.items[3]->getName(), "");
    EXPECT_EQ (selector.openButton.getName(), "CRM65");
    // The height is 12 of spacing plus four rows of 20, together 92. It already covers the whole
    // list while the selector is closed.
    EXPECT_NEAR (selector.floatHeight, 3.0f * 4.0f + 4.0f * 20.0f, 1.0e-4f);
    // Since the closed selector still occupies the full area, it must refuse hits over the undrawn
    // list. JUCE then offers the mouse to whatever lies behind. Once open, the same point must be
    // accepted.
    EXPECT_FALSE (selector.hitTest (5, 2));

    MouseDriver (selector.openButton).click();
    EXPECT_TRUE (selector.isOpen);
    EXPECT_FALSE (selector.openButton.isVisible());
    // The mark follows the selected index, which starts at the first entry.
    EXPECT_TRUE (selector.items[0]->marked);
    EXPECT_FALSE (selector.items[1]->marked);
    EXPECT_TRUE (selector.hitTest (5, 2));

    MouseDriver (*selector.items[1]).click();
    EXPECT_FALSE (selector.isOpen);
    EXPECT_EQ (selector.selected, 1);
    // The open button takes over the picked entry's name, so the closed selector shows the choice.
    EXPECT_EQ (selector.openButton.getName(), "OLD30");
    EXPECT_FALSE (selector.items[1]->isVisible());
}

//==============================================================================
TEST (CorvaldWidgetGallery, EveryKindAndStateDraws)
{
    CorvaldLook look;
    // Declared before the list of owned widgets, so those are destroyed first and leave a parent
    // that still exists.
    juce::Component gallery;
    gallery.setSize (1000, 420);
    std::vector<std::unique_ptr<juce::Component>> owned;

    // Places a widget, takes ownership of it and returns it. The first type that fits decides how
    // the bounds are set, and a widget that fits none gets bounds rounded to whole pixels. The
    // returned reference stays valid while the list grows, because the list moves its pointers and
    // not the widgets.
    const auto add = [&] (std::unique_ptr<juce::Component> c, juce::Rectangle<float> r) -> juce::Component&
    {
        gallery.addAndMakeVisible (*c);
        if (auto* wrapper = dynamic_cast<NimbralComponent*> (c.get()))
            wrapper->setControlBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 12.0f);
        else if (auto* block = dynamic_cast<nimbral::ui::FloatPrecisionComponent*> (c.get()))
            block->setFloatBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight());
        else if (auto* button = dynamic_cast<nimbral::ui::FloatPrecisionTextButton*> (c.get()))
            button->setFloatBounds (r.getX(), r.getY(), r.getWidth(), r.getHeight());
        else
            c->setBounds (r.toNearestInt());
        owned.push_back (std::move (c));
        return *owned.back();
    };

    // Film-strip knobs at the ends of their travel, one dimmed.
    const char* strips[] = { "amp_knob_strip", "overdrive_knob_strip", "tone_shaper_knob_strip", "tc_knob_strip",
                             "limiter_knob_strip", "fx_big_knob_strip", "fx_small_knob_strip" };
    for (int i = 0; i < 7; ++i)
        for (int v = 0; v < 2; ++v)
        {
            // Each strip takes two neighbouring cells, and v is both the cell and the value. Strip
            // 3 at its maximum is cell 3 * 2 + 1 = 7, so x = 10 + 7 * 60 = 430.
            auto knob = std::make_unique<PelmarkKnobStripComponent> ("k", strips[i]);
            knob->knob.setRange (0.0, 1.0);
            knob->knob.setValue (v);
            knob->knob.lit = ! (i == 0 && v == 1);
            add (std::move (knob), { 10.0f + (float) (i * 2 + v) * 60.0f, 10.0f, 50.0f, 50.0f });
        }

    // Switches off and on, the second amp switch dimmed.
    const std::pair<const char*, const char*> switches[] = {
        { "amp_switch_off", "amp_switch_on" }, { "amp_red_switch_off", "amp_red_switch_on" },
        { "amp_black_switch_off", "amp_black_switch_on" }, { "silver_switch_off", "silver_switch_on" },
        { "fx_led_off", "fx_led_on" }, { "delay_switch_off", "delay_switch_on" }
    };
    for (int i = 0; i < 6; ++i)
        for (int on = 0; on < 2; ++on)
        {
            // The last argument is true for the silver pair alone. As in the button test above,
            // its picture then follows the press and not the state.
            auto s = std::make_unique<PelmarkSwitchComponent> ("s", switches[i].first, switches[i].second, i == 3);
            s->button.setToggleState (on == 1, juce::dontSendNotification);
            s->button.lit = ! (i == 0 && on == 1);
            add (std::move (s), { 10.0f + (float) (i * 2 + on) * 60.0f, 90.0f, 50.0f, 50.0f });
        }

    // Standby, cyber toggles (on, off, marked, disabled, mono), tap, load and tuner buttons.
    for (int on = 0; on < 2; ++on)
    {
        auto s = std::make_unique<PelmarkStandbyButtonComponent> ("stndby");
        s->button.setToggleState (on == 1, juce::dontSendNotification);
        add (std::move (s), { 740.0f + (float) on * 50.0f, 90.0f, 40.0f, 50.0f });
    }
    for (int state = 0; state < 5; ++state)
    {
        // States 0 to 4 stand for on, off, marked, disabled and mono. Mono is switched on as well,
        // so it shows its on text.
        auto c = state == 4 ? std::make_unique<PelmarkCyberToggleButtonComponent> ("MONO", juce::String ("Mono"), juce::String ("Stereo"), true)
                            : std::make_unique<PelmarkCyberToggleButtonComponent> ("STOMP", state == 2, false, true);
        c->button.setToggleState (state == 0 || state == 4, juce::dontSendNotification);
        c->button.marked = state == 2;
        c->button.setEnabled (state != 3);
        add (std::move (c), { 10.0f + (float) state * 130.0f, 180.0f, 110.0f, 26.0f });
    }
    for (int enabled = 0; enabled < 2; ++enabled)
    {
        auto tap = std::make_unique<PelmarkCyberTapButton> ("Export IR", true);
        tap->setEnabled (enabled == 1);
        add (std::move (tap), { 660.0f + (float) enabled * 130.0f, 180.0f, 120.0f, 26.0f });
    }
    {
        auto load = std::make_unique<PelmarkLoadIRButton> ("load_ir", false);
        // Set before add, because std::move leaves the local pointer empty.
        load->setIcon (createDrawing ("folder_icon"));
        add (std::move (load), { 920.0f, 180.0f, 40.0f, 26.0f });
        auto tuner = std::make_unique<PelmarkTunerButton> ("OPEN_TUNER");
        tuner->icon = createDrawing ("tuner_icon");
        add (std::move (tuner), { 920.0f, 230.0f, 50.0f, 50.0f });
    }

    // Flat knob and fader (enabled, disabled), equaliser faders, fine tune.
    add (std::make_unique<PelmarkFlatRotarySliderComponent> ("I N P U T"), { 10.0f, 230.0f, 60.0f, 60.0f });
    for (int enabled = 0; enabled < 2; ++enabled)
    {
        auto f = std::make_unique<PelmarkFlatHorizontalSliderComponent> ("MIX");
        f->setEnabled (enabled == 1);
        add (std::move (f), { 110.0f + (float) enabled * 170.0f, 240.0f, 150.0f, 20.0f });
    }
    add (std::make_unique<PelmarkEQWhiteFaderComponent> ("EQ_31"), { 460.0f, 240.0f, 150.0f, 20.0f });
    add (std::make_unique<PelmarkEQRedFaderComponent> ("EQ_1k"), { 630.0f, 240.0f, 150.0f, 20.0f });
    {
        // Placed without add so that the float bounds are set on the concrete type. The pointer
        // still goes into the list, which keeps the slider alive until the picture is taken.
        auto fine = std::make_unique<PelmarkFineTuneSlider>();
        // The range comes before the value, because a JUCE slider limits a new value to its
        // current range.
        fine->setRange (370.0, 520.0, 1.0);
        fine->setValue (440.0);
        gallery.addAndMakeVisible (*fine);
        fine->setFloatBounds (800.0f, 240.0f, 100.0f, 30.0f);
        owned.push_back (std::move (fine));
    }

    // Meters, lamps, cabinet pictures, diode columns.
    for (int i = 0; i < 2; ++i)
    {
        auto meter = std::make_unique<PelmarkLevelMeter> (i == 0);
        // The local pointer is empty after the move, so the meter is reached through the returned
        // reference. The cast is valid because add hands back the same object.
        auto& m = static_cast<PelmarkLevelMeter&> (add (std::move (meter), { 10.0f + (float) i * 250.0f, 320.0f, 230.0f, 24.0f }));
        m.setLevel (i == 0 ? 0.5f : 1.0f);
    }
    for (int lit = 0; lit < 2; ++lit)
    {
        auto led = std::make_unique<PelmarkLed>();
        led->lit = lit == 1;
        add (std::move (led), { 520.0f + (float) lit * 50.0f, 310.0f, 40.0f, 40.0f });
    }
    for (int b = 0; b < 2; ++b)
    {
        auto cab = std::make_unique<PelmarkCabImage>();
        cab->imageA.setName ("cab_2x12");
        cab->imageB.setName ("cab_4x12");
        cab->showB = b == 1;
        add (std::move (cab), { 640.0f + (float) b * 90.0f, 300.0f, 80.0f, 80.0f });
    }
    for (int d = 0; d < 2; ++d)
    {
        auto column = std::make_unique<PelmarkGainReductionIndicator> (d == 0 ? 3 : 10);
        // By the cases in the meter test this lights two of three diodes and five of ten.
        column->setGainReduction (d == 0 ? 9.0f : 12.0f);
        add (std::move (column), { 840.0f + (float) d * 60.0f, 290.0f, 40.0f, d == 0 ? 40.0f : 120.0f });
    }

    auto image = nimbral::test::renderWith (gallery.getWidth(), gallery.getHeight(), [&] (juce::Graphics& g)
    {
        // The ground colour must be the same as the one given to inkBounds below. With any other
        // colour the bare ground would count as ink and an empty widget would pass.
        g.fillAll (juce::Colour (0xFF4A4C50));
        gallery.paintEntireComponent (g, false);
    });
    nimbral::test::keepSnapshot (image, "corvald_widget_gallery");
    // Guards against a blank picture: no single colour, the ground included, may fill 90 percent
    // or more.
    EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.9);

    // Every widget drew something of its own over the ground.
    for (auto* c : gallery.getChildren())
    {
        const auto ink = nimbral::test::inkBounds (image, c->getBounds(), juce::Colour (0xFF4A4C50), 10);
        // Many widgets share a name such as "k" or "s", so the message adds the bounds to tell
        // which cell stayed empty.
        EXPECT_FALSE (ink.isEmpty()) << c->getName() << " at " << c->getBounds().toString();
    }
}
