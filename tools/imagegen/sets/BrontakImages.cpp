// Brontak's artwork: the product logo that the centre plate lays over its big knob, the same
// bezel closed by a knob for the about window, and the octagon mask that frames every ring knob.
//
// The logo is a bezel: an octagonal ring of dark olive metal with a bevel lit from the top
// left, a green inlay line and eight rivets, open in the middle so that the knob under it and
// the lettering across it stay visible. Its corners point up, like the knob's octagons.
//
// The mask is the whole square with an octagonal hole, drawn black; the knobs recolour it to
// their plate's colour, so that it paints over everything outside the octagon.

#include "tools/imagegen/Drawing.h"
#include "tools/imagegen/ImageGen.h"

#include <cmath>

using namespace nimbral::imagegen;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// The product's palette (the editor's colour table holds the same values).
namespace brontakColours
{
    const juce::Colour plate      { 0xFF2D302B };
    const juce::Colour deepOlive  { 0xFF1C231B };
    const juce::Colour olive      { 0xFF485539 };
    const juce::Colour sage       { 0xFFA4AC86 };
    const juce::Colour green      { 0xFF57AF27 };
    const juce::Colour darkGreen  { 0xFF2C5714 };
}

/** A regular octagon around the centre, first corner straight up. */
juce::Path octagon (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addPolygon (centre, 8, radius, 0.0f);
    return p;
}

void drawRivet (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto head = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (head.translated (0.0f, 0.25f * radius).expanded (0.2f * radius));
    g.setGradientFill (juce::ColourGradient (brontakColours::sage, centre.x - 0.5f * radius, centre.y - 0.6f * radius,
                                             brontakColours::deepOlive, centre.x + 0.6f * radius, centre.y + radius, true));
    g.fillEllipse (head);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (0.6f * radius, 0.45f * radius).withCentre (centre.translated (-0.3f * radius, -0.4f * radius)));
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    const auto outer = 0.49f * size, inner = 0.425f * size;

    juce::Path ring (octagon (centre, outer));
    ring.addPath (octagon (centre, inner));
    ring.setUsingNonZeroWinding (false);

    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), juce::roundToInt (0.02f * size), { 0, juce::roundToInt (0.008f * size) })
        .drawForPath (g, ring);

    // The metal: lit from the top left, darker towards the bottom right.
    g.setGradientFill (juce::ColourGradient (brontakColours::olive.brighter (0.25f), area.getX(), area.getY(),
                                             brontakColours::deepOlive, area.getRight(), area.getBottom(), false));
    g.fillPath (ring);

    // A faint brushed grain across the ring.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (ring);
        juce::Random random (7);
        for (int i = 0; i < 260; ++i)
        {
            const auto y = area.getY() + random.nextFloat() * area.getHeight();
            g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.02f + 0.03f * random.nextFloat()));
            g.drawLine (area.getX(), y, area.getRight(), y + 0.05f * size, 0.002f * size);
        }
    }

    // Bevel: the outer edge catches the light at the top left, the inner one at the bottom right.
    const auto bevel = 0.012f * size;
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), area.getX(), area.getY(),
                                             juce::Colours::black.withAlpha (0.5f), area.getRight(), area.getBottom(), false));
    g.strokePath (octagon (centre, outer - 0.5f * bevel), juce::PathStrokeType (bevel, juce::PathStrokeType::mitered));
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), area.getX(), area.getY(),
                                             juce::Colours::white.withAlpha (0.3f), area.getRight(), area.getBottom(), false));
    g.strokePath (octagon (centre, inner + 0.5f * bevel), juce::PathStrokeType (bevel, juce::PathStrokeType::mitered));

    // The green inlay, with a soft glow of its own.
    const auto inlayRadius = 0.5f * (outer + inner) + 0.006f * size;
    for (int pass = 3; pass >= 1; --pass)
    {
        g.setColour (brontakColours::green.withAlpha (0.08f));
        g.strokePath (octagon (centre, inlayRadius), juce::PathStrokeType ((float) pass * 0.012f * size, juce::PathStrokeType::mitered));
    }
    g.setColour (brontakColours::darkGreen);
    g.strokePath (octagon (centre, inlayRadius), juce::PathStrokeType (0.009f * size, juce::PathStrokeType::mitered));
    g.setColour (brontakColours::green);
    g.strokePath (octagon (centre, inlayRadius), juce::PathStrokeType (0.004f * size, juce::PathStrokeType::mitered));

    // Rivets at the eight corners, between inlay and rim.
    const auto rivetRadius = 0.5f * (outer + inlayRadius) + 0.004f * size;
    for (int k = 0; k < 8; ++k)
        drawRivet (g, centre.getPointOnCircumference (rivetRadius, (float) k * pi / 4.0f), 0.0135f * size);

    // Short marks on the middle of each side, towards the knob.
    g.setColour (brontakColours::sage.withAlpha (0.8f));
    for (int k = 0; k < 8; ++k)
    {
        const auto a = ((float) k + 0.5f) * pi / 4.0f;
        const auto sideFactor = std::cos (pi / 8.0f); // the middle of a side lies closer in than a corner
        g.drawLine ({ centre.getPointOnCircumference (inner * sideFactor + 0.012f * size, a),
                      centre.getPointOnCircumference (inlayRadius * sideFactor - 0.008f * size, a) },
                    0.006f * size);
    }
}

/** The about window's logo: the bezel closed by its knob, a dark plate with the three turning
    octagons of the logo knob in the product's green, a quarter of the way through their turn. */
void drawAboutLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const auto size = juce::jmin (area.getWidth(), area.getHeight());

    g.setGradientFill (juce::ColourGradient (brontakColours::plate.brighter (0.15f), centre.x - 0.15f * size, centre.y - 0.2f * size,
                                             brontakColours::deepOlive.darker (0.5f), centre.x + 0.3f * size, centre.y + 0.4f * size, true));
    g.fillPath (octagon (centre, 0.45f * size));

    const auto line = 0.014f * size;
    const juce::PathStrokeType halo (4.5f * line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType stroke (line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (int k = 0; k < 3; ++k)
    {
        juce::Path knob;
        knob.addPolygon (centre, 8, (0.33f - 0.095f * (float) k) * size, (float) (k + 1) * 0.25f * pi / 8.0f);
        g.setColour (brontakColours::plate);
        g.strokePath (knob, halo);
        g.setColour (brontakColours::green);
        g.strokePath (knob, stroke);
    }

    drawLogo (g, area);
}

// The hole's corners, clockwise from the top, on a 1280 x 1280 view box.
const char* const octagonMaskSvg = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="1280" viewBox="0 0 1280 1280">
  <path fill="#000000" fill-rule="evenodd"
        d="M0 0H1280V1280H0Z
           M639.5 26L1073.3086 205.68945L1253 639.5L1073.3105 1073.3105L639.5 1253L205.68555 1073.3105L25.998047 639.5L205.68555 205.68945Z"/>
</svg>
)";
}

NIMBRAL_IMAGE_SET (brontak)
{
    set.png ("Brontak.png", 1000, 1000, drawLogo);
    set.png ("plugin_logo.png", 400, 400, drawAboutLogo);
    set.svg ("octagon_mask.svg", octagonMaskSvg);
}
