// Glommet's editor as a player sees it, headless: the looks' laws (octagon arcs, the Cyber
// layers, emblem and dot colours, the buttons chosen by name), the widgets under simulated
// mouse events, the sections' wiring to the parameters, and snapshots of the whole editor and
// of every section.
//
// Set NIMBRAL_SNAPSHOT_DIR to a folder to keep the snapshots as PNG files.

#include "products/glommet/tests/EditorFixture.h"
#include "tests/support/ParameterTreeHost.h"
#include "tests/support/Snapshots.h"

using namespace glommet;
using namespace glommet::test;
using nimbral::test::keepSnapshot;
using nimbral::test::MouseDriver;
using nimbral::test::nearlySameColour;
using nimbral::test::samePixels;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// In JUCE a rotary angle runs clockwise from the top, so the travel goes from lower left to lower
// right over 1.6 pi, 288 degrees. Its middle, 2.0 pi, points straight up, which is why proportion
// 0.5 ends or splits an arc at the top in the tests below.
const float defaultStart = 1.2f * pi, defaultEnd = 2.8f * pi;

juce::Colour entry (int index) { return SharedColours()[index]; }

/** A knob of the look at a proportion of its travel, painted alone. */
juce::Image paintKnob (juce::LookAndFeel& look, int size, float proportion)
{
    return nimbral::test::renderWith (size, size, [&] (juce::Graphics& g)
    {
        // The look needs a Slider reference, but the pointer position comes from the proportion
        // passed beside it. This slider keeps its default value, so a look that read the slider
        // instead would fail the tests that paint at 0, 0.5 and 1.
        juce::Slider slider;
        look.drawRotarySlider (g, 0, 0, size, size, proportion, defaultStart, defaultEnd, slider);
    });
}

// Reads the pixel in the middle of the arc's stroke at an angle, so that a colour test does not
// hit the antialiased edge. Angle 0 is the top, negative angles lie to the left of it and positive
// ones to the right.
juce::Colour pixelOnArc (const juce::Image& image, float angle)
{
    // Of this geometry just the centre, arc radius and thickness are used, so the proportion 0 and
    // the single tone given here do not matter. The image must hold one knob that fills it, as
    // paintKnob makes it.
    const auto k = OctagonKnobGeometry::of (0.0f, 0.0f, (float) image.getWidth(), (float) image.getHeight(), 0.0f, 0.0f,
                                            defaultStart, defaultEnd, false);
    const auto p = juce::Point<float> (k.centreX, k.centreY).getPointOnCircumference (k.arcRadius - 0.5f * k.thickness, angle);
    return image.getPixelAt ((int) p.x, (int) p.y);
}

// Builds the second press of a double click at the component's centre, with a click count of 2 and
// no drag. The tests hand it straight to mouseDoubleClick, so the handler runs at once, without a
// window or the message loop.
juce::MouseEvent doubleClickOn (juce::Component& c)
{
    const auto centre = c.getLocalBounds().toFloat().getCentre();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, centre, now, 2, false);
}

/** Every control lies inside its parent and every label's text inside its box and its
    parent (a caption's box may be wider than its panel; its centred text may not). */
void expectEverythingInsideAndReadable (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden child is skipped with its whole subtree: value labels that show while a knob is
        // touched may hold text that need not fit at rest.
        if (! child->isVisible())
            continue;
        // The traces nest with the recursion, so a failure prints the path from the outermost
        // parent down to the control at fault.
        SCOPED_TRACE (parent.getName() + " / " + child->getName() + " " + child->getBounds().toString());

        // A label is judged by its text and not by its box. For example, a box 140 wide at x = -20
        // in a parent 100 wide has its centre at 50; text 60 wide then runs from 20 to 80 and
        // passes, though the box sticks out on both sides.
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            const auto textWidth = label->getFont().getStringWidthFloat (label->getText());
            EXPECT_LE (textWidth, (float) label->getWidth() + 1.0f) << label->getText();

            const auto box = label->getBounds().toFloat();
            // Text without the left flag is taken as centred, so a right-justified label would be
            // measured in the wrong place. The allowance of one unit on each side absorbs rounding
            // of bounds and text widths.
            const auto left = label->getJustificationType().testFlags (juce::Justification::left)
                                  ? box.getX() : box.getCentreX() - 0.5f * textWidth;
            EXPECT_GE (left, -1.0f) << label->getText();
            EXPECT_LE (left + textWidth, (float) parent.getWidth() + 1.0f) << label->getText();
        }
        else
        {
            EXPECT_TRUE (parent.getLocalBounds().contains (child->getBounds()));
        }

        expectEverythingInsideAndReadable (*child);
    }
}
}

//==============================================================================
TEST (GlommetLook, TheColourTableAndFontSetAreOnePerProcess)
{
    // The handles are separate objects, so equal addresses behind them show that both reach the
    // same table. Editors open side by side depend on this sharing.
    SharedColours a, b;
    SharedFonts f, g;
    EXPECT_EQ (&a.get(), &b.get());
    EXPECT_EQ (&f.get(), &g.get());

    // Spot checks at both ends of the table. Entry 57 reads as a default Colour, which is fully
    // transparent, the same value that entry 2 holds on purpose.
    EXPECT_EQ (a[2], juce::Colour (0x00000000));
    EXPECT_EQ (a[6], juce::Colour (0xff0c0c0c));
    EXPECT_EQ (a[7], juce::Colour (0xff121212));
    EXPECT_EQ (a[56], juce::Colour (0xff008000));
    EXPECT_EQ (a[57], juce::Colour());

    // Font 0 the text face, 1-10 the display face, with their kerning.
    EXPECT_NE ((*f)[0].getTypefaceName(), (*f)[1].getTypefaceName());
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ ((*f)[i].getTypefaceName(), (*f)[1].getTypefaceName());
    // JUCE's extra kerning is a proportion of the font height: 0.2 at a height of 40 adds 8 units
    // after each character. Text widths, and so the label layout, change with it.
    EXPECT_FLOAT_EQ ((*f)[7].getExtraKerningFactor(), 0.2f);
    EXPECT_FLOAT_EQ ((*f)[8].getExtraKerningFactor(), 0.05f);
    EXPECT_FLOAT_EQ ((*f)[4].getExtraKerningFactor(), 0.0f);

    EXPECT_TRUE (SharedDrawings()->allParsed());
}

TEST (GlommetLook, OctagonKnobArcsFollowTheValueInOneOrTwoTones)
{
    // Single: nothing lit at the minimum; two-tone at the middle: a maroon quarter left of the
    // top and a red one right of it.
    const auto single0 = OctagonKnobGeometry::of (0, 0, 100, 100, 0, 0.0f, defaultStart, defaultEnd, false);
    ASSERT_EQ (single0.valueArcs.size(), 1u);
    // At the minimum the value arc is still in the list but has no length, so code that paints it
    // can rely on one entry being there.
    EXPECT_FLOAT_EQ (single0.valueArcs[0].from, single0.valueArcs[0].to);
    EXPECT_FLOAT_EQ (single0.diameter, 90.0f);
    // In a box of 100 the knob is 90 across, so its radius is 45 and the arc runs at 45 - 3.06 =
    // 41.94.
    EXPECT_FLOAT_EQ (single0.arcRadius, 45.0f - 3.06f);

    const auto twoTone = OctagonKnobGeometry::of (0, 0, 100, 100, 0, 0.5f, defaultStart, defaultEnd, true);
    ASSERT_EQ (twoTone.valueArcs.size(), 2u);
    const auto range = defaultEnd - defaultStart;
    // The geometry subtracts 6.28 and not the exact 2 pi. The difference of about 0.0032 is far
    // above the tolerance of 0.00001, so the literal has to stay the same here and in the
    // geometry. With a start of 3.7699 and a range of 5.0265, the maroon arc runs from about
    // -1.2535 to 0.0032 and the red one ends at about 1.2598.
    EXPECT_NEAR (twoTone.valueArcs[0].from, defaultStart + 0.25f * range - 6.28f, 1.0e-5f);
    EXPECT_NEAR (twoTone.valueArcs[0].to, defaultStart + 0.5f * range - 6.28f, 1.0e-5f);
    EXPECT_EQ (twoTone.valueArcs[0].colour, 11);
    EXPECT_NEAR (twoTone.valueArcs[1].to, defaultStart + 0.75f * range - 6.28f, 1.0e-5f);
    EXPECT_EQ (twoTone.valueArcs[1].colour, 9);

    NimbralBaseLookAndFeel base;
    NimbralBlenderLookAndFeel blender;
    // The top is half way along the travel, so at the minimum it shows the unlit track, colour 16,
    // and at full travel the lit arc, colour 9.
    const auto atMinimum = paintKnob (base, 200, 0.0f);
    EXPECT_TRUE (nearlySameColour (pixelOnArc (atMinimum, 0.0f), entry (16)));
    const auto full = paintKnob (base, 200, 1.0f);
    EXPECT_TRUE (nearlySameColour (pixelOnArc (full, 0.0f), entry (9)));

    const auto middle = paintKnob (blender, 200, 0.5f);
    // The three angles fall in three different zones of the two-tone arc at 0.5: -0.3 is in the
    // maroon part, 0.3 in the red part, and -2.0 lies before the maroon part begins at about -1.25
    // but after the travel begins at about -2.51, so it shows the bare track.
    EXPECT_TRUE (nearlySameColour (pixelOnArc (middle, -0.3f), entry (11)));
    EXPECT_TRUE (nearlySameColour (pixelOnArc (middle, 0.3f), entry (9)));
    EXPECT_TRUE (nearlySameColour (pixelOnArc (middle, -2.0f), entry (16)));

    // Outside the octagon the mask shows the panel colour.
    EXPECT_TRUE (nearlySameColour (middle.getPixelAt (8, 8), entry (7)));
}

TEST (GlommetLook, CyberLayersTurnAtFiveSpeedsAndRedden)
{
    // Each layer has its own red at the start of the travel. The third, 101, is the brightest
    // there and is the value the painted image is checked against at the end of this test.
    const auto minimum = cyberLayers (defaultStart);
    const int redsAtMinimum[] { 67, 94, 101, 75, 56 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (minimum[(size_t) i].red, redsAtMinimum[i]) << i;
    EXPECT_EQ (cyberLayers (defaultEnd)[2].red, 237);

    const float insets[] { 6, 8, 12, 14, 16 };
    const float speeds[] { 0.2f, 0.5f, 1.0f / 3.0f, 0.75f, 0.95f };
    const float offsets[] { 70, 5, 15, 50, 30 };
    // An angle inside the travel, at which each speed gives a different turn. The first layer
    // comes to 0.2 * 5 + 70 = 71, the second to 0.5 * 5 + 5 = 7.5 and the fourth to 0.75 * 5 + 50
    // = 53.75.
    const auto a = 5.0f;
    const auto layers = cyberLayers (a);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ (layers[(size_t) i].inset, insets[i]);
        EXPECT_NEAR (layers[(size_t) i].rotation, speeds[i] * a + offsets[i], 1.0e-4f);
    }

    // Painted, the reddest ink is the reddest layer's (no arc, no pointer, no text).
    NimbralCyberLookAndFeel cyber;
    const auto image = paintKnob (cyber, 600, 0.0f);
    int reddest = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            EXPECT_EQ (c.getGreen(), 0);
            // Just opaque pixels count for the maximum. The colour of a partly covered edge pixel
            // is recovered from premultiplied values, and its rounding could put the red above
            // that of any layer.
            if (c.getAlpha() == 255)
                reddest = juce::jmax (reddest, (int) c.getRed());
        }
    EXPECT_EQ (reddest, 101);
}

TEST (GlommetLook, DrawingsAreRecolouredInPlaceWithTheSamePixelsAsAFreshCopy)
{
    NimbralGlommetIconLookAndFeel emblem;
    // The order matters: the same look paints dark, then bright, then dark again. If recolouring
    // lost track of the colours now in the drawing, the third image would keep some of the bright
    // paint and differ from the first.
    const auto first = paintKnob (emblem, 240, 0.0f);
    const auto bright = paintKnob (emblem, 240, 1.0f);
    const auto again = paintKnob (emblem, 240, 0.0f);
    EXPECT_TRUE (samePixels (first, again));
    EXPECT_FALSE (samePixels (first, bright));

    // What a freshly parsed and recoloured drawing paints.
    SharedDrawings drawings;
    const auto fresh = nimbral::test::renderWith (240, 240, [&] (juce::Graphics& g)
    {
        drawOctagonKnob (g, 0, 0, 240, 240, 0.012f * 240.0f, 0.0f, defaultStart, defaultEnd, false);
        // The copy keeps the shared drawing untouched. The three replacements can run in any
        // order, because no new colour equals a colour that another call looks for; a change to
        // these values has to keep that true, or one call would recolour the result of another.
        auto copy = drawings->createCopy (Drawing::emblem);
        copy->replaceColour (juce::Colour (0xff1e1e1c), juce::Colour (0xff373737));
        copy->replaceColour (juce::Colours::white, juce::Colour (0xffe6e6e6));
        copy->replaceColour (juce::Colour (0xff00ff00), juce::Colour (0xff640000));
        drawFitted (g, *copy, { 4.0f, 0.0f, 232.0f, 220.0f });
    });
    EXPECT_TRUE (samePixels (first, fresh));

    // The ends of the eye's range: red 100 at the minimum, which is the colour the green was
    // replaced with above, and red 255 at the maximum.
    EXPECT_EQ (emblemEyeColour (0.0f), juce::Colour (0xff640000));
    EXPECT_EQ (emblemEyeColour (1.0f), juce::Colour (0xffff0000));
}

TEST (GlommetLook, DriveDotsAndPresetIconsFollowTheirNamesAndStates)
{
    struct Dot { const char* name; bool on, pressed, over; int colour; };
    // The states have a priority: on beats pressed, pressed beats hover, and hover beats idle. For
    // drive1 these are 50, 49, 48 and 47. In the on state each later dot lies 2 higher, up to 56
    // for drive4, and a name outside the four, such as drive7 or driveX, is coloured as drive4.
    const Dot dots[] = {
        { "drive1", true, false, false, 50 }, { "drive2", true, true, false, 52 }, { "drive3", true, false, false, 54 },
        { "drive4", true, false, false, 56 }, { "drive7", true, false, false, 56 }, { "drive7", false, true, false, 55 },
        { "drive1", false, true, true, 49 },  { "drive2", false, false, true, 48 }, { "drive3", false, false, false, 47 },
        { "driveX", true, false, false, 56 },
    };
    for (const auto& d : dots)
        EXPECT_EQ (driveDotColour (d.name, d.on, d.pressed, d.over), d.colour) << d.name;

    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::iconFor ("save"), Drawing::iconSave);
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::iconFor ("delete"), Drawing::iconDelete);
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::iconFor ("previous"), Drawing::iconPrevious);
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::iconFor ("next"), Drawing::iconNext);
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::iconFor ("anything"), Drawing::iconSave);
    // When the first flag is false the result is 15 with no second colour, even with both others
    // set. When it is true, the second flag wins over the third: all three set give 12 and 36, not
    // the 13 and 44 of the third alone. A -1 stands for no second colour.
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::stateColours (false, true, true), std::make_pair (15, -1));
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::stateColours (true, true, true), std::make_pair (12, 36));
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::stateColours (true, false, true), std::make_pair (13, 44));
    EXPECT_EQ (NimbralPresetButtonsLookAndFeel::stateColours (true, false, false), std::make_pair (14, -1));

    using Cut = NimbralCyberCustomLookAndFeel::Cut;
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::toggleCutFor ("M E L T"), Cut::topLeft);
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::toggleCutFor ("610"), Cut::topLeft);
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::toggleCutFor ("+"), Cut::bottomRight);
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::toggleCutFor ("B R U T E"), Cut::bottomRight);
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::toggleCutFor ("412"), Cut::none);
    // Toggles and text buttons have separate name rules: "+" is cut at the bottom right in both,
    // but "610" is cut at the top left as a toggle and not at all as a text button.
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::textButtonCutFor ("+"), Cut::bottomRight);
    EXPECT_EQ (NimbralCyberCustomLookAndFeel::textButtonCutFor ("610"), Cut::none);
}

TEST (GlommetLook, BaseToggleAndTextButtonsAreDrawnByTheirNames)
{
    NimbralBaseLookAndFeel look;
    const auto paintToggle = [&look] (const juce::String& name, bool on)
    {
        // The button has no parent and the look is called directly, with hover and pressed both
        // false. The picture therefore depends on the name and the toggle state alone.
        GlommetToggleButton button (name);
        button.setSize (100, 40);
        button.setToggleState (on, juce::dontSendNotification);
        return nimbral::test::renderWith (100, 40, [&] (juce::Graphics& g) { look.drawToggleButton (g, button, false, false); });
    };

    // "610" is a filled plate; "H O T" a rounded outline whose straight top edge starts near
    // the corner; the solo toggle a circle, clear there.
    const auto plate = paintToggle ("610", false);
    EXPECT_TRUE (nearlySameColour (plate.getPixelAt (3, 20), entry (45)));
    // Switching the plate on lays colour 19 over it at alpha 204 of 255, which is 80 percent, so
    // the plate colour still shows through and both entries affect the result.
    EXPECT_TRUE (nearlySameColour (paintToggle ("610", true).getPixelAt (3, 20), entry (45).overlaidWith (entry (19).withAlpha ((juce::uint8) 204))));

    const auto hot = paintToggle ("H O T", false);
    const auto solo = paintToggle ("treble_solo", false);
    EXPECT_EQ (hot.getPixelAt (1, 20).getAlpha(), 0);
    EXPECT_GT (hot.getPixelAt (14, 4).getAlpha(), 0);
    EXPECT_EQ (solo.getPixelAt (14, 4).getAlpha(), 0);
    EXPECT_GT (solo.getPixelAt (4, 20).getAlpha(), 0);

    // The on colours: dark red outline, red letter.
    const auto soloOn = paintToggle ("treble_solo", true);
    // The whole middle of the button is searched for its brightest pixel, because the exact pixels
    // a letter covers depend on the font rendering.
    EXPECT_EQ (nimbral::test::brightestPixel (soloOn, { 35, 8, 30, 24 }).getRed(), 255);

    // A disabled text button: colour 46, no hover overlay.
    GlommetTextButton disabled ("delete");
    disabled.setSize (100, 40);
    disabled.setEnabled (false);
    const auto image = nimbral::test::renderWith (100, 40, [&] (juce::Graphics& g)
    {
        // The hover flag is passed as true on purpose, to show that the disabled state wins over
        // it. The background colour passed is empty, so the colour found in the picture must come
        // from the table.
        look.drawButtonBackground (g, disabled, {}, true, false);
    });
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (3, 20), entry (46)));
}

//==============================================================================
TEST (GlommetWidgets, ValuesAreCutNotRoundedAndTypedNumbersMoveTheControl)
{
    // The digits are cut towards zero: 12.79 gives "12.7" where rounding would give "12.8". The
    // sign survives the cut, so -0.5 as a whole number reads "-0", and thousands get no separator.
    struct Case { float value; const char* whole; const char* oneDecimal; };
    const Case cases[] = { { 12.79f, "12", "12.7" }, { -0.5f, "-0", "-0.5" }, { 1000.0f, "1000", "1000.0" },
                           { 0.0f, "0", "0.0" }, { 19.99f, "19", "19.9" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (GlommetValueLabel::valueText (c.value, false), c.whole) << c.value;
        EXPECT_EQ (GlommetValueLabel::valueText (c.value, true), c.oneDecimal) << c.value;
    }

    NimbralKnob knob;
    knob.setRange (10.0, 20.0);
    GlommetValueLabel value (true);
    GlommetUnitLabel unit ("dB");
    connectValueLabels (knob, value, unit);
    // Setting the range has moved the knob from 0 up to its new minimum of 10, and connecting
    // writes that value into the label at once, before anything is turned.
    EXPECT_EQ (value.getText(), "10.0");

    struct Typed { const char* text; double result; };
    // The cases run one after another on the same knob. Text without a number ends at the minimum,
    // 10, and does not keep the 13.5 of the case before; 99 is limited to the maximum, 20.
    for (const auto& t : { Typed { "13.5 dB", 13.5 }, Typed { "no number", 10.0 }, Typed { "99", 20.0 }, Typed { " 12", 12.0 } })
    {
        value.setText (t.text, juce::sendNotificationSync);
        EXPECT_NEAR (knob.getValue(), t.result, 1.0e-9) << t.text;
        // The label is rewritten from the value the knob accepted, so "13.5 dB" becomes "13.5" and
        // "99" becomes "20.0". The unit has a label of its own and must not stay in the value's
        // text.
        EXPECT_EQ (value.getText(), GlommetValueLabel::valueText ((float) t.result, true));
    }

    // Turning the knob shows its value.
    knob.setValue (15.27, juce::sendNotificationSync);
    EXPECT_EQ (value.getText(), "15.2");
}

TEST (GlommetWidgets, DoubleClicksOpenTheValueAndOnlyAFaderWithAReturnValueResets)
{
    juce::Component parent;
    parent.setSize (400, 400);

    NimbralKnob knob;
    knob.setRange (0.0, 10.0);
    // The knob is given a return value so that the test can tell the two behaviours apart: a plain
    // JUCE slider would jump to 0 on the double click, while this one opens its value label and
    // stays at 7.
    knob.setDoubleClickReturnValue (true, 0.0);
    knob.setValue (7.0);
    GlommetValueLabel knobValue (true);
    for (auto* c : std::initializer_list<juce::Component*> { &knob, &knobValue })
        parent.addAndMakeVisible (*c);
    knob.setBounds (0, 0, 100, 100);
    knobValue.setBounds (0, 100, 100, 30);
    connectValueLabel (knob, knobValue);

    knob.mouseDoubleClick (doubleClickOn (knob));
    EXPECT_NE (knobValue.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (knob.getValue(), 7.0);
    // True discards the text in the open editor, so closing it cannot send a typed value to the
    // knob.
    knobValue.hideEditor (true);

    for (bool withReturnValue : { false, true })
    {
        // The fader and its labels live for one pass of the loop. A JUCE component leaves its
        // parent when it is destroyed, so the second pass starts without the first pass's
        // controls.
        NimbralFader fader;
        GlommetValueLabel faderValue (true);
        GlommetUnitLabel unit ("dB");
        for (auto* c : std::initializer_list<juce::Component*> { &fader, &faderValue, &unit })
            parent.addAndMakeVisible (*c);
        fader.setBounds (200, 0, 40, 300);
        faderValue.setBounds (200, 300, 100, 30);
        fader.setRange (-24.0, 0.0);
        fader.setValue (-6.0);
        if (withReturnValue)
            fader.setDoubleClickReturnValue (true, 0.0);
        connectValueLabels (fader, faderValue, unit);

        fader.mouseDoubleClick (doubleClickOn (fader));
        EXPECT_NE (faderValue.getCurrentTextEditor(), nullptr);
        // The value label opens in both passes; what differs is the fader's own value. With a
        // return value set it goes from -6 to 0, and without one it stays where it was.
        EXPECT_EQ (fader.getValue(), withReturnValue ? 0.0 : -6.0);
        faderValue.hideEditor (true);
    }
}

TEST (GlommetWidgets, UnitsSitBesideTheValueAndTheTightOneFurtherLeft)
{
    juce::Component parent;
    GlommetValueLabel value (false);
    value.setFont (SharedFonts()->withHeight (1, 40.0f));
    value.setBounds (0, 0, 200, 60);
    value.setValueText (50.0f);

    GlommetUnitLabel loose ("%"), tight ("%");
    // The flag has to be set before the label is placed, since the placement is compared right
    // afterwards and nothing places the label again.
    tight.tight = true;
    loose.placeBesideValueLabel (value);
    tight.placeBesideValueLabel (value);

    // The unit is 0.45 of the value's font height: 40 gives 18. The tight unit therefore sits 0.6
    // * 18 = 10.8 further left, and the loose one starts 0.1 * 18 = 1.8 before the end of the
    // text. The tolerance of 1 covers the rounding to whole coordinates.
    const auto h = 40.0f * 0.45f;
    EXPECT_NEAR (loose.getX() - tight.getX(), 0.6f * h, 1.0f);
    EXPECT_EQ (loose.getHeight(), (int) h);
    EXPECT_EQ (loose.getY(), (int) ((60.0f - 40.0f) * 0.5f));
    // Just right of the centred text.
    const auto textRight = 100.0f + 0.5f * value.getFont().getStringWidthFloat ("50");
    EXPECT_NEAR ((float) loose.getX(), textRight - 0.1f * h, 1.0f);
}

//==============================================================================
TEST (GlommetSections, PanelsFollowTheEditorsCornersOrTheirOwnAndCanPaintNothing)
{
    nimbral::test::ParameterTreeHost host ({});
    GlommetSection section (host.tree);
    section.setSize (200, 100);
    // With no parent the section falls back on a radius of its own, here 1 for a size of 200 by
    // 100. Once inside a parent it takes the radius from there: 8.6 equals 0.02 of the height of
    // 430, so that panels of different sizes have matching corners.
    EXPECT_FLOAT_EQ (section.cornerRadius(), 1.0f);

    juce::Component editor;
    editor.setSize (1000, 430);
    editor.addAndMakeVisible (section);
    EXPECT_FLOAT_EQ (section.cornerRadius(), 8.6f);

    // The rim: 1 unit of colour 6 by default, or as thick as asked, around the colour 7 panel.
    section.drawOutline = true;
    auto image = nimbral::test::renderComponent (section);
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (100, 0), entry (6)));
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (100, 2), entry (7)));
    // The rows checked lie on both sides of 12.9: row 11 is still rim and row 14 is panel. Row 12
    // is avoided because the rim covers just part of it.
    section.borderThickness = 12.9f;
    image = nimbral::test::renderComponent (section);
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (100, 11), entry (6)));
    EXPECT_TRUE (nearlySameColour (image.getPixelAt (100, 14), entry (7)));

    // The outline is still switched on here, so the empty picture shows that turning the
    // background off removes the rim as well as the panel.
    section.drawBackground = false;
    image = nimbral::test::renderComponent (section);
    EXPECT_EQ (nimbral::test::inkBounds (image, image.getBounds(), juce::Colours::transparentBlack, 0), juce::Rectangle<int>());
}

TEST (GlommetSections, TrebleButtonGroupsFollowTheirParametersAndTheCustomName)
{
    // The folder is emptied before the rig is built, so that user files left by another test
    // cannot take part.
    freshPresetsFolder();
    EditorRig rig;
    auto& treble = rig.editor->trebleSection;

    // Host automation of the drive model lights exactly its dot.
    rig.set ("driveModel", 3.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (treble.driveDots[(size_t) i]->getToggleState(), i == 2);

    // A dot click moves the parameter; clicking the lit one keeps it lit.
    MouseDriver (treble.drive4).click();
    rig.settle();
    EXPECT_EQ (rig.get ("driveModel"), 4.0f);
    MouseDriver (treble.drive4).click();
    EXPECT_TRUE (treble.drive4.getToggleState());

    // CUSTOM selects response 4 even with no user file.
    int selected = 0;
    // The wrapper records the number and then passes it on to the editor's own callback. Replacing
    // the callback without the call would cut the wiring under test. It captures locals by
    // reference, so it must not be called after this test ends.
    auto editorsCallback = treble.onImpulseResponseSelected;
    treble.onImpulseResponseSelected = [&] (int n) { selected = n; editorsCallback (n); };
    MouseDriver (treble.irCustom).click();
    rig.settle();
    EXPECT_EQ (selected, 4);
    EXPECT_EQ (rig.get ("iRValue"), 4.0f);
    EXPECT_EQ (rig.processor.chosenIR.load(), 4);
    MouseDriver (treble.ir412).click();
    rig.settle();
    EXPECT_EQ (selected, 2);
    EXPECT_TRUE (treble.ir412.getToggleState() && ! treble.irCustom.getToggleState());

    struct Name { const char* file; const char* shown; };
    // Just a final ".wav" in lower case is removed: "Bass.cab.wav" keeps its inner dot and
    // "Room.WAV" stays whole. An empty name brings the caption back to CUSTOM, so the button is
    // not left blank.
    for (const auto& n : { Name { "Bass.cab.wav", "Bass.cab" }, Name { "Room.WAV", "Room.WAV" }, Name { "", "CUSTOM" } })
    {
        treble.setCustomImpulseResponseName (n.file);
        EXPECT_EQ (treble.irCustom.getName(), n.shown);
    }

    // Without the parameters (a tree lacking them) the dots show nothing outside 1-4.
    nimbral::test::ParameterTreeHost empty ({});
    TrebleSection alone (empty.tree);
    // With no parameter behind the knob, the test sets it and calls the update by hand. 7 matches
    // none of the four dots, and the update must clear them all without indexing past the array.
    alone.driveModelKnob.setValue (7.0);
    alone.updateDriveModelButtons();
    for (auto* dot : alone.driveDots)
        EXPECT_FALSE (dot->getToggleState());

    // The column: "610" stops short of the solo toggle, "+" beside CUSTOM.
    const auto H = (float) treble.getHeight();
    EXPECT_NEAR (treble.ir412.getWidth() - treble.ir610.getWidth(), 0.09f * H, 1.0f);
    EXPECT_EQ (treble.loadButton.getY(), treble.irCustom.getY());
    EXPECT_GT (treble.loadButton.getX(), treble.irCustom.getRight());
    EXPECT_LT (treble.ir610.getRight(), treble.soloButton.getX());
}

TEST (GlommetSections, CaptionKnobsShowTheirValueOnlyWhileTouched)
{
    EditorRig rig;
    auto& e = *rig.editor;

    struct Case { NimbralKnob* knob; GlommetLabel* caption; GlommetValueLabel* value; };
    for (const auto& c : { Case { &e.trebleSection.lowKnob, &e.trebleSection.lowCaption, &e.trebleSection.lowValue },
                           Case { &e.bassSection.growlKnob, &e.bassSection.growlCaption, &e.bassSection.growlValue } })
    {
        SCOPED_TRACE (c.caption->getText());
        EXPECT_TRUE (c.caption->isVisible());
        EXPECT_FALSE (c.value->isVisible());

        MouseDriver mouse (*c.knob);
        const auto centre = c.knob->getLocalBounds().toFloat().getCentre();
        mouse.press (centre);
        // The drag goes 40 units up, which raises the value. The check that the value is above 0
        // proves that the drag reached the knob and that the label shows a moved value, not the
        // resting one.
        mouse.drag (centre.translated (0.0f, -40.0f));
        EXPECT_FALSE (c.caption->isVisible());
        EXPECT_TRUE (c.value->isVisible());
        EXPECT_EQ (c.value->getText(), GlommetValueLabel::valueText ((float) c.knob->getValue(), true));
        EXPECT_GT (c.knob->getValue(), 0.0);
        // The release brings the caption back at once, with no timer or message loop in between.
        // The two labels are swapped and not shown together.
        mouse.release (centre.translated (0.0f, -40.0f));
        EXPECT_TRUE (c.caption->isVisible());
        EXPECT_FALSE (c.value->isVisible());
    }

    // BASS always shows its value; the centre knob has none and ignores double clicks.
    EXPECT_TRUE (e.bassSection.bassValue.isVisible());
    // The gain is moved to 6 first so that a double click that reset the knob would show in the
    // parameter.
    rig.set ("glommetGain", 6.0f);
    e.centerSection.knob.mouseDoubleClick (doubleClickOn (e.centerSection.knob));
    EXPECT_EQ (rig.get ("glommetGain"), 6.0f);
}

TEST (GlommetSections, TypingIntoAFaderValueMovesItsParameterAndTheValuesSitAtTheFeet)
{
    EditorRig rig;
    auto& out = rig.editor->outputSection;

    // A synchronous text change stands for the player pressing return in the field. The number
    // then travels from label to fader to parameter, and the unit in the text is dropped on the
    // way.
    out.slamValue.setText ("-7.5 dB", juce::sendNotificationSync);
    rig.settle();
    EXPECT_NEAR (rig.get ("slam"), -7.5f, 1.0e-5f);
    EXPECT_NEAR (out.slamFader.getValue(), -7.5, 1.0e-5);

    // SLAM's value left of its fader's foot, OUT's right of its own, each with its unit after it.
    EXPECT_LT (out.slamValue.getBounds().getCentreX(), out.slamFader.getBounds().getCentreX());
    EXPECT_GT (out.outValue.getBounds().getCentreX(), out.outFader.getBounds().getCentreX());
    EXPECT_NEAR (out.slamValue.getBottom(), out.slamFader.getBottom(), 1);
    EXPECT_GT (out.slamUnit.getX(), out.slamValue.getBounds().getCentreX());
    EXPECT_GT (out.outUnit.getX(), out.outValue.getBounds().getCentreX());
    EXPECT_EQ (out.slamUnit.getText(), "dB");
}

TEST (GlommetSections, APresetOrStateLoadRefreshesEverySection)
{
    freshPresetsFolder();
    EditorRig rig;
    auto& e = *rig.editor;

    struct Slider { const char* id; juce::Slider* slider; };
    // Each control is paired with its parameter's id. The cabinet and drive model are in the list
    // too: their knobs hold the number that the button groups follow, so a new parameter with a
    // knob belongs here.
    const Slider sliders[] = {
        { "inputGain", &e.inputSection.inputKnob }, { "splitFrequency", &e.inputSection.xoverKnob },
        { "trebleGain", &e.trebleSection.driveKnob }, { "trebleMix", &e.trebleSection.mixKnob },
        { "driveModel", &e.trebleSection.driveModelKnob }, { "iRValue", &e.trebleSection.impulseResponseKnob },
        { "toneLow", &e.trebleSection.lowKnob }, { "toneMid", &e.trebleSection.midKnob }, { "toneHigh", &e.trebleSection.highKnob },
        { "bassGain", &e.bassSection.bassKnob }, { "bassGrowl", &e.bassSection.growlKnob }, { "blend", &e.outputSection.blendKnob },
        { "slam", &e.outputSection.slamFader }, { "outputLevel", &e.outputSection.outFader },
        { "glommetGain", &e.centerSection.knob },
    };
    struct Switch { const char* id; juce::Button* button; };
    const Switch switches[] = { { "hotDrive", &e.trebleSection.hotButton }, { "meltDrive", &e.trebleSection.meltButton },
                                { "bruteDrive", &e.trebleSection.bruteButton }, { "hQValue", &e.trebleSection.hqButton } };

    // Compares every listed control with the parameters as they are at the time of the call, so
    // the same check serves after each load. It shows agreement and not which values were loaded;
    // that is why the melt button and the preset name are checked separately.
    const auto expectShown = [&]
    {
        for (const auto& s : sliders)
            EXPECT_NEAR (s.slider->getValue(), rig.get (s.id), 1.0e-4) << s.id;
        for (const auto& s : switches)
            EXPECT_EQ (s.button->getToggleState(), rig.get (s.id) != 0.0f) << s.id;
        EXPECT_EQ (e.inputSection.inputValue.getText(), GlommetValueLabel::valueText (rig.get ("inputGain"), true));
        EXPECT_EQ (e.outputSection.slamValue.getText(), GlommetValueLabel::valueText (rig.get ("slam"), true));
        // Both numbers count from 1, so 1 is taken off for the array index: model 1 is dot 0. A
        // parameter value of 0 would wrap to a huge index.
        EXPECT_TRUE (e.trebleSection.driveDots[(size_t) (int) rig.get ("driveModel") - 1]->getToggleState());
        EXPECT_TRUE (e.trebleSection.impulseResponseButtons[(size_t) (int) rig.get ("iRValue") - 1]->getToggleState());
    };

    rig.choose (6);   // Alligator: melt on, model 1, response 2
    expectShown();
    EXPECT_TRUE (e.trebleSection.meltButton.getToggleState());

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    // A different preset is chosen between saving and restoring the state. Without this step the
    // restore would have nothing to change, and the checks would pass even if it did nothing.
    rig.choose (12);
    expectShown();

    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    // The editor's timer is called by hand, so the test does not depend on when it would next
    // fire. settle() then delivers posted events and waits for the cabinet to match the restored
    // parameter.
    e.timerCallback();
    rig.settle();
    expectShown();
    // The name comes back with the state, so the preset box shows the restored preset and not
    // number 12, chosen just before.
    EXPECT_EQ (rig.box().getText(), "Alligator");
}

//==============================================================================
TEST (GlommetEditorSnapshots, EveryControlIsPlacedDrawnAndShowsItsValueAtTwoSizes)
{
    for (int width : { 1200, 1700 })
    {
        SCOPED_TRACE (width);
        EditorRig rig (width);
        auto& e = *rig.editor;
        rig.set ("trebleGain", 12.3f);
        rig.set ("blend", 65.0f);
        rig.set ("glommetGain", 7.0f);
        rig.set ("hotDrive", 1.0f);
        rig.settle();

        const auto image = nimbral::test::renderComponent (e);
        keepSnapshot (image, "glommet_" + juce::String (width));
        // Guards against a blank or nearly blank render, which could still have the right size: no
        // single flat colour may cover 85 percent of the picture.
        EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.85);

        const std::pair<GlommetSection*, const char*> sections[] {
            { &e.inputSection, "input" }, { &e.trebleSection, "treble" }, { &e.bassSection, "bass" },
            { &e.outputSection, "output" }, { &e.centerSection, "centre" }, { &e.presetsSection, "presets" }
        };
        for (const auto& [section, name] : sections)
        {
            // The cut starts at the section's corner, so the bounds of its children, which are
            // relative to the section, can be used directly as areas of this part.
            const auto part = image.getClippedImage (section->getBounds());
            keepSnapshot (part, "glommet_" + juce::String (width) + "_" + name);

            // Every visible control has ink of its own over the panel.
            for (auto* child : section->getChildren())
            {
                // Labels are left to the text checks further down. A label may be visible and
                // empty, and then has no ink to find.
                if (! child->isVisible() || dynamic_cast<juce::Label*> (child) != nullptr)
                    continue;
                const auto area = child->getBounds();
                // Ink is whatever differs from colour 7, the panel's own colour. A control that is
                // placed but not painted would show the bare panel and give an empty area.
                EXPECT_FALSE (nimbral::test::inkBounds (part, area, entry (7)).isEmpty()) << child->getName() << " " << area.toString();
            }
        }

        // Starts at the editor itself, so the sections must lie inside the editor just as their
        // controls must lie inside the sections.
        expectEverythingInsideAndReadable (e);

        // The values shown are the parameters'.
        EXPECT_EQ (e.trebleSection.driveValue.getText(), "12.3");
        EXPECT_EQ (e.outputSection.blendValue.getText(), "65");
        EXPECT_TRUE (e.trebleSection.hotButton.getToggleState());
    }
}

TEST (GlommetEditorSnapshots, TwoEditorsShareTheTablesAndClosingOneLeavesTheOtherUnchanged)
{
    // Each rig has its own processor, so what the two editors share is the process-wide tables.
    // The second has another width, so sizes set for one editor would show up in the other.
    EditorRig first, second (1300);
    const auto before = nimbral::test::renderComponent (*second.editor);
    // Just the first editor is destroyed; its processor stays alive. Had that editor owned the
    // shared colours, fonts or drawings, the second could not paint the same picture afterwards.
    first.editor.reset();
    // Messages posted by the closing are delivered before the second picture is taken, so a late
    // effect on the remaining editor would show in the comparison.
    second.settle();
    const auto after = nimbral::test::renderComponent (*second.editor);
    EXPECT_TRUE (samePixels (before, after));
}
