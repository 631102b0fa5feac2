#pragma once

// Helpers of the tests of Tessaro's look: a look-and-feel whose view of the mouse a test
// sets, drawing into images over a known ground (optionally magnified, so that hairline
// strokes reach their full colour), and pixel questions.

#include "framework/ui/tests/UiTestHelpers.h"
#include "products/tessaro/views/TessaroLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaro::test
{
using nimbral::test::inkBounds;
using nimbral::test::MouseDriver;
using nimbral::test::renderComponent;

/** The look-and-feel with the mouse state of sliders and knobs set by the test. */
struct ScriptedLookAndFeel : public BaseLookAndFeel
{
    MouseState mouse;
    MouseState mouseStateOf (const juce::Slider&) const override { return mouse; }
};

/** Draws into an opaque image of (width x height) x scale over a ground colour; the drawing
    sees the unscaled size. */
inline juce::Image paintOver (int width, int height, juce::Colour ground, const std::function<void (juce::Graphics&)>& draw,
                              int scale = 1)
{
    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
    juce::Graphics g (image);
    g.fillAll (ground);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    draw (g);
    return image;
}

/** A component painted (with its children) over a ground colour, magnified. */
inline juce::Image paintComponent (juce::Component& component, juce::Colour ground, int scale = 1)
{
    return paintOver (component.getWidth(), component.getHeight(), ground,
                      [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); }, scale);
}

inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
         + std::abs (a.getAlpha() - b.getAlpha());
}

/** The pixel of the area that differs most from the ground: the full colour of a mark. */
inline juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    juce::Colour best = ground;
    int bestDistance = -1;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (colourDistance (c, ground) > bestDistance)
            {
                bestDistance = colourDistance (c, ground);
                best = c;
            }
        }

    return best;
}

inline juce::Colour strongestInk (const juce::Image& image, juce::Colour ground)
{
    return strongestInk (image, image.getBounds(), ground);
}

/** Whether any pixel within radius of a point differs from the ground by more than the
    tolerance. */
inline bool inkNear (const juce::Image& image, juce::Point<float> at, juce::Colour ground, float radius = 1.5f,
                     int tolerance = 60)
{
    const auto area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (at).getSmallestIntegerContainer();
    return colourDistance (strongestInk (image, area, ground), ground) > tolerance;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area = {})
{
    if (a.getBounds() != b.getBounds())
        return false;

    if (area.isEmpty())
        area = a.getBounds();

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** The colour a translucent colour gives over a ground. */
inline juce::Colour over (juce::Colour ground, juce::Colour top)
{
    return ground.overlaidWith (top);
}

#define EXPECT_COLOUR_NEAR(actual, expected, tolerance)                                                     \
    EXPECT_TRUE (nimbral::test::nearlySameColour ((actual), (expected), (tolerance)))                      \
        << "got " << nimbral::test::describe (actual) << ", expected " << nimbral::test::describe (expected)

/** Sets the shared palette and the look-and-feel to a theme and accent set, as the editor's
    theme switch does. */
inline void showTheme (BaseLookAndFeel& lnf, bool dark, int accentSet = 0)
{
    auto& palette = *lnf.palette;
    palette.isDark = dark ? 1 : 0;
    palette.setAccentSet (accentSet);
    lnf.isDarkTheme = dark;
    lnf.applyPaletteColours();
}

/** A test with the look-and-feel (and so the shared palette) in the dark theme, accent set 0. */
struct ThemedTest : public ::testing::Test
{
    void SetUp() override { showTheme (lnf, true); }
    TessaroColourPalette& palette() { return *lnf.palette; }

    ScriptedLookAndFeel lnf;
};
}
