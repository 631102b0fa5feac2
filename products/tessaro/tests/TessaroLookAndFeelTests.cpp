// Tessaro's look-and-feel, drawn headless: value texts, JUCE colours, every button and toggle
// drawing by name key and state, combo boxes, popup items, text editors, linear sliders and
// knobs. Pixels are read at the places the drawings put their marks.

#include "products/tessaro/tests/TessaroLookTestSupport.h"
#include "products/tessaro/views/TessaroWidgets.h"

#include <cmath>

using namespace tessaro;
using namespace tessaro::test;

namespace
{
// Fixture for the drawing cases. Its helpers build a component that is never shown, call the
// drawing method directly with the wanted hover and press flags and return the image, so no window
// or mouse event is needed.
struct LookTest : public ThemedTest
{
    // Looks the colour up at the moment of the call, so a theme has to be shown before its colours
    // are asked for.
    juce::Colour base (int index) { return palette().baseColours[(size_t) index]; }

    /** A text button of that name drawn by drawButtonBackground. */
    juce::Image textButton (const juce::String& name, int w, int h, bool highlighted = false, bool down = false,
                            bool enabled = true, int scale = 1)
    {
        // The constructor makes the name both the component's name and its caption, so one string
        // is the key for the drawing and the text to be drawn.
        juce::TextButton button (name);
        button.setSize (w, h);
        button.setEnabled (enabled);
        // With a scale above 1 the image has that many pixels per unit: at scale 4, point (50, 36)
        // of the button is pixel (200, 144).
        return paintOver (w, h, palette().background,
                          [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, {}, highlighted, down); }, scale);
    }

    // Same approach as for text buttons, with the toggle state added. The four flags stand in the
    // order on, highlighted, down, enabled, which calls with several literals rely on.
    juce::Image toggle (const juce::String& name, int w, int h, bool on, bool highlighted = false, bool down = false,
                        bool enabled = true, int scale = 1)
    {
        juce::ToggleButton button (name);
        button.setSize (w, h);
        button.setEnabled (enabled);
        button.setToggleState (on, juce::dontSendNotification);
        return paintOver (w, h, palette().background,
                          [&] (juce::Graphics& g) { lnf.drawToggleButton (g, button, highlighted, down); }, scale);
    }

    // The colour beneath both kinds of button. Expected blends start from it, and a pixel equal to
    // it means that nothing was drawn there.
    juce::Colour ground() { return palette().background; }
};

//==============================================================================
TEST (TessaroValueText, NumbersAreCutNotRounded)
{
    struct Case
    {
        double value;
        const char *integer, *oneDecimal, *twoDecimals;
    };

    // Cutting goes towards zero, so negative values lose magnitude: -2.9 becomes -2, not -3, and
    // -3.25 becomes -3.2. Missing decimals are filled with zeros, as in 999.50.
    for (const auto& c : { Case { 2.78, "2", "2.7", "2.78" }, Case { 0.256, "0", "0.2", "0.25" }, Case { 3.99, "3", "3.9", "3.99" },
                           Case { -2.9, "-2", "-2.9", "-2.90" }, Case { -3.25, "-3", "-3.2", "-3.25" }, Case { 999.5, "999", "999.5", "999.50" },
                           Case { 0.0, "0", "0.0", "0.00" }, Case { 1500.0, "1500", "1500.0", "1500.00" } })
    {
        EXPECT_EQ (valueText::integer (c.value), c.integer) << c.value;
        EXPECT_EQ (valueText::oneDecimal (c.value), c.oneDecimal) << c.value;
        EXPECT_EQ (valueText::twoDecimals (c.value), c.twoDecimals) << c.value;
    }
}

TEST (TessaroValueText, NoteLengthTables)
{
    // The table with bars is the other one with four bar lengths put in front, so index 4 here and
    // index 0 below both mean "1/2". The flag therefore has to match the range of the parameter.
    const char* withBars[] = { "8b", "4b", "2b", "1b", "1/2", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t" };
    const char* withoutBars[] = { "1/2", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t" };

    // The added 0.7 shows that a position between two entries belongs to the lower one: 3.7 still
    // reads "1b".
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (valueText::noteLength (i + 0.7, true), withBars[i]) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (valueText::noteLength (i, false), withoutBars[i]) << i;

    // 14 is the first index past the table. Positions beyond either end give an empty text, not
    // the nearest entry.
    for (double outside : { 14.0, 20.0, -1.0 })
        EXPECT_TRUE (valueText::noteLength (outside, true).isEmpty()) << outside;
    EXPECT_TRUE (valueText::noteLength (10.0, false).isEmpty());
}

TEST (TessaroKnobText, TextsAndUnitsByName)
{
    // The dragging flag matters for the tone stack rows, where the same name and value give a
    // caption at rest and a number during a drag.
    struct Case
    {
        const char* name;
        double value;
        bool dragging;
        const char *text, *unit;
    };

    // The words in the name choose the decimals and the unit. Times change from ms to s above 999,
    // and the quotient is cut too: 999.5 ms is 0.9995 s and reads "0.9". Frequencies change at
    // 1000 Hz, which reads "1.0" kHz. "_minimal" shows one decimal with "eqSlider" but none with
    // "delay", so a rename can change what a knob displays.
    for (const auto& c : {
             Case { "fx_flangerNote_notes_bars", 0, false, "8b", "" },
             Case { "fx_chorusNote_notes", 0, false, "1/2", "" },
             Case { "fx_chorusNote_notes", 14, false, "", "" },
             Case { "fx_phaserRate_lfo_superlong", 0.256, false, "0.25", "Hz" },
             Case { "fx_chorusRate_lfo_long", 3.99, false, "3.9", "Hz" },
             Case { "fx_chorusRate_lfo", 3.99, false, "3", "Hz" },
             Case { "reverb_adsr", 1500, false, "1.5", "s" },
             Case { "reverb_adsr", 999.5, false, "0.9", "s" },
             Case { "reverb_adsr", 999, false, "999", "ms" },
             Case { "reverb_adsr_nolabel", 999, false, "", "" },
             Case { "eq1_freq", 1000, false, "1.0", "kHz" },
             Case { "eq1_freq", 999, false, "999", "Hz" },
             Case { "eqSlider_minimal", 2.78, false, "2.7", "" },
             Case { "delay_minimal", 2.78, false, "2", "" },
             Case { "eq1_eq_q", 0.71, false, "0.7", "" },
             Case { "fx_feedback_no_unit", 0.56, false, "0.5", "" },
             Case { "add_amount", 42.9, false, "42", "" },
             Case { "input_gain", -6.7, false, "-6", "dB" },
             Case { "lowcut_slope", 24, false, "24", "dB/o" },
             Case { "tone_match_amount", 7.2, false, "7", "" },
             Case { "preamp_drive", 6.66, false, "6.6", "" },
             Case { "tessaro_octaver", 6.66, false, "", "" },
             Case { "tonestack_low", 6.66, false, "LOW", "" },
             Case { "tonestack_low", 6.66, true, "6.6", "" },
             Case { "presence", -2.5, false, "-2", "dB" },
             Case { "Input_Gain", 3.0, false, "3", "dB" } })
    {
        // Called on the class itself, so the texts are checked without a look-and-feel object or a
        // slider.
        const auto text = BaseLookAndFeel::knobText (c.name, c.value, c.dragging);
        EXPECT_EQ (text.value, c.text) << c.name << " at " << c.value;
        EXPECT_EQ (text.unit, c.unit) << c.name << " at " << c.value;
    }

    // Style keys are sought in the lower-cased name, first in table order.
    EXPECT_EQ (BaseLookAndFeel::knobStyleKey ("EQ_MINIMAL_gain"), "minimal");
    // Matching ignores case, as the "Input_Gain" row above shows for the whole text.
    EXPECT_EQ (BaseLookAndFeel::knobStyleKey ("Master_Gain"), "gain");
    // An empty key is a normal result: "presence" still gets a text above, a whole number with the
    // unit dB.
    EXPECT_EQ (BaseLookAndFeel::knobStyleKey ("presence"), "");
}

TEST_F (LookTest, PaletteColoursBecomeJuceColoursInEitherTheme)
{
    // Holding a pointer to the palette member instead of a colour lets one table serve both
    // themes, because the value is read from the palette shown at the time.
    struct Entry
    {
        int id;
        juce::Colour TessaroColourPalette::*field;
    };

    const Entry entries[] = {
        { juce::ListBox::backgroundColourId, &TessaroColourPalette::surface },
        { juce::ListBox::outlineColourId, &TessaroColourPalette::surface },
        { juce::ListBox::textColourId, &TessaroColourPalette::primaryText },
        { juce::ScrollBar::thumbColourId, &TessaroColourPalette::inactive },
        { juce::ComboBox::textColourId, &TessaroColourPalette::primaryText },
        { juce::PopupMenu::backgroundColourId, &TessaroColourPalette::raisedSurface },
        { juce::PopupMenu::headerTextColourId, &TessaroColourPalette::labelText },
        { juce::PopupMenu::textColourId, &TessaroColourPalette::primaryText },
        { juce::PopupMenu::highlightedTextColourId, &TessaroColourPalette::accent1 },
        { juce::PopupMenu::highlightedBackgroundColourId, &TessaroColourPalette::surface },
        { juce::TextEditor::highlightColourId, &TessaroColourPalette::labelText },
        { juce::TextEditor::backgroundColourId, &TessaroColourPalette::surface },
        { juce::TextEditor::outlineColourId, &TessaroColourPalette::background },
        { juce::TextEditor::focusedOutlineColourId, &TessaroColourPalette::background },
    };

    for (bool dark : { true, false })
    {
        // The theme is shown before the comparison, which demands that the JUCE colour ids are
        // filled again at each change and not just at construction.
        showTheme (lnf, dark);
        for (const auto& e : entries)
            EXPECT_EQ (lnf.findColour (e.id), palette().*e.field) << std::hex << e.id << (dark ? " dark" : " bright");
        // The two editor text colours are fixed values, the same in the dark and the bright theme.
        EXPECT_EQ (lnf.findColour (juce::TextEditor::textColourId).getARGB(), 0xFF8D8D8Du);
        EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightedTextColourId).getARGB(), 0xFF8D8D8Du);
    }

    // The loop ends with the bright theme, so these are bright values. As literals they also catch
    // a wrong palette entry, which the comparison of ids with the palette would let through.
    EXPECT_EQ (lnf.findColour (juce::ListBox::backgroundColourId).getARGB(), 0xFFF5F5F5u);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFFFFFFu);
}

TEST_F (LookTest, TheTenIconsAreRecolouredOnce)
{
    struct Icon
    {
        const juce::Drawable* drawable;
        juce::uint32 ink;
    };

    // Hands out a plain pointer; the look-and-feel goes on owning the drawable.
    const auto d = [] (const std::unique_ptr<juce::Drawable>& p) { return p.get(); };
    for (const auto& [drawable, ink] : { Icon { d (lnf.expandIconLight), 0xFFD3D3D3 }, Icon { d (lnf.collapseIconLight), 0xFFD3D3D3 },
                                         Icon { d (lnf.expandIconWhite), 0xFFFFFFFF }, Icon { d (lnf.collapseIconWhite), 0xFFFFFFFF },
                                         Icon { d (lnf.expandIconSlate), 0xFF4F5B62 }, Icon { d (lnf.collapseIconSlate), 0xFF4F5B62 },
                                         Icon { d (lnf.expandIconBlack), 0xFF000000 }, Icon { d (lnf.collapseIconBlack), 0xFF000000 },
                                         Icon { d (lnf.sunIcon), 0xFF4F5B62 }, Icon { d (lnf.moonIcon), 0xFFD3D3D3 } })
    {
        ASSERT_NE (drawable, nullptr);
        // A middle grey differs clearly from white, from black and from the two greys between, so
        // one ground serves all ten icons.
        const auto grey = juce::Colour (0xFF808080);
        // The pointer is copied into a capture of its own because C++17 does not let a lambda
        // capture a structured binding by name.
        const auto image = paintOver (96, 96, grey, [drawable = drawable] (juce::Graphics& g)
        {
            drawable->drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
        });
        EXPECT_COLOUR_NEAR (strongestInk (image, grey), juce::Colour (ink), 2);
    }

    // Expand chevrons point away from each other: ink at the top and bottom tips; collapse
    // chevrons towards each other: ink at the middle.
    const auto chevrons = [] (const juce::Drawable& drawable)
    {
        return paintOver (96, 96, juce::Colours::white, [&drawable] (juce::Graphics& g)
        {
            drawable.drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
        });
    };
    // Shape is checked on the black pair, which stands out against the white ground. Point (48,
    // 13) is near the top of the 96 high icon and (48, 40) a little above its middle.
    const auto expand = chevrons (*lnf.expandIconBlack), collapse = chevrons (*lnf.collapseIconBlack);
    EXPECT_TRUE (inkNear (expand, { 48.0f, 13.0f }, juce::Colours::white));
    EXPECT_FALSE (inkNear (collapse, { 48.0f, 13.0f }, juce::Colours::white));
    EXPECT_TRUE (inkNear (collapse, { 48.0f, 40.0f }, juce::Colours::white));
}

//==============================================================================
// Text buttons.

TEST_F (LookTest, TextButtonCaptionsTakeTheirColourFromNameAndState)
{
    // When the palette member is null, the fixed colour applies instead.
    struct Case
    {
        const char* name;
        bool dark, enabled, down;
        juce::Colour TessaroColourPalette::*field;
        juce::uint32 fixed;
    };

    // Disabled text has a colour of its own, and a press takes the first accent in the dark theme
    // but the third in the bright one. The two matching captions keep their fixed colour in either
    // theme; the second stays the same even while pressed.
    for (const auto& c : { Case { "SAVE", true, true, false, &TessaroColourPalette::primaryText, 0 },
                           Case { "SAVE", false, true, false, &TessaroColourPalette::primaryText, 0 },
                           Case { "SAVE", true, false, false, &TessaroColourPalette::disabledText, 0 },
                           Case { "SAVE", true, true, true, &TessaroColourPalette::accent1, 0 },
                           Case { "SAVE", false, true, true, &TessaroColourPalette::accent3, 0 },
                           Case { "M A T C H I N G", true, true, false, nullptr, 0xFF5DDEF4 },
                           Case { "M A T C H E D", false, true, true, nullptr, 0xFF64FFDA } })
    {
        // Must come first: the drawing, the ground and the expected colour are all read from the
        // palette of the shown theme.
        showTheme (lnf, c.dark);
        const auto image = textButton (c.name, 300, 60, false, c.down, c.enabled);
        const auto expected = c.field != nullptr ? palette().*c.field : juce::Colour (c.fixed);
        EXPECT_COLOUR_NEAR (strongestInk (image, { 20, 0, 260, 60 }, ground()), expected, 3);
    }

    // "UNMUTE" draws its name at 0.85 of the height, other names at half of it.
    const auto capHeight = [this] (const char* name) { return inkBounds (textButton (name, 400, 80), { 0, 0, 400, 80 }, ground()).getHeight(); };
    // The names differ in their first letter alone, so the ratio of ink heights reflects the font
    // size. On 80 units that is 68 against 40, a ratio of 1.7, with a tolerance for whole-pixel
    // bounds.
    const auto ratio = (double) capHeight ("UNMUTE") / capHeight ("ONMUTE");
    EXPECT_NEAR (ratio, 0.85 / 0.5, 0.15);
}

TEST_F (LookTest, HoverAndPressShadeEveryTextButtonAndMostToggles)
{
    const auto shade = base (23);
    // Inside the button but away from the centred caption, so the shade is read without any text
    // over it.
    const juce::Point<int> corner { 20, 4 };

    const auto pixel = [&] (const juce::Image& image) { return image.getPixelAt (corner.x, corner.y); };
    EXPECT_EQ (pixel (textButton ("SAVE", 200, 60)), ground());
    // Alpha 0x33 is a fifth. A press uses 0x59, about 35 percent, in place of the hover shade: the
    // next check passes both flags and still expects a single layer.
    EXPECT_COLOUR_NEAR (pixel (textButton ("SAVE", 200, 60, true)), over (ground(), shade.withAlpha ((juce::uint8) 0x33)), 1);
    EXPECT_COLOUR_NEAR (pixel (textButton ("SAVE", 200, 60, true, true)), over (ground(), shade.withAlpha ((juce::uint8) 0x59)), 1);
    EXPECT_COLOUR_NEAR (pixel (toggle ("BRIGHT", 200, 60, false, true)), over (ground(), shade.withAlpha ((juce::uint8) 0x33)), 1);

    // For these names the point stays exactly at the ground colour both hovered and pressed; such
    // toggles answer the mouse, if at all, elsewhere in their area.
    for (const auto* unshaded : { "preamp1", "CHORUS_fx_button_2", "T O N E   1", "MODE_ios_toolbar" })
    {
        EXPECT_EQ (pixel (toggle (unshaded, 200, 60, false, true)), ground()) << unshaded;
        EXPECT_EQ (pixel (toggle (unshaded, 200, 60, false, true, true)), ground()) << unshaded;
    }
}

TEST_F (LookTest, ExpandAndCollapseButtonsShowTheIconOfTheirThemeAndState)
{
    // A name holding both signs gives the same picture as "+", so plus takes precedence over minus
    // and may stand anywhere in the name.
    EXPECT_TRUE (samePixels (textButton ("+", 60, 60), textButton ("a+b-c", 60, 60)));
    EXPECT_FALSE (samePixels (textButton ("+", 60, 60), textButton ("-", 60, 60)));

    struct Case
    {
        const char* name;
        bool dark, down;
        juce::uint32 ink;
    };

    // The inks are those of the recoloured icons: light grey and white in the dark theme, slate
    // and black in the bright one, the second of each pair while pressed.
    for (const auto& c : { Case { "+", true, false, 0xFFD3D3D3 }, Case { "+", true, true, 0xFFFFFFFF },
                           Case { "-", false, false, 0xFF4F5B62 }, Case { "-", false, true, 0xFF000000 } })
    {
        showTheme (lnf, c.dark);
        // The inner square leaves a margin of 10 on each side, so the icon is measured and not the
        // edge of the button.
        EXPECT_COLOUR_NEAR (strongestInk (textButton (c.name, 60, 60, false, c.down), { 10, 10, 40, 40 }, ground()), juce::Colour (c.ink), 3)
            << c.name << " dark " << c.dark << " down " << c.down;
    }
}

TEST_F (LookTest, SwitchChevronsPointByName)
{
    // Measures the ink in a strip one unit high at the middle of the button, where a chevron has
    // nothing but its tip. The bounds are in magnified pixels, so the result is divided by 4 to
    // get button units.
    const auto tipX = [&] (const char* name)
    {
        const auto image = textButton (name, 60, 60, false, false, true, 4);
        return inkBounds (image, { 0, 118, 240, 4 }, ground()).getCentreX() / 4;
    };

    // The button's middle is at 30, so a tip has to lie more than 4 units to the side it points
    // to.
    EXPECT_GT (tipX ("switch_next"), 34);
    EXPECT_LT (tipX ("switch_previous"), 26);

    const auto ink = [&] (bool down, bool enabled)
    {
        // The rectangle covers x 20 to 40 and y 15 to 45 in button units, the middle part where
        // the chevron stands.
        return strongestInk (textButton ("switch_next", 60, 60, false, down, enabled, 4), { 80, 60, 80, 120 }, ground());
    };
    EXPECT_COLOUR_NEAR (ink (false, true), palette().labelText, 3);
    EXPECT_COLOUR_NEAR (ink (true, true), palette().accent1, 3);
    // Disabled keeps the idle colour at half strength instead of taking a separate disabled
    // colour.
    EXPECT_COLOUR_NEAR (ink (false, false), over (ground(), palette().labelText.withAlpha ((juce::uint8) 0x80)), 3);
}

TEST_F (LookTest, FilterTypeIconsFollowTheirPoints)
{
    // A picker button 100 x 100: the icon area starts at 10, point (a, b) lies at
    // (18 + 6.4 a, 18 + 6.4 b).
    const auto at = [] (float a, float b) { return juce::Point<float> (18.0f + 6.4f * a, 18.0f + 6.4f * b); };

    // Checking points that must stay empty matters as much as the inked ones; a filled square
    // would pass the inked list alone.
    struct Case
    {
        const char* type;
        std::vector<juce::Point<float>> inked, clear;
    };

    // Second coordinates grow downwards, so LowCut runs from lower left to upper right: (1, 8) is
    // pixel (24.4, 69.2) and (9, 2) is (75.6, 30.8). The two cuts mirror each other, as do the two
    // shelves, so the inked points of one are the clear points of its partner. The notch has ink
    // at (4, 8) but none at (5, 8).
    const std::vector<Case> cases {
        { "LowCut", { at (1, 8), at (9, 2) }, { at (9, 8), at (1, 2) } },
        { "HighCut", { at (1, 2), at (9, 8) }, { at (1, 8), at (9, 2) } },
        { "LowShelf", { at (1, 3), at (9, 7) }, { at (1, 7), at (9, 3) } },
        { "HighShelf", { at (1, 7), at (9, 3) }, { at (1, 3), at (9, 7) } },
        { "Bell", { at (1, 8), at (5, 2), at (9, 8) }, { at (1, 2), at (9, 2) } },
        { "Notch", { at (1, 2), at (4, 8), at (9, 2) }, { at (5, 8), at (5, 2) } },
        { "None", {}, { at (1, 8), at (5, 2), at (9, 2), at (5, 5) } },
    };

    for (const auto& c : cases)
    {
        // The type is embedded in the name between "eqButton" and "_picker", the form in which the
        // drawing has to find it.
        const auto image = textButton (juce::String ("eqButton") + c.type + "_picker", 100, 100);
        for (auto p : c.inked)
            EXPECT_TRUE (inkNear (image, p, ground())) << c.type << " at " << p.x << "," << p.y;
        for (auto p : c.clear)
            EXPECT_FALSE (inkNear (image, p, ground())) << c.type << " at " << p.x << "," << p.y;
    }

    // Picker icons are labelText, foreground while pressed.
    EXPECT_COLOUR_NEAR (strongestInk (textButton ("eqButtonBell_picker", 100, 100, false, false, true, 4), ground()), palette().labelText, 3);
    EXPECT_COLOUR_NEAR (strongestInk (textButton ("eqButtonBell_picker", 100, 100, false, true, true, 4), ground()), palette().foreground, 3);

    // A band button ("eq" without "picker") puts "<" and ">" beside its icon.
    const auto band = textButton ("eqButtonBell", 200, 50);
    // The outer areas are mirror images on the 200 wide button, 2 to 38 and 162 to 198, with the
    // icon in the middle 50. These checks show that something is drawn there, not which sign it
    // is.
    EXPECT_FALSE (inkBounds (band, { 2, 2, 36, 46 }, ground()).isEmpty());
    EXPECT_FALSE (inkBounds (band, { 162, 2, 36, 46 }, ground()).isEmpty());
    EXPECT_FALSE (inkBounds (band, { 75, 0, 50, 50 }, ground()).isEmpty());
}

TEST_F (LookTest, TuningForkExternalPlusAndQuitCross)
{
    // The fork: the lower half of its ring and three prongs; the upper half is hidden under
    // the background colour.
    const auto underneath = palette().raisedSurface;
    // Draws its own button instead of using the fixture's helper because the ground must differ
    // from the background colour. On the usual ground the covered upper half of the ring would
    // look the same as one that was never drawn.
    const auto fork = [&] (bool down)
    {
        juce::TextButton button ("tuner");
        button.setSize (100, 100);
        return paintOver (100, 100, underneath, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, {}, false, down); }, 4);
    };
    const auto idle = fork (false);
    EXPECT_EQ (idle.getPixelAt (200, 144), palette().background);                           // (50, 36): upper ring
    EXPECT_COLOUR_NEAR (idle.getPixelAt (200, 218), palette().idleIcon, 3);                   // (50, 54.5): lower ring
    EXPECT_COLOUR_NEAR (idle.getPixelAt (162, 140), palette().idleIcon, 3);                   // (40.5, 35): a prong
    EXPECT_COLOUR_NEAR (fork (true).getPixelAt (200, 218), palette().foreground, 3);

    struct Plus
    {
        bool enabled, highlighted, down;
        juce::Colour TessaroColourPalette::*field;
    };
    // Hover and press have different accents, and the press wins when both flags are set, as in
    // the last row.
    for (const auto& c : { Plus { true, false, false, &TessaroColourPalette::primaryText },
                           Plus { false, false, false, &TessaroColourPalette::disabledIcon },
                           Plus { true, true, false, &TessaroColourPalette::accent1 },
                           Plus { true, true, true, &TessaroColourPalette::accent2 } })
        EXPECT_COLOUR_NEAR (strongestInk (textButton ("external_fx", 80, 80, c.highlighted, c.down, c.enabled, 2), { 40, 40, 80, 80 }, ground()),
                            palette().*c.field, 3);

    // The first point is the centre, the second is (40, 60) in button units, on the arm running to
    // the lower left. The centre alone would not tell a cross from a dot.
    const auto cross = textButton ("quit", 100, 100, false, false, true, 4);
    EXPECT_COLOUR_NEAR (cross.getPixelAt (200, 200), palette().labelText, 3);
    EXPECT_COLOUR_NEAR (cross.getPixelAt (160, 240), palette().labelText, 3);
    EXPECT_COLOUR_NEAR (textButton ("quit", 100, 100, false, true, true, 4).getPixelAt (200, 200), base (24), 3);
}

//==============================================================================
// Toggle buttons.

TEST_F (LookTest, PowerSymbolStrokesByState)
{
    // At the bottom of the ring, (50, 73) of a 100 x 100 toggle, magnified 4 times.
    const auto P = palette().primaryText;
    // Converts (50, 73) to the pixel (200, 292) at scale 4. The enabled flag stays true, so the
    // four calls differ only in state.
    const auto at = [&] (bool on, bool highlighted, bool down) { return toggle ("standby", 100, 100, on, highlighted, down, true, 4).getPixelAt (200, 292); };

    EXPECT_COLOUR_NEAR (at (false, false, true), P, 3);
    // When on, two layers of the same colour lie over each other at about 30 and 70 percent, which
    // leaves about a fifth of the ground visible. The order of blending has to be repeated here to
    // get the same rounding.
    EXPECT_COLOUR_NEAR (at (true, false, false), over (over (ground(), P.withAlpha ((juce::uint8) 0x4C)), P.withAlpha ((juce::uint8) 0xB2)), 3);
    // Hovering first shades the whole button and then strokes the symbol at 40 percent, so the
    // shade is the lower layer.
    EXPECT_COLOUR_NEAR (at (false, true, false), over (over (ground(), base (23).withAlpha ((juce::uint8) 0x33)), P.withAlpha ((juce::uint8) 0x66)), 3);
    EXPECT_COLOUR_NEAR (at (false, false, false), palette().disabledText, 3);

    // The gap of the ring is at the top, where the stem stands.
    const auto image = toggle ("standby", 100, 100, true, false, false, true, 4);
    EXPECT_COLOUR_NEAR (image.getPixelAt (200, 100), over (over (ground(), P.withAlpha ((juce::uint8) 0x4C)), P.withAlpha ((juce::uint8) 0xB2)), 3);
    // Point (43.5, 28) lies between the stem and the end of the ring and has to show untouched
    // ground.
    EXPECT_EQ (image.getPixelAt (174, 112), ground());
}

TEST_F (LookTest, ThemeToggleShowsSunWhenOffAndMoonWhenOn)
{
    // The key "theme" is compared with its case, unlike the style words of knob names; with a
    // capital T the toggle is drawn as a plain caption.
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("theme", 100, 100, false), ground()), base (11), 3);
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("theme", 100, 100, true), ground()), base (10), 3);
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("Theme", 100, 100, true), ground()), palette().accent1, 3);   // a caption toggle
}

TEST_F (LookTest, LightDotsShowTheCaptionBeforeTheFirstUnderscore)
{
    // Equal pictures show that what follows the first underscore selects the drawing and is never
    // printed, so numbered buttons can share a caption.
    EXPECT_TRUE (samePixels (toggle ("CHORUS_fx_button_2", 120, 60, true), toggle ("CHORUS_fx", 120, 60, true)));
    EXPECT_FALSE (samePixels (toggle ("CHORUS_fx_button_2", 120, 60, true), toggle ("PHASER_fx", 120, 60, true)));

    // The dot's centre (60, 15.9); the caption below it.
    const auto dot = [] (const juce::Image& image) { return image.getPixelAt (60, 16); };
    const juce::Rectangle<int> caption { 0, 32, 120, 24 };

    // A lit dot takes the second accent for an effect name and the first for a tone name, while an
    // unlit dot takes the label colour.
    EXPECT_COLOUR_NEAR (dot (toggle ("CHORUS_fx_button_2", 120, 60, true)), palette().accent2, 2);
    EXPECT_COLOUR_NEAR (dot (toggle ("T O N E   1", 120, 60, true)), palette().accent1, 2);
    EXPECT_COLOUR_NEAR (dot (toggle ("CHORUS_fx", 120, 60, false)), palette().labelText, 2);
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("CHORUS_fx", 120, 60, false), caption, ground()), palette().labelText, 3);

    // The last of the four flags disables the toggle, which mutes the dot and the caption
    // together.
    const auto disabled = toggle ("CHORUS_fx", 120, 60, false, false, false, false);
    EXPECT_COLOUR_NEAR (dot (disabled), palette().disabledText, 2);
    EXPECT_COLOUR_NEAR (strongestInk (disabled, caption, ground()), palette().disabledText, 3);
}

TEST_F (LookTest, PreampSelectorsPreviewTheAccentSetOfTheirDigit)
{
    // At rest the centre shows the third accent when selected and the inactive colour otherwise.
    EXPECT_COLOUR_NEAR (toggle ("preamp1", 60, 60, true).getPixelAt (30, 30), palette().accent3, 1);
    EXPECT_COLOUR_NEAR (toggle ("preamp1", 60, 60, false).getPixelAt (30, 30), palette().inactive, 1);

    for (bool dark : { true, false })
    {
        showTheme (lnf, dark);
        // The preview colour belongs to the digit in the name, not to the current palette, so it
        // is given as a literal for each theme.
        const auto preview = juce::Colour (dark ? 0xFF28559A : 0xFF3778C2);   // set 2 ("3"), entry 3 or 9
        const auto lit = toggle ("preamp3", 60, 60, false, true);
        // Point (17, 30) lies outside the core, over the ground, where two layers of about 10 and
        // 25 percent meet.
        const auto ring = over (over (ground(), preview.withAlpha ((juce::uint8) 0x1A)), preview.withAlpha ((juce::uint8) 0x40));
        EXPECT_COLOUR_NEAR (lit.getPixelAt (17, 30), ring, 2);
        // At the centre the same two layers lie over the inactive core, with a third of 40 percent
        // on top. Changing the order of the layers changes this colour.
        EXPECT_COLOUR_NEAR (lit.getPixelAt (30, 30), over (over (over (palette().inactive, preview.withAlpha ((juce::uint8) 0x1A)),
                                                                  preview.withAlpha ((juce::uint8) 0x40)),
                                                            preview.withAlpha ((juce::uint8) 0x66)), 2);
    }

    // Without a digit there is no accent set to preview, so hovering must leave the picture
    // exactly as it was.
    EXPECT_TRUE (samePixels (toggle ("preampX", 60, 60, false, true), toggle ("preampX", 60, 60, false, false)));
}

TEST_F (LookTest, EffectButtonsPlaceIconAndWordByName)
{
    // 200 x 50: icon 35 square, 13.5 from its edge; "scream" and "fuzz" put the word right of
    // the icon, other names left of it, "expanded" always so.
    const juce::Rectangle<int> leftIcon { 13, 7, 37, 37 }, rightIcon { 151, 7, 37, 37 };

    // The icon spans x 13.5 to 48.5 and y 7.5 to 42.5, so the 37 wide rectangle also takes in its
    // softened edges. The word has to start at 57 or later, which keeps it clear of the icon.
    const auto fuzz = toggle ("add_fuzz", 200, 50, true);
    EXPECT_COLOUR_NEAR (strongestInk (fuzz, leftIcon, ground()), palette().accent3, 3);
    EXPECT_GE (inkBounds (fuzz, { 50, 0, 150, 50 }, ground()).getX(), 57);

    // The name holds both "expanded" and "scream"; the first one decides, so the icon moves to the
    // right, from x 151.5, and the word must end by 143.
    const auto scream = toggle ("add_expanded_scream", 200, 50, false);
    EXPECT_COLOUR_NEAR (strongestInk (scream, rightIcon, ground()), palette().mutedKnob, 3);
    EXPECT_LE (inkBounds (scream, { 0, 0, 150, 50 }, ground()).getRight(), 143);

    // Icon and word have separate colours: the accent marks the icon when on, while the word stays
    // in the primary text colour.
    const auto brute = toggle ("add_brute", 200, 50, true);
    EXPECT_COLOUR_NEAR (strongestInk (brute, rightIcon, ground()), palette().accent3, 3);
    EXPECT_COLOUR_NEAR (strongestInk (brute, { 10, 10, 130, 30 }, ground()), palette().primaryText, 3);

    // Vertical: the icon above the word.
    const auto vertical = toggle ("add_vertical_push", 100, 100, true);
    EXPECT_COLOUR_NEAR (strongestInk (vertical, { 30, 5, 40, 40 }, ground()), palette().accent3, 3);
    EXPECT_FALSE (inkBounds (vertical, { 0, 55, 100, 40 }, ground()).isEmpty());
}

TEST_F (LookTest, ImpulseResponseAndCaptionToggles)
{
    // The file extension and the suffix that selects this drawing are both left out of the
    // caption.
    EXPECT_TRUE (samePixels (toggle ("Cab 1.wav_ir_button", 200, 40, false), toggle ("Cab 1_ir_button", 200, 40, false)));
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("Cab 1_ir_button", 200, 40, true), ground()), palette().accent1, 3);
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("Cab 1_ir_button", 200, 40, false), ground()), palette().primaryText, 3);
    // Disabled takes precedence over on: the label colour at half strength replaces the accent.
    EXPECT_COLOUR_NEAR (strongestInk (toggle ("Cab 1_ir_button", 200, 40, true, false, false, false), ground()),
                        over (ground(), palette().labelText.withAlpha ((juce::uint8) 0x80)), 3);

    struct Case
    {
        const char* name;
        bool dark, on, enabled;
        juce::Colour TessaroColourPalette::*field;
    };
    // The suffix exchanges the accents, second and fourth in place of first and third. It has no
    // effect when the toggle is off, and disabled overrides the on state.
    for (const auto& c : { Case { "BRIGHT", true, true, true, &TessaroColourPalette::accent1 },
                           Case { "BRIGHT", false, true, true, &TessaroColourPalette::accent3 },
                           Case { "C L A S S I C_secondary_color", true, true, true, &TessaroColourPalette::accent2 },
                           Case { "C L A S S I C_secondary_color", false, true, true, &TessaroColourPalette::accent4 },
                           Case { "C L A S S I C_secondary_color", true, false, true, &TessaroColourPalette::labelText },
                           Case { "BRIGHT", false, false, true, &TessaroColourPalette::labelText },
                           Case { "BRIGHT", true, true, false, &TessaroColourPalette::disabledText } })
    {
        showTheme (lnf, c.dark);
        EXPECT_COLOUR_NEAR (strongestInk (toggle (c.name, 240, 60, c.on, false, false, c.enabled), ground()), palette().*c.field, 3)
            << c.name << " dark " << c.dark << " on " << c.on;
    }

    // Sets the theme explicitly, so the checks below do not depend on which row of the table came
    // last.
    showTheme (lnf, true);
    EXPECT_TRUE (samePixels (toggle ("C L A S S I C_secondary_color", 240, 60, false), toggle ("C L A S S I C", 240, 60, false)));

    // "_spc_" splits the caption into two lines; the key is case-sensitive.
    const auto twoLines = toggle ("LOW_spc_CUT_x", 160, 80, false);
    // Rows 12 to 32 hold the first line and 48 to 68 the second, and the strip from 38 to 43
    // between them has to stay empty.
    EXPECT_FALSE (inkBounds (twoLines, { 0, 12, 160, 20 }, ground()).isEmpty());
    EXPECT_TRUE (inkBounds (twoLines, { 0, 38, 160, 5 }, ground()).isEmpty());
    EXPECT_FALSE (inkBounds (twoLines, { 0, 48, 160, 20 }, ground()).isEmpty());
    // The part after the next underscore is not drawn, so "_x" and "_y" give the same picture.
    EXPECT_TRUE (samePixels (toggle ("LOW_spc_CUT_x", 160, 80, false), toggle ("LOW_spc_CUT_y", 160, 80, false)));
    // In capitals the key does not split the caption, so a single line runs through the middle
    // strip.
    EXPECT_FALSE (inkBounds (toggle ("LOW_SPC_CUT", 160, 80, false), { 0, 38, 160, 5 }, ground()).isEmpty());
}

//==============================================================================
// Combo boxes, popup items, text editors.

TEST_F (LookTest, ComboBoxPillArrowAndTextByState)
{
    TessaroComboBox box;
    box.setLookAndFeel (&lnf);
    box.addItem ("Clean", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (200, 40);

    // Arrow: s = 8.8, width 14.96, right margin 11.97, so it spans x 173.1 to 188 and y 15.6
    // to 24.4, pointing down while closed.
    const auto enabled = paintComponent (box, ground(), 4);
    // Pixel (20, 80) is point (5, 20), inside the left end of the pill and away from the text and
    // the arrow.
    EXPECT_COLOUR_NEAR (enabled.getPixelAt (20, 80), over (ground(), base (23).withAlpha ((juce::uint8) 0x33)), 1);
    EXPECT_COLOUR_NEAR (enabled.getPixelAt (722, 96), palette().primaryText, 3);    // (180.5, 24): the tip
    EXPECT_EQ (enabled.getPixelAt (722, 64), enabled.getPixelAt (20, 80));          // (180.5, 16): open above
    // The area ends at x 160 in box units, before the arrow, so the colour found belongs to the
    // text.
    EXPECT_COLOUR_NEAR (strongestInk (enabled, { 40, 0, 600, 160 }, ground()), palette().primaryText, 3);
    EXPECT_FALSE (box.getChildComponent (0)->isVisible());                            // only the drawing shows the text

    box.setEnabled (false);
    const auto disabled = paintComponent (box, ground(), 4);
    // The disabled fill is opaque and replaces the translucent shade, so it is compared exactly
    // and then serves as the ground for finding the text below.
    EXPECT_EQ (disabled.getPixelAt (20, 80), palette().disabledFill);
    EXPECT_COLOUR_NEAR (disabled.getPixelAt (722, 96), palette().mutedControl, 3);
    EXPECT_COLOUR_NEAR (strongestInk (disabled, { 40, 0, 600, 160 }, palette().disabledFill), palette().mutedControl, 3);

    // Nothing selected: JUCE's own drawing shows the text for it.
    TessaroPresetList presets;
    presets.setLookAndFeel (&lnf);
    presets.setSize (200, 40);
    EXPECT_FALSE (inkBounds (paintComponent (presets, ground()), { 0, 0, 160, 40 }, ground(), 40).isEmpty());

    // Both boxes are detached before they go out of scope, so neither is left referring to the
    // fixture's look-and-feel.
    box.setLookAndFeel (nullptr);
    presets.setLookAndFeel (nullptr);
}

TEST_F (LookTest, PopupItemsShowCategoriesWithAChevronAndTickedItemsInTheThirdAccent)
{
    // Magenta underneath makes a missing background visible: the corner pixel checked below would
    // show it. The submenu flag is false for categories too, so their chevron can come from the
    // text alone.
    const auto item = [&] (const juce::String& text, bool highlighted, bool ticked)
    {
        return paintOver (200, 40, juce::Colours::magenta, [&] (juce::Graphics& g)
        {
            lnf.drawPopupMenuItem (g, { 0, 0, 200, 40 }, false, true, highlighted, ticked, false, text, {}, nullptr, nullptr);
        }, 2);
    };

    const auto category = item ("Clean_category", false, false), plain = item ("Clean", false, false);
    // The first 180 of 200 units are identical, so "_category" is not printed and the difference
    // is confined to the right end, where the chevron stands.
    EXPECT_TRUE (samePixels (category, plain, { 0, 0, 360, 80 }));
    EXPECT_FALSE (inkBounds (category, { 360, 0, 40, 80 }, palette().raisedSurface).isEmpty());
    EXPECT_TRUE (inkBounds (plain, { 360, 0, 40, 80 }, palette().raisedSurface).isEmpty());
    EXPECT_EQ (plain.getPixelAt (2, 2), palette().raisedSurface);

    EXPECT_COLOUR_NEAR (strongestInk (plain, palette().raisedSurface), palette().primaryText, 3);
    EXPECT_COLOUR_NEAR (strongestInk (item ("Clean", true, false), palette().raisedSurface), palette().accent1, 3);
    // Tick and highlight are both set here, and the tick decides the colour.
    EXPECT_COLOUR_NEAR (strongestInk (item ("Clean", true, true), palette().raisedSurface), palette().accent3, 3);
    EXPECT_EQ (lnf.getPopupMenuFont().getHeight(), 16.0f);
}

TEST_F (LookTest, TextEditorsArePillsWithoutOutline)
{
    for (bool dark : { true, false })
    {
        showTheme (lnf, dark);
        juce::TextEditor editor;
        editor.setLookAndFeel (&lnf);
        editor.setSize (200, 40);
        // The editor is rendered without a ground, so zero alpha in two opposite corners shows the
        // rounding. The pixel on the top edge has the fill colour, which rules out a visible
        // outline.
        const auto image = nimbral::test::renderComponent (editor);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (199, 39).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (100, 0), palette().surface);
        EXPECT_EQ (image.getPixelAt (30, 20), palette().surface);
        editor.setLookAndFeel (nullptr);
    }
}

//==============================================================================
// Linear sliders.

struct SliderTest : public LookTest
{
    // Paints a complete slider component instead of calling a drawing method, because range, value
    // and style all feed into the picture.
    juce::Image slider (const juce::String& name, juce::Slider::SliderStyle style, double lo, double hi, double value, int w, int h,
                        bool enabled = true)
    {
        MinimalSlider s;
        s.setName (name);
        s.setLookAndFeel (&lnf);
        s.setSliderStyle (style);
        // The range comes before the value, since a slider limits a value to the range it has at
        // that moment: -30 set first would end up inside the default range.
        s.setRange (lo, hi);
        s.setValue (value, juce::dontSendNotification);
        s.setEnabled (enabled);
        s.setSize (w, h);
        auto image = paintComponent (s, ground());
        // Read after painting, because drawing may change the component's opacity and the slider
        // itself is gone when the helper returns.
        lastAlpha = s.getAlpha();
        s.setLookAndFeel (nullptr);
        return image;
    }

    // Opacity of the slider painted last, kept here because the helper already returns the image.
    float lastAlpha = 1.0f;
};

TEST_F (SliderTest, PercentageBlockSlidesFromTheLowerToTheUpperHalf)
{
    // 60 x 200: the track spans y 4 to 196; the block is 96 high.
    struct Case
    {
        double value;
        bool at50, at60, at140, at150;
    };

    // The block has 96 units of travel. It covers y 100 to 196 at 0, 52 to 148 at 50 and 4 to 100
    // at 100, and the four sample rows lie on either side of those edges.
    for (const auto& c : { Case { 0, false, false, true, true }, Case { 50, false, true, true, false }, Case { 100, true, true, false, false } })
    {
        const auto image = slider ("fx_delay_mix", juce::Slider::LinearVertical, 0, 100, c.value, 60, 200);
        // Column 10 is left of the texts, and a block pixel is recognised by its distance from the
        // track colour, not by one exact shade.
        const auto isBlock = [&] (int y) { return colourDistance (image.getPixelAt (10, y), palette().track) > 30; };
        EXPECT_EQ (isBlock (50), c.at50) << c.value;
        EXPECT_EQ (isBlock (60), c.at60) << c.value;
        EXPECT_EQ (isBlock (140), c.at140) << c.value;
        EXPECT_EQ (isBlock (150), c.at150) << c.value;
    }

    // The texts stand in the middle (rows 80 to 120 of a 120 x 200 slider): over the track in
    // c1 at k, over the block (the lower half at 0) in base colour 6.
    const auto texts = slider ("mix", juce::Slider::LinearVertical, 0, 100, 0, 120, 200);
    // At value 0 the block begins at y 100, so the rows above that show text over the track and
    // the rows from 101 text over the block. The boundary row itself is left out.
    EXPECT_COLOUR_NEAR (strongestInk (texts, { 8, 80, 104, 19 }, palette().track), over (palette().track, palette().accent1.withAlpha (0.85f)), 3);
    EXPECT_COLOUR_NEAR (strongestInk (texts, { 8, 101, 104, 19 }, palette().track), base (6), 3);
}

TEST_F (SliderTest, LevelBarsHangFromTheTopOrRiseWithPreamp)
{
    // The limit is lower than for the percentage block, 20 instead of 30, so weaker bar colours
    // still count.
    const auto isBar = [&] (const juce::Image& image, int y) { return colourDistance (image.getPixelAt (10, y), palette().track) > 20; };

    // "limiter" at the top of its range: no bar, the value text at 0.15 H.
    const auto top = slider ("limiter", juce::Slider::LinearVertical, -20, 0, 0, 60, 200);
    EXPECT_FALSE (isBar (top, 10));
    EXPECT_FALSE (isBar (top, 100));
    const auto text = inkBounds (top, { 4, 4, 52, 192 }, palette().track);
    // 0.15 of 200 is 30, so the text has to begin between rows 30 and 40 even though the bar has
    // no length to hang it from.
    EXPECT_GE (text.getY(), 30);
    EXPECT_LE (text.getY(), 40);

    // Half way: the bar reaches the middle and the text follows its lower end.
    const auto half = slider ("limiter", juce::Slider::LinearVertical, -20, 0, -10, 60, 200);
    EXPECT_TRUE (isBar (half, 20));
    EXPECT_FALSE (isBar (half, 150));

    // "preamp_amount" at 10 of 0..10 fills the whole track from the bottom and shows no unit;
    // at 2 it rises a fifth.
    const auto full = slider ("preamp_amount", juce::Slider::LinearVertical, 0, 10, 10, 60, 200);
    EXPECT_TRUE (isBar (full, 10));
    EXPECT_TRUE (isBar (full, 190));
    // A fifth of the 192 high track is 38.4, so the bar begins near y 157.6: row 185 lies inside
    // it and row 100 above it.
    const auto low = slider ("preamp_amount", juce::Slider::LinearVertical, 0, 10, 2, 60, 200);
    EXPECT_TRUE (isBar (low, 185));
    EXPECT_FALSE (isBar (low, 100));

    // The unit "dB" stands right of the value (from 0.68 W at the text's top, here 120),
    // except with "preamp".
    const auto unitArea = juce::Rectangle<int> (66, 120, 24, 16);
    // 0.68 of the width of 100 is 68, so the area starts two units earlier and stays to the right
    // of the number.
    EXPECT_FALSE (inkBounds (slider ("gate", juce::Slider::LinearVertical, -80, 0, -40, 100, 200), unitArea, palette().track).isEmpty());
    EXPECT_TRUE (inkBounds (slider ("preamp_amount", juce::Slider::LinearVertical, 0, 10, 2, 100, 200), unitArea, palette().track).isEmpty());
}

TEST_F (SliderTest, LineSlidersDrawTheValueLineToTheirEnd)
{
    // Horizontal, 200 x 40 over -60..0 at -30: the value line from x 100 to 192 at y 24.
    const auto horizontal = slider ("input", juce::Slider::LinearHorizontal, -60, 0, -30, 200, 40);
    // The track runs from x 8 to 192 and -30 is half of the range, so the value line begins at 8 +
    // 92 = 100. Column 50 shows bare track and column 150 the line.
    EXPECT_EQ (horizontal.getPixelAt (50, 24), palette().track);
    EXPECT_GT (colourDistance (horizontal.getPixelAt (150, 24), palette().track), 60);

    // Vertical, 40 x 200 over -12..6 at 0: the value line from y 69.3 to 192.
    const auto vertical = slider ("band", juce::Slider::LinearVertical, -12, 6, 0, 40, 200);
    // 0 lies two thirds up the range from -12 to 6, and 192 - 184 * 2 / 3 = 69.3. Row 40 is
    // therefore above the line and row 150 on it.
    EXPECT_EQ (vertical.getPixelAt (20, 40), palette().track);
    EXPECT_GT (colourDistance (vertical.getPixelAt (20, 150), palette().track), 60);

    // Other styles draw nothing.
    const auto rotaryLinear = slider ("input", juce::Slider::TwoValueHorizontal, -60, 0, -30, 200, 40);
    EXPECT_TRUE (inkBounds (rotaryLinear, { 0, 0, 200, 40 }, ground()).isEmpty());
}

TEST_F (SliderTest, DisabledSlidersAreVeiledAndHoverAndPressBrighten)
{
    const auto veil = palette().surface.withAlpha ((juce::uint8) 0x66);
    // At value 0 the upper half is bare track, so row 50 shows the veil over the track colour
    // without the block.
    const auto disabled = slider ("fx_delay_mix", juce::Slider::LinearVertical, 0, 100, 0, 60, 200, false);
    EXPECT_COLOUR_NEAR (disabled.getPixelAt (10, 50), over (palette().track, veil), 1);

    // Hovered: the track lightens; pressed: the fill reaches full strength.
    const auto idle = slider ("fx_delay_mix", juce::Slider::LinearVertical, 0, 100, 0, 60, 200);
    // The look-and-feel takes its mouse state from this field, so hovering needs no real pointer.
    // The flags stay set for later sliders in the same case.
    lnf.mouse.over = true;
    const auto hovered = slider ("fx_delay_mix", juce::Slider::LinearVertical, 0, 100, 0, 60, 200);
    EXPECT_EQ (idle.getPixelAt (10, 50), palette().track);
    EXPECT_EQ (hovered.getPixelAt (10, 50), palette().trackHover);

    lnf.mouse.down = true;
    const auto pressed = slider ("fx_delay_mix", juce::Slider::LinearVertical, 0, 100, 0, 60, 200);
    // Row 150 lies in the block, which covers the lower half at value 0. Brightness is compared
    // with the idle picture, so the result does not depend on an exact shade.
    EXPECT_GT (pressed.getPixelAt (10, 150).getBrightness(), idle.getPixelAt (10, 150).getBrightness());

    // A disabled slider ignores the mouse.
    const auto disabledHovered = slider ("fx_delay_mix", juce::Slider::LinearVertical, 0, 100, 0, 60, 200, false);
    // Hover and press are both still set from above, and the picture must nevertheless equal the
    // one made before they were.
    EXPECT_TRUE (samePixels (disabledHovered, disabled));
}

//==============================================================================
// Knobs: 200 x 200, radius 75 around (100, 100), stroke 5.

juce::Point<int> onArc (float angle)
{
    // JUCE measures angles clockwise from twelve o'clock, so the top of the knob is 2 pi, about
    // 6.28. Rounding moves the point by half a unit at most per axis, which stays within the
    // stroke of 5.
    return juce::Point<float> (100.0f, 100.0f).getPointOnCircumference (75.0f, angle).roundToInt();
}

// The range runs from about 4.02 to 8.55 and is symmetrical about 6.28, so half of the value range
// points straight up.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f + 0.25f;   // a0 of JUCE's default rotary range
constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f - 0.25f;     // a1

TEST_F (SliderTest, KnobArcsPlainBipolarAndPointer)
{
    const auto rotary = juce::Slider::RotaryVerticalDrag;
    // The track is compared exactly while a value pixel has to be clearly different, so a blended
    // edge pixel satisfies neither check.
    const auto isTrack = [&] (const juce::Image& image, float angle)
    {
        const auto p = onArc (angle);
        return image.getPixelAt (p.x, p.y) == palette().track;
    };
    const auto isValue = [&] (const juce::Image& image, float angle)
    {
        const auto p = onArc (angle);
        return colourDistance (image.getPixelAt (p.x, p.y), palette().track) > 40;
    };

    // Plain: from the start to the value (the top at half range).
    const auto plain = slider ("tone_match_amount", rotary, 0, 100, 50, 200, 200);
    // At half range the arc ends at the top: angles 4.42 and 6.0 lie before it and 6.8 after it.
    EXPECT_TRUE (isValue (plain, startAngle + 0.4f));
    EXPECT_TRUE (isValue (plain, 6.0f));
    EXPECT_TRUE (isTrack (plain, 6.8f));

    // Bipolar: from the top either way; invisible at the centre value.
    const auto up = slider ("eqSlider_minimal", rotary, -12, 12, 12, 200, 200);
    // At +12 the arc covers the right side, where 7.2 lies, and leaves the left side at 5.4 bare.
    // At -12 the two are exchanged.
    EXPECT_TRUE (isValue (up, 7.2f));
    EXPECT_TRUE (isTrack (up, 5.4f));
    const auto downwards = slider ("eqSlider_minimal", rotary, -12, 12, -12, 200, 200);
    EXPECT_TRUE (isValue (downwards, 5.4f));
    EXPECT_TRUE (isTrack (downwards, 7.2f));
    const auto centre = slider ("eqSlider_minimal", rotary, -12, 12, 0, 200, 200);
    // The two angles lie about 0.18 on either side of the top, so even a short arc left at the
    // centre value would be noticed.
    EXPECT_TRUE (isTrack (centre, 6.1f));
    EXPECT_TRUE (isTrack (centre, 6.45f));

    // Pointer: a short arc inside the drawn range.
    const auto pointer = slider ("eq1_eq_q", rotary, 0, 10, 0, 200, 200);
    // At the lowest value the pointer stands at the start of the range: it covers the point 0.12
    // further on and has ended before 0.6.
    EXPECT_TRUE (isValue (pointer, startAngle + 0.12f));
    EXPECT_TRUE (isTrack (pointer, startAngle + 0.6f));

    // A disabled knob keeps its value arc, veils its track and mutes its text.
    const auto veiled = slider ("input_gain", rotary, -24, 24, -24, 200, 200, false);
    // Angle 7.5 is on the right side, which the value arc does not reach at the lowest value, so
    // the veiled track is seen by itself.
    const auto right = onArc (7.5f);
    EXPECT_COLOUR_NEAR (veiled.getPixelAt (right.x, right.y), over (palette().track, palette().surface.withAlpha ((juce::uint8) 0x66)), 1);
    EXPECT_COLOUR_NEAR (strongestInk (veiled, { 60, 80, 80, 40 }, ground()), palette().mutedKnob, 3);
    EXPECT_COLOUR_NEAR (strongestInk (slider ("input_gain", rotary, -24, 24, -24, 200, 200), { 60, 80, 80, 40 }, ground()),
                        palette().foreground, 3);
}

TEST_F (SliderTest, SwirlKnobsStackOctagonsWithoutTrack)
{
    const auto rotary = juce::Slider::RotaryVerticalDrag;
    const auto top = onArc (6.28f);

    const auto drive = slider ("preamp_drive", rotary, 0, 10, 5, 200, 200);
    // The top of the ring is where a plain or bipolar knob at half range would border on track;
    // here the track colour must not appear.
    EXPECT_NE (drive.getPixelAt (top.x, top.y), palette().track);
    EXPECT_FALSE (inkBounds (drive, { 0, 0, 40, 200 }, ground()).isEmpty());                         // the layers reach out
    EXPECT_COLOUR_NEAR (strongestInk (drive, { 80, 85, 40, 30 }, ground()), palette().primaryText, 4);  // "5.0"

    // The spread grows when hovered and when dragged.
    lnf.mouse.over = true;
    // The hover flag stays set when dragging is added, so the third picture shows that a drag
    // changes the spread beyond what hovering does.
    const auto hovered = slider ("preamp_drive", rotary, 0, 10, 5, 200, 200);
    lnf.mouse.dragging = true;
    const auto dragged = slider ("preamp_drive", rotary, 0, 10, 5, 200, 200);
    EXPECT_FALSE (samePixels (drive, hovered));
    EXPECT_FALSE (samePixels (hovered, dragged));

    // The tone stack shows its name in the display face until dragged, then its value.
    lnf.mouse = {};
    const auto name = slider ("tonestack_low", rotary, 0, 10, 5, 200, 200);
    // The value of 5 is the same in both pictures, so the change from caption to number comes from
    // the drag flag alone.
    lnf.mouse.dragging = true;
    const auto value = slider ("tonestack_low", rotary, 0, 10, 5, 200, 200);
    EXPECT_FALSE (samePixels (name, value));
    // The caption uses the label colour and the number the primary text colour, which tells the
    // two apart without reading the glyphs.
    EXPECT_COLOUR_NEAR (strongestInk (name, { 50, 70, 100, 60 }, ground()), palette().labelText, 4);
    EXPECT_COLOUR_NEAR (strongestInk (value, { 50, 70, 100, 60 }, ground()), palette().primaryText, 4);

    // The octaver draws no text and fades its knob with the value.
    lnf.mouse = {};
    // The fade is not linear over the range: a quarter of the way, at 10 of 40, the knob is
    // already at half opacity. At 0 it keeps a twentieth, so it never disappears.
    for (auto [v, alpha] : { std::pair { 0.0, 0.05f }, { 10.0, 0.5f }, { 40.0, 1.0f } })
    {
        // Called for its effect on the stored opacity; the image is not needed.
        slider ("octaver", rotary, 0, 40, v, 200, 200);
        // The tolerance is slightly more than one step of 1/255, because JUCE keeps a component's
        // opacity in eight bits.
        EXPECT_NEAR (lastAlpha, alpha, 0.005f) << v;
    }
}
}
