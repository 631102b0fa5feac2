/*
 * Paints plates, knobs, faders, lamps, switches, fitted text and a logo into whatever
 * juce::Graphics the caller passes. Sizes are fractions of the given rectangle, mostly of its
 * shorter side, so a control keeps its proportions at any resolution. Each control is layered back
 * to front, shadow first and highlights or pointers last, so the order of the calls decides what
 * stays visible. Larger controls reuse smaller ones: a toggle switch is a plate, a lever and a
 * lamp, and a fader places its cap over a slot. The only state kept between calls is the set of
 * loaded typefaces; the graphics context is left with the last colour, gradient or font set.
 */
#include "tools/imagegen/Drawing.h"

#include "NimbralFonts.h"

#include <cmath>

namespace nimbral::imagegen
{
namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The first call loads all three weights, whichever one was asked for, and the static pointers
    // keep them alive for later calls.
    juce::Typeface::Ptr typefaceFor (Weight weight)
    {
        static const juce::Typeface::Ptr black = juce::Typeface::createSystemTypefaceFor (
            NimbralFonts::RobotoBlack_ttf, (size_t) NimbralFonts::RobotoBlack_ttfSize);
        static const juce::Typeface::Ptr medium = juce::Typeface::createSystemTypefaceFor (
            NimbralFonts::RobotoMedium_ttf, (size_t) NimbralFonts::RobotoMedium_ttfSize);
        static const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
            NimbralFonts::RobotoRegular_ttf, (size_t) NimbralFonts::RobotoRegular_ttfSize);

        // Regular leaves the switch by break, so the return below serves it and also any value
        // without a case of its own.
        switch (weight)
        {
            case Weight::black:   return black;
            case Weight::medium:  return medium;
            case Weight::regular: break;
        }

        return regular;
    }

    // Angles are in radians, clockwise from twelve o'clock, with y growing downwards.
    // Path::addCentredArc uses the same convention, which is why a knob's pointer meets the end of
    // its lit arc.
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    // A soft shadow under a shape: the shape offset down, blurred by layering.
    void dropShadow (juce::Graphics& g, const juce::Path& shape, float size)
    {
        // Blur and offset are whole pixels. A size of 4 gives a blur of 4 and a drop of 1 (4 *
        // 0.35 = 1.4, rounded). The lower limit of 1 is needed because DropShadow expects a
        // positive radius, while small shapes round to 0.
        juce::DropShadow (juce::Colours::black.withAlpha (0.55f), juce::jmax (1, juce::roundToInt (size)),
                          { 0, juce::roundToInt (size * 0.35f) })
            .drawForPath (g, shape);
    }
}

juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// Unlike dropShadow, blur, drop and opacity are set independently. Only the blur has a lower
// limit; a drop of 0 centres the shadow and a negative one casts it upwards.
void castShadow (juce::Graphics& g, const juce::Path& shape, float radius, float drop, float alpha)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, juce::roundToInt (radius)),
                      { 0, juce::roundToInt (drop) })
        .drawForPath (g, shape);
}

juce::Font font (Weight weight, float height, float extraKerning)
{
    juce::Font f (typefaceFor (weight));
    f.setHeight (height);
    // Extra kerning is a proportion of the font's height, so the spacing shrinks with the letters
    // when the height is reduced later.
    if (extraKerning != 0.0f)
        f.setExtraKerningFactor (extraKerning);
    return f;
}

// The area's height is the starting font height, and only text that is too wide gets smaller;
// short text is not enlarged to fill the width.
float drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Weight weight,
                      juce::Colour colour, float extraKerning, juce::Justification justification)
{
    auto f = font (weight, area.getHeight(), extraKerning);
    const auto width = f.getStringWidthFloat (text);

    // Width grows in proportion to height, so a single correction is enough: text 125 wide in an
    // area 100 wide and 20 high drops to a height of 16. Empty text measures 0 and does not reach
    // the division.
    if (width > area.getWidth() && width > 0.0f)
        f.setHeight (f.getHeight() * area.getWidth() / width);

    g.setColour (colour);
    g.setFont (f);
    g.drawText (text, area, justification, false);
    // Measured again after any shrinking, so callers can place something directly after the drawn
    // text, as drawMakerLogo does.
    return f.getStringWidthFloat (text);
}

void fillBackground (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom,
                     juce::uint32 seed, float grain)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
    g.fillRect (area);

    // Without grain the plain gradient is the whole result, and the tile is not built.
    if (grain <= 0.0f)
        return;

    // A tile of light and dark specks, repeated over the area.
    constexpr int tileSize = 128;
    juce::Image tile (juce::Image::ARGB, tileSize, tileSize, true, juce::SoftwareImageType());
    // The seed alone fixes the sequence, so equal seeds repeat the same specks. The values are
    // consumed row by row; swapping the loops or drawing another number in between changes the
    // pattern for every seed.
    juce::Random random ((juce::int64) seed);

    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x)
        {
            // Maps 0..1 to -1..1: the sign picks white or black and the size sets the opacity. A
            // random value of 0.75 gives 0.5, a white speck at half of grain. Grain should stay at
            // or below 1 to keep the alpha in range.
            const auto amount = random.nextFloat() * 2.0f - 1.0f;
            const auto speck = amount > 0.0f ? juce::Colours::white : juce::Colours::black;
            tile.setPixelAt (x, y, speck.withAlpha (std::abs (amount) * grain));
        }

    // The tiling starts at the context's origin, not at the area's corner, so areas filled with
    // the same seed continue one pattern across their shared edge.
    g.setTiledImageFill (tile, 0, 0, 1.0f);
    g.fillRect (area);
}

void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour face, float cornerRadius)
{
    juce::Path plate;
    plate.addRoundedRectangle (area, cornerRadius);
    // The shadow follows the shorter side: a 200 x 50 plate gets a size of 2. It has to come
    // before the fill, which covers the part lying under the plate.
    dropShadow (g, plate, juce::jmin (area.getWidth(), area.getHeight()) * 0.04f);

    g.setGradientFill (juce::ColourGradient::vertical (face.brighter (0.12f), area.getY(),
                                                       face.darker (0.18f), area.getBottom()));
    g.fillPath (plate);

    // Light catches the top edge.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.18f), area.getY(),
                                                       juce::Colours::transparentWhite, area.getY() + cornerRadius * 2.0f));
    // The highlight gradient is already transparent two corner radii below the top, so although
    // the whole outline is stroked, only its upper part shows. The stroke is centred on the
    // outline, so half its width falls outside the area.
    g.strokePath (plate, juce::PathStrokeType (juce::jmax (1.0f, cornerRadius * 0.12f)));
}

// Everything is measured from half the shorter side. For a 100 pixel square, the body reaches a
// radius of 36, the scale runs at 43 with a width of 2.75, and the ticks lie from 46.5 to 49.5, so
// the rings do not touch.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> square, float proportion, const KnobStyle& style)
{
    proportion = juce::jlimit (0.0f, 1.0f, proportion);
    const auto side = juce::jmin (square.getWidth(), square.getHeight());
    const auto centre = square.getCentre();
    const auto outer = side * 0.5f;
    const auto bodyRadius = outer * 0.72f;
    // Linear between the two end angles: from -2.4 to 2.4, a proportion of 0.75 points at 1.2. The
    // lit arc and the pointer both use this angle, and the clamp above keeps it within the scale.
    const auto angle = style.startAngle + proportion * (style.endAngle - style.startAngle);

    // Scale: a thin track, the travelled part lit, and tick marks outside it.
    const auto scaleRadius = outer * 0.86f;
    const auto scaleWidth = outer * 0.055f;
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, scaleRadius, scaleRadius, 0.0f, style.startAngle, style.endAngle, true);
    g.setColour (style.track);
    g.strokePath (track, juce::PathStrokeType (scaleWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // At proportion 0 the arc would start and end at the same angle, so there is nothing to light.
    if (style.valueArc && proportion > 0.0f)
    {
        juce::Path lit;
        lit.addCentredArc (centre.x, centre.y, scaleRadius, scaleRadius, 0.0f, style.startAngle, angle, true);
        g.setColour (style.arc);
        g.strokePath (lit, juce::PathStrokeType (scaleWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    for (int i = 0; i < style.ticks; ++i)
    {
        // The first and last ticks sit on the ends of the scale; with 11 ticks, number 5 is
        // exactly halfway. A single tick goes to the start angle, which also avoids dividing by
        // zero.
        const auto t = style.ticks > 1 ? (float) i / (float) (style.ticks - 1) : 0.0f;
        const auto a = style.startAngle + t * (style.endAngle - style.startAngle);
        // Raises the track's opacity so the thin ticks stand out. JUCE caps the result at fully
        // opaque, which is reached from a track alpha of 0.625.
        g.setColour (style.track.withMultipliedAlpha (1.6f));
        g.drawLine ({ onCircle (centre, outer * 0.93f, a), onCircle (centre, outer * 0.99f, a) }, outer * 0.03f);
    }

    // Body with its shadow, a rim lit from above and a slightly domed face.
    juce::Path body;
    body.addEllipse (juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre));
    dropShadow (g, body, bodyRadius * 0.18f);

    g.setGradientFill (juce::ColourGradient (style.rim.brighter (0.35f), centre.x, centre.y - bodyRadius,
                                             style.rim.darker (0.5f), centre.x, centre.y + bodyRadius, false));
    g.fillPath (body);

    // The face is smaller than the body, so a ring of the rim's gradient stays visible: about 5
    // pixels for a body radius of 36.
    const auto faceRadius = bodyRadius * 0.86f;
    g.setGradientFill (juce::ColourGradient (style.body.brighter (0.25f), centre.x - faceRadius * 0.4f, centre.y - faceRadius * 0.6f,
                                             style.body.darker (0.3f), centre.x + faceRadius * 0.5f, centre.y + faceRadius, true));
    g.fillEllipse (juce::Rectangle<float> (faceRadius * 2.0f, faceRadius * 2.0f).withCentre (centre));

    // Pointer: a rounded line from near the centre to the face's edge.
    g.setColour (style.pointer);
    g.drawLine ({ onCircle (centre, faceRadius * 0.28f, angle), onCircle (centre, faceRadius * 0.88f, angle) },
                juce::jmax (1.0f, faceRadius * 0.12f));
}

void drawFaderCap (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour cap, juce::Colour line)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, juce::jmin (area.getWidth(), area.getHeight()) * 0.18f);
    dropShadow (g, shape, area.getHeight() * 0.12f);

    g.setGradientFill (juce::ColourGradient::vertical (cap.brighter (0.3f), area.getY(), cap.darker (0.45f), area.getBottom()));
    g.fillPath (shape);

    // Ridges above and below the centre line.
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    const auto half = area.getWidth() * 0.36f;
    g.setColour (cap.darker (0.6f));
    for (auto offset : { -0.28f, 0.28f })
        g.drawLine (cx - half, cy + offset * area.getHeight(), cx + half, cy + offset * area.getHeight(),
                    juce::jmax (1.0f, area.getHeight() * 0.05f));

    g.setColour (line);
    g.drawLine (cx - half, cy, cx + half, cy, juce::jmax (1.0f, area.getHeight() * 0.07f));
}

void drawFader (juce::Graphics& g, juce::Rectangle<float> area, float proportion, const FaderStyle& style)
{
    proportion = juce::jlimit (0.0f, 1.0f, proportion);
    // The cap takes 16% of the height unless that would make it too tall for a narrow fader. In a
    // 40 x 200 area, 75% of the width wins, giving 30; travel then runs from 15 to 185, and the
    // cap stays inside the area at both ends.
    const auto capHeight = juce::jmin (area.getHeight() * 0.16f, area.getWidth() * 0.75f);
    const auto travelTop = area.getY() + capHeight * 0.5f;
    const auto travelBottom = area.getBottom() - capHeight * 0.5f;

    const auto slotWidth = juce::jmax (2.0f, area.getWidth() * 0.16f);
    g.setColour (style.slot);
    // The slot is one slot width longer than the travel, so the centres of its rounded ends lie
    // exactly on the two extreme cap positions.
    g.fillRoundedRectangle (juce::Rectangle<float> (slotWidth, travelBottom - travelTop + slotWidth)
                                .withCentre ({ area.getCentreX(), (travelTop + travelBottom) * 0.5f }),
                            slotWidth * 0.5f);

    // Screen y grows downwards, so the value is subtracted from the bottom: 0.25 on a travel from
    // 15 to 185 puts the cap's centre at 142.5, and 1 puts it at the top.
    const auto capCentreY = travelBottom - proportion * (travelBottom - travelTop);
    drawFaderCap (g, juce::Rectangle<float> (area.getWidth() * 0.92f, capHeight).withCentre ({ area.getCentreX(), capCentreY }),
                  style.cap, style.line);
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    const auto lens = juce::Rectangle<float> (side * 0.5f, side * 0.5f).withCentre (centre);

    if (lit)
    {
        // The glow fades to zero alpha exactly at the edge of the ellipse it fills, so no hard
        // outline appears. It spans the full side, twice the lens's diameter, and is painted first
        // so the lens covers its middle.
        juce::ColourGradient glow (colour.withAlpha (0.6f), centre.x, centre.y,
                                   colour.withAlpha (0.0f), centre.x + side * 0.5f, centre.y, true);
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (side, side).withCentre (centre));
    }

    g.setColour (juce::Colour (0xFF0C0D0F));
    g.fillEllipse (lens.expanded (side * 0.05f));

    // An unlit lamp keeps its hue but is dimmed and partly desaturated, so its colour can still be
    // told.
    const auto face = lit ? colour : colour.withMultipliedBrightness (0.3f).withMultipliedSaturation (0.6f);
    g.setGradientFill (juce::ColourGradient (face.brighter (lit ? 0.6f : 0.2f), centre.x - side * 0.08f, centre.y - side * 0.1f,
                                             face.darker (0.3f), centre.x + side * 0.25f, centre.y + side * 0.25f, true));
    g.fillEllipse (lens);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.25f));
    g.fillEllipse (juce::Rectangle<float> (side * 0.14f, side * 0.09f).withCentre ({ centre.x - side * 0.07f, centre.y - side * 0.12f }));
}

void drawToggleSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on, juce::Colour accent)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto bezel = juce::Rectangle<float> (side * 0.56f, side * 0.9f).withCentre (area.getCentre());
    drawPlate (g, bezel, colours::slate, bezel.getWidth() * 0.3f);

    const auto slot = bezel.reduced (bezel.getWidth() * 0.22f, bezel.getHeight() * 0.14f);
    g.setColour (juce::Colour (0xFF0C0D0F));
    g.fillRoundedRectangle (slot, slot.getWidth() * 0.5f);

    const auto leverHeight = slot.getHeight() * 0.55f;
    // On puts the lever against the slot's top, off against its bottom. It is 10% wider than the
    // slot, so it overlaps both edges.
    const auto lever = juce::Rectangle<float> (slot.getWidth() * 1.1f, leverHeight)
                           .withCentre ({ slot.getCentreX(), on ? slot.getY() + leverHeight * 0.5f
                                                                : slot.getBottom() - leverHeight * 0.5f });
    juce::Path leverShape;
    leverShape.addRoundedRectangle (lever, lever.getWidth() * 0.45f);
    dropShadow (g, leverShape, lever.getWidth() * 0.2f);
    g.setGradientFill (juce::ColourGradient::horizontal (colours::silver.brighter (0.3f), lever.getX(),
                                                         colours::silver.darker (0.5f), lever.getRight()));
    g.fillPath (leverShape);

    // A small lamp under the slot shows the state.
    const auto lampCentre = juce::Point<float> (bezel.getCentreX(), (slot.getBottom() + bezel.getBottom()) * 0.5f);
    // The lamp has to fit between the slot and the bezel's lower edge: for a side of 100 that gap
    // is 12.6 and the lamp, glow included, takes 11. Changing the slot's vertical inset changes
    // this gap.
    drawLed (g, juce::Rectangle<float> (side * 0.11f, side * 0.11f).withCentre (lampCentre), accent, on);
}

void drawFootSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool pressed)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    // Pressing is shown by three changes together: everything moves down by 2% of the side, the
    // shadow shrinks from 5% to 2%, and the cap darkens.
    const auto centre = area.getCentre().translated (0.0f, pressed ? side * 0.02f : 0.0f);

    juce::Path nut;
    // Turning the hexagon by 30 degrees puts flat edges at top and bottom and corners at left and
    // right. Its flats lie about 0.4 of the side from the centre, so the nut shows all round the
    // cap's 0.3.
    nut.addPolygon (centre, 6, side * 0.46f, pi / 6.0f);
    dropShadow (g, nut, side * (pressed ? 0.02f : 0.05f));
    g.setGradientFill (juce::ColourGradient::vertical (colours::silver.darker (0.1f), centre.y - side * 0.46f,
                                                       colours::steel.darker (0.3f), centre.y + side * 0.46f));
    g.fillPath (nut);

    const auto capRadius = side * 0.3f;
    const auto brightness = pressed ? 0.7f : 1.0f;
    g.setGradientFill (juce::ColourGradient (colours::ivory.withMultipliedBrightness (brightness), centre.x - capRadius * 0.4f, centre.y - capRadius * 0.5f,
                                             colours::steel.withMultipliedBrightness (brightness), centre.x + capRadius, centre.y + capRadius, true));
    g.fillEllipse (juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre));

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre), side * 0.015f);
}

void drawMakerLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour ink)
{
    // The mark: a rounded square holding a bold "N" whose diagonal is a rising wave crest.
    const auto h = area.getHeight();
    auto markArea = area.withWidth (h).reduced (h * 0.08f);
    const auto stroke = markArea.getWidth() * 0.13f;

    g.setColour (ink);
    // Inset by half of stroke, which is more than half the line's actual width, so the frame stays
    // within markArea.
    g.drawRoundedRectangle (markArea.reduced (stroke * 0.5f), markArea.getWidth() * 0.22f, stroke * 0.6f);

    const auto inner = markArea.reduced (markArea.getWidth() * 0.26f);
    juce::Path letter;
    // One continuous line: up the left stem, down to the lower right, then up the right stem. The
    // curve's control points are level with its ends, so it leaves and arrives horizontally.
    letter.startNewSubPath (inner.getBottomLeft());
    letter.lineTo (inner.getTopLeft());
    letter.cubicTo (inner.getX() + inner.getWidth() * 0.35f, inner.getY(),
                    inner.getX() + inner.getWidth() * 0.65f, inner.getBottom(),
                    inner.getRight(), inner.getBottom());
    letter.lineTo (inner.getTopRight());
    g.strokePath (letter, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The word mark: the name spaced wide in the black weight, the trade lighter after it.
    auto text = area.withTrimmedLeft (h * 1.15f);
    // The name may use at most 72% of the space beside the mark, which keeps room for the second
    // word. The mark occupies a square of side h, and the extra 0.15 h is the gap after it.
    const auto nameArea = text.withWidth (text.getWidth() * 0.72f).reduced (0.0f, h * 0.2f);
    const auto nameWidth = drawFittedText (g, "NIMBRAL", nameArea, Weight::black, ink, 0.22f, juce::Justification::centredLeft);
    // Advances by the width actually drawn, not by the reserved box: with h = 40 and a name 120
    // wide, the second word starts 130 from the text's left edge. The limit keeps it from moving
    // beyond the box plus the gap.
    text.removeFromLeft (juce::jmin (nameArea.getWidth(), nameWidth) + h * 0.25f);
    drawFittedText (g, "DSP", text.reduced (0.0f, h * 0.26f), Weight::regular, ink.withMultipliedAlpha (0.8f), 0.3f,
                    juce::Justification::centredLeft);
}
}
