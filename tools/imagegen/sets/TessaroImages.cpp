// Tessaro's artwork: the product emblem that sits under the central octaver knob, the maker's
// logo for dark and bright themes, the cabinet partner's badge, and the vector icons the
// look-and-feel recolours (expand and collapse chevrons, sun and moon of the theme switch,
// the octagon that the swirl knobs stack in layers).
//
// The emblem is a mosaic: an octagonal plate ringed with tesserae in warm copper tones with a
// "T" laid in ivory tiles. The central panel's emblem leaves a clear porthole in its lower left
// for the octaver knob (the "T" then sits on a cartouche at the upper right); the about
// window's logo is the whole plate with the "T" at its heart. It is drawn on a transparent ground in mid and dark
// tones with a light rim, so that it reads on the dark and on the bright theme alike. The
// icons are drawn in black: the look-and-feel replaces black by the colour it needs.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace nimbral::imagegen;

// This set's helpers have a namespace of their own: the sets are compiled together.
namespace tessaro_image_set
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

/** A regular octagon with flat top and bottom edges; vertex k at (2k + 1) pi / 8. */
juce::Point<float> octagonVertex (juce::Point<float> centre, float radius, int k)
{
    return onCircle (centre, radius, (2.0f * (float) k + 1.0f) * pi / 8.0f);
}

juce::Path octagon (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.startNewSubPath (octagonVertex (centre, radius, 0));
    for (int k = 1; k < 8; ++k)
        p.lineTo (octagonVertex (centre, radius, k));
    p.closeSubPath();
    return p;
}

/** The point at fraction t along edge k (vertex k to vertex k + 1) of an octagon. */
juce::Point<float> alongEdge (juce::Point<float> centre, float radius, int k, float t)
{
    const auto a = octagonVertex (centre, radius, k);
    const auto b = octagonVertex (centre, radius, (k + 1) % 8);
    return a + (b - a) * t;
}

juce::Path quad (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    p.lineTo (c);
    p.lineTo (d);
    p.closeSubPath();
    return p;
}

/** One glazed tile: its face in a gradient lit from the top, a thin highlight along the
    upper edge and a dark grout line around it. */
void drawTile (juce::Graphics& g, const juce::Path& tile, juce::Colour face, float grout)
{
    const auto bounds = tile.getBounds();
    g.setGradientFill (juce::ColourGradient (face.brighter (0.25f), bounds.getX(), bounds.getY(),
                                             face.darker (0.35f), bounds.getRight(), bounds.getBottom(), false));
    g.fillPath (tile);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.strokePath (tile, juce::PathStrokeType (grout * 0.35f));
    g.setColour (juce::Colour (0xFF0B0B0C).withAlpha (0.85f));
    g.strokePath (tile, juce::PathStrokeType (grout, juce::PathStrokeType::mitered));
}

/** The porthole the octaver knob shows through: a disc 0.75 of the emblem's size across, 0.01
    of the size from its left and bottom edges, as the central panel places its knob. */
struct KnobWindow
{
    juce::Point<float> centre;
    float radius;
};

KnobWindow knobWindowIn (juce::Rectangle<float> area)
{
    const auto size = area.getWidth();
    const auto radius = 0.375f * size;
    return { { area.getX() + 0.01f * size + radius, area.getBottom() - 0.01f * size - radius }, radius };
}

/** A "T" of ivory tiles, a bar of five over a stem of four, with a faint glow beneath. */
void drawTiledT (juce::Graphics& g, juce::Point<float> topCentre, float unit, float grout, juce::Colour glowColour,
                 juce::Random& random)
{
    const auto gap = grout * 1.2f;
    const juce::Colour ivory (0xFFF0EBDD);

    juce::Path glow;
    glow.addRectangle (topCentre.x - 2.5f * unit, topCentre.y, 5.0f * unit, unit);
    glow.addRectangle (topCentre.x - 0.5f * unit, topCentre.y + unit, unit, 4.0f * unit);
    juce::DropShadow (glowColour.withAlpha (0.45f), juce::roundToInt (unit * 0.9f), {}).drawForPath (g, glow);

    for (int i = 0; i < 5; ++i)
    {
        juce::Path tile;
        tile.addRectangle (topCentre.x + ((float) i - 2.5f) * unit + gap * 0.5f, topCentre.y + gap * 0.5f, unit - gap, unit - gap);
        drawTile (g, tile, ivory.withMultipliedBrightness (0.92f + 0.08f * random.nextFloat()), grout * 0.8f);
    }

    for (int i = 0; i < 4; ++i)
    {
        juce::Path tile;
        tile.addRectangle (topCentre.x - 0.5f * unit + gap * 0.5f, topCentre.y + (float) (i + 1) * unit + gap * 0.5f,
                           unit - gap, unit - gap);
        drawTile (g, tile, ivory.withMultipliedBrightness (0.88f - 0.04f * (float) i), grout * 0.8f);
    }
}

/** Leaves the graphics context drawing only outside the knob window's disc. */
void clipOutsideKnobWindow (juce::Graphics& g, juce::Rectangle<float> area, const KnobWindow& window)
{
    juce::Path outside;
    outside.addRectangle (area.expanded (area.getWidth()));
    outside.addEllipse (juce::Rectangle<float> (2.0f * window.radius, 2.0f * window.radius).withCentre (window.centre));
    outside.setUsingNonZeroWinding (false);
    g.reduceClipRegion (outside);
}

/** The product emblem. With a knob window (the central panel's picture) the plate leaves a
    clear disc in its lower left, rimmed by a thin steel bezel, and the "T" moves to the
    upper right; without one (the about window's logo) the "T" sits at the plate's heart. */
void drawEmblem (juce::Graphics& g, juce::Rectangle<float> area, bool withKnobWindow)
{
    const auto size = area.getWidth();
    const auto centre = area.getCentre();
    const auto outer = size * 0.47f;
    const auto grout = size * 0.006f;
    const auto window = knobWindowIn (area);

    {
        juce::Graphics::ScopedSaveState clip (g);
        // Everything of the plate stays outside the disc, its shadow included.
        if (withKnobWindow)
            clipOutsideKnobWindow (g, area, window);

        // Shadow and plate.
        const auto plate = octagon (centre, outer);
        juce::DropShadow (juce::Colours::black.withAlpha (0.55f), juce::roundToInt (size * 0.03f),
                          { 0, juce::roundToInt (size * 0.012f) }).drawForPath (g, plate);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3A3E43), centre.x, centre.y - outer,
                                                 juce::Colour (0xFF121315), centre.x, centre.y + outer, false));
        g.fillPath (plate);

        // A bevelled rim: light along the top edges, dark along the bottom.
        for (int k = 0; k < 8; ++k)
        {
            const auto mid = (alongEdge (centre, outer, k, 0.5f) - centre);
            const auto light = juce::jlimit (0.0f, 1.0f, 0.5f - 0.5f * mid.y / outer);
            juce::Path edge;
            edge.startNewSubPath (octagonVertex (centre, outer - size * 0.004f, k));
            edge.lineTo (octagonVertex (centre, outer - size * 0.004f, (k + 1) % 8));
            g.setColour (juce::Colours::white.withAlpha (0.08f + 0.5f * light * light));
            g.strokePath (edge, juce::PathStrokeType (size * 0.006f));
        }
    }

    juce::Random random (0x7e55a40);
    const juce::Colour copperDark (0xFF9A3F22), copper (0xFFC8642E), amber (0xFFE9A443);
    const float rows[] = { outer * 0.90f, outer * 0.78f, outer * 0.66f };

    {
        juce::Graphics::ScopedSaveState clip (g);
        if (withKnobWindow)
            clipOutsideKnobWindow (g, area, window);

        // The ring of tesserae: two rows, six tiles to an edge, copper shading round the ring.
        constexpr int tilesPerEdge = 6;
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 8; ++k)
                for (int i = 0; i < tilesPerEdge; ++i)
                {
                    const auto t0 = (float) i / (float) tilesPerEdge, t1 = (float) (i + 1) / (float) tilesPerEdge;
                    const auto tile = quad (alongEdge (centre, rows[row], k, t0), alongEdge (centre, rows[row], k, t1),
                                            alongEdge (centre, rows[row + 1], k, t1), alongEdge (centre, rows[row + 1], k, t0));

                    // Light from the top: tiles near twelve o'clock are the brightest amber.
                    const auto mid = alongEdge (centre, rows[row], k, 0.5f * (t0 + t1)) - centre;
                    const auto up = juce::jlimit (0.0f, 1.0f, 0.5f - 0.5f * mid.y / outer);
                    auto face = up > 0.5f ? copper.interpolatedWith (amber, (up - 0.5f) * 2.0f)
                                          : copperDark.interpolatedWith (copper, up * 2.0f);
                    face = face.withMultipliedBrightness (0.86f + 0.22f * random.nextFloat());
                    drawTile (g, tile, row == 0 ? face : face.darker (0.15f), grout);
                }

        // The recess inside the ring.
        const auto recess = octagon (centre, rows[2] - grout);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0E0F10), centre.x, centre.y - rows[2],
                                                 juce::Colour (0xFF26292D), centre.x, centre.y + rows[2], false));
        g.fillPath (recess);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (recess, juce::PathStrokeType (size * 0.004f));
    }

    if (! withKnobWindow)
    {
        const auto unit = size * 0.056f;
        drawTiledT (g, { centre.x, centre.y - 2.4f * unit }, unit, grout, amber, random);
        return;
    }

    // The bezel: a thin steel ring just outside the disc, lit from the top.
    const auto bezelWidth = 0.009f * size;
    const auto bezelRadius = window.radius + 0.5f * bezelWidth;
    juce::Path bezel;
    bezel.addEllipse (juce::Rectangle<float> (2.0f * bezelRadius, 2.0f * bezelRadius).withCentre (window.centre));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFD9DCE0), window.centre.x, window.centre.y - bezelRadius,
                                             juce::Colour (0xFF3C4045), window.centre.x, window.centre.y + bezelRadius, false));
    g.strokePath (bezel, juce::PathStrokeType (bezelWidth));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    juce::Path edge;
    edge.addEllipse (juce::Rectangle<float> (2.0f * (bezelRadius + 0.5f * bezelWidth), 2.0f * (bezelRadius + 0.5f * bezelWidth))
                         .withCentre (window.centre));
    g.strokePath (edge, juce::PathStrokeType (0.25f * bezelWidth));

    // The "T" on a dark cartouche in the free corner at the upper right.
    const auto unit = size * 0.026f;
    const juce::Point<float> mark { area.getX() + 0.735f * size, area.getY() + 0.195f * size };
    juce::Path cartouche;
    cartouche.addRoundedRectangle (juce::Rectangle<float> (6.6f * unit, 6.6f * unit).withCentre (mark.translated (0.0f, 2.5f * unit)),
                                   1.2f * unit);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), juce::roundToInt (unit), { 0, juce::roundToInt (0.3f * unit) })
        .drawForPath (g, cartouche);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A2D31), mark.x, mark.y - unit, juce::Colour (0xFF0E0F10),
                                             mark.x, mark.y + 6.0f * unit, false));
    g.fillPath (cartouche);
    g.setColour (amber.withAlpha (0.55f));
    g.strokePath (cartouche, juce::PathStrokeType (0.12f * unit));
    drawTiledT (g, mark, unit, grout * 0.5f, amber, random);
}

/** The cabinet partner's badge: a steel shield with a bold "B" and the name beneath. */
void drawPartnerBadge (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto w = area.getWidth();
    const auto shieldArea = juce::Rectangle<float> (w * 0.12f, w * 0.04f, w * 0.76f, area.getHeight() * 0.70f);

    juce::Path shield;
    const auto l = shieldArea.getX(), r = shieldArea.getRight(), t = shieldArea.getY(), b = shieldArea.getBottom();
    const auto cx = shieldArea.getCentreX(), corner = w * 0.06f;
    shield.startNewSubPath (l + corner, t);
    shield.lineTo (r - corner, t);
    shield.quadraticTo (r, t, r, t + corner);
    shield.lineTo (r, t + shieldArea.getHeight() * 0.45f);
    shield.cubicTo (r, t + shieldArea.getHeight() * 0.78f, cx + w * 0.12f, b - w * 0.05f, cx, b);
    shield.cubicTo (cx - w * 0.12f, b - w * 0.05f, l, t + shieldArea.getHeight() * 0.78f, l, t + shieldArea.getHeight() * 0.45f);
    shield.lineTo (l, t + corner);
    shield.quadraticTo (l, t, l + corner, t);
    shield.closeSubPath();

    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), juce::roundToInt (w * 0.03f), { 0, juce::roundToInt (w * 0.012f) })
        .drawForPath (g, shield);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFB4BAC0), cx, t, juce::Colour (0xFF575D64), cx, b, false));
    g.fillPath (shield);

    // An inner border line, inset from the edge.
    const auto inset = shield.createPathWithRoundedCorners (0.0f);
    g.setColour (juce::Colour (0xFF2B2E32).withAlpha (0.8f));
    g.strokePath (inset, juce::PathStrokeType (w * 0.012f),
                  juce::AffineTransform::scale (0.86f, 0.88f, cx, t + shieldArea.getHeight() * 0.46f));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (shield, juce::PathStrokeType (w * 0.006f));

    // The letter, engraved: a light edge below, the dark letter over it.
    const auto letterArea = shieldArea.reduced (shieldArea.getWidth() * 0.2f, shieldArea.getHeight() * 0.14f)
                                      .translated (0.0f, -shieldArea.getHeight() * 0.04f);
    drawFittedText (g, "B", letterArea.translated (0.0f, w * 0.006f), Weight::black, juce::Colours::white.withAlpha (0.4f));
    drawFittedText (g, "B", letterArea, Weight::black, juce::Colour (0xFF22252A));

    // The name under the shield.
    const auto nameArea = juce::Rectangle<float> (0.0f, area.getHeight() * 0.78f, w, area.getHeight() * 0.14f);
    drawFittedText (g, "BRENNIC", nameArea.reduced (w * 0.04f, 0.0f), Weight::black, juce::Colour (0xFF8C9299), 0.18f);
    drawFittedText (g, "CABINETS", nameArea.translated (0.0f, area.getHeight() * 0.12f).withHeight (area.getHeight() * 0.06f),
                    Weight::medium, juce::Colour (0xFF8C9299).withAlpha (0.85f), 0.5f);
}

//==============================================================================
// Vector icons. Shapes are written as polygons (closed, many points for round parts) so that
// every SVG reader draws them alike.

juce::String number (float v)
{
    return juce::String (v, 2);
}

juce::String polygon (const std::vector<juce::Point<float>>& points)
{
    juce::String d;
    for (size_t i = 0; i < points.size(); ++i)
        d << (i == 0 ? "M" : "L") << number (points[i].x) << " " << number (points[i].y) << " ";
    return d + "Z ";
}

std::vector<juce::Point<float>> circlePoints (juce::Point<float> centre, float radius, int count = 96)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < count; ++i)
        points.push_back (onCircle (centre, radius, 2.0f * pi * (float) i / (float) count));
    return points;
}

/** A stadium (a bar with round ends) from a to b. */
std::vector<juce::Point<float>> roundedBar (juce::Point<float> a, juce::Point<float> b, float halfWidth)
{
    const auto angle = a.getAngleToPoint (b);
    std::vector<juce::Point<float>> points;
    constexpr int perEnd = 16;
    for (int i = 0; i <= perEnd; ++i)
        points.push_back (onCircle (b, halfWidth, angle - pi * 0.5f + pi * (float) i / (float) perEnd));
    for (int i = 0; i <= perEnd; ++i)
        points.push_back (onCircle (a, halfWidth, angle + pi * 0.5f + pi * (float) i / (float) perEnd));
    return points;
}

juce::String svgDocument (const juce::String& viewBox, const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">" + body + "</svg>";
}

juce::String sunIcon()
{
    const juce::Point<float> c (243.47f, 243.47f);
    juce::String d = polygon (circlePoints (c, 118.0f));
    auto inner = circlePoints (c, 82.0f);
    std::reverse (inner.begin(), inner.end());
    d << polygon (inner);

    for (int ray = 0; ray < 8; ++ray)
    {
        const auto angle = (float) ray * pi / 4.0f;
        d << polygon (roundedBar (onCircle (c, 166.0f, angle), onCircle (c, 214.0f, angle), 19.0f));
    }

    return svgDocument ("0 0 486.94 486.94", "<path fill=\"#000000\" fill-rule=\"evenodd\" d=\"" + d.trim() + "\"/>");
}

/** The points of a circle that pass a test, as one run: the list starts after its one gap. */
std::vector<juce::Point<float>> arcWhere (juce::Point<float> centre, float radius,
                                          const std::function<bool (juce::Point<float>)>& keep)
{
    constexpr int steps = 720;
    std::vector<juce::Point<float>> points;
    int gapAt = 0;

    for (int i = 0; i < steps; ++i)
    {
        const auto p = onCircle (centre, radius, 2.0f * pi * (float) i / (float) steps);
        if (keep (p))
            points.push_back (p);
        else if (! points.empty() && gapAt == 0)
            gapAt = (int) points.size();
    }

    std::rotate (points.begin(), points.begin() + gapAt, points.end());
    return points;
}

juce::String moonIcon()
{
    // A crescent: the disc of radius R about c, less the disc of radius r about the bite.
    const juce::Point<float> c (251.47f, 251.47f), bite (c.x + 118.0f, c.y - 92.0f);
    const auto R = 218.0f, r = 188.0f;

    auto points = arcWhere (c, R, [&] (juce::Point<float> p) { return p.getDistanceFrom (bite) >= r; });
    auto inside = arcWhere (bite, r, [&] (juce::Point<float> p) { return p.getDistanceFrom (c) <= R; });

    // Back along the bite's rim, from the end of the outer rim to its start.
    if (inside.front().getDistanceFrom (points.back()) > inside.back().getDistanceFrom (points.back()))
        std::reverse (inside.begin(), inside.end());
    points.insert (points.end(), inside.begin(), inside.end());

    return svgDocument ("0 0 502.944 502.944", "<path fill=\"#000000\" d=\"" + polygon (points).trim() + "\"/>");
}

juce::String octagonOutline()
{
    return svgDocument ("0 0 400 400",
                        "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"2.1\" "
                        "d=\"M200 1 L340.3 59.4 L398.5 200 L340.3 340.6 L200 398.9 L59.7 340.6 L1.5 200 L59.7 59.4 Z\"/>");
}

juce::String chevronIcon (const char* pathData)
{
    return svgDocument ("0 0 24 24", juce::String ("<path d=\"M0 0h24v24H0z\" fill=\"none\"/><path d=\"") + pathData + "\"/>");
}
}

NIMBRAL_IMAGE_SET (tessaro)
{
    set.png ("Tessaro_800.png", 800, 800, [] (juce::Graphics& g, juce::Rectangle<float> area) { drawEmblem (g, area, true); });
    // The about window's product logo.
    set.png ("plugin_logo.png", 400, 400, [] (juce::Graphics& g, juce::Rectangle<float> area) { drawEmblem (g, area, false); });

    set.png ("nimbral_logo_white.png", 700, 104, [] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        drawMakerLogo (g, area, juce::Colours::white);
    });

    set.png ("nimbral_logo_black.png", 700, 104, [] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        drawMakerLogo (g, area, juce::Colours::black);
    });

    set.png ("Brennic_Logo.png", 433, 471, drawPartnerBadge);

    set.svg ("expand_icon.svg", chevronIcon ("M12 5.83L15.17 9l1.41-1.41L12 3 7.41 7.59 8.83 9 12 5.83zm0 12.34L8.83 15l-1.41 1.41L12 21l4.59-4.59L15.17 15 12 18.17z"));
    set.svg ("collapse_icon.svg", chevronIcon ("M7.41 18.59L8.83 20 12 16.83 15.17 20l1.41-1.41L12 14l-4.59 4.59zm9.18-13.18L15.17 4 12 7.17 8.83 4 7.41 5.41 12 10l4.59-4.59z"));
    set.svg ("sun_icon.svg", sunIcon());
    set.svg ("moon_icon.svg", moonIcon());
    set.svg ("octagon.svg", octagonOutline());
}
} // namespace tessaro_image_set
