// Murkvane's artwork: a black front panel with blood-red and parchment accents. The upper half
// is a night scene: the product's logo over a dark lake in front of a distant hall whose
// windows, glow, ripples and mist grow with the Level knob (the animation sheets); the lower
// half is a dark brushed panel with engraved captions and scales, black and red knobs with
// knurled skirts, red bat-lever switches and cream slide switches. Lettering uses the
// product's own typefaces (resources/murkvane), colours its colour table.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include "products/murkvane/editor/BrackwellColours.h"

#include "MurkvaneFonts.h"

#include <cmath>
#include <tuple>

using namespace nimbral::imagegen;

// This set's helpers have a namespace of their own: the sets are compiled together.
namespace murkvane_image_set
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Colour tone (int index)   { return juce::Colour (murkvane::brackwellColourValues[(size_t) index]); }

// The table's entries by what they look like.
const juce::Colour night = tone (0), blood = tone (1), crimson = tone (2), parchment = tone (3), ink = tone (4),
                   clay = tone (5), stone = tone (6), rose = tone (7), umber = tone (8), oxblood = tone (9),
                   wine = tone (10), bark = tone (11), coal = tone (12), sand = tone (14), maroon = tone (18);

//==============================================================================
// Lettering in the product's faces.
enum class Face { menu, geometric, slanted, display, displayBold };

juce::Typeface::Ptr typefaceOf (Face face)
{
    static const juce::Typeface::Ptr faces[] {
        juce::Typeface::createSystemTypefaceFor (MurkvaneFonts::LatoRegular_ttf, (size_t) MurkvaneFonts::LatoRegular_ttfSize),
        juce::Typeface::createSystemTypefaceFor (MurkvaneFonts::LeagueSpartanRegular_otf, (size_t) MurkvaneFonts::LeagueSpartanRegular_otfSize),
        juce::Typeface::createSystemTypefaceFor (MurkvaneFonts::LatoBlackItalic_ttf, (size_t) MurkvaneFonts::LatoBlackItalic_ttfSize),
        juce::Typeface::createSystemTypefaceFor (MurkvaneFonts::YanoneKaffeesatzRegular_otf, (size_t) MurkvaneFonts::YanoneKaffeesatzRegular_otfSize),
        juce::Typeface::createSystemTypefaceFor (MurkvaneFonts::YanoneKaffeesatzBold_otf, (size_t) MurkvaneFonts::YanoneKaffeesatzBold_otfSize),
    };
    return faces[(int) face];
}

juce::Font fontOf (Face face, float height, float kerning = 0.0f)
{
    juce::Font f (typefaceOf (face));
    f.setHeight (height);
    f.setExtraKerningFactor (kerning);
    return f;
}

/** The outline of a line of text centred on a point; the font shrinks to fit maxWidth. */
juce::Path textPath (const juce::String& text, juce::Point<float> centre, const juce::Font& font, float maxWidth = 1.0e6f)
{
    auto f = font;
    const auto width = f.getStringWidthFloat (text);
    if (width > maxWidth)
        f.setHeight (f.getHeight() * maxWidth / width);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);

    // Centred on the caps' height, not on the font's whole box.
    const auto bounds = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (centre.x - bounds.getCentreX(), centre.y - bounds.getCentreY()));
    return path;
}

/** Text engraved into the panel: a dark cut below, a faint lit edge above, then the ink. */
void engrave (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, Face face, float height,
              float kerning, juce::Colour colour, float maxWidth = 1.0e6f)
{
    const auto path = textPath (text, centre, fontOf (face, height, kerning), maxWidth);
    const auto step = juce::jmax (1.0f, height * 0.045f);

    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, step));
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, -step * 0.6f));
    g.setColour (colour);
    g.fillPath (path);
}

//==============================================================================
// Light and shade.

void softShadow (juce::Graphics& g, const juce::Path& shape, float radius, juce::Point<float> offset, float alpha)
{
    juce::DropShadow (juce::Colours::black.withAlpha (alpha), juce::jmax (1, juce::roundToInt (radius)),
                      { juce::roundToInt (offset.x), juce::roundToInt (offset.y) })
        .drawForPath (g, shape);
}

/** An elliptical glow: colour at the centre fading to nothing at the radii. */
void glow (juce::Graphics& g, juce::Point<float> centre, float radiusX, float radiusY, juce::Colour colour)
{
    if (radiusX <= 0.0f || radiusY <= 0.0f || colour.getAlpha() == 0)
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale (1.0f, radiusY / radiusX, centre.x, centre.y));
    juce::ColourGradient gradient (colour, centre.x, centre.y, colour.withAlpha (0.0f), centre.x + radiusX, centre.y, true);
    gradient.addColour (0.45, colour.withMultipliedAlpha (0.42f));
    g.setGradientFill (gradient);
    g.fillEllipse (centre.x - radiusX, centre.y - radiusX, 2.0f * radiusX, 2.0f * radiusX);
}

/** Smooth value noise in 0..1 along x: the same seed gives the same profile. */
float valueNoise (float x, juce::uint32 seed)
{
    const auto hash = [seed] (int i)
    {
        auto h = (juce::uint32) i * 374761393u + seed * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return (float) ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };

    const auto i = (int) std::floor (x);
    const auto t = x - (float) i;
    const auto s = t * t * (3.0f - 2.0f * t);
    return hash (i) + (hash (i + 1) - hash (i)) * s;
}

float ridge (float x, juce::uint32 seed)
{
    return 0.55f * valueNoise (x / 160.0f, seed) + 0.3f * valueNoise (x / 55.0f, seed + 7) + 0.15f * valueNoise (x / 17.0f, seed + 13);
}

//==============================================================================
// The night scene of the upper half. `level` runs from 0 (first frame) to 1 (last), `frame`
// moves what drifts.

constexpr int sceneWidth = 1885, sceneHeight = 350, sceneFrames = 50, framesPerSheet = 6;

/** The distant hall with its spire and the vane on top, in local scene coordinates. */
juce::Path hallSilhouette (float cx, float horizon)
{
    juce::Path hall;
    // The nave and its pitched roof.
    hall.startNewSubPath (cx - 170.0f, horizon);
    hall.lineTo (cx - 170.0f, horizon - 58.0f);
    hall.lineTo (cx - 120.0f, horizon - 84.0f);
    hall.lineTo (cx - 40.0f, horizon - 84.0f);
    // The tower and its spire.
    hall.lineTo (cx - 40.0f, horizon - 112.0f);
    hall.lineTo (cx - 22.0f, horizon - 124.0f);
    hall.lineTo (cx, horizon - 170.0f);
    hall.lineTo (cx + 22.0f, horizon - 124.0f);
    hall.lineTo (cx + 40.0f, horizon - 112.0f);
    hall.lineTo (cx + 40.0f, horizon - 84.0f);
    hall.lineTo (cx + 120.0f, horizon - 84.0f);
    hall.lineTo (cx + 170.0f, horizon - 58.0f);
    hall.lineTo (cx + 170.0f, horizon);
    hall.closeSubPath();

    // Two side wings, lower.
    for (auto side : { -1.0f, 1.0f })
    {
        const auto inner = cx + side * 170.0f, outer = cx + side * 262.0f;
        hall.startNewSubPath (inner, horizon);
        hall.lineTo (inner, horizon - 46.0f);
        hall.lineTo (outer, horizon - 30.0f);
        hall.lineTo (outer, horizon);
        hall.closeSubPath();
    }

    // The vane: a rod above the spire and an arrow across it.
    const auto top = horizon - 170.0f;
    hall.addRectangle (cx - 1.2f, top - 24.0f, 2.4f, 24.0f);
    hall.addRectangle (cx - 15.0f, top - 19.0f, 30.0f, 2.2f);
    hall.addTriangle (cx + 15.0f, top - 22.5f, cx + 15.0f, top - 14.3f, cx + 22.0f, top - 18.4f);
    hall.addTriangle (cx - 19.0f, top - 24.0f, cx - 13.0f, top - 18.0f, cx - 19.0f, top - 12.0f);
    return hall;
}

/** The hall's pointed windows. */
std::vector<juce::Path> hallWindows (float cx, float horizon)
{
    std::vector<juce::Path> windows;
    const auto add = [&windows] (float x, float bottom, float w, float h)
    {
        juce::Path p;
        p.startNewSubPath (x - w / 2.0f, bottom);
        p.lineTo (x - w / 2.0f, bottom - h + w * 0.6f);
        p.quadraticTo (x - w / 2.0f, bottom - h + w * 0.1f, x, bottom - h);
        p.quadraticTo (x + w / 2.0f, bottom - h + w * 0.1f, x + w / 2.0f, bottom - h + w * 0.6f);
        p.lineTo (x + w / 2.0f, bottom);
        p.closeSubPath();
        windows.push_back (p);
    };

    for (auto dx : { -140.0f, -104.0f, -68.0f, 68.0f, 104.0f, 140.0f })
        add (cx + dx, horizon - 16.0f, 11.0f, 34.0f);

    add (cx, horizon - 14.0f, 26.0f, 62.0f);        // the great window under the tower
    add (cx, horizon - 96.0f, 9.0f, 18.0f);         // the belfry
    for (auto dx : { -216.0f, 216.0f })
        add (cx + dx, horizon - 10.0f, 9.0f, 20.0f);
    return windows;
}

void drawSulmereScene (juce::Graphics& g, juce::Rectangle<float> area, int frame)
{
    const auto level = (float) frame / (float) (sceneFrames - 1);
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.addTransform (juce::AffineTransform::scale (area.getWidth() / (float) sceneWidth, area.getHeight() / (float) sceneHeight)
                        .translated (area.getX(), area.getY()));

    const auto W = (float) sceneWidth, H = (float) sceneHeight;
    const auto horizon = 0.6f * H, cx = 0.5f * W;
    const auto heat = [level] (juce::Colour cold, juce::Colour hot) { return cold.interpolatedWith (hot, level); };

    // Sky, darkest at the top so that it meets the panel above without an edge.
    juce::ColourGradient sky (night, 0.0f, 0.0f, heat (bark, maroon), 0.0f, horizon, false);
    sky.addColour (0.55, heat (night.interpolatedWith (bark, 0.35f), bark));
    g.setGradientFill (sky);
    g.fillRect (0.0f, 0.0f, W, horizon + 1.0f);

    // Water, from the horizon's glow down to black at the panel's edge.
    g.setGradientFill (juce::ColourGradient (heat (bark.darker (0.55f), maroon.darker (0.5f)), 0.0f, horizon,
                                             juce::Colour (0xff070505), 0.0f, H, false));
    g.fillRect (0.0f, horizon, W, H - horizon);

    // The glow behind the hall, and its dimmer reflection; the sinking sun.
    {
        juce::Graphics::ScopedSaveState sky (g);
        g.reduceClipRegion (0, 0, sceneWidth, (int) horizon);
        glow (g, { cx, horizon }, 520.0f + 560.0f * level, 190.0f + 150.0f * level, crimson.withAlpha (0.24f + 0.5f * level));
        glow (g, { cx, horizon - 10.0f }, 150.0f + 150.0f * level, 80.0f + 50.0f * level, sand.withAlpha (0.05f + 0.32f * level));
    }
    {
        juce::Graphics::ScopedSaveState water (g);
        g.reduceClipRegion (0, (int) horizon, sceneWidth, sceneHeight);
        glow (g, { cx, horizon }, 420.0f + 380.0f * level, 60.0f + 50.0f * level, crimson.withAlpha (0.12f + 0.3f * level));
    }
    {
        juce::Graphics::ScopedSaveState sun (g);
        g.reduceClipRegion (0, 0, sceneWidth, (int) horizon);
        const auto r = 62.0f;
        g.setGradientFill (juce::ColourGradient (heat (oxblood, rose.brighter (0.3f)), cx, horizon - r,
                                                 heat (blood.darker (0.4f), crimson), cx, horizon, false));
        g.fillEllipse (cx - r, horizon - r * 0.8f, 2.0f * r, 2.0f * r);
    }

    // Far hills, then the near shore.
    for (int layer = 0; layer < 2; ++layer)
    {
        juce::Path hills;
        hills.startNewSubPath (0.0f, horizon + 1.0f);
        for (float x = 0.0f; x <= W; x += 6.0f)
        {
            const auto lift = layer == 0 ? 16.0f + 46.0f * ridge (x, 11u) : 4.0f + 26.0f * ridge (x + 900.0f, 29u);
            // The hills fall away towards the hall in the middle.
            const auto open = juce::jlimit (0.0f, 1.0f, std::abs (x - cx) / 520.0f);
            hills.lineTo (x, horizon - lift * (0.35f + 0.65f * open));
        }
        hills.lineTo (W, horizon + 1.0f);
        hills.closeSubPath();
        g.setColour (layer == 0 ? heat (bark.darker (0.3f), wine.darker (0.1f)) : juce::Colour (0xff0b0707));
        g.fillPath (hills);
    }

    // Mist drifting over the shore.
    struct Band { float x, y, w, h, speed; };
    const Band bands[] { { 260.0f, -8.0f, 520.0f, 26.0f, 5.0f }, { 980.0f, 6.0f, 760.0f, 30.0f, -3.5f },
                         { 1600.0f, -2.0f, 600.0f, 24.0f, 4.0f }, { 620.0f, 22.0f, 900.0f, 34.0f, -2.5f },
                         { 1380.0f, 30.0f, 700.0f, 28.0f, 3.0f } };
    for (const auto& b : bands)
    {
        const auto span = W + b.w * 2.0f;
        const auto x = std::fmod (b.x + b.speed * (float) frame + span * 4.0f, span) - b.w;
        glow (g, { x, horizon + b.y }, b.w, b.h, heat (stone, parchment).withAlpha (0.035f + 0.11f * level));
    }

    // The hall, its lit windows and their glow.
    g.setColour (juce::Colour (0xff080505));
    g.fillPath (hallSilhouette (cx, horizon));
    const auto windowLight = heat (wine, sand);
    for (const auto& window : hallWindows (cx, horizon))
    {
        const auto b = window.getBounds();
        glow (g, b.getCentre(), b.getWidth() * (1.5f + 2.0f * level), b.getHeight() * (0.7f + 0.6f * level),
              crimson.withAlpha (0.1f + 0.45f * level));
        g.setGradientFill (juce::ColourGradient (windowLight.brighter (0.2f * level), b.getCentreX(), b.getY(),
                                                 heat (blood.darker (0.5f), crimson), b.getCentreX(), b.getBottom(), false));
        g.fillPath (window);
    }

    // The hall's reflection, upside down and fading into the water.
    {
        juce::Graphics::ScopedSaveState water (g);
        g.reduceClipRegion (0, (int) horizon, sceneWidth, sceneHeight);
        const auto flip = juce::AffineTransform::verticalFlip (2.0f * horizon).translated (0.0f, 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff080505).withAlpha (0.8f), 0.0f, horizon,
                                                 juce::Colour (0xff080505).withAlpha (0.0f), 0.0f, horizon + 120.0f, false));
        g.fillPath (hallSilhouette (cx, horizon), flip);
        for (const auto& window : hallWindows (cx, horizon))
        {
            if (window.getBounds().getBottom() < horizon - 40.0f)
                continue;   // the belfry's light does not reach the water

            auto mirrored = window;
            mirrored.applyTransform (flip);
            const auto b = mirrored.getBounds();
            g.setGradientFill (juce::ColourGradient (windowLight.withAlpha (0.35f), 0.0f, b.getY(),
                                                     windowLight.withAlpha (0.0f), 0.0f, b.getBottom() + 20.0f, false));
            g.fillRect (b.withWidth (b.getWidth() * 0.8f).withCentre (b.getCentre()).withBottom (b.getBottom() + 20.0f));
        }
    }

    // On the water: the glow's reflection in broken streaks, and rings spreading from the
    // hall's shore, more and further with the level.
    juce::Random random (97);
    for (int k = 0; k < 22; ++k)
    {
        const auto depth = (float) k / 22.0f;
        const auto y = horizon + 4.0f + 130.0f * depth * depth + 6.0f * random.nextFloat();
        const auto fade = 1.0f - depth;
        const auto half = (100.0f + 380.0f * level) * fade * (0.4f + 0.6f * random.nextFloat());
        const auto shift = (random.nextFloat() - 0.5f) * 90.0f;
        const auto thickness = 1.0f + 1.6f * random.nextFloat();
        g.setGradientFill (juce::ColourGradient (heat (rose, sand).withAlpha ((0.08f + 0.32f * level) * fade), cx + shift, y,
                                                 rose.withAlpha (0.0f), cx + shift + half, y, true));
        g.fillRect (cx + shift - half, y - thickness / 2.0f, 2.0f * half, thickness);
    }

    {
        juce::Graphics::ScopedSaveState water (g);
        g.reduceClipRegion (0, (int) horizon + 2, sceneWidth, sceneHeight);
        const auto rippleCentre = juce::Point<float> (cx, horizon + 26.0f);
        for (int k = 0; k < 12; ++k)
        {
            const auto r = 70.0f + 95.0f * (float) k + 3.2f * (float) frame;
            const auto reach = juce::jlimit (0.0f, 1.0f, 1.25f * level + 0.25f - (float) k / 12.0f);
            const auto alpha = (0.05f + 0.3f * level) * reach * (1.0f - r / 1500.0f);
            if (alpha <= 0.005f)
                continue;

            g.setColour (heat (oxblood, rose).withAlpha (alpha));
            g.drawEllipse (rippleCentre.x - r, rippleCentre.y - 0.13f * r, 2.0f * r, 0.26f * r, 1.6f + 0.8f * level);
        }
    }

    // Embers rising from the hall: the brighter the level, the more and the higher.
    juce::Random embers (31);
    for (int k = 0; k < 110; ++k)
    {
        const auto x0 = cx + (embers.nextFloat() - 0.5f) * 900.0f;
        const auto y0 = horizon - 40.0f * embers.nextFloat();
        const auto speed = 0.8f + 2.6f * embers.nextFloat();
        const auto size = 1.2f + 2.2f * embers.nextFloat();
        const auto threshold = (float) k / 110.0f;
        if (level <= threshold)
            continue;

        const auto y = y0 - std::fmod (speed * (float) frame + 37.0f * (float) k, horizon);
        const auto x = x0 + 14.0f * std::sin ((float) frame * 0.15f + (float) k);
        const auto alpha = juce::jmin (1.0f, (level - threshold) * 4.0f) * juce::jlimit (0.0f, 1.0f, y / 90.0f);
        glow (g, { x, y }, size * 3.0f, size * 3.0f, crimson.withAlpha (0.5f * alpha));
        g.setColour (sand.withAlpha (0.9f * alpha));
        g.fillEllipse (x - size * 0.5f, y - size * 0.5f, size, size);
    }

    // Vignette: the edges and the top fall to black.
    g.setGradientFill (juce::ColourGradient (night, 0.0f, 0.0f, night.withAlpha (0.0f), 0.0f, 36.0f, false));
    g.fillRect (0.0f, 0.0f, W, 36.0f);
    for (auto [from, to] : { std::pair<float, float> { 0.0f, 360.0f }, { W, W - 360.0f } })
    {
        g.setGradientFill (juce::ColourGradient (night.withAlpha (0.85f), from, 0.0f, night.withAlpha (0.0f), to, 0.0f, false));
        g.fillRect (juce::jmin (from, to), 0.0f, 360.0f, H);
    }
}

FrameFunction sceneSheet (int sheet)
{
    return [sheet] (juce::Graphics& g, juce::Rectangle<float> area, int index, float)
    {
        drawSulmereScene (g, area, juce::jmin (sceneFrames - 1, sheet * framesPerSheet + index));
    };
}

//==============================================================================
// The logo: the vane over the word mark, the product line under it. Lit, the letters are
// parchment with a red glow; bypassed, they are dull and unlit. Drawn in a 735 x 397 box
// whose top quarter stays empty (the editor's top bar lies there).

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
{
    constexpr float boxWidth = 735.0f, boxHeight = 397.0f;
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                        .getTransformToFit ({ 0.0f, 0.0f, boxWidth, boxHeight }, area));

    const auto cx = boxWidth / 2.0f;
    const auto letters = lit ? ink : umber.brighter (0.25f);
    const auto accent = lit ? crimson : umber;

    // The vane: rod and ball, the arrow with its head and feathered tail.
    juce::Path vane;
    vane.addRectangle (cx - 2.5f, 104.0f, 5.0f, 66.0f);
    vane.addEllipse (cx - 7.0f, 96.0f, 14.0f, 14.0f);
    vane.addRoundedRectangle (cx - 175.0f, 128.0f, 350.0f, 6.0f, 3.0f);
    vane.addTriangle (cx + 170.0f, 115.0f, cx + 170.0f, 147.0f, cx + 212.0f, 131.0f);
    for (int k = 0; k < 3; ++k)
    {
        const auto x = cx - 176.0f - 14.0f * (float) k;
        juce::Path fin;
        fin.startNewSubPath (x, 131.0f);
        fin.lineTo (x - 26.0f, 111.0f);
        fin.lineTo (x - 34.0f, 111.0f);
        fin.lineTo (x - 12.0f, 131.0f);
        fin.lineTo (x - 34.0f, 151.0f);
        fin.lineTo (x - 26.0f, 151.0f);
        fin.closeSubPath();
        vane.addPath (fin);
    }

    const auto word = textPath ("MURKVANE", { cx, 246.0f }, fontOf (Face::displayBold, 200.0f, 0.1f), 660.0f);
    const auto line = textPath ("CONVOLUTION  REVERB", { cx, 352.0f }, fontOf (Face::geometric, 27.0f, 0.42f), 520.0f);

    if (lit)
    {
        juce::DropShadow (crimson.withAlpha (0.75f), 42, {}).drawForPath (g, word);
        juce::DropShadow (blood.withAlpha (0.9f), 16, {}).drawForPath (g, word);
        juce::DropShadow (crimson.withAlpha (0.6f), 14, {}).drawForPath (g, vane);
    }
    else
    {
        softShadow (g, word, 10.0f, { 0.0f, 4.0f }, 0.8f);
    }

    const auto wordBounds = word.getBounds();
    g.setGradientFill (juce::ColourGradient (letters.brighter (lit ? 0.1f : 0.0f), 0.0f, wordBounds.getY(),
                                             lit ? sand.darker (0.1f) : umber, 0.0f, wordBounds.getBottom(), false));
    g.fillPath (word);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (word, juce::PathStrokeType (1.6f));

    g.setGradientFill (juce::ColourGradient (accent.brighter (0.35f), 0.0f, 96.0f, accent.darker (0.3f), 0.0f, 170.0f, false));
    g.fillPath (vane);

    // Thin rules either side of the product line.
    const auto lineBounds = line.getBounds();
    g.setColour ((lit ? sand : umber).withAlpha (0.9f));
    g.fillPath (line);
    for (auto side : { -1.0f, 1.0f })
    {
        const auto inner = side < 0.0f ? lineBounds.getX() - 18.0f : lineBounds.getRight() + 18.0f;
        g.setGradientFill (juce::ColourGradient (accent, inner, 352.0f, accent.withAlpha (0.0f), inner + side * 110.0f, 352.0f, false));
        g.fillRect (juce::jmin (inner, inner + side * 110.0f), 351.0f, 110.0f, 2.0f);
    }
}

//==============================================================================
// The upper background: black with a red haze behind the logo, the top bar's strip, fine
// rules beside the logo and the scene's first frame where the animation lies.

void drawTopBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto W = area.getWidth(), H = area.getHeight();
    g.setGradientFill (juce::ColourGradient::vertical (coal, 0.0f, night, H));
    g.fillAll();
    glow (g, { W / 2.0f, 0.3f * H }, 0.42f * W, 0.32f * H, maroon.withAlpha (0.35f));
    fillBackground (g, area, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 5, 0.018f);

    // The top bar's strip (3.2 % of the editor's height is 6.4 % of this picture).
    const auto bar = 0.0641f * H;
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (0.0f, 0.0f, W, bar);
    g.setColour (umber.withAlpha (0.7f));
    g.fillRect (0.0f, bar - 1.0f, W, 1.0f);

    // Rules with diamonds, either side of the logo.
    const auto y = 0.4f * H;
    for (auto side : { -1.0f, 1.0f })
    {
        const auto inner = W / 2.0f + side * 0.205f * W, outer = W / 2.0f + side * 0.47f * W;
        g.setGradientFill (juce::ColourGradient (oxblood, inner, y, oxblood.withAlpha (0.0f), outer, y, false));
        g.fillRect (juce::jmin (inner, outer), y - 0.75f, std::abs (outer - inner), 1.5f);
        juce::Path diamond;
        diamond.addPolygon ({ inner, y }, 4, 7.0f, 0.0f);
        g.setColour (crimson);
        g.fillPath (diamond);
    }

    // The animation's place: 0.287 of the editor's height down, 350 of its 1885 wide. The
    // haze fades to black above it, as the scene's own top edge does.
    const auto top = 0.287f / 0.499f * H;
    g.setGradientFill (juce::ColourGradient::vertical (night.withAlpha (0.0f), 0.78f * top, night, top));
    g.fillRect (0.0f, 0.78f * top, W, 0.22f * top + 1.0f);
    drawSulmereScene (g, { 0.0f, top, W, W * (float) sceneHeight / (float) sceneWidth }, 0);
}

//==============================================================================
// The lower panel. Places are the section's fractions (its controls' table), in pixels of
// this picture.

constexpr float panelWidth = 1885.0f, panelHeight = 824.0f;
constexpr float knobStart = 1.25f * pi, knobEnd = 2.75f * pi;

struct KnobPlace { float x, y; const char* caption; const char* minimum; const char* maximum; };
const KnobPlace knobPlaces[] {
    { 0.1855f, 0.34f, "DECAY", "0.15", "14" },   { 0.1855f, 0.735f, "MURK", "0", "24" },
    { 0.342f, 0.34f, "PREDELAY", "0", "200" },   { 0.342f, 0.735f, "LEVEL", "0", "10" },
    { 0.5407f, 0.735f, "MEAT", "0", "10" },      { 0.904f, 0.34f, "MIX", "0", "100" },
    { 0.904f, 0.735f, "OUT", "-24", "+24" },      { 0.7468f, 0.34f, "LOW CUT", "20", "300" },
    { 0.7468f, 0.735f, "HIGH CUT", "3k", "20k" },
};

juce::Point<float> panelPoint (float fx, float fy)   { return { fx * panelWidth, fy * panelHeight }; }

void drawKnobScale (juce::Graphics& g, const KnobPlace& place)
{
    const auto c = panelPoint (place.x, place.y);
    const auto r = 0.115f * panelHeight;   // the knob's box is 0.23 of the height square

    // A recessed well the knob sits in.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), c.x, c.y,
                                             juce::Colours::black.withAlpha (0.0f), c.x + r * 1.02f, c.y, true));
    g.fillEllipse (c.x - r * 1.02f, c.y - r * 1.02f, r * 2.04f, r * 2.04f);

    for (int i = 0; i <= 20; ++i)
    {
        const auto a = knobStart + (knobEnd - knobStart) * (float) i / 20.0f;
        const auto major = i % 5 == 0;
        const auto inner = c.getPointOnCircumference (r * (major ? 1.02f : 1.05f), a);
        const auto outer = c.getPointOnCircumference (r * 1.14f, a);
        g.setColour ((major ? parchment : stone).withAlpha (major ? 0.85f : 0.45f));
        g.drawLine ({ inner, outer }, major ? 2.6f : 1.6f);
    }

    const auto capY = c.y + r * 0.96f;
    engrave (g, place.minimum, { c.x - r * 0.98f, capY }, Face::display, 21.0f, 0.04f, stone);
    engrave (g, place.maximum, { c.x + r * 0.98f, capY }, Face::display, 21.0f, 0.04f, stone);
    engrave (g, place.caption, { c.x, c.y + r * 1.33f }, Face::displayBold, 31.0f, 0.16f, ink, 1.55f * r);
}

void drawScrew (juce::Graphics& g, juce::Point<float> c)
{
    g.setGradientFill (juce::ColourGradient (stone.brighter (0.2f), c.x - 6.0f, c.y - 6.0f, umber.darker (0.4f), c.x + 6.0f, c.y + 6.0f, false));
    g.fillEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.drawEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f, 1.2f);
    g.drawLine (c.x - 5.0f, c.y + 3.0f, c.x + 5.0f, c.y - 3.0f, 2.0f);
}

void drawBottomBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto W = area.getWidth(), H = area.getHeight();

    // Dark brushed metal, a little warm.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff171412), 0.0f, juce::Colour (0xff0b0a09), H));
    g.fillAll();
    juce::Random random (3);
    for (float y = 0.0f; y < H; y += 1.0f)
    {
        const auto shade = random.nextFloat();
        g.setColour ((shade > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.025f * std::abs (shade - 0.5f) * 2.0f));
        g.fillRect (0.0f, y, W, 1.0f);
    }
    fillBackground (g, area, juce::Colours::transparentBlack, juce::Colours::transparentBlack, 9, 0.02f);

    // The lip where the scene ends, lit from above.
    g.setGradientFill (juce::ColourGradient::vertical (stone.withAlpha (0.55f), 0.0f, umber.withAlpha (0.0f), 9.0f));
    g.fillRect (0.0f, 0.0f, W, 9.0f);
    g.setColour (juce::Colours::black);
    g.fillRect (0.0f, 0.0f, W, 2.0f);

    // The rail of the preset bar and the two logos, and the display window of the preset list
    // (the browser's list box: 0.535 of the editor's width, 0.1 of this panel's height).
    const juce::Rectangle<float> rail (22.0f, 36.0f, W - 44.0f, 92.0f);
    juce::Path railShape;
    railShape.addRoundedRectangle (rail, 14.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0c0a0a), rail.getY(), juce::Colour (0xff050404), rail.getBottom()));
    g.fillPath (railShape);
    g.setColour (juce::Colours::black);
    g.strokePath (railShape, juce::PathStrokeType (2.0f));
    g.setGradientFill (juce::ColourGradient::vertical (umber.withAlpha (0.0f), rail.getY(), stone.withAlpha (0.35f), rail.getBottom()));
    g.strokePath (railShape, juce::PathStrokeType (1.2f), juce::AffineTransform::translation (0.0f, 1.0f));

    const auto listHeight = 0.95f * 0.034f / 0.501f * H;
    const auto browserLeft = (0.535f - 0.215f) * W;
    const auto buttonGap = 0.35f * 0.8f * 0.034f / 0.501f * H;
    const auto listLeft = browserLeft + 2.0f * buttonGap + 0.8f * 0.034f / 0.501f * H;
    const juce::Rectangle<float> window (listLeft, (0.549f - 0.499f) / 0.501f * H - listHeight / 2.0f, 9.9f * listHeight, listHeight);
    juce::Path windowShape;
    windowShape.addRoundedRectangle (window.expanded (3.0f), 8.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff030202), window.getY(), bark, window.getBottom()));
    g.fillPath (windowShape);
    glow (g, { window.getCentreX(), window.getBottom() }, window.getWidth() * 0.5f, window.getHeight() * 0.5f, maroon.withAlpha (0.35f));
    g.setColour (juce::Colours::black);
    g.strokePath (windowShape, juce::PathStrokeType (3.0f));
    g.setColour (oxblood.withAlpha (0.5f));
    g.strokePath (windowShape, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 1.5f));

    // Column rules between the groups of controls.
    for (auto fx : { 0.125f, 0.4415f, 0.64f, 0.8255f })
    {
        const auto x = fx * W;
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.0f), 0.2f * H,
                                                           juce::Colours::black.withAlpha (0.0f), 0.95f * H));
        juce::ColourGradient rule (juce::Colours::black.withAlpha (0.0f), x, 0.19f * H, juce::Colours::black.withAlpha (0.0f), x, 0.95f * H, false);
        rule.addColour (0.5, juce::Colours::black.withAlpha (0.9f));
        g.setGradientFill (rule);
        g.fillRect (x - 1.0f, 0.19f * H, 2.0f, 0.76f * H);
        rule = juce::ColourGradient (umber.withAlpha (0.0f), x, 0.19f * H, umber.withAlpha (0.0f), x, 0.95f * H, false);
        rule.addColour (0.5, umber.withAlpha (0.8f));
        g.setGradientFill (rule);
        g.fillRect (x + 1.0f, 0.19f * H, 1.0f, 0.76f * H);
    }

    // Group captions under the rail.
    struct Group { float x; const char* caption; };
    for (const auto& group : { Group { 0.0645f, "SPACE" }, Group { 0.2637f, "TAIL  &  MURK" }, Group { 0.5407f, "MEAT" },
                               Group { 0.7468f, "FILTERS" }, Group { 0.904f, "OUTPUT" } })
    {
        const auto c = juce::Point<float> (group.x * W, 0.186f * H);
        engrave (g, group.caption, c, Face::displayBold, 22.0f, 0.42f, rose);
    }

    for (const auto& place : knobPlaces)
        drawKnobScale (g, place);

    // Red switches: the positions' names above and below the lever (the middle one beside it).
    const auto s = [W, H] (float fx, float fy) { return juce::Point<float> (fx * W, fy * H); };
    const auto leverReach = 84.0f;
    for (auto [c, up, down] : { std::tuple<juce::Point<float>, const char*, const char*> { s (0.0645f, 0.356f), "CLOSE", "FAR" },
                                { s (0.0645f, 0.732f), "BRIGHT", "DARK" }, { s (0.5407f, 0.356f), "SMOKED", "RAW" } })
    {
        engrave (g, up, c.translated (0.0f, -leverReach), Face::displayBold, 27.0f, 0.16f, ink);
        engrave (g, down, c.translated (0.0f, leverReach), Face::displayBold, 27.0f, 0.16f, ink);
    }
    engrave (g, "PLATE", s (0.0645f, 0.732f).translated (84.0f, 0.0f), Face::displayBold, 19.0f, 0.1f, parchment);
    g.setColour (crimson);
    g.fillEllipse (s (0.0645f, 0.732f).x + 55.0f, s (0.0645f, 0.732f).y - 3.0f, 6.0f, 6.0f);

    // The two slide switches: what each side selects.
    for (auto [c, left, right] : { std::tuple<juce::Point<float>, const char*, const char*> { s (0.183f, 0.584f), "DIST", "OD" },
                                   { s (0.7468f, 0.584f), "PRE", "POST" } })
    {
        engrave (g, left, c.translated (-86.0f, 0.0f), Face::displayBold, 24.0f, 0.12f, parchment);
        engrave (g, right, c.translated (86.0f, 0.0f), Face::displayBold, 24.0f, 0.12f, parchment);
    }

    for (auto p : { s (0.008f, 0.04f), s (0.992f, 0.04f), s (0.008f, 0.965f), s (0.992f, 0.965f) })
        drawScrew (g, p);
}

//==============================================================================
// Knobs: a black or red cap on a knurled skirt, with a parchment pointer line. The light is
// fixed (from above); only the skirt's ridges and the pointer turn.

void drawBrackwellKnob (juce::Graphics& g, juce::Rectangle<float> frame, float proportion, bool red)
{
    const auto c = frame.getCentre();
    const auto side = frame.getWidth();
    const auto angle = knobStart + proportion * (knobEnd - knobStart);
    const auto skirt = 0.41f * side, cap = 0.31f * side;

    juce::Path body;
    body.addEllipse (c.x - skirt, c.y - skirt, 2.0f * skirt, 2.0f * skirt);
    softShadow (g, body, 0.07f * side, { 0.0f, 0.035f * side }, 0.85f);

    // The skirt: dark, with ridges whose faces catch the light as they turn past the top.
    const auto skirtColour = red ? wine.darker (0.35f) : juce::Colour (0xff121110);
    g.setGradientFill (juce::ColourGradient (skirtColour.brighter (0.5f), c.x, c.y - skirt, skirtColour.darker (0.6f), c.x, c.y + skirt, false));
    g.fillPath (body);

    constexpr int ridges = 40;
    for (int k = 0; k < ridges; ++k)
    {
        const auto a = angle + 2.0f * pi * (float) k / (float) ridges;
        const auto light = 0.5f + 0.5f * std::cos (a);   // 1 facing up
        g.setColour (juce::Colours::white.withAlpha (0.03f + 0.16f * light * light));
        g.drawLine ({ c.getPointOnCircumference (cap * 1.1f, a), c.getPointOnCircumference (skirt * 0.97f, a) }, 0.018f * side);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine ({ c.getPointOnCircumference (cap * 1.1f, a + 0.07f), c.getPointOnCircumference (skirt * 0.97f, a + 0.07f) }, 0.012f * side);
    }
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.drawEllipse (c.x - skirt, c.y - skirt, 2.0f * skirt, 2.0f * skirt, 0.012f * side);

    // A bevel between skirt and cap, lit at the top.
    const auto bevel = cap * 1.08f;
    g.setGradientFill (juce::ColourGradient ((red ? rose : stone).withAlpha (0.8f), c.x, c.y - bevel,
                                             juce::Colours::black, c.x, c.y + bevel, false));
    g.fillEllipse (c.x - bevel, c.y - bevel, 2.0f * bevel, 2.0f * bevel);

    // The cap, domed, with a soft highlight up and to the left.
    const auto capTop = red ? crimson.brighter (0.15f) : juce::Colour (0xff2a2826);
    const auto capBottom = red ? blood.darker (0.45f) : juce::Colour (0xff050505);
    g.setGradientFill (juce::ColourGradient (capTop, c.x - 0.3f * cap, c.y - 0.7f * cap, capBottom, c.x + 0.3f * cap, c.y + cap, false));
    g.fillEllipse (c.x - cap, c.y - cap, 2.0f * cap, 2.0f * cap);
    glow (g, { c.x - 0.2f * cap, c.y - 0.45f * cap }, 0.7f * cap, 0.42f * cap, juce::Colours::white.withAlpha (red ? 0.22f : 0.13f));
    juce::Path rim;
    rim.addCentredArc (c.x, c.y, cap * 0.96f, cap * 0.96f, 0.0f, -0.42f * pi, 0.42f * pi, true);
    g.setColour (juce::Colours::white.withAlpha (red ? 0.3f : 0.18f));
    g.strokePath (rim, juce::PathStrokeType (0.012f * side, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The pointer: a line on the cap and a notch through the skirt.
    const auto pointer = red ? ink : parchment.brighter (0.1f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawLine ({ c.getPointOnCircumference (0.3f * cap, angle).translated (0.0f, 1.5f),
                  c.getPointOnCircumference (0.93f * cap, angle).translated (0.0f, 1.5f) }, 0.042f * side);
    g.setColour (pointer);
    juce::Path line;
    line.startNewSubPath (c.getPointOnCircumference (0.3f * cap, angle));
    line.lineTo (c.getPointOnCircumference (0.93f * cap, angle));
    g.strokePath (line, juce::PathStrokeType (0.036f * side, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine ({ c.getPointOnCircumference (1.12f * cap, angle), c.getPointOnCircumference (0.96f * skirt, angle) }, 0.024f * side);
}

FrameFunction knobStrip (bool red)
{
    return [red] (juce::Graphics& g, juce::Rectangle<float> frame, int, float proportion)
    {
        drawBrackwellKnob (g, frame, proportion, red);
    };
}

//==============================================================================
// Red bat-lever switches on a black escutcheon: lever up, straight out (seen end on) or down.

enum class Lever { up, middle, down };

void drawRedSwitch (juce::Graphics& g, juce::Rectangle<float> area, Lever lever)
{
    const auto c = area.getCentre();

    // Escutcheon and hex nut.
    const auto plate = 0.38f * area.getWidth();
    juce::Path escutcheon;
    escutcheon.addEllipse (c.x - plate, c.y - plate, 2.0f * plate, 2.0f * plate);
    softShadow (g, escutcheon, 6.0f, { 0.0f, 3.0f }, 0.8f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c2926), c.x, c.y - plate, juce::Colour (0xff070606), c.x, c.y + plate, false));
    g.fillPath (escutcheon);
    g.setColour (juce::Colours::black);
    g.strokePath (escutcheon, juce::PathStrokeType (1.5f));

    juce::Path nut;
    nut.addPolygon (c, 6, 0.2f * area.getWidth(), pi / 6.0f);
    g.setGradientFill (juce::ColourGradient (parchment, c.x, c.y - 24.0f, umber.darker (0.3f), c.x, c.y + 24.0f, false));
    g.fillPath (nut);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (nut, juce::PathStrokeType (1.2f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1a18), c.x, c.y - 12.0f, stone.darker (0.2f), c.x, c.y + 12.0f, false));
    g.fillEllipse (c.x - 12.0f, c.y - 12.0f, 24.0f, 24.0f);

    if (lever == Lever::middle)
    {
        // The lever's end faces the player: a red ball on its collar.
        juce::Path ball;
        ball.addEllipse (c.x - 19.0f, c.y - 19.0f, 38.0f, 38.0f);
        softShadow (g, ball, 7.0f, { 3.0f, 6.0f }, 0.7f);
        g.setGradientFill (juce::ColourGradient (crimson.brighter (0.45f), c.x - 6.0f, c.y - 10.0f, blood.darker (0.5f), c.x + 12.0f, c.y + 18.0f, true));
        g.fillPath (ball);
        glow (g, { c.x - 5.0f, c.y - 8.0f }, 9.0f, 6.0f, juce::Colours::white.withAlpha (0.55f));
        return;
    }

    // The bat handle: a tapering cylinder with a rounded end, lit along its length.
    const auto dir = lever == Lever::up ? -1.0f : 1.0f;
    const auto tipY = c.y + dir * 0.43f * area.getHeight();
    juce::Path handle;
    handle.startNewSubPath (c.x - 7.0f, c.y);
    handle.lineTo (c.x - 12.0f, tipY - dir * 10.0f);
    handle.quadraticTo (c.x - 12.0f, tipY + dir * 2.0f, c.x, tipY + dir * 2.0f);
    handle.quadraticTo (c.x + 12.0f, tipY + dir * 2.0f, c.x + 12.0f, tipY - dir * 10.0f);
    handle.lineTo (c.x + 7.0f, c.y);
    handle.closeSubPath();

    softShadow (g, handle, 6.0f, { 5.0f, 7.0f }, 0.65f);
    juce::ColourGradient cylinder (blood.darker (0.5f), c.x - 12.0f, 0.0f, blood.darker (0.6f), c.x + 12.0f, 0.0f, false);
    cylinder.addColour (0.32, crimson.brighter (0.55f));
    cylinder.addColour (0.55, crimson);
    g.setGradientFill (cylinder);
    g.fillPath (handle);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (handle, juce::PathStrokeType (1.0f));

    // The rounded end catches the light; the collar holds the lever in the bushing.
    glow (g, { c.x - 3.0f, tipY - dir * 5.0f }, 8.0f, 4.0f, juce::Colours::white.withAlpha (lever == Lever::up ? 0.5f : 0.25f));
    g.setGradientFill (juce::ColourGradient (parchment, c.x, c.y - 9.0f, umber.darker (0.5f), c.x, c.y + 9.0f, false));
    g.fillEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f, 1.0f);
}

DrawFunction redSwitch (Lever lever)
{
    return [lever] (juce::Graphics& g, juce::Rectangle<float> area) { drawRedSwitch (g, area, lever); };
}

//==============================================================================
// Slide switches: a parchment block in a black slot, at its left or right end.

void drawSlideSwitch (juce::Graphics& g, juce::Rectangle<float> area, bool right)
{
    const auto slot = area.reduced (3.0f, 0.24f * area.getHeight());
    juce::Path slotShape;
    slotShape.addRoundedRectangle (slot, 0.3f * slot.getHeight());
    g.setColour (stone.withAlpha (0.35f));
    g.strokePath (slotShape, juce::PathStrokeType (1.5f), juce::AffineTransform::translation (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black, slot.getY(), juce::Colour (0xff1a1716), slot.getBottom()));
    g.fillPath (slotShape);

    const auto blockWidth = 0.46f * area.getWidth();
    const auto block = juce::Rectangle<float> (blockWidth, area.getHeight() - 6.0f)
                           .withCentre ({ right ? slot.getRight() - blockWidth / 2.0f + 1.0f : slot.getX() + blockWidth / 2.0f - 1.0f,
                                          area.getCentreY() });
    juce::Path blockShape;
    blockShape.addRoundedRectangle (block, 5.0f);
    softShadow (g, blockShape, 4.0f, { 0.0f, 3.0f }, 0.8f);
    g.setGradientFill (juce::ColourGradient::vertical (ink, block.getY(), stone.darker (0.35f), block.getBottom()));
    g.fillPath (blockShape);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (blockShape, juce::PathStrokeType (1.0f));

    // Grip ridges, with a red mark on the middle one.
    for (int k = -2; k <= 2; ++k)
    {
        const auto x = block.getCentreX() + (float) k * 0.14f * block.getWidth();
        g.setColour (k == 0 ? crimson : umber.withAlpha (0.8f));
        g.fillRoundedRectangle (x - 1.2f, block.getY() + 0.25f * block.getHeight(), 2.4f, 0.5f * block.getHeight(), 1.2f);
    }
}

DrawFunction slideSwitch (bool right)
{
    return [right] (juce::Graphics& g, juce::Rectangle<float> area) { drawSlideSwitch (g, area, right); };
}

//==============================================================================
// The logo buttons under the scene: the maker's mark and the partner firm's, dim at rest and
// lit under the mouse.

void drawPartnerLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto h = area.getHeight();
    const auto mark = juce::Rectangle<float> (h, h).withPosition (area.getPosition()).reduced (0.1f * h);

    // A ring with a wing sweeping through it.
    g.setColour (colour);
    g.drawEllipse (mark.reduced (0.06f * h), 0.07f * h);
    juce::Path wing;
    wing.startNewSubPath (mark.getX() + 0.12f * h, mark.getCentreY() + 0.12f * h);
    wing.cubicTo (mark.getX() + 0.35f * h, mark.getY() + 0.1f * h, mark.getRight() - 0.2f * h, mark.getY() + 0.05f * h,
                  mark.getRight() + 0.1f * h, mark.getY() + 0.1f * h);
    wing.cubicTo (mark.getRight() - 0.15f * h, mark.getCentreY(), mark.getX() + 0.45f * h, mark.getCentreY() + 0.05f * h,
                  mark.getX() + 0.12f * h, mark.getCentreY() + 0.12f * h);
    g.fillPath (wing);

    // The name, and the trade lighter after it, shrunk together to fit beside the mark.
    const auto name = textPath ("OSTREL", {}, fontOf (Face::geometric, 0.6f * h, 0.22f));
    const auto trade = textPath ("ACOUSTICS", {}, fontOf (Face::geometric, 0.28f * h, 0.3f));
    const auto gap = 0.22f * h;
    const auto left = area.getX() + 1.15f * h;
    const auto width = name.getBounds().getWidth() + gap + trade.getBounds().getWidth();
    const auto scale = juce::jmin (1.0f, (area.getRight() - left) / width);
    const auto place = [&] (const juce::Path& text, float x)
    {
        return juce::AffineTransform::translation (-text.getBounds().getX(), -text.getBounds().getCentreY())
            .scaled (scale).translated (x, area.getCentreY());
    };
    g.fillPath (name, place (name, left));
    g.setColour (colour.withMultipliedAlpha (0.75f));
    g.fillPath (trade, place (trade, left + scale * (name.getBounds().getWidth() + gap)));
}

DrawFunction logoButton (bool partner, bool on)
{
    return [partner, on] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto colour = on ? ink : stone.withAlpha (0.75f);
        const auto inside = area.reduced (0.06f * area.getHeight());

        if (on)
        {
            juce::Graphics::ScopedSaveState state (g);
            glow (g, area.getCentre(), 0.5f * area.getWidth(), 0.5f * area.getHeight(), crimson.withAlpha (0.35f));
        }

        if (partner)
            drawPartnerLogo (g, inside, colour);
        else
            drawMakerLogo (g, inside, colour);
    };
}

//==============================================================================
// The preset browser's buttons: dark plates with a sand symbol; pressed, the plate turns red
// and the symbol parchment. PREVIOUS and NEXT are triangles, SAVE a tray with an arrow into
// it, DELETE a cross.

enum class Symbol { left, right, save, remove };

void drawPresetButton (juce::Graphics& g, juce::Rectangle<float> area, Symbol symbol, bool pressed)
{
    const auto plate = area.reduced (area.getWidth() * 0.06f);
    juce::Path plateShape;
    plateShape.addRoundedRectangle (plate, plate.getWidth() * 0.18f);
    softShadow (g, plateShape, plate.getWidth() * 0.06f, { 0.0f, plate.getWidth() * 0.03f }, 0.8f);
    const auto face = pressed ? clay : juce::Colour (0xff1b1413);
    g.setGradientFill (juce::ColourGradient::vertical (face.brighter (0.15f), plate.getY(), face.darker (0.45f), plate.getBottom()));
    g.fillPath (plateShape);
    g.setColour (pressed ? crimson : maroon.withAlpha (0.8f));
    g.strokePath (plateShape, juce::PathStrokeType (plate.getWidth() * 0.03f));

    const auto symbolColour = pressed ? ink : sand;
    const auto s = plate.reduced (plate.getWidth() * 0.3f);
    const auto stroke = plate.getWidth() * 0.075f;
    g.setColour (symbolColour);

    juce::Path p;
    switch (symbol)
    {
        case Symbol::left:
            p.addTriangle (s.getRight(), s.getY(), s.getRight(), s.getBottom(), s.getX(), s.getCentreY());
            g.fillPath (p);
            break;

        case Symbol::right:
            p.addTriangle (s.getX(), s.getY(), s.getX(), s.getBottom(), s.getRight(), s.getCentreY());
            g.fillPath (p);
            break;

        case Symbol::save:
            p.startNewSubPath (s.getX(), s.getY() + 0.6f * s.getHeight());
            p.lineTo (s.getX(), s.getBottom());
            p.lineTo (s.getRight(), s.getBottom());
            p.lineTo (s.getRight(), s.getY() + 0.6f * s.getHeight());
            p.startNewSubPath (s.getCentreX(), s.getY());
            p.lineTo (s.getCentreX(), s.getY() + 0.7f * s.getHeight());
            p.startNewSubPath (s.getCentreX() - 0.25f * s.getWidth(), s.getY() + 0.45f * s.getHeight());
            p.lineTo (s.getCentreX(), s.getY() + 0.7f * s.getHeight());
            p.lineTo (s.getCentreX() + 0.25f * s.getWidth(), s.getY() + 0.45f * s.getHeight());
            g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;

        case Symbol::remove:
            p.startNewSubPath (s.getTopLeft());
            p.lineTo (s.getBottomRight());
            p.startNewSubPath (s.getTopRight());
            p.lineTo (s.getBottomLeft());
            g.strokePath (p, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
    }
}

DrawFunction presetButton (Symbol symbol, bool pressed)
{
    return [symbol, pressed] (juce::Graphics& g, juce::Rectangle<float> area) { drawPresetButton (g, area, symbol, pressed); };
}

constexpr int buttonSize = 96;
}

NIMBRAL_IMAGE_SET (murkvane)
{
    set.png ("preset_left.png", buttonSize, buttonSize, presetButton (Symbol::left, false));
    set.png ("preset_left_down.png", buttonSize, buttonSize, presetButton (Symbol::left, true));
    set.png ("preset_right.png", buttonSize, buttonSize, presetButton (Symbol::right, false));
    set.png ("preset_right_down.png", buttonSize, buttonSize, presetButton (Symbol::right, true));
    set.png ("preset_save.png", buttonSize, buttonSize, presetButton (Symbol::save, false));
    set.png ("preset_save_down.png", buttonSize, buttonSize, presetButton (Symbol::save, true));
    set.png ("preset_delete.png", buttonSize, buttonSize, presetButton (Symbol::remove, false));
    set.png ("preset_delete_down.png", buttonSize, buttonSize, presetButton (Symbol::remove, true));

    set.strip ("knob_black.png", 190, 190, 101, knobStrip (false));
    set.strip ("knob_red.png", 190, 190, 101, knobStrip (true));

    set.png ("bg_top.png", 1885, 822, drawTopBackground, Opacity::opaque);
    set.png ("bg_btm.png", 1885, 824, drawBottomBackground, Opacity::opaque);

    set.png ("logo_normal.png", 735, 397, [] (auto& g, auto area) { drawLogo (g, area, true); });
    set.png ("logo_bypassed.png", 735, 397, [] (auto& g, auto area) { drawLogo (g, area, false); });
    // The large logo leaves out the empty band the top bar covers in the editor's logo.
    set.png ("logo.png", 1747, 843, [] (auto& g, auto area)
    {
        const auto scale = area.getWidth() / 735.0f;
        drawLogo (g, { area.getX(), area.getCentreY() - 0.5f * 397.0f * scale - 40.0f * scale, area.getWidth(), 397.0f * scale }, true);
    });

    set.png ("switch_top.png", 131, 145, redSwitch (Lever::up));
    set.png ("switch_mid.png", 131, 145, redSwitch (Lever::middle));
    set.png ("switch_btm.png", 131, 145, redSwitch (Lever::down));
    set.png ("murk_switch_right.png", 81, 50, slideSwitch (true));
    set.png ("murk_switch_left.png", 81, 50, slideSwitch (false));

    set.png ("nimbral_logo_button_off.png", 360, 72, logoButton (false, false));
    set.png ("nimbral_logo_button_on.png", 360, 72, logoButton (false, true));
    set.png ("ostrel_logo_button_off.png", 360, 72, logoButton (true, false));
    set.png ("ostrel_logo_button_on.png", 360, 72, logoButton (true, true));

    // The animation: 50 frames of the scene, six to a sheet, the last sheet holding two.
    set.strip ("sulmere_animation_0.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (0), Opacity::opaque);
    set.strip ("sulmere_animation_1.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (1), Opacity::opaque);
    set.strip ("sulmere_animation_2.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (2), Opacity::opaque);
    set.strip ("sulmere_animation_3.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (3), Opacity::opaque);
    set.strip ("sulmere_animation_4.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (4), Opacity::opaque);
    set.strip ("sulmere_animation_5.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (5), Opacity::opaque);
    set.strip ("sulmere_animation_6.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (6), Opacity::opaque);
    set.strip ("sulmere_animation_7.png", sceneWidth, sceneHeight, framesPerSheet, sceneSheet (7), Opacity::opaque);
    set.strip ("sulmere_animation_8.png", sceneWidth, sceneHeight, sceneFrames - 8 * framesPerSheet, sceneSheet (8), Opacity::opaque);
}
} // namespace murkvane_image_set
