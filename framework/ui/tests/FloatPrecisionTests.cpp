/*
 * Pins down how the FloatPrecision widgets take fractional bounds and treat the right mouse
 * button. Placement tests set float bounds, then read back both the whole-pixel component bounds
 * and the float block, which is relative to those pixels. Right-click tests send gestures through
 * MouseDriver and watch the widget's own reaction beside the onRightClick callback. One table of
 * placements serves the family, so a changed rounding rule shows up in each widget.
 */
#include "framework/ui/FloatPrecision.h"
#include "framework/ui/NimbralListBox.h"
#include "framework/ui/tests/UiTestHelpers.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;
using nimbral::test::MouseDriver;

namespace
{
// Input bounds in the parent's coordinates, with the results expected from them. The pixels are
// the smallest whole-pixel rectangle around the input: floor of left and top, ceiling of right and
// bottom.
struct PlacementCase
{
    float x, y, w, h;
    juce::Rectangle<int> pixels;
    // Relative to the top left of the pixels: the position keeps only its fraction and the size
    // stays as given. The centre below is that fraction plus half the size.
    juce::Rectangle<float> exact;
    float centreX, centreY;
};

// First row: x from 10.25 to 110.75 covers pixels 10 to 111, so the width is 101, the fraction
// 0.25 and the centre 0.25 + 50.25 = 50.5. The third row starts at -0.5, which must round down to
// -1 and leave +0.5. In the last row a width of 0.2 needs two pixels, because 0.9 to 1.1 crosses a
// boundary.
const PlacementCase placementCases[] = {
    { 10.25f, 20.5f, 100.5f, 30.25f, { 10, 20, 101, 31 }, { 0.25f, 0.5f, 100.5f, 30.25f }, 50.5f, 15.625f },
    { 10.0f, 20.0f, 100.0f, 30.0f,   { 10, 20, 100, 30 }, { 0.0f, 0.0f, 100.0f, 30.0f },   50.0f, 15.0f },
    { -0.5f, 3.75f, 10.0f, 4.5f,     { -1, 3, 11, 6 },    { 0.5f, 0.75f, 10.0f, 4.5f },    5.5f, 3.0f },
    { 10.25f, 4.5f, 30.0f, 40.0f,    { 10, 4, 31, 41 },   { 0.25f, 0.5f, 30.0f, 40.0f },   15.25f, 20.5f },
    { 0.9f, 0.1f, 0.2f, 0.8f,        { 0, 0, 2, 1 },      { 0.9f, 0.1f, 0.2f, 0.8f },      1.0f, 0.5f },
};

template <typename Widget>
void expectPlacesLikeTheTable (const char* widgetName)
{
    for (const auto& c : placementCases)
    {
        // A new widget for each row, so no row can pass on bounds left by the one before.
        Widget widget;
        widget.setFloatBounds (c.x, c.y, c.w, c.h);

        SCOPED_TRACE (juce::String (widgetName) + " at " + juce::String (c.x) + ", " + juce::String (c.y));
        EXPECT_EQ (widget.getBounds(), c.pixels);
        EXPECT_FLOAT_EQ (widget.floatX, c.exact.getX());
        EXPECT_FLOAT_EQ (widget.floatY, c.exact.getY());
        EXPECT_FLOAT_EQ (widget.floatWidth, c.exact.getWidth());
        EXPECT_FLOAT_EQ (widget.floatHeight, c.exact.getHeight());
        EXPECT_EQ (widget.floatBounds, juce::Rectangle<float> (widget.floatX, widget.floatY,
                                                               widget.floatWidth, widget.floatHeight));
        EXPECT_FLOAT_EQ (widget.floatCentreX, c.centreX);
        EXPECT_FLOAT_EQ (widget.floatCentreY, c.centreY);
    }
}

// Counts layouts and records what the float block held at the last one.
struct LayoutProbe : FloatPrecisionComponent
{
    void resized() override
    {
        ++layouts;
        // Copied inside the callback, because a layout must already find the new float values
        // there, not those of the previous placement.
        seenFloatX = floatX;
        seenWidth = floatWidth;
    }

    int layouts = 0;
    float seenFloatX = -1.0f, seenWidth = -1.0f;
};
}

TEST (FloatPrecisionPlacement, EveryWidgetOfTheFamilyPlacesByTheSameRule)
{
    expectPlacesLikeTheTable<FloatPrecisionComponent> ("component");
    expectPlacesLikeTheTable<FloatPrecisionTextButton> ("text button");
    expectPlacesLikeTheTable<FloatPrecisionToggleButton> ("toggle button");
    expectPlacesLikeTheTable<FloatPrecisionLabel> ("label");
    expectPlacesLikeTheTable<FloatPrecisionComboBox> ("combo box");
    expectPlacesLikeTheTable<FloatPrecisionRotarySlider> ("rotary slider");
    expectPlacesLikeTheTable<FloatPrecisionVerticalSlider> ("vertical slider");
    expectPlacesLikeTheTable<FloatPrecisionHorizontalSlider> ("horizontal slider");
    expectPlacesLikeTheTable<FloatPrecisionTextEditor> ("text editor");
    expectPlacesLikeTheTable<NimbralListBox> ("list box");
}

TEST (FloatPrecisionPlacement, FreshWidgetsHoldAnEmptyBlock)
{
    FloatPrecisionRotarySlider slider ("drive");
    EXPECT_EQ (slider.floatBounds, juce::Rectangle<float>());
    EXPECT_EQ (slider.floatCentreX, 0.0f);
    EXPECT_EQ (slider.floatCentreY, 0.0f);
}

TEST (FloatPrecisionPlacement, NewFractionsOnTheSamePixelsStillRelayOut)
{
    LayoutProbe probe;
    // The right edges, 60.7 here and 60.8 in the second placement, both round up to 61, so the
    // pixel bounds stay the same. JUCE calls resized() only when the size changes, so the widget
    // has to bring about this layout itself.
    probe.setFloatBounds (10.2f, 10.0f, 50.5f, 20.0f);
    ASSERT_EQ (probe.getBounds(), juce::Rectangle<int> (10, 10, 51, 20));
    const auto layoutsBefore = probe.layouts;

    probe.setFloatBounds (10.4f, 10.0f, 50.4f, 20.0f);

    EXPECT_EQ (probe.getBounds(), juce::Rectangle<int> (10, 10, 51, 20));
    EXPECT_EQ (probe.layouts, layoutsBefore + 1);
    EXPECT_NEAR (probe.seenFloatX, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ (probe.seenWidth, 50.4f);
}

TEST (FloatPrecisionPlacement, CentredPlacements)
{
    FloatPrecisionRotarySlider knob;
    // The square runs from 39.5 to 60.5 across and from 29.5 to 50.5 down, so 21 units take 22
    // pixels each way.
    knob.setFloatCentreSquare (50.0f, 40.0f, 21.0f);
    EXPECT_FLOAT_EQ (knob.floatX, 0.5f);
    EXPECT_FLOAT_EQ (knob.floatY, 0.5f);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (39, 29, 22, 22));

    FloatPrecisionLabel label ("caption", "GAIN");
    // The top is 50 - 6.25 = 43.75 and the bottom 56.25, hence pixels 43 to 57. The font's own
    // height of 30 gives way to 12.5.
    label.setFloatCentre (100.0f, 50.0f, 40.0f, 12.5f, juce::Font (30.0f));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (80, 43, 40, 14));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.5f);

    label.setFloatCentreTwoLines (100.0f, 50.0f, 40.0f, 10.0f, juce::Font (30.0f));
    EXPECT_FLOAT_EQ (label.floatHeight, 22.0f);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.0f);
    // The float centre is local, so the label's pixel position is added to get back the 50 asked
    // for: 39 + 11.
    EXPECT_FLOAT_EQ (label.floatCentreY + (float) label.getY(), 50.0f);
}

TEST (FloatPrecisionPlacement, LabelKeepsTheJustificationItWasGiven)
{
    EXPECT_EQ (FloatPrecisionLabel ("a", "A").getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ (FloatPrecisionLabel ("a", "A", juce::Justification::centred).getJustificationType(),
               juce::Justification::centred);
}

TEST (FloatPrecisionPlacement, ListBoxOutlineFollowsItsWidth)
{
    NimbralListBox list;
    list.setFloatBounds (0.0f, 0.0f, 300.0f, 120.0f);
    EXPECT_EQ (list.getOutlineThickness(), 6);

    list.setFloatBounds (0.0f, 0.0f, 47.0f, 120.0f);
    EXPECT_EQ (list.getOutlineThickness(), 0);
}

//==============================================================================
TEST (FloatPrecisionRightClick, ButtonsIgnoreTheRightPressAndReportTheRelease)
{
    FloatPrecisionTextButton button ("SAVE");
    button.setBounds (0, 0, 40, 20);
    button.setVisible (true);

    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    button.onRightClick = [&] (const juce::MouseEvent& e)
    {
        ++rightClicks;
        EXPECT_TRUE (e.mods.isRightButtonDown());
    };

    MouseDriver mouse (button);
    // The press alone must neither sink the button nor report anything; the callback belongs to
    // the release.
    mouse.press ({ 20.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (button.isDown());
    EXPECT_EQ (rightClicks, 0);
    mouse.release ({ 20.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);

    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (rightClicks, 1);

    mouse.click();
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 1);
}

TEST (FloatPrecisionRightClick, ToggleStaysPutOnRightClick)
{
    FloatPrecisionToggleButton toggle ("MONO");
    toggle.setBounds (0, 0, 40, 20);
    toggle.setVisible (true);
    // Without this a click would not flip the state at all, and the check after the right click
    // would prove nothing.
    toggle.setClickingTogglesState (true);

    int rightClicks = 0;
    toggle.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };

    MouseDriver (toggle).click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (rightClicks, 1);

    MouseDriver (toggle).click();
    EXPECT_TRUE (toggle.getToggleState());
}

TEST (FloatPrecisionRightClick, CallbackMayIgnoreTheEvent)
{
    FloatPrecisionRotarySlider knob ("drive");
    knob.setBounds (0, 0, 40, 40);
    int calls = 0;
    // Takes no event, unlike the callbacks in the tests above; onRightClick has to accept both
    // shapes.
    knob.onRightClick = [&] { ++calls; };
    MouseDriver (knob).click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (calls, 1);

    knob.onRightClick = nullptr;
    MouseDriver (knob).click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (calls, 1);
}

TEST (FloatPrecisionRightClick, OlderGenerationButtonsTreatTheRightButtonLikeAnyOther)
{
    FloatPrecisionToggleButton toggle ("MONO");
    toggle.setBounds (0, 0, 40, 20);
    toggle.setVisible (true);
    toggle.setClickingTogglesState (true);
    // Hands the right button back to the ordinary click path, so the toggle flips and the callback
    // stays silent.
    toggle.setTakesRightClick (false);

    int rightClicks = 0;
    toggle.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };

    MouseDriver (toggle).click (juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (rightClicks, 0);
}

TEST (FloatPrecisionRightClick, SliderDoesNotMoveUnderTheRightButton)
{
    FloatPrecisionVerticalSlider fader ("fader");
    fader.setRange (0.0, 1.0);
    fader.setValue (0.5);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    // With snapping, a bare press can already move the value, so a right press that leaked through
    // would show.
    fader.setSliderSnapsToMousePosition (true);
    fader.setBounds (0, 0, 20, 200);
    fader.setVisible (true);

    int rightClicks = 0;
    fader.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };

    // A left gesture first leaves JUCE's drag flag set.
    MouseDriver mouse (fader);
    mouse.press ({ 10.0f, 100.0f });
    mouse.release ({ 10.0f, 100.0f });
    // Read after the left gesture, since that press may itself have moved the value from 0.5.
    const auto before = fader.getValue();

    mouse.press ({ 10.0f, 100.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.drag ({ 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.release ({ 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);

    EXPECT_DOUBLE_EQ (fader.getValue(), before);
    EXPECT_EQ (rightClicks, 1);

    mouse.press ({ 10.0f, 100.0f });
    // An upward drag with the left button does raise the value, so the unmoved value above is due
    // to the button and not to the gesture.
    mouse.drag ({ 10.0f, 20.0f });
    mouse.release ({ 10.0f, 20.0f });
    EXPECT_GT (fader.getValue(), before);
}

//==============================================================================
TEST (FloatPrecisionMinimalSlider, StartsBareAndPlacesByTheFamilyRule)
{
    FloatPrecisionMinimalSlider slider ("Drive");
    EXPECT_EQ (slider.getName(), "Drive");
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (slider.floatBounds, juce::Rectangle<float>());

    for (const auto& c : placementCases)
    {
        slider.setFloatBounds (c.x, c.y, c.w, c.h);
        EXPECT_EQ (slider.getBounds(), c.pixels);
        EXPECT_NEAR (slider.floatBounds.getX(), c.exact.getX(), 1e-6f);
        EXPECT_NEAR (slider.floatBounds.getY(), c.exact.getY(), 1e-6f);
        EXPECT_FLOAT_EQ (slider.floatBounds.getWidth(), c.exact.getWidth());
        EXPECT_FLOAT_EQ (slider.floatBounds.getHeight(), c.exact.getHeight());
    }
}

TEST (FloatPrecisionMinimalSlider, RightButtonStillReachesJuce)
{
    // The older generation's slider has no right-click callback: JUCE handles every button.
    FloatPrecisionMinimalSlider slider ("Out");
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);
    slider.setBounds (0, 0, 100, 100);
    slider.setVisible (true);

    MouseDriver mouse (slider);
    mouse.press ({ 50.0f, 50.0f }, juce::ModifierKeys::rightButtonModifier);
    // Goes up by 50 pixels, which raises a rotary with vertical drag; the right button must drive
    // it like the left.
    mouse.drag ({ 50.0f, 0.0f }, juce::ModifierKeys::rightButtonModifier);
    mouse.release ({ 50.0f, 0.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_GT (slider.getValue(), 0.5);
}
