/*
 * Draws controls with the standalone look and feel and compares single pixels, text areas and
 * fonts with the values expected from the palette. Some tests add a control to the fixture's
 * parent, from which it inherits the look, and render it whole; others call one drawing method
 * directly through renderWith(). Fill colours are read away from the text, and text is found as
 * whatever differs from the fill. The look and the tests read the same shared palette, so the
 * expected colours are mostly given as palette entries rather than fixed values.
 */
#include "framework/ui/NimbralStandaloneLookAndFeel.h"
#include "framework/ui/tests/UiTestHelpers.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;
using namespace nimbral::test;

namespace
{
struct StandaloneLookTest : ::testing::Test
{
    // The look is set on the parent alone; a control takes it over once it is added as a child.
    StandaloneLookTest()
    {
        parent.setBounds (0, 0, 400, 200);
        parent.setLookAndFeel (&look);
    }

    ~StandaloneLookTest() override { parent.setLookAndFeel (nullptr); }

    // The caption's ink, left of which the fill shows.
    juce::Rectangle<int> captionInk (const juce::Image& image, juce::Colour fill)
    {
        // Leaves out 8 pixels on the left and right so that the edges of the button shape are not
        // taken for text.
        return inkBounds (image, image.getBounds().reduced (8, 0), fill);
    }

    // May be called repeatedly with the same toggle, as adding a child again to its own parent
    // changes nothing. The toggle leaves the parent by itself when the test destroys it.
    juce::Image renderToggle (juce::ToggleButton& toggle, bool on, juce::Button::ButtonState state = juce::Button::buttonNormal)
    {
        parent.addAndMakeVisible (toggle);
        toggle.setBounds (0, 0, 200, 40);
        toggle.setToggleState (on, juce::dontSendNotification);
        // Forces the hover or pressed look without any mouse events.
        toggle.setState (state);
        return renderComponent (toggle);
    }

    // Members are destroyed in reverse order, so the parent goes before the look it refers to.
    SharedColourPalette palette;
    NimbralStandaloneLookAndFeel look;
    juce::Component parent;
};

// The alpha runs from 0 to 255: 0x1A is about 10 percent of the overlay, 0xCC is 80 percent.
juce::Colour overlaid (juce::Colour base, juce::Colour overlay, int alpha)
{
    return base.overlaidWith (overlay.withAlpha ((juce::uint8) alpha));
}
}

TEST_F (StandaloneLookTest, SetsTheWindowColoursFromThePalette)
{
    const auto& p = *palette;
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), p[0]);
    EXPECT_EQ (look.findColour (juce::Label::textColourId), p.text);
    EXPECT_EQ (look.findColour (juce::ListBox::textColourId), p.text);
    EXPECT_EQ (look.findColour (juce::ListBox::backgroundColourId), p[51]);
    EXPECT_EQ (look.findColour (juce::ListBox::outlineColourId), p[51]);
    EXPECT_EQ (look.findColour (juce::ScrollBar::thumbColourId), p[72]);
    EXPECT_EQ (look.findColour (juce::ComboBox::textColourId), p.text);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), p.popupBackground);
}

TEST_F (StandaloneLookTest, MuteToggleReadsMutedInDarkRedWhileOn)
{
    const auto& p = *palette;
    juce::ToggleButton mute ("MUTE");

    const auto off = renderToggle (mute, false);
    const auto offFill = overlaid (p.buttonFill, p.popupMenuHighlight, 0x1A);
    EXPECT_TRUE (nearlySameColour (off.getPixelAt (10, 20), offFill)) << describe (off.getPixelAt (10, 20));

    const struct { juce::Button::ButtonState state; int entry; } onCases[] = {
        { juce::Button::buttonNormal, 42 }, { juce::Button::buttonOver, 43 }, { juce::Button::buttonDown, 44 } };

    for (const auto& c : onCases)
    {
        const auto on = renderToggle (mute, true, c.state);
        // At (10, 20) the pixel is at mid height and well left of the centred caption, so it shows
        // the bare fill.
        EXPECT_TRUE (nearlySameColour (on.getPixelAt (10, 20), p[c.entry])) << describe (on.getPixelAt (10, 20));

        // "MUTED" is one letter longer than "MUTE".
        EXPECT_GT (captionInk (on, p[c.entry]).getWidth(), captionInk (off, offFill).getWidth() + 5);
    }
}

TEST_F (StandaloneLookTest, OtherTogglesShowTheirNameInUpperCase)
{
    const auto& p = *palette;
    juce::ToggleButton lower ("stereo"), upper ("STEREO");

    const auto fill = overlaid (p.buttonFill, p.popupMenuHighlight, 0xCC);
    const auto a = renderToggle (lower, true);
    const auto b = renderToggle (upper, true);
    EXPECT_TRUE (nearlySameColour (a.getPixelAt (10, 20), fill));
    // Equal text areas in buttons of equal size mean that both names are drawn as the same
    // capitals.
    EXPECT_EQ (captionInk (a, fill), captionInk (b, fill));
    // Two empty areas would be equal as well, so this makes sure that a caption was drawn.
    EXPECT_FALSE (captionInk (a, fill).isEmpty());
}

TEST_F (StandaloneLookTest, DisabledButtonInADisabledParentIsDim)
{
    const auto& p = *palette;
    juce::TextButton button ("Test");
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 200, 40);
    // Only the parent is disabled: in JUCE a component counts as disabled as soon as one of its
    // parents is.
    parent.setEnabled (false);

    const auto image = renderComponent (button);
    const auto fill = overlaid (p.buttonFillDisabled, p.popupMenuHighlight, 0x1A);
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (10, 20), fill)) << describe (image.getPixelAt (10, 20));

    const auto ink = captionInk (image, fill);
    // Stops here if there is no text, as the brightest pixel of an empty area would mean nothing.
    ASSERT_FALSE (ink.isEmpty());
    // The wide tolerance allows for thin, smoothed letters that may not reach the full text
    // colour.
    EXPECT_TRUE (nearlySameColour (brightestPixel (image, ink), p.dimText, 30)) << describe (brightestPixel (image, ink));
}

TEST_F (StandaloneLookTest, TextButtonDrawsItsWholeFaceInTheBackgroundPass)
{
    juce::TextButton button ("apply");
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 200, 40);

    const auto whole = renderComponent (button);
    const auto background = renderWith (200, 40, [&] (juce::Graphics& g)
    {
        // Red differs from the button's own colour, so the equal images also show that the colour
        // passed in has no effect. They show as well that the separate text pass adds nothing.
        look.drawButtonBackground (g, button, juce::Colours::red, false, false);
    });

    // ASSERT ends the test at the first differing pixel instead of reporting up to 8000 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (whole.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (StandaloneLookTest, TickBox)
{
    const auto& p = *palette;
    juce::ToggleButton owner;

    const auto draw = [&] (bool ticked, bool over, bool down)
    {
        // Of the four flags, the fixed true is the enabled state.
        return renderWith (40, 40, [&] (juce::Graphics& g) { look.drawTickBox (g, owner, 0, 0, 40, 40, ticked, true, over, down); });
    };

    EXPECT_EQ (draw (false, false, false).getPixelAt (8, 8), p.buttonFill);
    EXPECT_EQ (draw (false, true, false).getPixelAt (8, 8), p.buttonFillOver);
    EXPECT_EQ (draw (false, false, true).getPixelAt (8, 8), p.buttonFillDown);
    // The margin is 4 pixels on a height of 40, so (2, 2) stays transparent while (8, 8) is inside
    // the box.
    EXPECT_EQ (draw (false, false, false).getPixelAt (2, 2).getAlpha(), 0);   // the 0.1 h margin

    // The tick passes through (0.45 w, 0.65 h) in the text colour.
    EXPECT_EQ (draw (false, false, false).getPixelAt (18, 25), p.buttonFill);
    // For 40 x 40 the point is (18, 26), and the stroke is wide enough to cover row 25 just above
    // it. The unticked box has the plain fill there, so the colour can come only from the tick.
    EXPECT_TRUE (nearlySameColour (draw (true, false, false).getPixelAt (18, 25), p.text, 8));
}

TEST_F (StandaloneLookTest, PopupMenuItems)
{
    const auto& p = *palette;
    const auto item = [&] (const juce::String& text, bool highlighted, bool ticked)
    {
        return renderWith (200, 30, [&] (juce::Graphics& g)
        {
            // The fixed flags make this an active item that is neither a separator nor the owner
            // of a submenu, so a chevron can come only from the text.
            look.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, true, highlighted, ticked, false, text, {}, nullptr, nullptr);
        });
    };

    EXPECT_EQ (item ("Clean", false, false).getPixelAt (5, 5), p.popupBackground);
    EXPECT_EQ (item ("Clean", true, false).getPixelAt (5, 5), p.popupMenuHighlight);
    EXPECT_EQ (item ("Clean", false, true).getPixelAt (5, 5), p.popupMenuHighlight);

    // Unmarked text is dimmed; marked text is the full text colour.
    const auto plain = item ("Clean", false, false);
    const auto marked = item ("Clean", true, false);
    EXPECT_LT (brightestPixel (plain, plain.getBounds()).getPerceivedBrightness(), 0.8f);
    EXPECT_GT (brightestPixel (marked, marked.getBounds()).getPerceivedBrightness(), 0.9f);

    // "user_category" shows "user" where "user" alone would be, plus a chevron at the right.
    const auto category = item ("user_category", false, false);
    const auto reference = item ("user", false, false);
    // Split at x = 170 so that the caption and the chevron, which begins near x = 190, can be
    // measured separately.
    const juce::Rectangle<int> textZone (0, 0, 170, 30), chevronZone (170, 0, 30, 30);
    EXPECT_EQ (inkBounds (category, textZone, p.popupBackground), inkBounds (reference, textZone, p.popupBackground));
    // An ordinary item leaves the right zone empty, so what is found there below is the chevron.
    EXPECT_TRUE (inkBounds (reference, chevronZone, p.popupBackground).isEmpty());

    const auto chevron = inkBounds (category, chevronZone, p.popupBackground);
    ASSERT_FALSE (chevron.isEmpty());
    // o = 9, t = 5.4: from x = 200 - 9.72 to 200 - 4.32, from y = 10.5 to 19.5.
    EXPECT_NEAR (chevron.getCentreX(), 193, 2);
    // The span from 10.5 to 19.5 centres on 15 and touches rows 10 to 19, hence a height of 10.
    // Across, (190.28 + 195.68) / 2 is 192.98, hence 193.
    EXPECT_NEAR (chevron.getCentreY(), 15, 2);
    EXPECT_NEAR (chevron.getHeight(), 10, 2);

    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 17.0f);
    EXPECT_EQ (look.getPopupMenuFont().getTypefacePtr()->getStyle(), "Medium");
}

TEST_F (StandaloneLookTest, ComboBoxShapeAndText)
{
    const auto& p = *palette;
    juce::ComboBox box ("Output Presets");
    parent.addAndMakeVisible (box);
    box.setBounds (0, 0, 200, 40);

    // Calls the drawing method alone, so the box's own text label cannot cover the pixels.
    const auto image = renderWith (200, 40, [&] (juce::Graphics& g) { look.drawComboBox (g, 200, 40, false, 0, 0, 0, 0, box); });
    EXPECT_EQ (image.getPixelAt (100, 20), p[51]);
    EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0);       // top-left corner cut
    EXPECT_EQ (image.getPixelAt (196, 36).getAlpha(), 0);    // bottom-right corner cut
    EXPECT_EQ (image.getPixelAt (196, 3), p[51]);
    EXPECT_EQ (image.getPixelAt (3, 36), p[51]);

    const auto presetFont = look.getComboBoxFont (box);
    EXPECT_FLOAT_EQ (presetFont.getHeight(), 26.0f);
    EXPECT_FLOAT_EQ (presetFont.getExtraKerningFactor(), 0.05f);

    juce::ComboBox device ("device");
    device.setBounds (0, 0, 100, 20);
    EXPECT_FLOAT_EQ (look.getComboBoxFont (device).getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (look.getComboBoxFont (device).getTypefacePtr()->getStyle(), "Regular");

    juce::Label label;
    look.positionComboBoxText (box, label);
    // 40 pixels stay free on either side: 200 - 2 x 40 = 120.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (40, 0, 120, 40));
    // Placing the label also gives it the combo box font.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 26.0f);
}

TEST_F (StandaloneLookTest, LevelMeter)
{
    const auto& p = *palette;
    const auto meter = [&] (float level)
    {
        return renderWith (200, 20, [&] (juce::Graphics& g) { look.drawLevelMeter (g, 200, 20, level); });
    };

    // Silence: the background bar only, between 0.3 and 0.7 of the height.
    const auto silent = meter (0.0f);
    // On a height of 20 the bar runs from 6 to 14, so row 10 is inside it and rows 3 and 16 are
    // outside.
    EXPECT_EQ (silent.getPixelAt (100, 10), p[77]);
    EXPECT_EQ (silent.getPixelAt (100, 3).getAlpha(), 0);
    EXPECT_EQ (silent.getPixelAt (100, 16).getAlpha(), 0);
    // Read at x = 2, where even a very short bar would show.
    EXPECT_EQ (meter (-0.5f).getPixelAt (2, 10), p[77]);
    // Comparisons with NaN are false, so it can slip past a plain range check; it has to draw as
    // silence.
    EXPECT_EQ (meter (std::nanf ("")).getPixelAt (100, 10), p[77]);

    // Half level: full alpha (3 x 0.5 > 1) up to the middle.
    const auto half = meter (0.5f);
    // The bar ends at x = 100, so 50 and 150 lie on either side of its end.
    EXPECT_EQ (half.getPixelAt (50, 10), p[76]);
    EXPECT_EQ (half.getPixelAt (150, 10), p[77]);

    // A low level fades the bar in: alpha 3 x 0.1.
    const auto low = meter (0.1f);
    // The bar is 0.1 x 200 = 20 pixels long, so x = 10 is within it and shows the level colour at
    // alpha 0.3 over the background.
    EXPECT_TRUE (nearlySameColour (low.getPixelAt (10, 10), p[77].overlaidWith (p[76].withAlpha (0.3f)))) << describe (low.getPixelAt (10, 10));

    // 0 dB and above: the whole bar in red.
    for (auto level : { 1.0f, 2.0f })
    {
        // Level 2 has to give the same picture as level 1, red up to the right end.
        const auto full = meter (level);
        EXPECT_EQ (full.getPixelAt (10, 10), juce::Colour (0xFFB22222));
        EXPECT_EQ (full.getPixelAt (195, 10), juce::Colour (0xFFB22222));
    }
}
