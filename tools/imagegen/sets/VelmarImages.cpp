// Velmar's artwork: the picture of the unit (the editor's background), the film strips of its
// two knobs, its band faders and its two level meters, the four pictures of the standby
// switch, and the product logo of the about window.
//
// The editor stretches the background over its whole area and places each control at fixed
// proportions of its width w and height h = 0.397 w; the background is that editor at
// w = 1920, so the legends, scales and bezels drawn here sit exactly around the controls.
// The strips hold 101 frames; frame i shows i / 100 of the control's travel, and the scales
// mark each value where the frame that shows it points.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include <cmath>

using namespace nimbral::imagegen;

// This set's helpers have a namespace of their own: the sets are compiled together.
namespace velmar_image_set
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

//==============================================================================
// Where the editor puts its controls, on the 1920 x 762 picture.
constexpr float pictureWidth = 1920.0f, pictureHeight = 762.0f;
constexpr float heightToWidth = 0.397f;
// A length the editor gives in units of h but lays across: h at w = 1920.
constexpr float hAcross = heightToWidth * pictureWidth;

// The two meters mirror each other: the output one keeps the same 0.172 w margin, measured from
// the right edge to its right side, hence the subtracted width. At this size a meter is about
// 477.6 x 211.8 px and starts at x = 330.2 on the left or 1112.1 on the right.
juce::Rectangle<float> meterArea (bool output)
{
    const auto width = 2.254f * 0.278f * hAcross;
    const auto x = output ? pictureWidth - 0.172f * pictureWidth - width : 0.172f * pictureWidth;
    return { x, 0.069f * pictureHeight, width, 0.278f * pictureHeight };
}

// Mirrored in the same way as meterArea. Width comes from hAcross and height from pictureHeight,
// so the area is about 221.05 x 220.98 px, square for practical purposes; drawKnobScale takes its
// radii from the width alone.
juce::Rectangle<float> knobArea (bool output)
{
    const auto size = 0.29f * hAcross;
    const auto x = output ? pictureWidth - 0.039f * pictureWidth - size : 0.039f * pictureWidth;
    return { x, 0.509f * pictureHeight, size, 0.29f * pictureHeight };
}

juce::Rectangle<float> standbyArea()
{
    return { 0.0785f * pictureWidth, 0.0945f * pictureHeight, 0.576f * 0.155f * hAcross, 0.155f * pictureHeight };
}

constexpr int numBands = 10;

// Bands run from 0 to numBands - 1 and share one top edge and one height, so code that needs just
// a y position may ask for band 0. The left edges are 125.2 px apart, from 382.1 for band 0 to
// 1508.7 for band 9.
juce::Rectangle<float> faderArea (int band)
{
    const auto width = 0.0155f * pictureWidth;
    // The height hangs on the fader's width: 9.667 x 29.76 = 287.7 px measured across, which the
    // last factor converts to the picture's vertical scale, 287.6 px. The same ratio gives the
    // strip frame its 30 x 290.
    return { 0.199f * pictureWidth + (float) band * 0.0652f * pictureWidth, 0.475f * pictureHeight,
             width, 9.667f * width * pictureHeight / hAcross };
}

/** The header's height: the ABOUT button sits in it. */
constexpr float headerHeight = 0.045f * pictureHeight;

//==============================================================================
// Frames: sizes, counts, and which frame shows a value.
constexpr int frameCount = 101;
// These sizes follow the areas above, rounded near their size at w = 1920. The knob is drawn in
// fractions of its frame and can be resized here alone. The fader cap, the meter dial and the
// standby lever use fixed pixel lengths, so a new size for one of them also needs new numbers in
// its drawing function.
constexpr int knobFrameSize = 220;
constexpr int faderFrameWidth = 30, faderFrameHeight = 290;
constexpr int meterFrameWidth = 478, meterFrameHeight = 212;
constexpr int standbyWidth = 68, standbyHeight = 118;

/** The proportion (frame index / 100) of the frame that shows a position of the travel
    (0..1): the editor shows frame floor(position x 101), at most 100. A mark sits where the
    frame points at the middle of the values it stands for. */
float markProportion (float position)
{
    // Frame i covers positions i / 101 to (i + 1) / 101, whose middle is (i + 0.5) / 101; solving
    // for i / 100 gives this formula. Position 0.5 stays 0.5 and 0.25 becomes (25.25 - 0.5) / 100
    // = 0.2475. The ends come out at -0.005 and 1.005, which the limit brings back to 0 and 1.
    return juce::jlimit (0.0f, 1.0f, (position * (float) frameCount - 0.5f) / (float) (frameCount - 1));
}

// Knob travel: from seven to five o'clock, radians clockwise from twelve.
constexpr float knobStartAngle = pi * 1.25f, knobEndAngle = pi * 2.75f;

// The end angle is deliberately beyond a full turn, so that plain interpolation runs clockwise
// over the top: 225 degrees at 0, 360 (straight up) at 0.5 and 495 at 1. Wrapping the end to 135
// degrees would send the pointer the other way, through the bottom.
float knobAngle (float proportion)
{
    return knobStartAngle + proportion * (knobEndAngle - knobStartAngle);
}

// Fader travel inside a frame: the cap's centre from 15 px below the top to 15 px above the
// bottom (the slider's own mouse travel is inset by about as much).
constexpr float faderCapHeight = 30.0f, faderCapMargin = 15.0f;

// Serves both the strips and the background. In a 290 px frame the scale is 1 and the centre runs
// from 275 at proportion 0 up to 15 at proportion 1, y growing downwards. On the background the
// fader is 287.6 px high, so the travel shrinks by 0.992 and the ticks still meet the stretched
// cap.
float faderCapCentre (juce::Rectangle<float> frame, float proportion)
{
    const auto scale = frame.getHeight() / (float) faderFrameHeight;
    return frame.getY() + scale * (faderCapMargin + (1.0f - proportion) * ((float) faderFrameHeight - 2.0f * faderCapMargin));
}

/** The meter's law: a linear peak within -22..+3 dB, bent so that 0 dB reads at about three
    quarters of the scale; gives the position on the travel (0..1). */
float meterPosition (float decibels)
{
    // The limits are the linear values of -22 and +3 dB. Clamping first keeps n within 0..1, so
    // levels beyond the scale rest at its ends and neither power below gets a negative base, which
    // would give NaN.
    constexpr float minimum = 0.0794f, maximum = 1.4125f;
    const auto level = juce::jlimit (minimum, maximum, std::pow (10.0f, decibels * 0.05f));
    const auto n = (level - minimum) / (maximum - minimum);
    // Both branches give 0.6 at n = 0.6, so the needle has no jump there; a change to that knee
    // must be made in all its places. For 0 dB, n = 0.9206 / 1.3331 = 0.691, and the upper branch
    // gives 0.6 + 0.4 x 0.226^0.725 = 0.736.
    return n >= 0.6f ? 0.6f + 0.4f * std::pow ((n - 0.6f) / 0.4f, 0.725f)
                     : 0.6f * std::pow (n / 0.6f, 1.25f);
}

// The meter strips: frames 0-34, 35-69 and 70-100 of the scale.
struct MeterStrip
{
    // firstFrame is an index on the whole scale of 101 frames, and frames is the number of them
    // held by this strip.
    int firstFrame, frames;
};

// The strips must follow on without gap or overlap and add up to frameCount: 35 + 35 + 31 = 101.
// Otherwise a needle position would be missing or doubled, or the last frame would not reach full
// scale.
constexpr MeterStrip meterStrips[] = { { 0, 35 }, { 35, 35 }, { 70, 31 } };

//==============================================================================
// Colours of the unit.
namespace unit
{
    const juce::Colour faceTop     { 0xFF34373C };
    const juce::Colour faceBottom  { 0xFF202226 };
    const juce::Colour recess      { 0xFF16171A };
    const juce::Colour legend      { 0xFFE9E4D6 };
    const juce::Colour dimLegend   { 0xFF9C988E };
    const juce::Colour driveRed    { 0xFFC62E28 };
    const juce::Colour outputBlue  { 0xFF2C6CBF };
    const juce::Colour faderWhite  { 0xFFDCDBD6 };
}

// Angles are radians clockwise from twelve o'clock, as in JUCE's arcs and in knobAngle, so the
// same angle can be given to a path's arc and to a tick drawn through this helper.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// Has to be called before the shape itself is filled, or the shadow would darken the shape. JUCE
// takes whole pixels for radius and offset and expects a radius above zero, hence the rounding and
// the lower limit of 1.
void shadowUnder (juce::Graphics& g, const juce::Path& shape, float radius, float drop, float alpha = 0.6f)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, juce::roundToInt (radius)),
                      { 0, juce::roundToInt (drop) })
        .drawForPath (g, shape);
}

void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, Weight weight = Weight::medium,
                 juce::Colour colour = unit::legend, float kerning = 0.12f,
                 juce::Justification justification = juce::Justification::centred)
{
    drawFittedText (g, text, area, weight, colour, kerning, justification);
}

/** A screw head seen from the front, slot turned by the angle. */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.expanded (radius * 0.18f).translated (0.0f, radius * 0.12f));
    g.setGradientFill (juce::ColourGradient (colours::silver.brighter (0.2f), centre.x - radius * 0.5f, centre.y - radius * 0.7f,
                                             colours::steel.darker (0.4f), centre.x + radius * 0.6f, centre.y + radius, true));
    g.fillEllipse (head);
    g.setColour (juce::Colour (0xFF1A1B1D));
    // The slot is one thick line through the centre, between two opposite points of a circle at
    // 0.72 of the radius, so its ends stay inside the head. For the 9 px screws of the background
    // it is about 13 px long and 2.5 px thick.
    g.drawLine ({ onCircle (centre, radius * 0.72f, slotAngle), onCircle (centre, radius * 0.72f, slotAngle + pi) },
                radius * 0.28f);
}

//==============================================================================
// Knobs.

void drawKnobFrame (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, juce::Colour cap)
{
    const auto centre = frame.getCentre();
    const auto side = frame.getWidth();
    const auto skirtRadius = side * 0.40f;
    const auto capRadius = side * 0.285f;
    const auto angle = knobAngle (proportion);

    juce::Path skirt;
    skirt.addEllipse (juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (centre));
    // In a 220 px frame the skirt's radius of 88, the blur of 13 and the drop of 8 add up to 109
    // of the 110 px below the centre. A larger skirt or shadow would meet the frame's edge.
    shadowUnder (g, skirt, side * 0.06f, side * 0.035f, 0.7f);

    // The skirt: a dark ring, lit from above, with knurls that turn with the knob.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF45484D), centre.x, centre.y - skirtRadius,
                                             juce::Colour (0xFF0E0F11), centre.x, centre.y + skirtRadius, false));
    g.fillPath (skirt);

    constexpr int knurls = 40;
    for (int k = 0; k < knurls; ++k)
    {
        // The knurls are 9 degrees apart and counted from the pointer's angle, which makes them
        // turn with it.
        const auto a = angle + (float) k * 2.0f * pi / (float) knurls;
        // Brightness follows the knurl's absolute direction, not its number: alpha is 0.15 at
        // twelve o'clock and 0.05 at six. A knurl therefore brightens as it turns towards the top,
        // in keeping with the light from above.
        const auto light = 0.05f + 0.10f * (0.5f + 0.5f * std::cos (a));
        g.setColour (juce::Colours::white.withAlpha (light));
        g.drawLine ({ onCircle (centre, skirtRadius * 0.86f, a), onCircle (centre, skirtRadius * 0.98f, a) }, side * 0.012f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // The ring is pulled in by 0.004 of the side, a little more than half its 0.006 stroke, so the
    // light edge lies wholly on the skirt and does not spill onto the background.
    g.drawEllipse (juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (centre).reduced (side * 0.004f),
                   side * 0.006f);

    // The pointer on the skirt.
    g.setColour (unit::legend);
    g.drawLine ({ onCircle (centre, capRadius * 1.04f, angle), onCircle (centre, skirtRadius * 0.97f, angle) }, side * 0.026f);

    // The cap: a coloured dome with a soft highlight from the top left.
    const auto capArea = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
    // A slightly larger, slightly lower dark disc goes under the cap. The cap covers all but its
    // rim, which remains as a contact shadow; it also covers the inner end of the skirt's pointer
    // if the two come to overlap.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (capArea.expanded (side * 0.012f).translated (0.0f, side * 0.01f));

    g.setGradientFill (juce::ColourGradient (cap.brighter (0.45f), centre.x - capRadius * 0.35f, centre.y - capRadius * 0.6f,
                                             cap.darker (0.6f), centre.x + capRadius * 0.55f, centre.y + capRadius * 0.95f, true));
    g.fillEllipse (capArea);

    g.setColour (cap.darker (0.8f).withAlpha (0.9f));
    g.drawEllipse (capArea.reduced (side * 0.003f), side * 0.008f);

    const auto highlight = juce::Rectangle<float> (capRadius * 1.15f, capRadius * 0.62f)
                               .withCentre (centre.translated (-capRadius * 0.12f, -capRadius * 0.48f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.42f), highlight.getCentreX(), highlight.getY(),
                                             juce::Colours::white.withAlpha (0.0f), highlight.getCentreX(), highlight.getBottom(), false));
    g.fillEllipse (highlight);

    // The pointer on the cap.
    g.setColour (unit::legend);
    // Uses the same angle as the pointer on the skirt, so the two lines read as one with a break
    // at the cap's edge. It comes after the highlight, which would otherwise wash it out near the
    // top.
    g.drawLine ({ onCircle (centre, capRadius * 0.30f, angle), onCircle (centre, capRadius * 0.90f, angle) }, side * 0.024f);
}

//==============================================================================
// Faders.

void drawFaderFrame (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, juce::Colour cap, juce::Colour line)
{
    const auto centreX = frame.getCentreX();

    // The slot the cap runs in.
    const auto slot = juce::Rectangle<float> (6.0f, frame.getHeight() - 2.0f * faderCapMargin + 10.0f)
                          .withCentre (frame.getCentre());
    g.setColour (juce::Colour (0xFF060607));
    g.fillRoundedRectangle (slot, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawLine (slot.getRight() - 0.5f, slot.getY() + 3.0f, slot.getRight() - 0.5f, slot.getBottom() - 3.0f, 1.0f);

    // faderCapMargin is half of faderCapHeight, so at full travel the cap's top lies exactly on
    // the frame's top edge (15 - 15 = 0), and its bottom on the bottom edge at zero. A taller cap
    // needs a larger margin, or it would leave the frame.
    const auto capArea = juce::Rectangle<float> (28.0f, faderCapHeight).withCentre ({ centreX, faderCapCentre (frame, proportion) });
    juce::Path body;
    body.addRoundedRectangle (capArea, 3.0f);
    shadowUnder (g, body, 5.0f, 3.0f, 0.75f);

    g.setGradientFill (juce::ColourGradient::vertical (cap.brighter (0.28f), capArea.getY(), cap.darker (0.45f), capArea.getBottom()));
    g.fillPath (body);

    // Grip ridges above and below the centre line, each a dark groove over a light edge.
    for (int r = 1; r <= 3; ++r)
        for (const auto side : { -1.0f, 1.0f })
        {
            // The grooves lie 3.6, 7.2 and 10.8 px from the centre. The outermost, with its light
            // edge 1 px lower, ends at 11.8 and so stays within the cap's half height of 15.
            const auto y = capArea.getCentreY() + side * (float) r * 3.6f;
            g.setColour (juce::Colours::black.withAlpha (0.30f));
            g.drawLine (capArea.getX() + 3.0f, y, capArea.getRight() - 3.0f, y, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.22f));
            g.drawLine (capArea.getX() + 3.0f, y + 1.0f, capArea.getRight() - 3.0f, y + 1.0f, 1.0f);
        }

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawLine (capArea.getX() + 2.0f, capArea.getY() + 0.75f, capArea.getRight() - 2.0f, capArea.getY() + 0.75f, 1.0f);

    g.setColour (line);
    // The mark across the middle is what is read against the scale, so it lies exactly on
    // faderCapCentre, the same height at which drawFaderScale puts its ticks.
    g.drawLine (capArea.getX() + 1.5f, capArea.getCentreY(), capArea.getRight() - 1.5f, capArea.getCentreY(), 2.2f);
}

//==============================================================================
// Level meters: a backlit needle meter whose pivot hides below the window.

struct MeterGeometry
{
    juce::Point<float> pivot;
    float scaleRadius, needleLength, halfSweep;

    explicit MeterGeometry (juce::Rectangle<float> frame)
        : pivot (frame.getCentreX(), frame.getY() + 300.0f),
          scaleRadius (228.0f), needleLength (254.0f), halfSweep (pi * 0.262f) {}

    // Proportion 0.5 is straight up; 0 and 1 lean about 47 degrees to the left and right. The
    // result is in onCircle's convention, so negative angles are left of the pivot.
    float angleFor (float proportion) const   { return -halfSweep + 2.0f * halfSweep * proportion; }
};

// Paints from back to front: face, scale, needle, cover, window shadow, glare. The lamp changes
// colours and the needle's shadow but no position, so the lit and unlit pictures of one frame
// match and the needle does not move when they are exchanged.
void drawMeterFrame (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, bool lit)
{
    const MeterGeometry geometry (frame);
    const auto& pivot = geometry.pivot;

    // The face: warm when the lamp is lit, a dull grey when it is not.
    const auto faceCentre = juce::Colour (lit ? 0xFFFCEDC4 : 0xFF5E594F);
    const auto faceEdge = juce::Colour (lit ? 0xFFD6AE62 : 0xFF3A3731);
    g.setGradientFill (juce::ColourGradient (faceCentre, frame.getCentreX(), frame.getY() + frame.getHeight() * 0.62f,
                                             faceEdge, frame.getX(), frame.getY(), true));
    g.fillRect (frame);

    const auto ink = juce::Colour (lit ? 0xFF1E1B16 : 0xFF1B1A17);
    const auto red = juce::Colour (lit ? 0xFFC8241C : 0xFF5A2A24);

    // The scale: a line from -20 to 0 dB, the red band from 0 to +3 dB, ticks and numbers.
    const auto zero = markProportion (meterPosition (0.0f));
    juce::Path blackArc, redArc;
    // The line starts at proportion 0, the -22 dB end of the law. The -20 mark falls at proportion
    // 0.001, about a tenth of a degree further on, so the two look like one point.
    blackArc.addCentredArc (pivot.x, pivot.y, geometry.scaleRadius, geometry.scaleRadius, 0.0f,
                            geometry.angleFor (0.0f), geometry.angleFor (zero), true);
    // The band is 9 px thick around a radius 4 px larger, so it spans 227.5 to 236.5 px and grows
    // outwards from the inner edge of the black line. Butt ends stop it exactly at 0 and +3 dB;
    // rounded ones would reach back past zero.
    redArc.addCentredArc (pivot.x, pivot.y, geometry.scaleRadius + 4.0f, geometry.scaleRadius + 4.0f, 0.0f,
                          geometry.angleFor (zero), geometry.angleFor (1.0f), true);
    g.setColour (ink);
    g.strokePath (blackArc, juce::PathStrokeType (2.0f));
    g.setColour (red);
    g.strokePath (redArc, juce::PathStrokeType (9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    struct Mark { float decibels; const char* text; bool major; };
    const Mark marks[] = { { -20.0f, "20", true }, { -10.0f, "10", true }, { -7.0f, "7", true }, { -5.0f, "5", true },
                           { -3.0f, "3", true }, { -2.0f, "2", false }, { -1.0f, "1", false }, { 0.0f, "0", true },
                           { 1.0f, "1", false }, { 2.0f, "2", false }, { 3.0f, "3", true } };

    for (const auto& mark : marks)
    {
        // A mark goes through the same law as a level and then through markProportion, to match
        // the frame shown. At -10 dB the position is 0.131: the mark stands at 0.127 and the level
        // picks frame 13, drawn at 0.13, so needle and tick agree to within half a frame.
        const auto angle = geometry.angleFor (markProportion (meterPosition (mark.decibels)));
        const auto colour = mark.decibels > 0.0f ? red : ink;
        const auto outer = geometry.scaleRadius + (mark.major ? 16.0f : 11.0f);
        g.setColour (colour);
        g.drawLine ({ onCircle (pivot, geometry.scaleRadius - 1.0f, angle), onCircle (pivot, outer, angle) }, mark.major ? 2.6f : 1.8f);

        const auto textCentre = onCircle (pivot, geometry.scaleRadius + 31.0f, angle);
        g.setFont (font (Weight::medium, mark.major ? 19.0f : 15.0f));
        g.drawText (mark.text, juce::Rectangle<float> (40.0f, 22.0f).withCentre (textCentre), juce::Justification::centred, false);
    }

    // Minor ticks between -20 and -10 dB.
    for (const auto decibels : { -15.0f, -12.0f })
    {
        const auto angle = geometry.angleFor (markProportion (meterPosition (decibels)));
        g.setColour (ink);
        g.drawLine ({ onCircle (pivot, geometry.scaleRadius - 1.0f, angle), onCircle (pivot, geometry.scaleRadius + 9.0f, angle) }, 1.6f);
    }

    g.setColour (ink);
    g.setFont (font (Weight::black, 22.0f, 0.1f));
    g.drawText ("-", juce::Rectangle<float> (30.0f, 26.0f).withCentre (onCircle (pivot, geometry.scaleRadius - 26.0f, geometry.angleFor (0.03f))),
                juce::Justification::centred, false);
    g.setColour (red);
    g.drawText ("+", juce::Rectangle<float> (30.0f, 26.0f).withCentre (onCircle (pivot, geometry.scaleRadius - 26.0f, geometry.angleFor (0.97f))),
                juce::Justification::centred, false);

    g.setColour (ink.withAlpha (0.85f));
    g.setFont (font (Weight::black, 26.0f, 0.2f));
    g.drawText ("dB", juce::Rectangle<float> (120.0f, 30.0f).withCentre ({ frame.getCentreX(), frame.getY() + 128.0f }),
                juce::Justification::centred, false);

    // The needle, with its shadow on the lit face.
    const auto angle = geometry.angleFor (proportion);
    const auto tip = onCircle (pivot, geometry.needleLength, angle);
    if (lit)
    {
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawLine ({ pivot.translated (5.0f, 4.0f), tip.translated (5.0f, 4.0f) }, 3.0f);
    }
    g.setColour (juce::Colour (0xFF15130F));
    // The needle is made of a thick lower and a thin upper piece. They overlap by 1 % of the
    // length, about 2.5 px, so that antialiasing leaves no gap at the joint.
    g.drawLine ({ pivot, onCircle (pivot, geometry.needleLength * 0.78f, angle) }, 3.0f);
    g.drawLine ({ onCircle (pivot, geometry.needleLength * 0.77f, angle), tip }, 1.8f);

    // The cover over the pivot along the bottom, and the inner shadow of the window.
    const auto cover = frame.withTop (frame.getBottom() - 34.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF2A2B2E), cover.getY(), juce::Colour (0xFF111214), cover.getBottom()));
    g.fillRect (cover);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (cover.getX(), cover.getY() + 0.5f, cover.getRight(), cover.getY() + 0.5f, 1.0f);

    // Eight nested outlines of 1 px fade from alpha 0.16 at the edge to 0.02 at the innermost,
    // which gives a soft shadow. More steps would need a smaller decrement, as a ninth would
    // already reach zero.
    for (int i = 0; i < 8; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.16f - 0.02f * (float) i));
        g.drawRect (frame.reduced ((float) i), 1.0f);
    }

    // A faint reflection on the glass.
    juce::Path glare;
    // The gradient reaches zero alpha at the same 0.42 of the height where the rectangle ends. The
    // two factors must stay equal, or a visible edge would cross the dial.
    glare.addRectangle (frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight() * 0.42f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (lit ? 0.16f : 0.07f), frame.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), frame.getY() + frame.getHeight() * 0.42f));
    g.fillPath (glare);
}

void addMeterStrip (nimbral::imagegen::ImageSet& set, const juce::String& fileName, const MeterStrip& strip, bool lit)
{
    // The index passed to the callback counts from the start of this strip, so firstFrame is added
    // and the sum divided by 100 as for a full strip: index 10 of the second strip draws 45 / 100.
    // The strip is captured by value, so the callback does not depend on the caller's reference.
    // The callback's last argument is ignored, as one strip covers just a part of the travel.
    set.strip (fileName, meterFrameWidth, meterFrameHeight, strip.frames,
               [strip, lit] (juce::Graphics& g, juce::Rectangle<float> frame, int index, float)
               {
                   drawMeterFrame (g, frame, (float) (strip.firstFrame + index) / (float) (frameCount - 1), lit);
               });
}

//==============================================================================
// The standby switch: a bat-handle toggle in a hex nut on a small plate; the lever up is on.

void drawStandby (juce::Graphics& g, juce::Rectangle<float> area, bool on, bool pressed)
{
    const auto plate = area.reduced (3.0f, 4.0f);
    drawPlate (g, plate, juce::Colour (0xFF26282C), 8.0f);

    const auto centre = plate.getCentre();
    juce::Path nut;
    // Turning the hexagon by a twelfth of a turn puts flats at the top and bottom and corners at
    // the sides, so the lever crosses a flat in both positions.
    nut.addPolygon (centre, 6, 19.0f, pi / 6.0f);
    shadowUnder (g, nut, 4.0f, 2.0f);
    g.setGradientFill (juce::ColourGradient::vertical (colours::silver.brighter (0.1f), centre.y - 19.0f,
                                                       colours::steel.darker (0.4f), centre.y + 19.0f));
    g.fillPath (nut);
    g.setGradientFill (juce::ColourGradient::vertical (colours::steel.darker (0.3f), centre.y - 11.0f,
                                                       colours::silver, centre.y + 11.0f));
    g.fillEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (centre));

    // Pressed, the lever is on its way to the other side: shorter, seen more end-on.
    const auto reach = pressed ? 26.0f : 42.0f;
    // y grows downwards, so -1 is up. A pressed picture keeps the side of the state it starts
    // from: on and pressed still points up.
    const auto direction = on ? -1.0f : 1.0f;
    const auto tip = centre.translated (0.0f, direction * reach);
    const auto tipRadius = pressed ? 9.5f : 8.5f;

    juce::Path lever;
    lever.startNewSubPath (centre.x - 5.0f, centre.y);
    lever.lineTo (tip.x - tipRadius * 0.75f, tip.y);
    lever.lineTo (tip.x + tipRadius * 0.75f, tip.y);
    lever.lineTo (centre.x + 5.0f, centre.y);
    lever.closeSubPath();
    lever.addEllipse (juce::Rectangle<float> (tipRadius * 2.0f, tipRadius * 2.0f).withCentre (tip));
    shadowUnder (g, lever, 5.0f, 4.0f, 0.7f);

    const auto brightness = pressed ? 0.8f : 1.0f;
    g.setGradientFill (juce::ColourGradient::horizontal (colours::ivory.withMultipliedBrightness (brightness), centre.x - tipRadius,
                                                         colours::steel.darker (0.3f).withMultipliedBrightness (brightness), centre.x + tipRadius));
    g.fillPath (lever);
    g.setColour (juce::Colours::white.withAlpha (0.55f * brightness));
    g.fillEllipse (juce::Rectangle<float> (tipRadius * 0.9f, tipRadius * 0.6f).withCentre (tip.translated (-tipRadius * 0.3f, -tipRadius * 0.35f)));
}

//==============================================================================
// The unit's face.

void drawFaderScale (juce::Graphics& g, int band)
{
    const auto fader = faderArea (band);
    const auto centreX = fader.getCentreX();

    for (int decibels = -12; decibels <= 12; decibels += 3)
    {
        const auto y = faderCapCentre (fader, markProportion ((float) (decibels + 12) / 24.0f));
        // C++ gives a negative remainder for negative numbers, but the test against zero still
        // holds: -6 % 6 is 0 and major, -9 % 6 is -3 and minor.
        const auto major = decibels % 6 == 0;
        const auto length = decibels == 0 ? 13.0f : (major ? 9.0f : 6.0f);
        g.setColour (decibels == 0 ? unit::legend : unit::dimLegend);
        for (const auto side : { -1.0f, 1.0f })
        {
            // Ticks start 19 px from the centre, 4 px outside the 30 px wide strip, so the fader
            // does not cover them. The longest, at 0 dB, ends 32 px out; the legends of the fader
            // bank count on that reach.
            const auto inner = centreX + side * 19.0f;
            g.drawLine (inner, y, inner + side * length, y, major ? 2.0f : 1.4f);
        }
    }
}

void drawKnobScale (juce::Graphics& g, juce::Rectangle<float> knob, float minimum, float maximum,
                    std::initializer_list<std::pair<float, const char*>> numbers, const char* caption)
{
    const auto centre = knob.getCentre();
    const auto side = knob.getWidth();

    // The 21 ticks divide the travel evenly and know nothing of the values; with 0..20 there is
    // one per unit. They begin at 0.445 of the side, outside the skirt's 0.40, so the knob leaves
    // them visible.
    for (int i = 0; i <= 20; ++i)
    {
        const auto angle = knobAngle (markProportion ((float) i / 20.0f));
        const auto major = i % 5 == 0;
        g.setColour (major ? unit::legend : unit::dimLegend);
        g.drawLine ({ onCircle (centre, side * 0.445f, angle), onCircle (centre, side * (major ? 0.50f : 0.485f), angle) },
                    major ? 3.0f : 1.8f);
    }

    for (const auto& [value, text] : numbers)
    {
        // Numbers are placed by value, independently of the ticks, and assume a linear knob;
        // minimum and maximum must differ. On the -48..6 scale, 0 lies at 48 / 54 = 0.889 of the
        // travel, proportion 0.893, about 106 degrees clockwise from the top.
        const auto angle = knobAngle (markProportion ((value - minimum) / (maximum - minimum)));
        const auto at = onCircle (centre, side * 0.585f, angle);
        drawLegend (g, text, juce::Rectangle<float> (56.0f, 22.0f).withCentre (at), Weight::medium, unit::legend, 0.02f);
    }

    drawLegend (g, caption, juce::Rectangle<float> (side, 30.0f).withCentre ({ centre.x, knob.getBottom() + 34.0f }),
                Weight::black, unit::legend, 0.32f);
}

void drawMeterBezel (juce::Graphics& g, juce::Rectangle<float> window, const char* caption)
{
    // The bezel stands 12 px outside the window. drawBackground repeats that 12 when it places the
    // name plate and the edges of the fader bank, so a new width must be changed there as well.
    const auto bezel = window.expanded (12.0f);
    juce::Path outline;
    outline.addRoundedRectangle (bezel, 10.0f);
    shadowUnder (g, outline, 10.0f, 5.0f, 0.75f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF5C6066), bezel.getY(), juce::Colour (0xFF15161A), bezel.getBottom()));
    g.fillPath (outline);
    // This gradient runs against the one of the outer frame, dark above and light below, so the
    // inner step looks sunk where the outer one looks raised.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF0B0C0E), bezel.getY(), juce::Colour (0xFF3A3D42), bezel.getBottom()));
    g.fillRoundedRectangle (window.expanded (5.0f), 5.0f);
    g.setColour (juce::Colours::black);
    // The black reaches 1 px beyond the window, so that rounding when the editor scales the meter
    // leaves a dark line at its edge and not a strip of the bezel.
    g.fillRect (window.expanded (1.0f));

    drawLegend (g, caption, juce::Rectangle<float> (window.getWidth(), 24.0f).withCentre ({ window.getCentreX(), bezel.getBottom() + 22.0f }),
                Weight::black, unit::legend, 0.45f);
}

/** Brushed metal: the gradient with a faint brightness per row, so that rows stay smooth
    (and the picture compresses well). */
void drawBrushedFace (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient::vertical (unit::faceTop, area.getY(), unit::faceBottom, area.getBottom()));
    g.fillRect (area);

    // The fixed seed makes the grain the same on each run, so the picture changes only when its
    // drawing does.
    juce::Random random (1920);
    for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
    {
        // The value lies in -1..1: the sign selects white or black and the size sets the alpha, at
        // most 0.035, so the grain averages out around the gradient.
        const auto amount = random.nextFloat() * 2.0f - 1.0f;
        g.setColour ((amount > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (amount) * 0.035f));
        g.fillRect (area.getX(), (float) y, area.getWidth(), 1.0f);
    }
}

// Most positions come from the area functions or are plain picture coordinates, not offsets into
// area, so the area must start at the origin and measure 1920 x 762. Later steps paint over
// earlier ones: the face comes first, and the recess before the scales and legends that lie on it.
void drawBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBrushedFace (g, area);

    // The header the ABOUT button sits in.
    const auto header = area.withHeight (headerHeight);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF121316), header.getY(), juce::Colour (0xFF1A1B1F), header.getBottom()));
    g.fillRect (header);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (header.getX(), header.getBottom(), header.getWidth(), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (header.getX(), header.getBottom() + 1.0f, header.getWidth(), 1.0f);

    // Rack screws near the corners.
    for (const auto x : { 26.0f, pictureWidth - 26.0f })
        for (const auto y : { 70.0f, pictureHeight - 40.0f })
            drawScrew (g, { x, y }, 9.0f, x < pictureWidth / 2.0f ? 0.6f : 2.2f);

    // Meters with their captions.
    drawMeterBezel (g, meterArea (false), "INPUT");
    drawMeterBezel (g, meterArea (true), "OUTPUT");

    // The name plate between the meters.
    const auto left = meterArea (false).getRight() + 12.0f, right = meterArea (true).getX() - 12.0f;
    const auto plateCentre = (left + right) * 0.5f;
    drawLegend (g, "VELMAR", { left + 16.0f, 88.0f, right - left - 32.0f, 58.0f }, Weight::black, unit::legend, 0.30f);
    g.setColour (unit::driveRed);
    g.fillRect (plateCentre - 70.0f, 156.0f, 140.0f, 3.0f);
    drawLegend (g, "GRAPHIC EQUALISER", { left + 20.0f, 170.0f, right - left - 40.0f, 19.0f }, Weight::medium, unit::dimLegend, 0.28f);
    drawLegend (g, "WITH DRIVE", { left + 20.0f, 194.0f, right - left - 40.0f, 19.0f }, Weight::medium, unit::dimLegend, 0.28f);

    // The standby switch's legends, and the maker's mark in the same place on the right.
    const auto standby = standbyArea();
    drawLegend (g, "ON", { standby.getX() - 30.0f, standby.getY() - 26.0f, standby.getWidth() + 60.0f, 20.0f }, Weight::black, unit::legend, 0.3f);
    drawLegend (g, "STANDBY", { standby.getX() - 40.0f, standby.getBottom() + 8.0f, standby.getWidth() + 80.0f, 20.0f },
                Weight::black, unit::legend, 0.3f);
    const auto knobRight = knobArea (true);
    // The mark takes its x from the output knob and its y from the switch. Its centre is then
    // 185.4 px from the right edge, against the switch's 184.7 px from the left, so the two
    // balance.
    drawMakerLogo (g, juce::Rectangle<float> (210.0f, 31.0f).withCentre ({ knobRight.getCentreX(), standby.getCentreY() }), unit::dimLegend);

    // The fader bank in its recess, with the dB legend at both ends and the bands below.
    const auto bankLeft = meterArea (false).getX() - 12.0f, bankRight = meterArea (true).getRight() + 12.0f;
    // The recess lines up with the outer edges of the two bezels. It adds 34 px above the faders
    // for the dB heading and 62 px below for the band names, and ends at about y = 711.6.
    const auto bank = juce::Rectangle<float> (bankLeft, faderArea (0).getY() - 34.0f, bankRight - bankLeft,
                                              faderArea (0).getHeight() + 34.0f + 62.0f);
    juce::Path recess;
    recess.addRoundedRectangle (bank, 12.0f);
    g.setGradientFill (juce::ColourGradient::vertical (unit::recess, bank.getY(), unit::recess.brighter (0.12f), bank.getBottom()));
    g.fillPath (recess);
    for (int i = 0; i < 6; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.22f - 0.035f * (float) i));
        g.drawRoundedRectangle (bank.reduced ((float) i), 12.0f, 1.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawLine (bank.getX() + 12.0f, bank.getBottom() + 0.5f, bank.getRight() - 12.0f, bank.getBottom() + 0.5f, 1.0f);

    // The order must match the band numbers of faderArea. Too few names would still compile and
    // leave null pointers at the end of the array.
    const char* const bandNames[numBands] = { "31", "63", "125", "250", "500", "1K", "2K", "4K", "8K", "16K" };
    for (int band = 0; band < numBands; ++band)
    {
        drawFaderScale (g, band);
        const auto fader = faderArea (band);
        // Band 5, the 1K one, is picked out in red here and again in drawProductLogo; the index is
        // written out in both places.
        drawLegend (g, bandNames[band], juce::Rectangle<float> (70.0f, 22.0f).withCentre ({ fader.getCentreX(), fader.getBottom() + 22.0f }),
                    Weight::black, band == 5 ? unit::driveRed.brighter (0.25f) : unit::legend, 0.12f);
    }

    // The dB legends at both ends keep clear of the outer faders' ticks.
    const auto first = faderArea (0), last = faderArea (numBands - 1);
    // The ticks reach 32 px from a fader's centre, 17 px past its edge, so this gap leaves about 7
    // px between tick and text.
    constexpr float legendGap = 24.0f;
    // y is the middle of the text, so a caller passes the height of the tick itself. The box fills
    // what remains between the recess's edge and the gap, about 36 px, and moves with the faders
    // if they are placed elsewhere.
    const auto leftLegend = [&] (float y) { return juce::Rectangle<float> (bank.getX() + 4.0f, y - 9.0f, first.getX() - legendGap - bank.getX() - 4.0f, 18.0f); };
    const auto rightLegend = [&] (float y) { return juce::Rectangle<float> (last.getRight() + legendGap, y - 9.0f, bank.getRight() - 4.0f - last.getRight() - legendGap, 18.0f); };

    for (const auto& [decibels, text] : { std::pair<int, const char*> { 12, "+12" }, { 6, "+6" }, { 0, "0" }, { -6, "-6" }, { -12, "-12" } })
    {
        // The first fader serves for both sides, as all bands share one top and height. The value
        // goes through the same steps as in drawFaderScale, so +12 lands at y = 376.8 beside its
        // tick.
        const auto y = faderCapCentre (first, markProportion ((float) (decibels + 12) / 24.0f));
        drawLegend (g, text, leftLegend (y), Weight::medium, unit::dimLegend, 0.02f, juce::Justification::centredRight);
        drawLegend (g, text, rightLegend (y), Weight::medium, unit::dimLegend, 0.02f, juce::Justification::centredLeft);
    }
    drawLegend (g, "dB", leftLegend (bank.getY() + 17.0f), Weight::black, unit::dimLegend, 0.1f, juce::Justification::centredRight);
    // Uses the same 22 px offset below the faders as the band names, which puts the unit on their
    // line.
    drawLegend (g, "Hz", leftLegend (first.getBottom() + 22.0f), Weight::black, unit::dimLegend, 0.1f, juce::Justification::centredRight);

    // The knobs' scales and captions.
    drawKnobScale (g, knobArea (false), 0.0f, 20.0f, { { 0.0f, "0" }, { 5.0f, "5" }, { 10.0f, "10" }, { 15.0f, "15" }, { 20.0f, "20" } },
                   "DRIVE");
    drawKnobScale (g, knobArea (true), -48.0f, 6.0f, { { -48.0f, "-48" }, { -36.0f, "-36" }, { -24.0f, "-24" }, { -12.0f, "-12" },
                                                      { 0.0f, "0" }, { 6.0f, "+6" } },
                   "OUTPUT");

    // A thin line along the bottom edge.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (area.getX(), area.getBottom() - 2.0f, area.getWidth(), 2.0f);
}

//==============================================================================
// The product logo: ten faders on a dark tile, the 1 kHz one red.

void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto tile = area.reduced (area.getWidth() * 0.04f);
    drawPlate (g, tile, juce::Colour (0xFF2A2C31), tile.getWidth() * 0.16f);

    const auto inner = tile.reduced (tile.getWidth() * 0.16f);
    // Heights of the caps as fractions of the field, counted from the bottom. They form a
    // decorative curve; values near 0 or 1 would push half a cap beyond the end of its slot.
    const float curve[numBands] = { 0.62f, 0.74f, 0.66f, 0.48f, 0.40f, 0.50f, 0.58f, 0.70f, 0.78f, 0.68f };
    const auto pitch = inner.getWidth() / (float) numBands;

    for (int band = 0; band < numBands; ++band)
    {
        // The half added to the band number centres each fader in its column, which leaves half a
        // pitch free at both sides.
        const auto x = inner.getX() + pitch * ((float) band + 0.5f);
        g.setColour (juce::Colour (0xFF0A0B0C));
        g.fillRoundedRectangle (juce::Rectangle<float> (pitch * 0.16f, inner.getHeight()).withCentre ({ x, inner.getCentreY() }), pitch * 0.08f);

        const auto y = inner.getBottom() - curve[band] * inner.getHeight();
        g.setColour (band == 5 ? unit::driveRed : unit::faderWhite);
        g.fillRoundedRectangle (juce::Rectangle<float> (pitch * 0.72f, pitch * 0.42f).withCentre ({ x, y }), pitch * 0.1f);
    }
}
}

NIMBRAL_IMAGE_SET (velmar)
{
    // The drawing function is passed directly, as its signature already fits; the pictures below
    // that need more arguments wrap theirs in a lambda.
    set.png ("background.png", (int) pictureWidth, (int) pictureHeight, drawBackground);

    set.png ("standby_on.png", standbyWidth, standbyHeight,
             [] (juce::Graphics& g, juce::Rectangle<float> area) { drawStandby (g, area, true, false); });
    set.png ("standby_off.png", standbyWidth, standbyHeight,
             [] (juce::Graphics& g, juce::Rectangle<float> area) { drawStandby (g, area, false, false); });
    // The two pressed pictures keep the lever on the side of the current state and differ from the
    // resting ones in its length, ball and brightness.
    set.png ("standby_on_down.png", standbyWidth, standbyHeight,
             [] (juce::Graphics& g, juce::Rectangle<float> area) { drawStandby (g, area, true, true); });
    set.png ("standby_off_down.png", standbyWidth, standbyHeight,
             [] (juce::Graphics& g, juce::Rectangle<float> area) { drawStandby (g, area, false, true); });

    // The callback receives the frame's index and its proportion of the travel; the knobs and
    // faders use the proportion alone. Both knob strips share one drawing function and differ in
    // the cap's colour.
    set.strip ("knob_red.png", knobFrameSize, knobFrameSize, frameCount,
               [] (juce::Graphics& g, juce::Rectangle<float> frame, int, float p) { drawKnobFrame (g, frame, p, unit::driveRed); });
    set.strip ("knob_blue.png", knobFrameSize, knobFrameSize, frameCount,
               [] (juce::Graphics& g, juce::Rectangle<float> frame, int, float p) { drawKnobFrame (g, frame, p, unit::outputBlue); });

    set.strip ("fader_red.png", faderFrameWidth, faderFrameHeight, frameCount,
               [] (juce::Graphics& g, juce::Rectangle<float> frame, int, float p)
               { drawFaderFrame (g, frame, p, unit::driveRed, unit::legend); });
    // The centre line is dark on the white cap and cream on the red one, since it has to stand out
    // from the cap to be read against the scale.
    set.strip ("fader_white.png", faderFrameWidth, faderFrameHeight, frameCount,
               [] (juce::Graphics& g, juce::Rectangle<float> frame, int, float p)
               { drawFaderFrame (g, frame, p, unit::faderWhite, juce::Colour (0xFF141414)); });

    // The lit and unlit strips are split at the same frames, so a frame has the same place in both
    // sets: frame 72 is index 2 of the third strip, with the lamp on or off.
    addMeterStrip (set, "meter_off_1.png", meterStrips[0], false);
    addMeterStrip (set, "meter_off_2.png", meterStrips[1], false);
    addMeterStrip (set, "meter_off_3.png", meterStrips[2], false);
    addMeterStrip (set, "meter_on_1.png", meterStrips[0], true);
    addMeterStrip (set, "meter_on_2.png", meterStrips[1], true);
    addMeterStrip (set, "meter_on_3.png", meterStrips[2], true);

    set.png ("plugin_logo.png", 400, 400, drawProductLogo);
}
} // namespace velmar_image_set
