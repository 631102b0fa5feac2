// Glommet's artwork: the vector drawings its looks recolour and draw at any size, and the
// about window's product logo.
//
// - The octagon mask (1280 x 1280): a square with a regular octagonal hole, laid over the
//   knobs in the panel colour so that only the octagon shows.
// - The octagon outline (400 x 400): the Cyber knob draws five of them, turned and reddened.
// - The emblem (834.4 x 732.7): a bull's head seen from the front in white, near-black
//   ARGB ff1e1e1c and pure green (the eyes only); the centre knob recolours all three. An
//   invisible frame keeps the drawing's bounds at its view box, so the head stays inside the
//   knob's value ring.
// - Four brush-stroke icons in black: chevrons left and right and a cross (500 x 500) and an
//   upward caret (2778 x 2778), for the preset bar.
// - The wordmark (9449 x 3938): the product's name in brush lettering, black on a white
//   ground, "GLO" at the left and "MET" at the right: the centre knob, standing in the gap,
//   is the middle "M".
//
// Drawings are written as SVG path data from JUCE paths; the brush edges come from seeded
// noise, so every build writes the same files.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include "GlommetArtworkFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

using namespace nimbral::imagegen;

// This set's helpers have a namespace of their own: the sets are compiled together.
namespace glommet_image_set
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

//==============================================================================
// SVG writing.

juce::String number (float v)
{
    return juce::String (std::round (v * 10.0f) / 10.0f);
}

/** A JUCE path as SVG path data. */
juce::String pathData (const juce::Path& path)
{
    juce::String d;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: d << "M" << number (it.x1) << " " << number (it.y1); break;
            case juce::Path::Iterator::lineTo:          d << "L" << number (it.x1) << " " << number (it.y1); break;
            case juce::Path::Iterator::quadraticTo:
                d << "Q" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                d << "C" << number (it.x1) << " " << number (it.y1) << " " << number (it.x2) << " " << number (it.y2)
                  << " " << number (it.x3) << " " << number (it.y3);
                break;
            case juce::Path::Iterator::closePath:       d << "Z"; break;
            default: break;
        }
    }
    return d;
}

/** naturalSize: the document's width and height in pixels (empty: the view box's), the size
    above which the editor never enlarges a drawing. */
juce::String svgDocument (const juce::String& viewBox, const juce::String& body, const juce::String& naturalSize = {})
{
    juce::String size;
    if (naturalSize.isNotEmpty())
        size << " width=\"" << naturalSize << "\" height=\"" << naturalSize << "\"";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\"" + size + ">" + body + "</svg>";
}

juce::String filledPath (const juce::Path& path, const juce::String& colour, bool evenOdd = false)
{
    return "<path fill=\"" + colour + "\"" + (evenOdd ? juce::String (" fill-rule=\"evenodd\"") : juce::String())
         + " d=\"" + pathData (path) + "\"/>";
}

//==============================================================================
// Seeded smooth noise: a sum of a few sines whose phases come from the seed.

struct Wobble
{
    explicit Wobble (int seed)
    {
        juce::Random random (seed);
        for (auto& phase : phases)
            phase = random.nextFloat() * 2.0f * pi;
    }

    /** About -1..1; `t` in cycles of the slowest component. */
    float at (float t) const
    {
        return 0.55f * std::sin (2.0f * pi * t + phases[0]) + 0.3f * std::sin (2.0f * pi * 2.7f * t + phases[1])
             + 0.15f * std::sin (2.0f * pi * 7.3f * t + phases[2]);
    }

    float phases[3] {};
};

//==============================================================================
// Octagons.

juce::Path octagon (juce::Point<float> centre, float circumradius)
{
    juce::Path p;
    for (int i = 0; i < 8; ++i)
    {
        // A vertex straight up, the next ones every 45 degrees clockwise.
        const auto v = centre.getPointOnCircumference (circumradius, (float) i * pi / 4.0f);
        if (i == 0)
            p.startNewSubPath (v);
        else
            p.lineTo (v);
    }
    p.closeSubPath();
    return p;
}

juce::String octagonMaskSvg()
{
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 1280.0f, 1280.0f);
    p.addPath (octagon ({ 639.5f, 639.5f }, 613.5f));
    return svgDocument ("0 0 1280 1280", filledPath (p, "#000000", true));
}

juce::String octagonOutlineSvg()
{
    // Drawn at four times its view box, so that the largest knobs still show it at full size.
    return svgDocument ("0 0 400 400", "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"2.1\" d=\""
                                           + pathData (octagon ({ 200.0f, 200.0f }, 198.9f)) + "\"/>", "1600");
}

//==============================================================================
// Brush strokes: a centre line swept by a brush that swells in, tapers out and frays a little
// at its edges.

juce::Path brushStroke (const std::vector<juce::Point<float>>& line, float width, int seed)
{
    juce::Path centre;
    centre.startNewSubPath (line.front());
    for (size_t i = 1; i < line.size(); ++i)
        centre.lineTo (line[i]);

    const auto length = centre.getLength();
    const int steps = 160;
    const Wobble edgeA (seed), edgeB (seed + 17), swell (seed + 31);

    std::vector<juce::Point<float>> left, right;
    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        const auto d = t * length;
        const auto p = centre.getPointAlongPath (d);
        const auto ahead = centre.getPointAlongPath (juce::jmin (length, d + 0.01f * length));
        const auto behind = centre.getPointAlongPath (juce::jmax (0.0f, d - 0.01f * length));
        auto tangent = ahead - behind;
        const auto norm = std::hypot (tangent.x, tangent.y);
        tangent = norm > 0.0f ? tangent / norm : juce::Point<float> (1.0f, 0.0f);
        const juce::Point<float> normal (-tangent.y, tangent.x);

        // Pressed in quickly, lifted off slowly: a blunt head and a dry, pointed tail.
        const auto head = juce::jmin (1.0f, t / 0.08f);
        const auto tail = juce::jmin (1.0f, (1.0f - t) / 0.3f);
        const auto profile = std::sqrt (head) * (0.35f + 0.65f * tail) * (1.0f + 0.08f * swell.at (t * 2.0f));
        const auto half = 0.5f * width * profile;

        left.push_back (p + normal * (half * (1.0f + 0.06f * edgeA.at (t * 9.0f))));
        right.push_back (p - normal * (half * (1.0f + 0.06f * edgeB.at (t * 11.0f))));
    }

    juce::Path outline;
    outline.startNewSubPath (left.front());
    for (size_t i = 1; i < left.size(); ++i)
        outline.lineTo (left[i]);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        outline.lineTo (*it);
    outline.closeSubPath();
    return outline;
}

juce::String iconSvg (const juce::String& viewBox, const juce::Path& shape)
{
    return svgDocument (viewBox, filledPath (shape, "#000000"));
}

//==============================================================================
// The emblem: a bull's head, symmetric about the middle of the view box.

constexpr float emblemWidth = 834.4f, emblemHeight = 732.7f;
constexpr float axis = emblemWidth * 0.5f;

/** A closed polygon from the left half's points and their mirror images (the mirror runs
    back up the right side). */
juce::Path mirroredShape (std::initializer_list<juce::Point<float>> leftHalf)
{
    std::vector<juce::Point<float>> points (leftHalf);
    juce::Path p;
    p.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        p.lineTo (points[i]);
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        p.lineTo (2.0f * axis - it->x, it->y);
    p.closeSubPath();
    return p;
}

/** The same shape on both sides: the left one as given and its mirror image. */
juce::Path bothSides (const juce::Path& left)
{
    juce::Path p (left);
    p.addPath (left, juce::AffineTransform::scale (-1.0f, 1.0f).translated (2.0f * axis, 0.0f));
    return p;
}

juce::Path smoothPolygon (std::initializer_list<juce::Point<float>> points, float corner)
{
    juce::Path p;
    for (const auto& v : points)
    {
        if (p.isEmpty())
            p.startNewSubPath (v);
        else
            p.lineTo (v);
    }
    p.closeSubPath();
    return p.createPathWithRoundedCorners (corner);
}

juce::String emblemSvg()
{
    // Horns: thick at the skull, sweeping out and up to a point.
    juce::Path horn;
    horn.startNewSubPath (318.0f, 262.0f);
    horn.cubicTo (262.0f, 262.0f, 212.0f, 250.0f, 196.0f, 168.0f);
    horn.cubicTo (238.0f, 214.0f, 284.0f, 222.0f, 336.0f, 212.0f);
    horn.closeSubPath();
    const auto horns = bothSides (horn);

    // Ears, low on the sides, and the dark skull with its jaw narrowing to the muzzle.
    const auto ear = smoothPolygon ({ { 262.0f, 318.0f }, { 160.0f, 322.0f }, { 186.0f, 352.0f }, { 268.0f, 384.0f } }, 14.0f);
    const auto ears = bothSides (ear);
    const auto skull = mirroredShape ({ { 344.0f, 214.0f }, { 300.0f, 250.0f }, { 258.0f, 316.0f }, { 268.0f, 420.0f },
                                        { 312.0f, 540.0f }, { 338.0f, 640.0f }, { 372.0f, 706.0f } })
                           .createPathWithRoundedCorners (18.0f);

    // The light blaze down the forehead, the brow and the muzzle.
    const auto blaze = mirroredShape ({ { 392.0f, 236.0f }, { 352.0f, 270.0f }, { 384.0f, 380.0f }, { 404.0f, 500.0f } })
                           .createPathWithRoundedCorners (8.0f);
    const auto muzzle = mirroredShape ({ { 366.0f, 560.0f }, { 330.0f, 600.0f }, { 334.0f, 668.0f }, { 378.0f, 712.0f } })
                            .createPathWithRoundedCorners (26.0f);

    // Cheek facets in the light colour catch the top light.
    const auto cheeks = bothSides (smoothPolygon ({ { 276.0f, 420.0f }, { 316.0f, 470.0f }, { 322.0f, 540.0f } }, 0.0f));

    // Nostrils and the dark brow over the eyes.
    juce::Path nostril;
    nostril.addEllipse (354.0f, 640.0f, 30.0f, 20.0f);
    const auto nostrils = bothSides (nostril);
    const auto brows = bothSides (smoothPolygon ({ { 292.0f, 372.0f }, { 388.0f, 404.0f }, { 384.0f, 424.0f }, { 300.0f, 400.0f } }, 0.0f));

    // The eyes: slanted almonds under the brow.
    juce::Path eye;
    eye.startNewSubPath (312.0f, 414.0f);
    eye.quadraticTo (348.0f, 410.0f, 380.0f, 432.0f);
    eye.quadraticTo (342.0f, 446.0f, 312.0f, 414.0f);
    eye.closeSubPath();
    const auto eyes = bothSides (eye);

    juce::String body;
    // Keeps the drawing's bounds at the view box (nothing is painted).
    body << "<rect x=\"0\" y=\"0\" width=\"" << number (emblemWidth) << "\" height=\"" << number (emblemHeight)
         << "\" fill=\"none\"/>";
    body << filledPath (horns, "#FFFFFF") << filledPath (ears, "#1E1E1C") << filledPath (skull, "#1E1E1C")
         << filledPath (blaze, "#FFFFFF") << filledPath (cheeks, "#FFFFFF") << filledPath (muzzle, "#FFFFFF")
         << filledPath (brows, "#1E1E1C") << filledPath (nostrils, "#1E1E1C") << filledPath (eyes, "#00FF00");
    return svgDocument ("0 0 834.4 732.7", body);
}

//==============================================================================
// The wordmark.

constexpr float wordmarkWidth = 9449.0f, wordmarkHeight = 3938.0f;

/** A closed outline redrawn with a brush's uneven edge: every contour is resampled and its
    points pushed in or out a little along the outline's normal. */
juce::Path roughenOutline (const juce::Path& glyphs, float amplitude, int seed)
{
    juce::Path result;
    result.setUsingNonZeroWinding (glyphs.isUsingNonZeroWinding());
    const Wobble wobble (seed);

    std::vector<juce::Point<float>> contour;
    float travelled = 0.0f;

    const auto flush = [&]
    {
        if (contour.size() > 1 && contour.back().getDistanceFrom (contour.front()) < 1.0f)
            contour.pop_back();

        const auto n = contour.size();
        if (n >= 3)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const auto& prev = contour[(i + n - 1) % n];
                const auto& next = contour[(i + 1) % n];
                auto tangent = next - prev;
                const auto norm = std::hypot (tangent.x, tangent.y);
                tangent = norm > 0.0f ? tangent / norm : juce::Point<float>();
                const juce::Point<float> normal (tangent.y, -tangent.x);

                travelled += norm * 0.5f;
                const auto p = contour[i] + normal * (amplitude * wobble.at (travelled / 900.0f));
                if (i == 0)
                    result.startNewSubPath (p);
                else
                    result.lineTo (p);
            }
            result.closeSubPath();
        }
        contour.clear();
    };

    juce::PathFlatteningIterator flattened (glyphs, {}, 2.0f);
    while (flattened.next())
    {
        const juce::Point<float> a (flattened.x1, flattened.y1), b (flattened.x2, flattened.y2);
        if (flattened.subPathIndex == 0)
        {
            flush();
            contour.push_back (a);
        }

        // Evenly spaced points along the segment, so that long straight stems fray too.
        const auto segments = juce::jmax (1, (int) (a.getDistanceFrom (b) / 40.0f));
        for (int s = 1; s <= segments; ++s)
            contour.push_back (a + (b - a) * ((float) s / (float) segments));

        if (flattened.closesSubPath)
            flush();
    }
    flush();
    return result;
}

/** Three letters set in the heavy display face, slanted, stretched tall and fitted into box. */
juce::Path brushWord (const juce::String& text, juce::Rectangle<float> box, int seed)
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        GlommetArtworkFonts::LeagueSpartanBlack_otf, (size_t) GlommetArtworkFonts::LeagueSpartanBlack_otfSize);

    juce::GlyphArrangement glyphs;
    juce::Font font (face);
    font.setHeight (1000.0f);
    font.setExtraKerningFactor (0.02f);
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Path outline;
    glyphs.createPath (outline);
    outline.applyTransform (juce::AffineTransform::scale (1.0f, 1.35f).sheared (-0.18f, 0.0f));
    outline.applyTransform (outline.getTransformToScaleToFit (box, true, juce::Justification::centred));
    return roughenOutline (outline, 0.012f * box.getHeight(), seed);
}

/** A tapered brush swash under a word, from `from` to `to`. */
juce::Path swash (juce::Point<float> from, juce::Point<float> to, float width, int seed)
{
    const auto mid = (from + to) * 0.5f + juce::Point<float> (0.0f, width * 0.6f);
    std::vector<juce::Point<float>> line;
    for (int i = 0; i <= 12; ++i)
    {
        const auto t = (float) i / 12.0f;
        line.push_back (from * ((1 - t) * (1 - t)) + mid * (2 * t * (1 - t)) + to * (t * t));
    }
    return brushStroke (line, width, seed);
}

juce::String wordmarkSvg()
{
    // The knob covers the middle two fifths.
    const auto side = 0.30f * wordmarkWidth;
    const juce::Rectangle<float> leftBox (0.02f * wordmarkWidth, 0.2f * wordmarkHeight, side - 0.04f * wordmarkWidth, 0.5f * wordmarkHeight);
    const juce::Rectangle<float> rightBox (wordmarkWidth - side + 0.02f * wordmarkWidth, 0.2f * wordmarkHeight,
                                          side - 0.04f * wordmarkWidth, 0.5f * wordmarkHeight);

    juce::Path ink;
    ink.addPath (brushWord ("GLO", leftBox, 3));
    ink.addPath (brushWord ("MET", rightBox, 5));
    ink.addPath (swash ({ 0.03f * wordmarkWidth, 0.8f * wordmarkHeight }, { side - 0.01f * wordmarkWidth, 0.77f * wordmarkHeight },
                        0.07f * wordmarkHeight, 11));
    ink.addPath (swash ({ wordmarkWidth - side + 0.01f * wordmarkWidth, 0.77f * wordmarkHeight },
                        { 0.97f * wordmarkWidth, 0.8f * wordmarkHeight }, 0.07f * wordmarkHeight, 13));

    juce::String body;
    body << "<rect x=\"0\" y=\"0\" width=\"9449\" height=\"3938\" fill=\"#FFFFFF\"/>";
    body << filledPath (ink, "#000000");
    return svgDocument ("0 0 9449 3938", body);
}

//==============================================================================
// The about window's logo: the emblem in the centre knob's colours on an octagonal plate.

std::unique_ptr<juce::Drawable> parseDrawing (const juce::String& svg)
{
    if (auto xml = juce::parseXML (svg))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

void drawProductLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const auto radius = 0.47f * area.getWidth();

    const auto plate = octagon (centre, radius);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A2A2A), centre.x, area.getY(),
                                             juce::Colour (0xFF0C0C0C), centre.x, area.getBottom(), false));
    g.fillPath (plate);
    g.setColour (juce::Colour (0xFFB22222));
    g.strokePath (octagon (centre, 0.9f * radius), juce::PathStrokeType (0.025f * area.getWidth()));
    g.setColour (juce::Colour (0xFF464646));
    g.strokePath (plate, juce::PathStrokeType (0.01f * area.getWidth()));

    if (auto emblem = parseDrawing (emblemSvg()))
    {
        emblem->replaceColour (juce::Colour (0xFF1E1E1C), juce::Colour (0xFF373737));
        emblem->replaceColour (juce::Colours::white, juce::Colour (0xFFE6E6E6));
        emblem->replaceColour (juce::Colour (0xFF00FF00), juce::Colour (0xFFFF0000));
        emblem->drawWithin (g, area.reduced (0.14f * area.getWidth()).translated (0.0f, -0.03f * area.getHeight()),
                            juce::RectanglePlacement::centred, 1.0f);
    }
}
}

NIMBRAL_IMAGE_SET (glommet)
{
    set.svg ("octagon_mask.svg", octagonMaskSvg());
    set.svg ("octagon_outline.svg", octagonOutlineSvg());
    set.svg ("emblem.svg", emblemSvg());
    set.svg ("wordmark.svg", wordmarkSvg());

    set.svg ("icon_previous.svg", iconSvg ("0 0 500 500", brushStroke ({ { 330, 84 }, { 156, 250 }, { 330, 416 } }, 92.0f, 21)));
    set.svg ("icon_next.svg", iconSvg ("0 0 500 500", brushStroke ({ { 170, 84 }, { 344, 250 }, { 170, 416 } }, 92.0f, 23)));

    juce::Path cross (brushStroke ({ { 110, 110 }, { 390, 390 } }, 88.0f, 25));
    cross.addPath (brushStroke ({ { 390, 110 }, { 110, 390 } }, 88.0f, 27));
    set.svg ("icon_delete.svg", iconSvg ("0 0 500 500", cross));

    set.svg ("icon_save.svg", iconSvg ("0 0 2778 2778", brushStroke ({ { 640, 1880 }, { 1389, 880 }, { 2138, 1880 } }, 470.0f, 29)));

    set.png ("plugin_logo.png", 400, 400, drawProductLogo);
}
} // namespace glommet_image_set
