// Mr Corvald's artwork: the amplifier head with its tube glow, the three pedals, the four
// effect panels, the two cabinets, every switch, lamp and knob film strip, the editor's
// background, the product and maker logos, and two drawings (the tuner and folder icons).
//
// The look: a dark graphite editor with angular "cyber" controls drawn by the editor itself
// and, in its sections, photographic hardware: a black-tolex amplifier with a brushed
// champagne panel, pedals in coloured enamel, effect panels in anodised black with tomato
// (0xFFFF6347) accents. Captions of knobs are part of the pictures, so every picture places
// its legends around the spots where the editor lays the controls; those spots are written
// here as fractions of the picture, converted from the editor's layout.
//
// Knob strips hold square frames; frame i of n shows i / (n - 1) of the travel, from seven
// to five o'clock.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include <cmath>

using namespace nimbral::imagegen;

// This set's helpers have a namespace of their own: the sets are compiled together.
namespace corvald_image_set
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

namespace ink
{
    const juce::Colour tomato      { 0xFFFF6347 };
    const juce::Colour legendWhite { 0xFFEDEAE2 };
    const juce::Colour legendDark  { 0xFF16171A };
    const juce::Colour champagne   { 0xFFCBBE9C };
    const juce::Colour chrome      { 0xFFD9DCE0 };
    const juce::Colour panelBlack  { 0xFF141517 };
    const juce::Colour tubeOrange  { 0xFFFF8A2A };
}

// Captions in this set are drawn through here, directly or by way of legendAt, so a change to the
// text style needs one edit. The white default suits the dark tolex, the enamels and the anodised
// panels. Light surfaces, such as the champagne panel, the logo plates and the orange pedal, must
// be given legendDark or the text would hardly show.
void legend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
             juce::Colour colour = ink::legendWhite, Weight weight = Weight::medium, float kerning = 0.14f,
             juce::Justification justification = juce::Justification::centred)
{
    drawFittedText (g, text, area, weight, colour, kerning, justification);
}

/** Text centred on a point: height h, at most maxWidth wide. */
void legendAt (juce::Graphics& g, const juce::String& text, float cx, float cy, float h, float maxWidth,
               juce::Colour colour = ink::legendWhite, Weight weight = Weight::medium, float kerning = 0.14f)
{
    // The point is the middle of the text box, so half of maxWidth and half of h are taken off. A
    // caption at cx 100, cy 50 with h 20 and maxWidth 60 gets the box x 70 to 130, y 40 to 60.
    legend (g, text, { cx - maxWidth / 2.0f, cy - h / 2.0f, maxWidth, h }, colour, weight, kerning);
}

/** A regular hexagon with its first corner straight up (pointy top) or turned by 30 degrees. */
juce::Path hexagon (juce::Point<float> centre, float radius, float firstCorner = 0.0f)
{
    juce::Path p;
    // The angle runs clockwise from straight up and the six corners are 60 degrees apart. With
    // firstCorner at 0 the shape stands on a point, as in the background grid and the product
    // logo. With pi / 6 a corner points straight right, so the top and bottom are flat, as nuts
    // and the jack need.
    p.addPolygon (centre, 6, radius, firstCorner);
    return p;
}

/** A rectangle with two opposite corners cut at 45 degrees (top left and bottom right), as the
    editor's own controls are. */
juce::Path cutRectangle (juce::Rectangle<float> r, float cut)
{
    // The outline runs clockwise from just right of the cut top left corner, and closing it draws
    // that last slanted edge. The cut must stay below both the width and the height, or the edges
    // would run backwards and cross. Callers therefore take it as a share of the picture or of the
    // band's own height.
    juce::Path p;
    p.startNewSubPath (r.getX() + cut, r.getY());
    p.lineTo (r.getRight(), r.getY());
    p.lineTo (r.getRight(), r.getBottom() - cut);
    p.lineTo (r.getRight() - cut, r.getBottom());
    p.lineTo (r.getX(), r.getBottom());
    p.lineTo (r.getX(), r.getY() + cut);
    p.closeSubPath();
    return p;
}

/** A cross-head screw, turned by the angle. */
void drawScrewHead (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The dark disc is 0.2 of a radius larger than the head and sits 0.15 lower. Its rim therefore
    // shows 0.05 of a radius above the head and 0.35 below, which makes the head look sunk into
    // the surface and lit from above.
    g.fillEllipse (head.expanded (radius * 0.2f).translated (0.0f, radius * 0.15f));
    g.setGradientFill (juce::ColourGradient (ink::chrome, centre.x - radius * 0.5f, centre.y - radius * 0.8f,
                                             juce::Colour (0xFF55595F), centre.x + radius * 0.5f, centre.y + radius, true));
    g.fillEllipse (head);
    g.setColour (juce::Colour (0xFF202225));
    // Each slot is one line through the centre, from a point at the angle to the point half a turn
    // away. The second pass adds a quarter turn, which makes the cross.
    for (auto a : { angle, angle + pi * 0.5f })
        g.drawLine ({ pointOnCircle (centre, radius * 0.6f, a), pointOnCircle (centre, radius * 0.6f, a + pi) }, radius * 0.22f);
}

/** Fine horizontal brushing over an area: rows of slightly lighter and darker lines. */
void brush (juce::Graphics& g, juce::Rectangle<float> area, float strength, juce::uint32 seed)
{
    // The fixed seed makes the rows come out the same each time the picture is made, so a rebuild
    // does not change the file without cause. Callers give different seeds so that the amplifier
    // panel and the effect panels do not share one pattern.
    juce::Random random ((juce::int64) seed);
    // Rows are one drawing unit high whatever the picture's size, so the brushing looks finer on a
    // larger picture. The last row can reach past the area by less than a unit, and the rows know
    // nothing of rounded or cut corners, so callers clip to their shape first.
    for (auto y = area.getY(); y < area.getBottom(); y += 1.0f)
    {
        // The amount lies from -1 up to just under 1: its sign picks white or black and its size
        // sets the opacity. A random value of 0.25 gives -0.5, so at strength 0.05 the row is
        // black at opacity 0.025. Strength is thus the upper limit of the effect.
        const auto amount = random.nextFloat() * 2.0f - 1.0f;
        g.setColour ((amount > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (amount) * strength));
        g.fillRect (area.getX(), y, area.getWidth(), 1.0f);
    }
}

/** Black tolex: a dark body with a fine regular pebble grain (regular, so it compresses). */
void fillTolex (juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> bounds)
{
    // The gradient runs over the bounds and not over the shape, so the caller must pass the
    // rectangle that encloses the shape. The fill follows the path's winding rule, which is how
    // the amplifier's open window stays unpainted here.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF26272A), bounds.getY(),
                                                       juce::Colour (0xFF101113), bounds.getBottom()));
    g.fillPath (shape);

    // A software image keeps its pixels in ordinary memory, which suits setting them one by one.
    // The tile starts cleared and is six pixels square because the lighter dots follow a pattern
    // modulo 6, which then runs on unbroken from tile to tile in both directions.
    juce::Image tile (juce::Image::ARGB, 6, 6, true, juce::SoftwareImageType());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // Light dots win where both tests hold, as at (0, 0). In row 0, x = 0 gives a white
            // pixel at opacity 0.07, x = 5 gives 15 % 5 = 0 and so a black one at 0.08, and the
            // pixels between stay clear. The sign only selects the colour, hence the abs below.
            const auto light = ((x + 2 * y) % 6 == 0) ? 0.07f : (((x * 3 + y) % 5 == 0) ? -0.08f : 0.0f);
            tile.setPixelAt (x, y, (light > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (std::abs (light)));
        }

    // The clip must end with this function, since callers go on to draw shadows, piping and plates
    // that reach outside the shape. The clip also keeps the grain, painted as a full rectangle,
    // out of rounded corners and out of a window hole.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    // The tile is laid from the origin at its own size, so a pebble is the same number of units
    // wide in each picture. On the 3632 wide amplifier the grain is therefore about half as
    // coarse, next to the whole head, as on the 1800 wide one.
    g.setTiledImageFill (tile, 0, 0, 1.0f);
    g.fillRect (bounds);
}

//==============================================================================
// Knobs of the film strips.

constexpr float knobStart = pi * 1.25f, knobEnd = pi * 2.75f;

// Angles are clockwise from straight up: 0 gives 225 degrees, 0.5 gives 360, which is the top, and
// 1 gives 495, the same spot as 135. The end is kept above a full turn so that the angle rises
// steadily and arcs run the long way over the top. The printed scales use this function too, so
// pointers and ticks stay in step.
float knobAngle (float proportion)
{
    return knobStart + proportion * (knobEnd - knobStart);
}

/** The amplifier's knob: a chrome skirt with a scale of dots, a black knurled cap and a white
    pointer line. */
void drawAmpKnob (juce::Graphics& g, juce::Rectangle<float> frame, float proportion)
{
    const auto c = frame.getCentre();
    const auto s = frame.getWidth();
    const auto angle = knobAngle (proportion);
    // These are radii as shares of the frame's width: in a 200 unit frame the skirt is 80 and the
    // cap 58. The 20 units left outside the skirt hold its shadow, which must not run into the
    // neighbouring frame of the strip.
    const auto skirt = s * 0.40f, cap = s * 0.29f;

    juce::Path skirtShape;
    skirtShape.addEllipse (juce::Rectangle<float> (skirt * 2.0f, skirt * 2.0f).withCentre (c));
    castShadow (g, skirtShape, s * 0.05f, s * 0.03f, 0.75f);

    // The metal goes from light to dark corner to corner, but the two inner stops dip to grey at
    // 0.45 and come back to near white at 0.6. That second bright band is what makes the skirt
    // read as polished metal and not as a plain shaded disc.
    juce::ColourGradient metal (juce::Colour (0xFFF2F3F5), c.x - skirt, c.y - skirt, juce::Colour (0xFF60646A), c.x + skirt, c.y + skirt, false);
    metal.addColour (0.45, juce::Colour (0xFFB7BBC1));
    metal.addColour (0.6, juce::Colour (0xFFE3E5E8));
    g.setGradientFill (metal);
    g.fillPath (skirtShape);

    // Skirt markings turn with the knob.
    for (int i = 0; i < 11; ++i)
    {
        // Eleven marks, 27 degrees apart, are laid evenly about the pointer: mark 5 falls on the
        // pointer itself and marks 0 and 10 are 135 degrees to either side. At half travel they
        // cover exactly the knob's own range, and the gap of 90 degrees stays opposite the
        // pointer.
        const auto a = angle - (knobEnd - knobStart) * 0.5f + (float) i * (knobEnd - knobStart) / 10.0f;
        g.setColour (juce::Colour (0xFF2A2C2F).withAlpha (0.75f));
        g.drawLine ({ pointOnCircle (c, skirt * 0.80f, a), pointOnCircle (c, skirt * 0.94f, a) }, s * 0.012f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // This disc is 3 percent wider than the cap and a little lower, and the cap is painted over it
    // next. Only a thin dark crescent remains, which separates the black cap from the bright
    // skirt.
    g.fillEllipse (juce::Rectangle<float> (cap * 2.06f, cap * 2.06f).withCentre (c.translated (0.0f, s * 0.012f)));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3C3E42), c.x - cap * 0.4f, c.y - cap * 0.7f,
                                             juce::Colour (0xFF08090A), c.x + cap * 0.5f, c.y + cap, true));
    g.fillEllipse (juce::Rectangle<float> (cap * 2.0f, cap * 2.0f).withCentre (c));

    for (int k = 0; k < 36; ++k)
    {
        // The 36 ribs stand 10 degrees apart and turn with the knob.
        const auto a = angle + (float) k * 2.0f * pi / 36.0f;
        // The cosine takes the rib's place on the screen, not its number, so the light stays
        // overhead while the knob turns under it. A rib at the top has opacity 0.12 and one at the
        // bottom 0.05.
        g.setColour (juce::Colours::white.withAlpha (0.05f + 0.07f * (0.5f + 0.5f * std::cos (a))));
        g.drawLine ({ pointOnCircle (c, cap * 0.88f, a), pointOnCircle (c, cap * 0.99f, a) }, s * 0.008f);
    }

    // The sheen fades to nothing at the knob's centre, which is also where the ellipse below ends,
    // so no lower edge shows. It does not use the angle: a reflection that turned with the knob
    // would look painted on.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), c.x, c.y - cap,
                                             juce::Colours::white.withAlpha (0.0f), c.x, c.y, false));
    g.fillEllipse (juce::Rectangle<float> (cap * 1.5f, cap * 0.9f).withCentre (c.translated (0.0f, -cap * 0.45f)));

    g.setColour (juce::Colours::white);
    // The pointer comes last so that the ribs and the sheen cannot cover it. It starts at a
    // quarter of the cap's radius and runs on over the skirt almost to its rim, where it meets the
    // middle skirt marking.
    g.drawLine ({ pointOnCircle (c, cap * 0.25f, angle), pointOnCircle (c, skirt * 0.97f, angle) }, s * 0.028f);
}

/** A pedal knob: a coloured or black cap with a ribbed side and a pointer line. */
void drawPedalKnob (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, juce::Colour body,
                    juce::Colour pointer, float size = 0.38f)
{
    const auto c = frame.getCentre();
    const auto s = frame.getWidth();
    const auto angle = knobAngle (proportion);
    // The size is a radius as a share of the frame, so it must stay well under 0.5 to leave room
    // for the shadow. The default 0.38 gives 76 units in a 200 unit frame.
    const auto r = s * size;

    juce::Path outline;
    outline.addEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
    castShadow (g, outline, s * 0.06f, s * 0.04f, 0.8f);

    // The ribbed side, seen a little from above.
    g.setColour (body.darker (0.6f));
    // The full disc is painted in the darkened body colour first. The ribs and then the smaller
    // top lie over it, so what stays visible of it is the outer ring that stands for the knob's
    // side.
    g.fillPath (outline);
    for (int k = 0; k < 48; ++k)
    {
        const auto a = angle + (float) k * 2.0f * pi / 48.0f;
        // The light is strongest for a rib at 45 degrees left of the top, matching the gradient of
        // the top face, and weakest opposite. The opacity below therefore goes from 0.15 to 0.5.
        // As the rib's screen angle is used, the bright side stays put from frame to frame.
        const auto light = 0.5f + 0.5f * std::cos (a + pi * 0.25f);
        g.setColour (body.brighter (0.3f).withAlpha (0.15f + 0.35f * light));
        g.drawLine ({ pointOnCircle (c, r * 0.86f, a), pointOnCircle (c, r * 0.995f, a) }, s * 0.012f);
    }

    // The flat top takes 82 percent of the radius and leaves the outer 18 percent as the ribbed
    // side. The ribs start at 0.86 so that they stay clear of the outline drawn around the top.
    const auto top = r * 0.82f;
    g.setGradientFill (juce::ColourGradient (body.brighter (0.5f), c.x - top * 0.5f, c.y - top * 0.7f,
                                             body.darker (0.35f), c.x + top * 0.6f, c.y + top, true));
    g.fillEllipse (juce::Rectangle<float> (top * 2.0f, top * 2.0f).withCentre (c));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (juce::Rectangle<float> (top * 2.0f, top * 2.0f).withCentre (c), s * 0.008f);

    g.setColour (pointer);
    // The line runs over the edge of the top and down the side to 0.98 of the radius, so the
    // setting can be read against the ticks printed on the pedal. It is measured from the same
    // angle as the ribs.
    g.drawLine ({ pointOnCircle (c, top * 0.2f, angle), pointOnCircle (c, r * 0.98f, angle) }, s * 0.032f);
}

/** The effects' knobs: matte black with a tomato value ring around them. */
void drawFxKnob (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, bool small)
{
    const auto c = frame.getCentre();
    const auto s = frame.getWidth();
    const auto angle = knobAngle (proportion);
    // The ring's middle lies at 0.44 of the frame. For small knobs the halo is 2.2 x 0.05 = 0.11
    // wide, so it reaches 0.44 + 0.055 = 0.495, just inside the frame's edge at 0.5. A wider ring
    // or halo would be cut off or run into the next frame.
    const auto ring = s * 0.44f;
    const auto width = s * (small ? 0.05f : 0.04f);

    juce::Path track, lit;
    track.addCentredArc (c.x, c.y, ring, ring, 0.0f, knobStart, knobEnd, true);
    g.setColour (juce::Colour (0xFF2E3034));
    g.strokePath (track, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // At the start of the travel there is no arc to light, so the first frame shows only the dark
    // track.
    if (proportion > 0.0f)
    {
        // The lit arc ends at the pointer's own angle, so ring and pointer cannot disagree. It is
        // stroked twice: a broad faint line for the glow, then the exact width of the track at
        // full strength on top.
        lit.addCentredArc (c.x, c.y, ring, ring, 0.0f, knobStart, angle, true);
        g.setColour (ink::tomato.withAlpha (0.35f));
        g.strokePath (lit, juce::PathStrokeType (width * 2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (ink::tomato);
        g.strokePath (lit, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The body is drawn after the ring so that its shadow falls towards it. At 0.34 of the frame
    // it stays inside the halo, whose inner edge is at 0.385 for the small knobs, and a dark gap
    // keeps the ring apart from the knob.
    const auto r = s * 0.34f;
    juce::Path body;
    body.addEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
    castShadow (g, body, s * 0.05f, s * 0.03f, 0.8f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF45474C), c.x, c.y - r, juce::Colour (0xFF0B0C0D), c.x, c.y + r, false));
    g.fillPath (body);

    const auto face = r * 0.84f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A2C30), c.x - face * 0.4f, c.y - face * 0.6f,
                                             juce::Colour (0xFF121315), c.x + face * 0.5f, c.y + face, true));
    g.fillEllipse (juce::Rectangle<float> (face * 2.0f, face * 2.0f).withCentre (c));

    g.setColour (ink::legendWhite);
    g.drawLine ({ pointOnCircle (c, face * 0.35f, angle), pointOnCircle (c, face * 0.95f, angle) }, s * 0.03f);
}

//==============================================================================
// The amplifier head.
//
// The editor stretches nothing here: the AMP section draws "amp_empty_1800" into a box of
// 0.946 x 0.936 of the editor, centred, and lays its controls at fractions (fx, fy) of the
// editor. In the picture's own fractions that is u = (fx - 0.027) / 0.946 and
// v = (fy - 0.032) / 0.936. The top and bottom bars cover v < 0.158 and v > 0.842: the head
// lies between them.

float ampU (float fx) { return (fx - 0.027f) / 0.946f; }
// Positions need both the offset and the scale: an editor height of 0.66 becomes 0.628 / 0.936 =
// 0.671 of the picture. Sizes must be divided by the scale alone, as knobRadius is below, because
// the offset only belongs to a place.
float ampV (float fy) { return (fy - 0.032f) / 0.936f; }

// Editor height in editor widths, for sizes the layout gives in units of H along x.
constexpr float editorAspect = 0.53125f;

// The tube window of the head (the glow shows through its slots).
constexpr float windowTop = 0.300f, windowBottom = 0.566f, windowLeft = 0.135f, windowRight = 0.865f;

// The head is painted from back to front: body, trim, logo, tube window, then the control panel
// with its captions, lamp and jack. Each layer covers the rough edges of the one before, so the
// order matters. Apart from a few details of fixed size, measures are shares of the width or
// height, which lets the same code serve both picture sizes.
void drawAmpHead (juce::Graphics& g, juce::Rectangle<float> area, bool windowOpen)
{
    const auto W = area.getWidth(), H = area.getHeight();
    const auto X = area.getX(), Y = area.getY();
    const auto px = [&] (float u) { return X + u * W; };
    const auto py = [&] (float v) { return Y + v * H; };

    // The head's body in black tolex, with chrome corner protectors. With the window open the
    // body has a hole there: the picture is transparent between the grille bars.
    const juce::Rectangle<float> body (px (0.012f), py (0.165f), W * 0.976f, H * 0.668f);
    // In the 1800 x 947 picture the window is 1314 wide and about 252 high. The same rectangle
    // serves the hole, the glass, the bars and the frame below, so these move together when the
    // window constants change.
    const juce::Rectangle<float> window (px (windowLeft), py (windowTop), W * (windowRight - windowLeft), H * (windowBottom - windowTop));
    juce::Path windowShape;
    windowShape.addRoundedRectangle (window, H * 0.012f);

    juce::Path bodyShape;
    bodyShape.addRoundedRectangle (body, H * 0.035f);
    // Both outlines are kept in one path and the even-odd rule is chosen. A point in the window
    // lies inside two outlines and so counts as outside, which leaves a hole. With the usual
    // non-zero rule both would simply be filled and the tubes could not show through.
    if (windowOpen)
    {
        bodyShape.addPath (windowShape);
        bodyShape.setUsingNonZeroWinding (false);
    }

    castShadow (g, bodyShape, H * 0.03f, H * 0.02f, 0.85f);
    fillTolex (g, bodyShape, body);

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // The path still holds the window's outline when the window is open, so this faint light edge
    // goes round the hole as well as the body.
    g.strokePath (bodyShape, juce::PathStrokeType (H * 0.004f));

    // Piping around the front.
    const auto front = body.reduced (W * 0.012f, H * 0.022f);
    juce::Path piping;
    piping.addRoundedRectangle (front, H * 0.02f);
    g.setColour (ink::champagne.withAlpha (0.85f));
    g.strokePath (piping, juce::PathStrokeType (H * 0.0045f));

    for (auto corner : { body.getTopLeft(), body.getTopRight(), body.getBottomLeft(), body.getBottomRight() })
    {
        const auto r = H * 0.035f;
        // Clamping moves each corner of the body inwards by r on both axes, so one formula serves
        // the four corners. As r equals the body's corner radius, the result is the centre of the
        // rounding, and the guard of 0.95 r leaves a thin even rim of tolex. Both radii must
        // change together.
        const auto cx = juce::jlimit (body.getX() + r, body.getRight() - r, corner.x);
        const auto cy = juce::jlimit (body.getY() + r, body.getBottom() - r, corner.y);
        juce::Path guard;
        guard.addEllipse (juce::Rectangle<float> (r * 1.9f, r * 1.9f).withCentre ({ cx, cy }));
        g.setGradientFill (juce::ColourGradient (ink::chrome, cx - r, cy - r, juce::Colour (0xFF4A4D52), cx + r, cy + r, false));
        g.fillPath (guard);
        drawScrewHead (g, { cx, cy }, r * 0.3f, 0.4f);
    }

    // Logo plate above the window.
    const auto logoCentreY = py (0.232f);
    // The plate starts at 0.34 and is 0.32 wide, which puts its middle at 0.5. It covers 0.194 to
    // 0.270 of the height, so it fits between the piping at 0.187 and the window at 0.300.
    const juce::Rectangle<float> plate (px (0.34f), logoCentreY - H * 0.038f, W * 0.32f, H * 0.076f);
    juce::Path plateShape = cutRectangle (plate, H * 0.02f);
    castShadow (g, plateShape, H * 0.01f, H * 0.006f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFFE9DFC2), plate.getY(), juce::Colour (0xFF9D8F6C), plate.getBottom()));
    g.fillPath (plateShape);
    legend (g, "PELMARK", plate.reduced (W * 0.02f, H * 0.014f), ink::legendDark, Weight::black, 0.42f);
    // The name ends at 0.92 of the width and is set to the right, and the line after it starts at
    // 0.08 and is set to the left, so the two texts stand equally far from the sides. Their boxes
    // stay clear of the plate, which covers 0.34 to 0.66.
    legend (g, "Mr Corvald", { px (0.70f), py (0.205f), W * 0.22f, H * 0.055f }, ink::champagne, Weight::medium, 0.08f,
            juce::Justification::centredRight);
    legend (g, "TWO CHANNEL  TUBE / DIODE HEAD", { px (0.08f), py (0.215f), W * 0.24f, H * 0.03f },
            ink::champagne.withAlpha (0.8f), Weight::regular, 0.2f, juce::Justification::centredLeft);

    // The tube window: a grille of vertical bars in a recess (closed: dark glass behind).
    if (! windowOpen)
    {
        // The closed body has no hole, so the tolex is covered here with near black. In the open
        // picture nothing may be painted at this point, or the tubes placed behind it would be
        // hidden.
        g.setColour (juce::Colour (0xFF07080A));
        g.fillPath (windowShape);
    }

    const auto bars = 23;
    // A bar takes 34 percent of its pitch. In the 1800 wide picture the pitch is 1314 / 23 = 57
    // units, so a bar is about 19 wide and leaves about 38 open for the glow.
    const auto barWidth = window.getWidth() / (float) bars * 0.34f;
    // The loop includes the last index, so 23 openings have 24 bars. The first and last bars are
    // centred on the window's sides.
    for (int i = 0; i <= bars; ++i)
    {
        const auto x = window.getX() + (float) i * window.getWidth() / (float) bars - barWidth * 0.5f;
        const juce::Rectangle<float> bar (x, window.getY(), barWidth, window.getHeight());
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xFF3A3B3F), bar.getX(), juce::Colour (0xFF0D0E10), bar.getRight()));
        g.fillRect (bar);
    }

    // The frame comes after the bars because they run the full height of the window with square
    // ends: the dark stroke hides those ends and the rounded corners. The thin champagne line then
    // follows the middle of the same outline.
    g.setColour (juce::Colour (0xFF050506));
    g.strokePath (windowShape, juce::PathStrokeType (H * 0.012f));
    g.setColour (ink::champagne.withAlpha (0.6f));
    g.strokePath (windowShape, juce::PathStrokeType (H * 0.003f));

    // The control panel: brushed champagne aluminium.
    const juce::Rectangle<float> panel (px (0.04f), py (0.576f), W * 0.92f, H * 0.226f);
    // The panel covers 0.576 to 0.802 of the height. The window's frame ends at 0.566 + 0.006 =
    // 0.572, so only a narrow strip of tolex shows between them, and a taller window would run
    // under the panel.
    juce::Path panelShape;
    panelShape.addRoundedRectangle (panel, H * 0.01f);
    castShadow (g, panelShape, H * 0.012f, H * 0.006f);
    juce::ColourGradient panelFill = juce::ColourGradient::vertical (juce::Colour (0xFFE7DCBD), panel.getY(), juce::Colour (0xFFB1A27C), panel.getBottom());
    panelFill.addColour (0.5, juce::Colour (0xFFD3C6A2));
    g.setGradientFill (panelFill);
    g.fillPath (panelShape);
    {
        // The brushing is made of full rectangles, so it is clipped to the rounded panel. The
        // braces end the clip at once, before the highlight and captions are drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (panelShape);
        brush (g, panel, 0.05f, 7);
    }
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // The highlight is shortened at both ends by the panel's corner radius, since a line of full
    // width would stick out past the rounded corners.
    g.drawLine (panel.getX() + H * 0.01f, panel.getY() + 1.0f, panel.getRight() - H * 0.01f, panel.getY() + 1.0f, H * 0.002f);

    const auto captionHeight = H * 0.021f;
    const auto dark = ink::legendDark;

    // Knob captions above the knobs and their scales around them.
    struct Knob { float left; const char* caption; };
    // The number of each knob is its left edge in editor widths, as in the editor's layout, and
    // not its centre. The centre is worked out in the loop.
    const Knob knobs[] = { { 0.4f, "MASTER" }, { 0.461f, "TREBLE" }, { 0.51f, "MIDDLE" }, { 0.559f, "BASS" },
                           { 0.62f, "VOLUME" }, { 0.667f, "LEAD" }, { 0.728f, "CLEAN" } };
    // A knob is 0.095 editor heights wide, and times the editor's height to width ratio that is
    // 0.0505 editor widths. It must be in widths because it is added to the left edge before ampU
    // converts the sum.
    const auto knobSizeW = 0.095f * editorAspect;
    // The frame's top is at 0.613 raised by 7.5 percent of the knob's size, and half the size
    // leads to the centre: 0.613 - 0.0071 + 0.0475 = 0.6534 of the editor. In the picture that is
    // 0.664 of the height, or about 629 of 947.
    const auto knobCentreV = ampV (0.613f - 0.075f * 0.095f + 0.0475f);
    const auto knobRadius = 0.5f * 0.095f / 0.936f * H;

    for (const auto& k : knobs)
    {
        // For MASTER the centre is 0.4 + 0.0252 = 0.4252 of the editor, which becomes 0.421 of the
        // picture, or x = 758 when it is 1800 wide.
        const auto cx = px (ampU (k.left + 0.5f * knobSizeW));
        const auto cy = py (knobCentreV);
        // The captions share the fixed height 0.595 with those above the switches, so they form
        // one line across the panel. The text ends near 0.606 and the knob frames begin near
        // 0.613, so a larger caption would be covered by the knobs.
        legendAt (g, k.caption, cx, py (0.595f), captionHeight, W * 0.05f, dark, Weight::black, 0.12f);

        // Scale dots at the ends and the middle of the travel (the knobs stand too close for
        // a full scale).
        for (int i = 0; i <= 2; ++i)
        {
            // The dots sit just outside the knob's frame, at 1.02 of its radius, as the moving
            // knob picture would hide anything printed further in. The loop gives knobAngle the
            // values 0, 0.5 and 1.
            const auto dot = 0.075f * knobRadius;
            g.setColour (dark.withAlpha (0.85f));
            g.fillEllipse (juce::Rectangle<float> (dot * 2.0f, dot * 2.0f).withCentre (pointOnCircle ({ cx, cy }, knobRadius * 1.02f, knobAngle ((float) i / 2.0f))));
        }
    }

    // Switch captions.
    const auto smallSwitchBelow = py (ampV (0.714f + 0.5f * 0.0575f)) + captionHeight * 0.95f;
    // These three captions share one line under the small switches. The height was found from a
    // switch centred at 0.714 and 0.0575 high: its lower edge is at 0.759 of the picture and the
    // caption's centre at about 0.779, still on the panel, which ends at 0.802.
    legendAt (g, "MID BOOST", px (ampU (0.559f)), smallSwitchBelow, captionHeight * 0.8f, W * 0.05f, dark, Weight::medium, 0.1f);
    legendAt (g, "BRIGHT", px (ampU (0.668f)), smallSwitchBelow, captionHeight * 0.8f, W * 0.04f, dark, Weight::medium, 0.1f);
    legendAt (g, "BRIGHT", px (ampU (0.729f)), smallSwitchBelow, captionHeight * 0.8f, W * 0.04f, dark, Weight::medium, 0.1f);

    // This switch is named by its positions and not by its function: LEAD stands above the upper
    // one and CLEAN below the lower one. The lower caption is placed from the switch's bottom edge
    // so that it follows the switch's size.
    legendAt (g, "LEAD", px (ampU (0.36f)), py (0.595f), captionHeight, W * 0.05f, dark, Weight::black, 0.12f);
    legendAt (g, "CLEAN", px (ampU (0.36f)), py (ampV (0.668f + 0.5f * 0.0575f)) + captionHeight * 0.95f, captionHeight,
              W * 0.05f, dark, Weight::black, 0.12f);

    // Here the upper caption names the function and the lower one says OFF, so up means on, as in
    // drawSmallToggle. OFF is set smaller to leave the name as the main text.
    legendAt (g, "HIGH GAIN", px (ampU (0.81f)), py (0.595f), captionHeight, W * 0.07f, dark, Weight::black, 0.12f);
    legendAt (g, "OFF", px (ampU (0.81f)), py (ampV (0.675f + 0.5f * 0.0575f)) + captionHeight * 0.95f, captionHeight * 0.8f,
              W * 0.05f, dark, Weight::medium, 0.1f);

    // The rockers are centred at 0.668 and reach 0.05 editor heights below that, so their lower
    // edge is at 0.733 of the picture. POWER needs one caption, while the second rocker has TUBE
    // above and DIODE below because both of its sides are a choice.
    const auto switchBelow = py (ampV (0.668f + 0.05f)) + captionHeight * 0.9f;
    legendAt (g, "POWER", px (ampU (0.153f)), switchBelow, captionHeight * 0.85f, W * 0.045f, dark, Weight::black, 0.1f);
    legendAt (g, "DIODE", px (ampU (0.198f)), switchBelow, captionHeight * 0.85f, W * 0.045f, dark, Weight::black, 0.1f);
    legendAt (g, "TUBE", px (ampU (0.198f)), py (0.595f), captionHeight * 0.85f, W * 0.045f, dark, Weight::black, 0.1f);

    // A red jewel lamp left of the switches and the input jack at the right.
    const juce::Point<float> jewel (px (0.075f), py (ampV (0.66f)));
    // The chrome rim is 1.4 times the jewel's radius and is painted first as a full disc, with the
    // jewel laid over its middle. The jewel's gradient starts above and to the left of its centre,
    // which gives the bright spot of a cut glass lamp.
    const auto jewelRadius = H * 0.028f;
    g.setGradientFill (juce::ColourGradient (ink::chrome, jewel.x, jewel.y - jewelRadius * 1.4f, juce::Colour (0xFF55585D), jewel.x, jewel.y + jewelRadius * 1.4f, false));
    g.fillEllipse (juce::Rectangle<float> (jewelRadius * 2.8f, jewelRadius * 2.8f).withCentre (jewel));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFF7A66), jewel.x - jewelRadius * 0.3f, jewel.y - jewelRadius * 0.4f,
                                             juce::Colour (0xFF7A0D05), jewel.x + jewelRadius, jewel.y + jewelRadius, true));
    g.fillEllipse (juce::Rectangle<float> (jewelRadius * 2.0f, jewelRadius * 2.0f).withCentre (jewel));
    legendAt (g, "PILOT", jewel.x, py (0.782f), captionHeight * 0.8f, W * 0.05f, dark, Weight::medium, 0.2f);

    const juce::Point<float> jack (px (0.915f), py (ampV (0.66f)));
    // The nut's corners are at 1.35 of this radius and the black hole takes 0.55 of it, so a broad
    // chrome face stays around the hole. The jack shares the jewel's height, which balances the
    // two ends of the panel.
    const auto jackRadius = H * 0.03f;
    g.setGradientFill (juce::ColourGradient (ink::chrome, jack.x, jack.y - jackRadius, juce::Colour (0xFF45484C), jack.x, jack.y + jackRadius, false));
    g.fillPath (hexagon (jack, jackRadius * 1.35f, pi / 6.0f));
    g.setColour (juce::Colour (0xFF050506));
    g.fillEllipse (juce::Rectangle<float> (jackRadius * 1.1f, jackRadius * 1.1f).withCentre (jack));
    legendAt (g, "INPUT", jack.x, py (0.782f), captionHeight * 0.8f, W * 0.05f, dark, Weight::medium, 0.2f);

    // Panel screws.
    for (auto u : { 0.055f, 0.945f })
        for (auto v : { 0.595f, 0.785f })
            drawScrewHead (g, { px (u), py (v) }, H * 0.008f, u * 5.0f + v);
}

/** The glowing tubes behind the window, at glow level (0 cold, 1 fully lit). */
void drawTubes (juce::Graphics& g, juce::Rectangle<float> frame, float glow)
{
    // Black behind the tubes so the frame reads on its own; the editor lays a black layer
    // under it anyway.
    g.setColour (juce::Colour (0xFF050505));
    // The fill covers this frame alone, since the strip holds sixty of them in one picture.
    g.fillRect (frame);

    const auto W = frame.getWidth(), H = frame.getHeight();
    constexpr int tubes = 6;
    for (int i = 0; i < tubes; ++i)
    {
        // Two small preamp tubes at each end, four tall power tubes in the middle.
        const auto power = i >= 1 && i <= 4;
        // The centres are spread evenly from 0.12 to 0.88 of the width. Tube 1 stands at 0.12 +
        // 0.76 / 5 = 0.272, so neighbours are 0.152 apart, or 137 units in a frame 900 wide, and a
        // power tube of 76.5 leaves a clear gap.
        const auto cx = frame.getX() + W * (0.12f + 0.76f * (float) i / (float) (tubes - 1));
        const auto tubeW = W * (power ? 0.085f : 0.06f);
        const auto tubeH = H * (power ? 0.86f : 0.66f);
        const juce::Rectangle<float> glass (cx - tubeW / 2.0f, frame.getBottom() - H * 0.04f - tubeH, tubeW, tubeH);

        // The glow around the plate.
        const auto plateCentre = juce::Point<float> (cx, glass.getY() + tubeH * 0.55f);
        // A cold tube skips the halo, which would be fully transparent. The ellipse is 3.2 tube
        // widths across and the gradient's radius is 1.6, so the light reaches zero exactly at its
        // left and right ends. The halo is wider than the gap to the next tube, so the glows run
        // together.
        if (glow > 0.0f)
        {
            juce::ColourGradient halo (ink::tubeOrange.withAlpha (0.55f * glow), plateCentre.x, plateCentre.y,
                                       ink::tubeOrange.withAlpha (0.0f), plateCentre.x + tubeW * 1.6f, plateCentre.y, true);
            g.setGradientFill (halo);
            g.fillEllipse (juce::Rectangle<float> (tubeW * 3.2f, tubeH * 1.1f).withCentre (plateCentre));
        }

        // Glass envelope.
        juce::Path envelope;
        envelope.addRoundedRectangle (glass, tubeW * 0.45f);
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::white.withAlpha (0.22f), glass.getX(),
                                                             juce::Colours::white.withAlpha (0.04f), glass.getRight()));
        g.fillPath (envelope);

        // Plate and heater.
        const auto plate = juce::Rectangle<float> (tubeW * 0.6f, tubeH * 0.42f).withCentre (plateCentre);
        g.setColour (juce::Colour (0xFF2A2B2E));
        g.fillRect (plate);
        const auto heater = juce::Rectangle<float> (tubeW * 0.18f, tubeH * 0.36f).withCentre (plateCentre);
        // The glow must lie between 0 and 1. At 0 the heater is a dull dark brown and at 1 a pale
        // amber, with an even blend between the two.
        const auto heat = juce::Colour (0xFF3A1405).interpolatedWith (juce::Colour (0xFFFFC060), glow);
        g.setColour (heat);
        g.fillRect (heater);
        g.setColour (ink::tubeOrange.withAlpha (0.6f * glow));
        // This orange layer lies over both the plate and the heater, so the heater is tinted as
        // well. At glow 0 it is fully transparent and the cold plate stays grey.
        g.fillRect (plate.reduced (tubeW * 0.08f, tubeH * 0.02f));

        // Getter flash at the top and the base.
        g.setColour (juce::Colour (0xFF9AA0A8).withAlpha (0.5f));
        g.fillEllipse (juce::Rectangle<float> (tubeW * 0.7f, tubeH * 0.08f).withCentre ({ cx, glass.getY() + tubeH * 0.08f }));
        g.setColour (juce::Colour (0xFF111214));
        // The base covers 0.93 to 0.99 of the frame's height, while the glass ends at 0.96, so it
        // hides the rounded lower end of the glass. It is also slightly wider than the tube.
        g.fillRect (juce::Rectangle<float> (tubeW * 1.05f, H * 0.06f).withCentre ({ cx, frame.getBottom() - H * 0.04f }));

        g.setColour (juce::Colours::white.withAlpha (0.3f));
        // The lower limit of one unit keeps the outline from fading away in a small picture. At
        // 900 wide it does not come into play: the lines are about 2.3 units for power tubes and
        // 1.6 for the small ones.
        g.strokePath (envelope, juce::PathStrokeType (juce::jmax (1.0f, tubeW * 0.03f)));
    }
}

//==============================================================================
// Pedals. A pedal box of 700 x 1298 with its controls at the fractions the STOMP section
// gives (the pedal is 0.184 W x 0.64 H of the editor).

struct PedalLook
{
    // The box's base colour. drawPedalBox derives the lit and the shaded side from it, so a middle
    // tone works best: a very light or very dark one leaves little room for shading.
    juce::Colour enamel;
    // The colour of the scales, captions and maker's name on this pedal. It has to contrast with
    // the enamel, which is why the orange pedal takes the dark one and the green and blue pedals
    // the white one.
    juce::Colour legend;
    juce::Colour knob;
    juce::Colour pointer;
};

// Each pedal calls this first and then paints its bezel, scales and captions on top. The box
// itself holds what the three have in common: enamel, groove, corner screws, foot switch nut and
// maker's name.
void drawPedalBox (juce::Graphics& g, juce::Rectangle<float> area, const PedalLook& look)
{
    const auto W = area.getWidth(), H = area.getHeight();
    // The margin, about 25 units at the sides and 26 above and below in the 700 x 1298 picture,
    // gives the shadow room inside the picture. Positions of controls are still taken from the
    // full area and not from this smaller box.
    const auto box = area.reduced (W * 0.035f, H * 0.02f);

    juce::Path shape;
    shape.addRoundedRectangle (box, W * 0.07f);
    castShadow (g, shape, W * 0.03f, W * 0.02f, 0.8f);

    juce::ColourGradient enamel (look.enamel.brighter (0.35f), box.getX(), box.getY(), look.enamel.darker (0.45f), box.getRight(), box.getBottom(), false);
    // The pure enamel colour lies at 0.4 of the diagonal and not in the middle, so the shaded part
    // towards the bottom right takes more of the box than the lit part.
    enamel.addColour (0.4, look.enamel);
    g.setGradientFill (enamel);
    g.fillPath (shape);

    // Bevel light on the upper edge, shade on the lower.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.35f), box.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), box.getY() + W * 0.12f));
    // The stroke goes round the whole box, but its white fades out within 0.12 of the width, or 84
    // units, from the top. Further down it is fully transparent, and the dark lower edge comes
    // from the enamel's own gradient.
    g.strokePath (shape, juce::PathStrokeType (W * 0.012f));

    // The foot plate: a darker area at the bottom, split off by a groove.
    const auto grooveY = area.getY() + H * 0.585f;
    // The groove is a dark line with a thinner light one just below it, as a cut lit from above
    // would look. It lies at 0.585 of the height, and the name bands of two pedals end at 0.570,
    // so there is little room to move either.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawLine (box.getX() + W * 0.02f, grooveY, box.getRight() - W * 0.02f, grooveY, W * 0.01f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawLine (box.getX() + W * 0.02f, grooveY + W * 0.01f, box.getRight() - W * 0.02f, grooveY + W * 0.01f, W * 0.004f);

    for (auto cx : { box.getX() + W * 0.07f, box.getRight() - W * 0.07f })
        for (auto cy : { box.getY() + W * 0.07f, box.getBottom() - W * 0.07f })
            drawScrewHead (g, { cx, cy }, W * 0.022f, cx * 0.01f + cy * 0.02f);

    // The nut the foot switch sits in.
    const juce::Point<float> sw (area.getX() + 0.505f * W, area.getY() + 0.747f * H);
    // The factor 0.185 x 0.42 gives corners at 0.078 of the height from the centre, about 101
    // units. The flat sides are then 87 units out. The foot switch picture lies on top, so the nut
    // has to be larger than the switch's ring to be seen.
    const auto nutRadius = 0.185f * H * 0.42f;
    juce::Path nut = hexagon (sw, nutRadius, pi / 6.0f);
    castShadow (g, nut, W * 0.01f, W * 0.008f);
    g.setGradientFill (juce::ColourGradient (ink::chrome, sw.x - nutRadius, sw.y - nutRadius, juce::Colour (0xFF4B4F55), sw.x + nutRadius, sw.y + nutRadius, false));
    g.fillPath (nut);

    // The height is written from a line at 0.955: taking off 0.035 puts the text between 0.92 and
    // 0.95. The box spans the full width, so the centred name lines up with the pedal's middle.
    legend (g, "PELMARK", { area.getX(), area.getY() + 0.955f * H - H * 0.035f, W, H * 0.03f }, look.legend.withAlpha (0.85f),
            Weight::black, 0.5f);
}

/** The LED's bezel on the pedal (the LED picture sits on it). */
void drawLedBezel (juce::Graphics& g, juce::Point<float> centre, float size)
{
    // The size is that of the LED picture, and 0.55 of it as radius makes the chrome disc a tenth
    // wider than the picture. The rim therefore shows around the lamp, which has no ring of its
    // own.
    const auto r = size * 0.55f;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (juce::Rectangle<float> (r * 2.1f, r * 2.1f).withCentre (centre.translated (0.0f, r * 0.08f)));
    g.setGradientFill (juce::ColourGradient (ink::chrome, centre.x, centre.y - r, juce::Colour (0xFF44474C), centre.x, centre.y + r, false));
    g.fillEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre));
}

/** A scale of ticks around a knob spot. */
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float knobSize, juce::Colour colour, int ticks = 11)
{
    // The size is the width of the knob's whole frame, not of the visible knob. Ticks start at
    // 0.92 of half the frame, outside the painted cap, and reach past the frame's edge.
    const auto r = knobSize * 0.5f;
    for (int i = 0; i < ticks; ++i)
    {
        // At least two ticks are needed, as one would divide by zero. The angle comes from the
        // same function as the strip's pointer, so tick i of 11 lies where the pointer stands at i
        // tenths of the travel.
        const auto a = knobAngle ((float) i / (float) (ticks - 1));
        // The ends and the middle are longer and stronger. An odd count is needed for a true
        // middle: with 11 ticks, number 5 is at 0.5, and with 21 it is number 10.
        const auto major = i == 0 || i == ticks - 1 || i == ticks / 2;
        g.setColour (colour.withAlpha (major ? 0.95f : 0.6f));
        g.drawLine ({ pointOnCircle (centre, r * 0.92f, a), pointOnCircle (centre, r * (major ? 1.08f : 1.02f), a) }, knobSize * 0.022f);
    }
}

void drawStomp808 (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The last two colours are left at their default because the knobs are not painted here: they
    // come from a film strip whose colours are set where the strip is made.
    const PedalLook look { juce::Colour (0xFF3E8E4A), ink::legendWhite, {}, {} };
    drawPedalBox (g, area, look);
    const auto W = area.getWidth(), H = area.getHeight();
    // Turns fractions of the whole picture into a point. The v values count in heights, so equal
    // steps in u and v are not equal on the screen: the picture is nearly twice as high as it is
    // wide.
    const auto at = [&] (float u, float v) { return juce::Point<float> (area.getX() + u * W, area.getY() + v * H); };

    drawLedBezel (g, at (0.5f, 0.115f), 0.095f * H);
    // The knob is 0.155 of the height, or 201 units, close to the 200 units of a strip frame. Two
    // knobs stand side by side and the third sits lower between them, which is the only way three
    // of this size fit across 700 units.
    const auto knob = 0.155f * H;
    for (auto spot : { at (0.31f, 0.21f), at (0.695f, 0.21f), at (0.5f, 0.383f) })
        drawKnobScale (g, spot, knob, look.legend);

    // A knob at 0.21 ends at 0.21 + 0.0775 = 0.2875, and the caption's box begins at 0.292. The
    // TONE caption is placed in the same way from 0.383. Moving a knob means moving its caption by
    // the same amount.
    legendAt (g, "LEVEL", at (0.31f, 0.21f).x, area.getY() + 0.305f * H, H * 0.026f, W * 0.34f, look.legend, Weight::black, 0.2f);
    legendAt (g, "DRIVE", at (0.695f, 0.21f).x, area.getY() + 0.305f * H, H * 0.026f, W * 0.34f, look.legend, Weight::black, 0.2f);
    legendAt (g, "TONE", at (0.5f, 0.383f).x, area.getY() + 0.478f * H, H * 0.026f, W * 0.34f, look.legend, Weight::black, 0.2f);

    // The name band.
    const juce::Rectangle<float> band (area.getX() + 0.08f * W, area.getY() + 0.515f * H, 0.84f * W, 0.055f * H);
    g.setColour (juce::Colour (0xFF1B3E21));
    g.fillPath (cutRectangle (band, band.getHeight() * 0.35f));
    legend (g, "OVERDRIVE  808", band.reduced (W * 0.04f, band.getHeight() * 0.2f), look.legend, Weight::black, 0.22f);
}

void drawStompToneShaper (juce::Graphics& g, juce::Rectangle<float> area)
{
    const PedalLook look { juce::Colour (0xFF26406E), ink::legendWhite, {}, {} };
    drawPedalBox (g, area, look);
    const auto W = area.getWidth(), H = area.getHeight();
    const auto at = [&] (float u, float v) { return juce::Point<float> (area.getX() + u * W, area.getY() + v * H); };

    drawLedBezel (g, at (0.505f, 0.115f), 0.095f * H);
    // The single knob is almost twice the size of those on the other pedals, 0.285 of the height,
    // so it gets 21 ticks, 13.5 degrees apart, to keep the scale from looking empty.
    drawKnobScale (g, at (0.505f, 0.323f), 0.285f * H, look.legend, 21);
    // SOFT and PUNCH name the two ends of the travel, so they stand below left and below right of
    // the knob, just beyond the first and last ticks. AMOUNT, in larger type, lies between and a
    // little lower, under the knob's edge at 0.466.
    legendAt (g, "SOFT", at (0.2f, 0.45f).x, at (0.2f, 0.45f).y, H * 0.022f, W * 0.3f, look.legend, Weight::medium, 0.2f);
    legendAt (g, "PUNCH", at (0.81f, 0.45f).x, at (0.81f, 0.45f).y, H * 0.022f, W * 0.3f, look.legend, Weight::medium, 0.2f);
    legendAt (g, "AMOUNT", at (0.505f, 0.485f).x, at (0.505f, 0.485f).y, H * 0.026f, W * 0.4f, look.legend, Weight::black, 0.2f);

    // The band has the same place as on the overdrive pedal, so the names line up when the pedals
    // stand side by side. It ends at 0.570, above the groove.
    const juce::Rectangle<float> band (area.getX() + 0.08f * W, area.getY() + 0.515f * H, 0.84f * W, 0.055f * H);
    g.setColour (juce::Colour (0xFF111D33));
    g.fillPath (cutRectangle (band, band.getHeight() * 0.35f));
    legend (g, "TONE SHAPER", band.reduced (W * 0.04f, band.getHeight() * 0.2f), look.legend, Weight::black, 0.22f);
}

void drawStompTC (juce::Graphics& g, juce::Rectangle<float> area)
{
    const PedalLook look { juce::Colour (0xFFC8682A), ink::legendDark, {}, {} };
    drawPedalBox (g, area, look);
    const auto W = area.getWidth(), H = area.getHeight();
    const auto at = [&] (float u, float v) { return juce::Point<float> (area.getX() + u * W, area.getY() + v * H); };

    // The three knobs fill the left side, so the LED sits at the lower right beside the foot
    // switch. Its chrome clears the nut's corner circle by only about one unit: the centres are
    // 170 apart and the radii add up to 169. Enlarging or moving either would make them touch.
    drawLedBezel (g, at (0.74f, 0.715f), 0.095f * H);
    const auto knob = 0.158f * H;
    // Each row gives the centre height of a knob and its caption. The lowest knob reaches from
    // 0.466 to 0.624, right across the place where the other pedals have their name band, which is
    // why this pedal carries its name on the side.
    const struct { float v; const char* text; } rows[] = { { 0.158f, "TREBLE" }, { 0.35f, "BASS" }, { 0.545f, "VOLUME" } };
    for (const auto& row : rows)
    {
        drawKnobScale (g, at (0.29f, row.v), knob, look.legend);
        // The captions start at half the width, while the longest ticks end at about 0.448, so
        // text and scale do not meet. The box is centred on the knob's height by taking off half
        // of its own.
        legend (g, row.text, { area.getX() + 0.5f * W, area.getY() + row.v * H - H * 0.016f, 0.42f * W, H * 0.032f },
                look.legend, Weight::black, 0.2f, juce::Justification::centredLeft);
    }

    // The name, written down the right side.
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto centre = at (0.83f, 0.33f);
        // A turn of minus 90 degrees makes the text read from bottom to top. The turn is about the
        // centre of the text box, so the box stays in place while its width of 0.42 of the
        // picture's height becomes its length down the side. The saved state ends the turn before
        // the next caption.
        g.addTransform (juce::AffineTransform::rotation (-pi * 0.5f, centre.x, centre.y));
        legend (g, "TONE CONTROL", juce::Rectangle<float> (0.42f * H, 0.07f * W * 1.6f).withCentre (centre), look.legend,
                Weight::black, 0.25f);
    }
    legendAt (g, "TC", at (0.74f, 0.645f).x, at (0.74f, 0.645f).y, H * 0.03f, W * 0.3f, look.legend, Weight::black, 0.3f);
}

//==============================================================================
// Effect panels: 650 x 1364, anodised black with a title and a switch ring at
// (0.5, 0.825) of 0.091 of the height.

void drawFxPanelBase (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
{
    // This is the base for the four panels, and each of them calls it before adding its own
    // captions. It fixes the title, the switch well and the maker's name at the same spots, so the
    // panels look alike side by side and one edit here moves the parts on all four.
    const auto W = area.getWidth(), H = area.getHeight();
    const auto panel = area.reduced (W * 0.02f, H * 0.01f);
    const auto shape = cutRectangle (panel, W * 0.08f);
    castShadow (g, shape, W * 0.03f, W * 0.015f, 0.8f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF26272B), panel.getY(), juce::Colour (0xFF111214), panel.getBottom()));
    g.fillPath (shape);
    {
        // The clip keeps the brushing out of the two cut corners and ends with the braces. The
        // outline after it must not be clipped, as the outer half of its stroke lies outside the
        // shape.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        brush (g, panel, 0.025f, 11);
    }
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (shape, juce::PathStrokeType (W * 0.006f));

    // Title bar with a tomato accent line.
    const juce::Rectangle<float> bar (panel.getX() + W * 0.1f, area.getY() + H * 0.035f, W * 0.76f, H * 0.05f);
    // The title's box starts at 0.12 of the width, just right of the cut corner, which ends at
    // 0.10, and is centred on the panel. A longer title is fitted into the same box.
    legend (g, title, bar, ink::legendWhite, Weight::black, 0.35f);
    g.setColour (ink::tomato);
    g.fillRect (juce::Rectangle<float> (W * 0.22f, H * 0.004f).withCentre ({ area.getCentreX(), bar.getBottom() + H * 0.008f }));

    // The on switch's well.
    const juce::Point<float> sw (area.getX() + 0.5f * W, area.getY() + 0.825f * H);
    // A switch 0.091 of the height wide has a radius of half that, so 0.62 in place of 0.5 leaves
    // a dark rim of about 15 units around it in the 1364 high picture.
    const auto r = 0.091f * H * 0.62f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (sw));
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (sw), W * 0.004f);
    legendAt (g, "ON / OFF", sw.x, area.getY() + 0.9f * H, H * 0.018f, W * 0.4f, ink::legendWhite.withAlpha (0.7f), Weight::medium, 0.25f);

    legendAt (g, "PELMARK", area.getCentreX(), area.getY() + 0.955f * H, H * 0.017f, W * 0.5f, ink::legendWhite.withAlpha (0.45f), Weight::black, 0.5f);
}

/** A knob's caption under it, or above it where something sits under the knob. */
void knobCaption (juce::Graphics& g, juce::Rectangle<float> area, float u, float v, float size, const char* text, bool above = false)
{
    // The size is the knob frame's size in picture heights, as v is, so the offset can be added to
    // v directly. Half the size leads to the frame's edge, and 0.018 leaves a gap of 0.008 before
    // a caption 0.02 high. A knob at 0.287 of size 0.165 gets its caption at 0.3875.
    const auto W = area.getWidth(), H = area.getHeight();
    const auto offset = 0.5f * size + 0.018f;
    legendAt (g, text, area.getX() + u * W, area.getY() + (above ? v - offset : v + offset) * H, H * 0.02f, W * 0.42f,
              ink::legendWhite.withAlpha (0.85f), Weight::medium, 0.18f);
}

void drawFxEq (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawFxPanelBase (g, area, "EQUALIZER");
    const auto W = area.getWidth(), H = area.getHeight();
    // The order is from high to low because the faders lie one under another with the highest band
    // on top. It must match the order in which the editor stacks its faders, since the captions
    // are part of the picture.
    const char* bands[] = { "16k", "8k", "4k", "2k", "1k", "500", "250", "125", "63", "31" };

    for (int i = 0; i < 10; ++i)
    {
        // Ten rows have nine gaps, hence the division by 9: the first groove is at 0.151, the
        // fifth at 0.404 and the last at 0.721 of the height.
        const auto centreY = area.getY() + (0.151f + 0.57f / 9.0f * (float) i) * H;
        // The row is 0.64 of the width from 0.18, so its middle is the panel's middle, where the
        // mark for 0 dB stands. The groove is 0.04 shorter and runs from 0.20 to 0.80.
        const auto left = area.getX() + 0.18f * W, width = 0.64f * W;
        g.setColour (juce::Colour (0xFF050506));
        g.fillRoundedRectangle (juce::Rectangle<float> (width - 0.04f * W, H * 0.006f).withCentre ({ left + width / 2.0f, centreY }), H * 0.003f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (W * 0.004f, H * 0.018f).withCentre ({ left + width / 2.0f, centreY }));
        // The fifth band, 1k, has its caption in tomato. The test goes by index, so a change in
        // the order or number of bands must change it too.
        legend (g, bands[i], { area.getX() + 0.03f * W, centreY - H * 0.011f, 0.14f * W, H * 0.022f },
                i == 4 ? ink::tomato : ink::legendWhite.withAlpha (0.85f), Weight::medium, 0.05f, juce::Justification::centredRight);
    }

    // The marks for the two ends stand 0.24 of the width to either side of the centre mark, a
    // little inside the ends of the grooves. They are above the first row only and serve for the
    // ten faders.
    legendAt (g, "-12", area.getX() + 0.26f * W, area.getY() + 0.112f * H, H * 0.016f, W * 0.12f, ink::legendWhite.withAlpha (0.6f), Weight::regular, 0.05f);
    legendAt (g, "0", area.getX() + 0.5f * W, area.getY() + 0.112f * H, H * 0.016f, W * 0.12f, ink::legendWhite.withAlpha (0.6f), Weight::regular, 0.05f);
    legendAt (g, "+12", area.getX() + 0.74f * W, area.getY() + 0.112f * H, H * 0.016f, W * 0.12f, ink::legendWhite.withAlpha (0.6f), Weight::regular, 0.05f);

    // The two small knobs stand on either side of the on switch. Their captions come out at 0.832
    // + 0.0525 + 0.018 = 0.9025, almost level with ON / OFF at 0.9, so the three read as one line.
    knobCaption (g, area, 0.21f, 0.832f, 0.105f, "LOW CUT");
    knobCaption (g, area, 0.795f, 0.832f, 0.105f, "HIGH CUT");
}

void drawFxLimiter (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawFxPanelBase (g, area, "LIMITER");
    const auto W = area.getWidth(), H = area.getHeight();
    knobCaption (g, area, 0.305f, 0.287f, 0.165f, "INPUT");
    // This caption has to go above: below the knob it would lie at 0.3875, and the right diode
    // well begins at 0.389. Above, it lands at 0.1865.
    knobCaption (g, area, 0.705f, 0.287f, 0.165f, "CEILING", true);
    knobCaption (g, area, 0.305f, 0.492f, 0.165f, "LOW END");

    // Wells of the two diode columns.
    const auto well = [&] (float left, float top, float height)
    {
        // The left edge, top and height are shares of the picture, while the width is fixed at
        // 0.188, so the two columns are equally wide. The well is painted near black so that unlit
        // diodes do not stand out.
        const juce::Rectangle<float> r (area.getX() + left * W, area.getY() + top * H, 0.188f * W, height * H);
        g.setColour (juce::Colour (0xFF060607));
        g.fillRoundedRectangle (r, W * 0.02f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (r, W * 0.02f, W * 0.004f);
    };
    // Half of the width, 0.094, is taken off so that the columns are centred under the knobs'
    // axes. The short well begins at 0.616, below the LOW END caption, which ends near 0.603. Both
    // wells end at about 0.73, so their bottoms line up.
    well (0.305f - 0.094f, 0.616f, 0.114f);
    well (0.698f - 0.094f, 0.389f, 0.342f);
}

void drawFxDelay (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawFxPanelBase (g, area, "DELAY");
    const auto W = area.getWidth(), H = area.getHeight();
    knobCaption (g, area, 0.3f, 0.307f, 0.157f, "MIX");
    knobCaption (g, area, 0.7f, 0.307f, 0.157f, "FEEDBACK");
    legend (g, "TIME", { area.getX() + 0.03f * W, area.getY() + 0.475f * H, 0.17f * W, H * 0.02f },
            ink::legendWhite.withAlpha (0.85f), Weight::medium, 0.18f, juce::Justification::centredLeft);
    // These two captions are placed by hand and not through knobCaption: their text is smaller
    // than that function's. Both share the height 0.632, just above the FREE and SYNC line.
    legendAt (g, "LOW CUT", area.getX() + 0.223f * W, area.getY() + 0.632f * H, H * 0.016f, W * 0.3f, ink::legendWhite.withAlpha (0.85f), Weight::medium, 0.1f);
    legendAt (g, "HIGH CUT", area.getX() + 0.783f * W, area.getY() + 0.632f * H, H * 0.016f, W * 0.3f, ink::legendWhite.withAlpha (0.85f), Weight::medium, 0.1f);

    // FREE and SYNC either side of the type switch.
    const auto y = area.getY() + 0.665f * H;
    // FREE is set to the right and ends at 0.32, and SYNC is set to the left and starts at 0.68.
    // The gap of 0.36 between them is centred on the panel and takes the slide switch. FREE stands
    // on the left because the knob is there when the switch is off.
    legend (g, "FREE", { area.getX() + 0.12f * W, y - H * 0.01f, 0.2f * W, H * 0.02f }, ink::legendWhite.withAlpha (0.7f),
            Weight::medium, 0.15f, juce::Justification::centredRight);
    legend (g, "SYNC", { area.getX() + 0.68f * W, y - H * 0.01f, 0.2f * W, H * 0.02f }, ink::legendWhite.withAlpha (0.7f),
            Weight::medium, 0.15f, juce::Justification::centredLeft);
}

void drawFxReverb (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawFxPanelBase (g, area, "REVERB");
    // Three rows of two knobs, with the captions below. The small pair ends lowest: its captions
    // reach 0.7675, and the well of the on switch starts at 0.7686, so these knobs cannot move
    // further down.
    knobCaption (g, area, 0.305f, 0.28f, 0.157f, "SIZE");
    knobCaption (g, area, 0.705f, 0.28f, 0.157f, "PRE DELAY");
    knobCaption (g, area, 0.305f, 0.5f, 0.157f, "MIX");
    knobCaption (g, area, 0.705f, 0.5f, 0.157f, "WIDTH");
    // The small pair stands closer together than the pairs above, so the two caption boxes, each
    // 0.42 of the width, overlap in the middle. That does no harm while the words are short and
    // centred, but longer captions would run into each other.
    knobCaption (g, area, 0.35f, 0.687f, 0.105f, "LOW CUT");
    knobCaption (g, area, 0.655f, 0.687f, 0.105f, "HIGH CUT");
}

//==============================================================================
// Cabinets: black tolex boxes with speaker cones behind a see-through grille cloth, so
// the cabinet pads can be laid over a speaker.

void drawSpeaker (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // The speaker is built from discs laid one over another: a dark surround at 1.05 of the
    // radius, the cone at 0.92 and the dust cap at 0.31. Callers that space speakers must count
    // with 1.05 and not with the radius alone.
    g.setColour (juce::Colour (0xFF0A0A0B));
    g.fillEllipse (juce::Rectangle<float> (radius * 2.1f, radius * 2.1f).withCentre (centre));

    juce::ColourGradient cone (juce::Colour (0xFF3A3B3E), centre.x - radius * 0.3f, centre.y - radius * 0.4f,
                               juce::Colour (0xFF121314), centre.x + radius, centre.y + radius, true);
    g.setGradientFill (cone);
    g.fillEllipse (juce::Rectangle<float> (radius * 1.84f, radius * 1.84f).withCentre (centre));

    for (int ring = 1; ring <= 4; ++ring)
    {
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // The four rings lie at 0.49, 0.63, 0.77 and 0.91 of the radius, so the last one still
        // falls on the cone, which ends at 0.92.
        const auto r = radius * (0.35f + 0.14f * (float) ring);
        g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre), radius * 0.012f);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF5A5C60), centre.x - radius * 0.1f, centre.y - radius * 0.2f,
                                             juce::Colour (0xFF1A1B1D), centre.x + radius * 0.3f, centre.y + radius * 0.3f, true));
    g.fillEllipse (juce::Rectangle<float> (radius * 0.62f, radius * 0.62f).withCentre (centre));
}

void drawCabinet (juce::Graphics& g, juce::Rectangle<float> area, std::initializer_list<juce::Point<float>> speakers,
                  float speakerRadius)
{
    // Speaker centres are fractions of the width and the height, but the radius counts in widths
    // only, so that the speakers stay round in the wider 2x12 picture.
    const auto W = area.getWidth(), H = area.getHeight();
    const auto box = area.reduced (W * 0.012f);
    juce::Path shape;
    shape.addRoundedRectangle (box, W * 0.025f);
    castShadow (g, shape, W * 0.02f, W * 0.012f, 0.8f);
    fillTolex (g, shape, box);

    // The baffle is drawn as a dark plate set into the tolex. Speakers, cloth and piping come
    // after it in this order, so the weave lies over the cones and the piping covers the cut ends
    // of the threads.
    const auto baffle = box.reduced (W * 0.045f, H * 0.05f);
    g.setColour (juce::Colour (0xFF0B0B0C));
    g.fillRoundedRectangle (baffle, W * 0.01f);

    for (auto c : speakers)
        drawSpeaker (g, { area.getX() + c.x * W, area.getY() + c.y * H }, speakerRadius * W);

    // Grille cloth: a fine weave, mostly see-through.
    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip takes whole units, and it stops the last thread of each direction at the
        // baffle's edge. Without it that thread could lie partly on the tolex.
        g.reduceClipRegion (baffle.toNearestInt());
        g.setColour (juce::Colour (0xFF9A9488).withAlpha (0.07f));
        // A thread is 1.5 units wide in each 5, so 30 percent of the surface is covered each way.
        // Where threads cross, the opacity grows from 0.07 to about 0.135, which gives the weave
        // its texture. The spacing is in units and does not grow with the picture.
        for (auto x = baffle.getX(); x < baffle.getRight(); x += 5.0f)
            g.fillRect (x, baffle.getY(), 1.5f, baffle.getHeight());
        for (auto y = baffle.getY(); y < baffle.getBottom(); y += 5.0f)
            g.fillRect (baffle.getX(), y, baffle.getWidth(), 1.5f);
    }

    g.setColour (ink::champagne.withAlpha (0.85f));
    g.drawRoundedRectangle (baffle, W * 0.01f, W * 0.004f);

    // Badge.
    const juce::Rectangle<float> badge (area.getCentreX() - W * 0.1f, baffle.getY() + H * 0.012f, W * 0.2f, H * 0.045f);
    // The badge uses the same two metal tones as the amplifier's logo plate, so head and cabinet
    // look like one set. It hangs just below the baffle's upper edge, above the speakers.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFFE9DFC2), badge.getY(), juce::Colour (0xFF9D8F6C), badge.getBottom()));
    g.fillPath (cutRectangle (badge, badge.getHeight() * 0.3f));
    legend (g, "PELMARK", badge.reduced (W * 0.015f, badge.getHeight() * 0.2f), ink::legendDark, Weight::black, 0.4f);
}

//==============================================================================
// Switches and lamps.

/** A chrome bat-lever toggle seen from the front: up when on. */
void drawSmallToggle (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const auto c = area.getCentre();
    // The smaller side is used so that the round and six-sided parts keep their shape when the
    // picture is not square, as here with 107 x 106.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto nut = s * 0.3f;

    juce::Path hex = hexagon (c, nut, pi / 6.0f);
    castShadow (g, hex, s * 0.05f, s * 0.03f, 0.7f);
    g.setGradientFill (juce::ColourGradient (ink::chrome, c.x - nut, c.y - nut, juce::Colour (0xFF4A4D52), c.x + nut, c.y + nut, false));
    g.fillPath (hex);
    g.setColour (juce::Colour (0xFF1B1C1E));
    g.fillEllipse (juce::Rectangle<float> (nut * 1.0f, nut * 1.0f).withCentre (c));

    // The lever: a tapered bat, longer on its own side.
    const auto tipY = on ? area.getY() + s * 0.08f : area.getBottom() - s * 0.08f;
    // The lever starts at the centre and covers only its own half. Its tip is 0.08 of the size
    // from the top when on and from the bottom when off, so at 106 units the tip is at 8.5 or at
    // 97.5. It widens from 0.12 at the root to 0.18 at the tip.
    juce::Path lever;
    lever.startNewSubPath (c.x - s * 0.06f, c.y);
    lever.lineTo (c.x - s * 0.09f, tipY);
    lever.lineTo (c.x + s * 0.09f, tipY);
    lever.lineTo (c.x + s * 0.06f, c.y);
    lever.closeSubPath();
    castShadow (g, lever, s * 0.04f, s * 0.03f, 0.6f);
    g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xFFF5F6F8), c.x - s * 0.09f, juce::Colour (0xFF6A6E74), c.x + s * 0.09f));
    g.fillPath (lever);
    g.setColour (juce::Colour (0xFFEDEEF0));
    // The ellipse is a little wider than the lever's flat end and centred on it, so it rounds the
    // tip off.
    g.fillEllipse (juce::Rectangle<float> (s * 0.2f, s * 0.12f).withCentre ({ c.x, tipY }));
}

/** A rocker switch in a bezel; the lit side shows "I" or "O". */
void drawRocker (juce::Graphics& g, juce::Rectangle<float> area, bool on, juce::Colour body)
{
    // The measures are shares of the picture, so the on and off pictures look alike although they
    // differ by one unit in height. The margin around the bezel leaves room for its shadow.
    const auto W = area.getWidth(), H = area.getHeight();
    const auto bezel = area.reduced (W * 0.12f, H * 0.06f);
    juce::Path bezelShape;
    bezelShape.addRoundedRectangle (bezel, W * 0.08f);
    castShadow (g, bezelShape, W * 0.06f, W * 0.04f, 0.75f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF3A3B3E), bezel.getY(), juce::Colour (0xFF0E0F10), bezel.getBottom()));
    g.fillPath (bezelShape);

    const auto rocker = bezel.reduced (W * 0.07f, H * 0.05f);
    const auto half = rocker.getHeight() * 0.5f;
    // The pressed half sits deeper (darker); the other stands out with a highlight.
    auto upper = rocker.withHeight (half), lower = rocker.withTrimmedTop (half);
    // When on, the upper half is the pressed one: it goes from dark to nearly the body colour
    // while the lower half brightens towards its end. When off, the upper half is bright and the
    // lower one darkens. The tones almost meet at the middle, where the rocker pivots.
    g.setGradientFill (juce::ColourGradient::vertical (on ? body.darker (0.35f) : body.brighter (0.35f), upper.getY(),
                                                       on ? body.darker (0.1f) : body, upper.getBottom()));
    g.fillRoundedRectangle (upper, W * 0.05f);
    g.setGradientFill (juce::ColourGradient::vertical (on ? body : body.darker (0.1f), lower.getY(),
                                                       on ? body.brighter (0.25f) : body.darker (0.45f), lower.getBottom()));
    g.fillRoundedRectangle (lower, W * 0.05f);

    // The mark of the pressed side is lit, the other one dim.
    g.setColour (juce::Colours::white.withAlpha (on ? 0.95f : 0.3f));
    g.drawLine (upper.getCentreX(), upper.getY() + half * 0.3f, upper.getCentreX(), upper.getBottom() - half * 0.3f, W * 0.04f);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.3f : 0.95f));
    g.drawEllipse (juce::Rectangle<float> (half * 0.5f, half * 0.5f).withCentre (lower.getCentre()), W * 0.035f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawLine (rocker.getX(), rocker.getCentreY(), rocker.getRight(), rocker.getCentreY(), W * 0.015f);
}

/** The pedal's foot switch from above: a chrome cap in a ring; pressed, it sits deeper. */
void drawSilverSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool pressed)
{
    // Pressing moves the centre down by 2 percent of the height, 4.7 units in a picture 236 high.
    // The parts below are placed from this centre, so the whole switch moves as one piece.
    const auto c = area.getCentre().translated (0.0f, pressed ? area.getHeight() * 0.02f : 0.0f);
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto ring = s * 0.45f;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The shadow's offset shrinks from 0.04 to 0.01 of the size when pressed, since a cap that
    // sits deeper is nearer to the pedal. Together with the darker dome this shows the state even
    // though the switch itself barely moves.
    g.fillEllipse (juce::Rectangle<float> (ring * 2.1f, ring * 2.1f).withCentre (c.translated (0.0f, s * (pressed ? 0.01f : 0.04f))));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFB9BDC3), c.x, c.y - ring, juce::Colour (0xFF3E4146), c.x, c.y + ring, false));
    g.fillEllipse (juce::Rectangle<float> (ring * 2.0f, ring * 2.0f).withCentre (c));

    const auto cap = ring * 0.78f;
    const auto brightness = pressed ? 0.78f : 1.0f;
    // The three stops are dimmed by the same factor, so the pressed dome loses light but keeps its
    // shape. At 0.78 even the white highlight turns grey.
    juce::ColourGradient dome (juce::Colour (0xFFFFFFFF).withMultipliedBrightness (brightness), c.x - cap * 0.35f, c.y - cap * 0.5f,
                               juce::Colour (0xFF585C62).withMultipliedBrightness (brightness), c.x + cap * 0.7f, c.y + cap, true);
    dome.addColour (0.5, juce::Colour (0xFFC3C7CC).withMultipliedBrightness (brightness));
    g.setGradientFill (dome);
    g.fillEllipse (juce::Rectangle<float> (cap * 2.0f, cap * 2.0f).withCentre (c));

    for (int i = 1; i <= 3; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        const auto r = cap * (0.25f * (float) i);
        g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), s * 0.008f);
    }
}

/** The effects' on switch: a round black button with a ring that glows tomato when on. */
void drawFxLed (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const auto c = area.getCentre();
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto r = s * 0.4f;

    if (on)
    {
        // The glow fades to zero at half of the size, which is the picture's edge, so no square
        // border shows where the picture lies on the panel. It is painted first and the button
        // covers its centre.
        g.setGradientFill (juce::ColourGradient (ink::tomato.withAlpha (0.6f), c.x, c.y, ink::tomato.withAlpha (0.0f), c.x + s * 0.5f, c.y, true));
        g.fillEllipse (juce::Rectangle<float> (s, s).withCentre (c));
    }

    g.setColour (juce::Colour (0xFF050506));
    g.fillEllipse (juce::Rectangle<float> (r * 2.1f, r * 2.1f).withCentre (c));
    g.setColour (on ? ink::tomato : juce::Colour (0xFF4A2620));
    g.drawEllipse (juce::Rectangle<float> (r * 1.8f, r * 1.8f).withCentre (c), s * 0.06f);

    const auto cap = r * 0.7f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF3B3D41), c.x - cap * 0.4f, c.y - cap * 0.6f,
                                             juce::Colour (0xFF0D0E0F), c.x + cap * 0.5f, c.y + cap, true));
    g.fillEllipse (juce::Rectangle<float> (cap * 2.0f, cap * 2.0f).withCentre (c));

    // The power mark on the cap.
    juce::Path mark;
    // The arc leaves a gap of 0.6 radians on each side of the top, about 69 degrees in all, for
    // the stem. The stem is a second part of the same path, so one stroke gives both the same
    // width and round ends.
    mark.addCentredArc (c.x, c.y, cap * 0.45f, cap * 0.45f, 0.0f, 0.6f, 2.0f * pi - 0.6f, true);
    mark.startNewSubPath (c.x, c.y - cap * 0.6f);
    mark.lineTo (c.x, c.y - cap * 0.15f);
    g.setColour (on ? ink::tomato.brighter (0.3f) : juce::Colour (0xFF77797E));
    g.strokePath (mark, juce::PathStrokeType (s * 0.04f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** The delay's slide switch: the knob at the left (off, free time) or right (on, synced). */
void drawSlideSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool on)
{
    const auto W = area.getWidth(), H = area.getHeight();
    // The slot is half the picture's height and the knob 0.7 of it, so the knob stands out above
    // and below. The strip of picture that remains around them takes the knob's shadow.
    const auto slot = juce::Rectangle<float> (W * 0.84f, H * 0.5f).withCentre (area.getCentre());
    g.setColour (juce::Colour (0xFF050506));
    g.fillRoundedRectangle (slot, H * 0.25f);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (slot, H * 0.25f, H * 0.03f);

    // The knob's centre is kept half of its own width, 0.21, from the slot's end, so its edge is
    // flush with that end. In the 120 wide picture the slot runs from 9.6 to 110.4 and the knob's
    // centre is at 34.8 when off and at 85.2 when on.
    const auto knob = juce::Rectangle<float> (W * 0.42f, H * 0.7f)
                          .withCentre ({ on ? slot.getRight() - W * 0.21f : slot.getX() + W * 0.21f, area.getCentreY() });
    juce::Path shape;
    shape.addRoundedRectangle (knob, H * 0.12f);
    castShadow (g, shape, H * 0.08f, H * 0.05f, 0.7f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFFE8EAED), knob.getY(), juce::Colour (0xFF6C7076), knob.getBottom()));
    g.fillPath (shape);
    for (int i = -1; i <= 1; ++i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        const auto x = knob.getCentreX() + (float) i * knob.getWidth() * 0.18f;
        g.drawLine (x, knob.getY() + knob.getHeight() * 0.25f, x, knob.getBottom() - knob.getHeight() * 0.25f, W * 0.015f);
    }
    if (on)
    {
        g.setColour (ink::tomato);
        // The dot lies in the part of the slot that the knob has left: at x = 24 in the 120 wide
        // picture, while the knob starts at 60. When off, the knob would cover that spot, so the
        // dot is left out.
        g.fillEllipse (juce::Rectangle<float> (H * 0.12f, H * 0.12f).withCentre ({ slot.getX() + W * 0.12f, area.getCentreY() }));
    }
}

/** A round lamp in a chrome ring. */
void drawLamp (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit, bool ring)
{
    const auto c = area.getCentre();
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    // The lens is smaller with a ring because the chrome needs the space around it. At 0.28 the
    // ring's radius is 0.378 of the size, about the same as the dark rim of a lamp without one.
    const auto lens = s * (ring ? 0.28f : 0.34f);

    if (lit)
    {
        // The glow needs the full picture, fading out at its edge, and is therefore painted before
        // the rim and lens. It only appears when the lamp is lit, so on and off pictures can be
        // swapped in place.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.7f), c.x, c.y, colour.withAlpha (0.0f), c.x + s * 0.5f, c.y, true));
        g.fillEllipse (juce::Rectangle<float> (s, s).withCentre (c));
    }

    if (ring)
    {
        g.setGradientFill (juce::ColourGradient (ink::chrome, c.x, c.y - lens * 1.4f, juce::Colour (0xFF404347), c.x, c.y + lens * 1.4f, false));
        g.fillEllipse (juce::Rectangle<float> (lens * 2.7f, lens * 2.7f).withCentre (c));
    }

    g.setColour (juce::Colour (0xFF0A0A0B));
    g.fillEllipse (juce::Rectangle<float> (lens * 2.2f, lens * 2.2f).withCentre (c));

    // An unlit lamp keeps its hue but has a fifth of the brightness and half of the saturation, so
    // its colour can still be guessed. The highlight is dimmed as well but not removed, since the
    // glass reflects light in either state.
    const auto face = lit ? colour : colour.withMultipliedBrightness (0.2f).withMultipliedSaturation (0.5f);
    g.setGradientFill (juce::ColourGradient (face.brighter (lit ? 0.7f : 0.15f), c.x - lens * 0.3f, c.y - lens * 0.4f,
                                             face.darker (0.4f), c.x + lens, c.y + lens, true));
    g.fillEllipse (juce::Rectangle<float> (lens * 2.0f, lens * 2.0f).withCentre (c));
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.75f : 0.25f));
    g.fillEllipse (juce::Rectangle<float> (lens * 0.6f, lens * 0.4f).withCentre ({ c.x - lens * 0.3f, c.y - lens * 0.4f }));
}

/** An equaliser fader cap lying on its side: a grip of ridges with a centre line. */
void drawEqThumb (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour cap)
{
    const auto W = area.getWidth(), H = area.getHeight();
    const auto body = area.reduced (W * 0.08f, H * 0.1f);
    juce::Path shape;
    shape.addRoundedRectangle (body, H * 0.12f);
    castShadow (g, shape, H * 0.1f, H * 0.06f, 0.8f);
    g.setGradientFill (juce::ColourGradient::vertical (cap.brighter (0.3f), body.getY(), cap.darker (0.45f), body.getBottom()));
    g.fillPath (shape);

    for (int i = -3; i <= 3; ++i)
    {
        // The middle place is left free for the centre line, which is drawn afterwards in its own
        // colour. Three ridges remain on either side.
        if (i == 0)
            continue;
        const auto x = body.getCentreX() + (float) i * body.getWidth() * 0.11f;
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawLine (x, body.getY() + H * 0.1f, x, body.getBottom() - H * 0.1f, W * 0.02f);
    }

    // The line has to show on the cap. The white cap has a perceived brightness of about 0.89 and
    // gets a dark line, and the red one of about 0.47 gets a white line.
    g.setColour (cap.getPerceivedBrightness() > 0.6f ? ink::legendDark : ink::legendWhite);
    g.drawLine (body.getCentreX(), body.getY() + H * 0.06f, body.getCentreX(), body.getBottom() - H * 0.06f, W * 0.035f);
}

//==============================================================================
void drawBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The base gradient comes first, then the grid, and the bars last. The bars are opaque and cut
    // the grid off cleanly at their edges, so the grid may overshoot the middle band.
    const auto W = area.getWidth(), H = area.getHeight();
    juce::ColourGradient base (juce::Colour (0xFF2B2C2F), area.getCentreX(), area.getY() + H * 0.45f,
                               juce::Colour (0xFF0E0E10), area.getX(), area.getBottom(), true);
    g.setGradientFill (base);
    g.fillRect (area);

    // A faint hexagonal grid over the middle band.
    g.setColour (juce::Colours::white.withAlpha (0.025f));
    const auto r = H * 0.035f;
    // For pointy hexagons that share their sides, neighbours in a row are the radius times the
    // root of 3 apart and rows are 1.5 radii apart. In the 1020 high picture the radius is 35.7,
    // which gives steps of 61.8 and 53.6.
    const auto dx = r * std::sqrt (3.0f), dy = r * 1.5f;
    int row = 0;
    // The loops run one radius past the lower bar's edge and one step past the right side, so that
    // no gap is left at the borders. Odd rows are shifted by half a step, without which the
    // hexagons would not interlock.
    for (auto y = area.getY() + H * 0.18f; y < area.getY() + H * 0.82f + r; y += dy, ++row)
        for (auto x = area.getX() + ((row % 2) ? dx * 0.5f : 0.0f); x < area.getRight() + dx; x += dx)
            g.strokePath (hexagon ({ x, y }, r), juce::PathStrokeType (1.2f));

    // The two bars: graphite bands, lighter than the editor's dark controls (which draw
    // in near-black), with a thin edge towards the middle.
    for (const auto top : { true, false })
    {
        // Each bar is 0.18 of the height, so the middle band runs from 0.18 to 0.82. The two
        // gradients mirror each other: both bars are lightest at the picture's outer edge and
        // darker towards the middle.
        const juce::Rectangle<float> bar (area.getX(), top ? area.getY() : area.getY() + H * 0.82f, W, H * 0.18f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (top ? 0xFF3A3C40 : 0xFF2E3034), bar.getY(),
                                                           juce::Colour (top ? 0xFF2E3034 : 0xFF3A3C40), bar.getBottom()));
        g.fillRect (bar);
        const auto edge = top ? bar.getBottom() : bar.getY();
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The two units of the dark edge straddle the boundary, one on the bar and one on the
        // band. The short tomato line is centred on the same boundary and painted over it.
        g.fillRect (area.getX(), edge - 1.0f, W, 2.0f);
        g.setColour (ink::tomato.withAlpha (0.55f));
        g.fillRect (juce::Rectangle<float> (W * 0.06f, 2.0f).withCentre ({ area.getCentreX(), edge }));
    }

    // Plates under the bottom bar's three flat knobs (dark rings with a dot, drawn by the
    // editor): at 0.083, 0.134 and 0.918 of the width, their centre 0.3704 of the bar down.
    const auto knobY = area.getY() + H * (0.82f + 0.18f * (0.4f - 0.075f * 0.395f));
    // The knob is 0.395 of the bar's height, and the bar is 0.18 of the picture's. Half of that is
    // 0.0356 of the height, or 36.3 units at 1020. The plate is made 2 percent larger so that a
    // thin edge shows around the knob.
    const auto knobRadius = 0.5f * 0.395f * 0.18f * H;
    for (const auto x : { 0.083f, 0.134f, 0.918f })
    {
        const juce::Point<float> c (area.getX() + x * W, knobY);
        const auto r = knobRadius * 1.02f;
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The dark disc is 2 units larger all round and 1.5 lower, so it peeks out mostly below
        // the plate as a soft shadow. These are fixed units and do not grow with the picture.
        g.fillEllipse (juce::Rectangle<float> (2.0f * r + 4.0f, 2.0f * r + 4.0f).withCentre (c.translated (0.0f, 1.5f)));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF7A7D82), c.x, c.y - r, juce::Colour (0xFF505357), c.x, c.y + r, false));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c));
    }
}

void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto c = area.getCentre();
    // Only the width is used for sizes, so the logo expects a square picture. In a lower one the
    // hexagon would be cut off at the top and bottom.
    const auto s = area.getWidth();

    auto outer = hexagon (c, s * 0.46f);
    castShadow (g, outer, s * 0.03f, s * 0.015f, 0.6f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF34363A), c.x, c.y - s * 0.46f, juce::Colour (0xFF101113), c.x, c.y + s * 0.46f, false));
    g.fillPath (outer);
    g.setColour (ink::tomato);
    // Mitred joints keep the six corners sharp. With half the stroke outside the path the points
    // reach about 0.474 of the size from the centre, still inside the picture's edge at 0.5.
    g.strokePath (outer, juce::PathStrokeType (s * 0.025f, juce::PathStrokeType::mitered));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (hexagon (c, s * 0.40f), juce::PathStrokeType (s * 0.006f));

    legend (g, "MC", juce::Rectangle<float> (s * 0.6f, s * 0.3f).withCentre (c.translated (0.0f, -s * 0.05f)), ink::legendWhite,
            Weight::black, 0.05f);
    legend (g, "MR CORVALD", juce::Rectangle<float> (s * 0.56f, s * 0.075f).withCentre (c.translated (0.0f, s * 0.17f)),
            ink::tomato, Weight::medium, 0.3f);
}
}

//==============================================================================
NIMBRAL_IMAGE_SET (corvald)
{
    // The picture's ratio, 1020 / 1920 = 0.53125, is the same as editorAspect, which the
    // amplifier's captions rely on. If the editor's shape changes, both have to change.
    set.png ("background_gradient.png", 1920, 1020, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawBackground (g, a); });
    set.png ("nimbral_logo.png", 700, 104, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawMakerLogo (g, a, ink::legendWhite); });
    set.png ("corvald_logo.png", 512, 512, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawProductLogo (g, a); });

    // The drawing needs only the frame and the share of the travel, so the frame's number is left
    // unnamed. With 101 frames one step is 1 percent, or 2.7 degrees of turn.
    set.strip ("amp_knob_strip.png", 200, 200, 101, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p) { drawAmpKnob (g, f, p); });
    set.strip ("overdrive_knob_strip.png", 200, 200, 129, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p)
    {
        // This strip has 129 frames, so a step is 270 / 128 = 2.1 degrees. Whoever shows it must
        // use that count and not the 101 of the others, or it would be cut at the wrong places.
        drawPedalKnob (g, f, p, juce::Colour (0xFF141516), ink::legendWhite);
    });
    set.strip ("tone_shaper_knob_strip.png", 200, 200, 101, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p)
    {
        // The silver knob is a little larger than the other pedal knobs, 80 units of radius in
        // place of 76. The light cap needs the dark pointer.
        drawPedalKnob (g, f, p, juce::Colour (0xFFB9BDC2), ink::legendDark, 0.40f);
    });
    set.strip ("tc_knob_strip.png", 200, 200, 101, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p)
    {
        drawPedalKnob (g, f, p, juce::Colour (0xFFE9E2CF), ink::legendDark);
    });
    // The limiter's strip and the big effect strip hold the same drawing under two names. The
    // editor can thus use them separately, and a change to drawFxKnob reaches both.
    set.strip ("limiter_knob_strip.png", 200, 200, 101, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p) { drawFxKnob (g, f, p, false); });
    set.strip ("fx_big_knob_strip.png", 200, 200, 101, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p) { drawFxKnob (g, f, p, false); });
    set.strip ("fx_small_knob_strip.png", 200, 200, 101, [] (juce::Graphics& g, juce::Rectangle<float> f, int, float p) { drawFxKnob (g, f, p, true); });

    // 60 frames of 900 x 12064 / 60 pixels, from cold to fully lit; the editor shows the last
    // and fades it with the signal.
    set.png ("tube_animation_900.png", 900, 12064, [] (juce::Graphics& g, juce::Rectangle<float> a)
    {
        constexpr int frames = 60;
        // The frame height is 201.07 and not a whole number, so a reader of the strip has to
        // multiply the fraction by the frame's number. Stepping by 201 would be about four units
        // off by the last frame.
        const auto frameHeight = a.getHeight() / (float) frames;
        for (int i = 0; i < frames; ++i)
        {
            const juce::Rectangle<float> frame (a.getX(), a.getY() + (float) i * frameHeight, a.getWidth(), frameHeight);
            juce::Graphics::ScopedSaveState state (g);
            // The clip keeps each frame's glow to itself: a power tube's halo reaches about 9
            // units below the frame. It is rounded outwards so that the partly covered pixel rows
            // at the borders are not lost, and the next frame then paints over the shared row.
            g.reduceClipRegion (frame.getSmallestIntegerContainer());
            // Dividing by 59 makes the first frame exactly 0 and the last exactly 1. Dividing by
            // 60 would leave the last one, the one that is shown, short of full light.
            drawTubes (g, frame, (float) i / (float) (frames - 1));
        }
    });

    // The ratio of about 1.90 follows from the box in the editor: 0.946 / (0.936 x 0.53125) =
    // 1.902. Keeping to it is what makes the circles on the panel stay round when the picture is
    // drawn into that box.
    set.png ("amp_empty_1800.png", 1800, 947, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawAmpHead (g, a, true); });
    // The closed version is the same drawing at about twice the size, with dark glass where the
    // other has its hole.
    set.png ("amp_face.png", 3632, 1910, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawAmpHead (g, a, false); });

    set.png ("stomp_808.png", 700, 1298, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawStomp808 (g, a); });
    set.png ("stomp_tone_shaper.png", 700, 1298, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawStompToneShaper (g, a); });
    set.png ("stomp_tc.png", 700, 1298, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawStompTC (g, a); });

    set.png ("fx_delay.png", 650, 1364, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawFxDelay (g, a); });
    set.png ("fx_eq.png", 650, 1364, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawFxEq (g, a); });
    set.png ("fx_limiter.png", 650, 1364, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawFxLimiter (g, a); });
    set.png ("fx_reverb.png", 650, 1364, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawFxReverb (g, a); });

    // Speakers where the slot panels lay their pads (see the CAB section's layout): side by
    // side in the 2x12, the lower pair of the 4x12.
    set.png ("cab_2x12.png", 1283, 839, [] (juce::Graphics& g, juce::Rectangle<float> a)
    {
        // The centres lie equally far from the middle, at 0.186 to either side, which is 477 units
        // between them. The surrounds need 2 x 1.05 x 212 = 445, so the two speakers do not touch.
        drawCabinet (g, a, { { 0.314f, 0.54f }, { 0.686f, 0.54f } }, 0.165f);
    });
    set.png ("cab_4x12.png", 1265, 1265, [] (juce::Graphics& g, juce::Rectangle<float> a)
    {
        // The factor 0.168 of 1265 gives a radius of about 212 units, nearly the same as in the
        // 2x12, so a speaker has the same size in both pictures. The upper pair starts at 0.33,
        // low enough to leave the badge free.
        drawCabinet (g, a, { { 0.31f, 0.33f }, { 0.69f, 0.33f }, { 0.31f, 0.70f }, { 0.69f, 0.70f } }, 0.168f);
    });

    // From here on the controls with two states come as pairs of pictures from one function, which
    // keeps the fixed parts in the same place so that nothing jumps when the editor swaps them.
    set.png ("amp_switch_on.png", 107, 106, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawSmallToggle (g, a, true); });
    set.png ("amp_switch_off.png", 107, 106, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawSmallToggle (g, a, false); });
    set.png ("amp_red_switch_on.png", 165, 199, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawRocker (g, a, true, juce::Colour (0xFFB3241A)); });
    set.png ("amp_red_switch_off.png", 165, 200, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawRocker (g, a, false, juce::Colour (0xFFB3241A)); });
    set.png ("amp_black_switch_on.png", 165, 199, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawRocker (g, a, true, juce::Colour (0xFF2A2B2E)); });
    set.png ("amp_black_switch_off.png", 165, 200, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawRocker (g, a, false, juce::Colour (0xFF2A2B2E)); });
    set.png ("silver_switch_on.png", 178, 236, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawSilverSwitch (g, a, true); });
    set.png ("silver_switch_off.png", 178, 236, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawSilverSwitch (g, a, false); });
    set.png ("fx_led_on.png", 120, 120, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawFxLed (g, a, true); });
    set.png ("fx_led_off.png", 120, 120, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawFxLed (g, a, false); });
    set.png ("delay_switch_on.png", 120, 82, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawSlideSwitch (g, a, true); });
    set.png ("delay_switch_off.png", 120, 82, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawSlideSwitch (g, a, false); });
    // The lamps are drawn without a chrome ring: the pedal picture already has the bezel from
    // drawLedBezel, and a second ring inside it would look doubled.
    set.png ("stomp_led_on.png", 117, 109, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawLamp (g, a, juce::Colour (0xFFFF3B2A), true, false); });
    set.png ("stomp_led_off.png", 117, 109, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawLamp (g, a, juce::Colour (0xFFFF3B2A), false, false); });
    set.png ("diode_on.png", 58, 58, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawLamp (g, a, ink::tomato, true, false); });
    set.png ("diode_off.png", 58, 58, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawLamp (g, a, ink::tomato, false, false); });
    set.png ("eq_fader_white.png", 89, 66, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawEqThumb (g, a, juce::Colour (0xFFE4E3DE)); });
    set.png ("eq_fader_red.png", 89, 66, [] (juce::Graphics& g, juce::Rectangle<float> a) { drawEqThumb (g, a, juce::Colour (0xFFD8432F)); });

    // The tuner button's icon: a tuning fork in a hexagon (white on the dark bar) with a dark
    // mark; view box 400 x 400.
    set.svg ("tuner_icon.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 400">
<path fill="#FFFFFF" d="M200 12 L363 106 L363 294 L200 388 L37 294 L37 106 Z M200 44 L65 122 L65 278 L200 356 L335 278 L335 122 Z M168 96 L186 96 L186 206 Q186 226 200 226 Q214 226 214 206 L214 96 L232 96 L232 210 Q232 248 210 258 L210 318 L190 318 L190 258 Q168 248 168 210 Z"/>
<path fill="#121212" d="M190 300 L210 300 L210 318 L190 318 Z"/>
</svg>)");

    // The load button's folder: an open-folder outline in black (the button recolours it).
    set.svg ("folder_icon.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="#000000" d="M2 5.5 C2 4.67 2.67 4 3.5 4 L9 4 L11 6 L18.5 6 C19.33 6 20 6.67 20 7.5 L20 9 L18.5 9 L18.5 7.5 L10.4 7.5 L8.4 5.5 L3.5 5.5 L3.5 17.2 L5.6 10.6 C5.8 10 6.3 9.6 6.9 9.6 L21.6 9.6 C22.4 9.6 22.9 10.4 22.7 11.1 L20.4 18.9 C20.2 19.5 19.7 20 19 20 L3.5 20 C2.67 20 2 19.33 2 18.5 Z M7.1 11.1 L4.6 18.5 L19 18.5 L21.2 11.1 Z"/>
</svg>)");
}
} // namespace corvald_image_set
