#pragma once

// Headless helpers for widget tests: paint a component into an image, look at pixels and
// text ink, and drive a component with synthetic mouse events (main mouse source, delivered
// straight to the component's handlers on the message thread).

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/CaptionChecks.h"   // drawnText: the text a drawing draws

#include <functional>
#include <vector>

namespace nimbral::test
{
/** The component and its children painted into a transparent ARGB image of its size. */
inline juce::Image renderComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Runs a drawing function into a transparent ARGB image. */
inline juce::Image renderWith (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** True when two colours differ by at most `tolerance` in every channel (anti-aliasing and
    premultiplied storage round a little). */
inline bool nearlySameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    const auto close = [tolerance] (int x, int y) { return std::abs (x - y) <= tolerance; };
    return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed())
        && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}

inline juce::String describe (juce::Colour c)  { return c.toDisplayString (true); }

/** True when both images are valid, of one size, and every pixel is nearlySameColour within
    `tolerance` (0: exactly the same). */
inline bool samePixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! nearlySameColour (da.getPixelColour (x, y), db.getPixelColour (x, y), tolerance))
                return false;

    return true;
}

/** Every point of a path where a sub-path starts or a line ends, in order. */
inline std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

/** The smallest rectangle of `area` holding every pixel that differs from `background`
    (empty when none does): where text or a mark was drawn. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                                       int tolerance = 24)
{
    area = area.getIntersection (image.getBounds());
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! nearlySameColour (image.getPixelAt (x, y), background, tolerance))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < left)
        return {};

    return { left, top, right - left + 1, bottom - top + 1 };
}

/** The brightest pixel of an area (text on a dark fill shows its colour there). */
inline juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    float bestBrightness = -1.0f;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getPerceivedBrightness() > bestBrightness)
            {
                bestBrightness = c.getPerceivedBrightness();
                best = c;
            }
        }

    return best;
}

/** Synthetic mouse events on one component. Buttons: juce::ModifierKeys::leftButtonModifier,
    rightButtonModifier, middleButtonModifier. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& target) : component (target) {}

    void press (juce::Point<float> at, int button = juce::ModifierKeys::leftButtonModifier)
    {
        downAt = at;
        downTime = juce::Time::getCurrentTime();
        component.mouseDown (event (at, button, false));
    }

    void drag (juce::Point<float> to, int button = juce::ModifierKeys::leftButtonModifier)
    {
        component.mouseDrag (event (to, button, true));
    }

    /** JUCE reports the released button in the mouse-up event's modifiers. */
    void release (juce::Point<float> at, int button = juce::ModifierKeys::leftButtonModifier)
    {
        component.mouseUp (event (at, button, at != downAt));
    }

    void click (int button = juce::ModifierKeys::leftButtonModifier)
    {
        const auto centre = component.getLocalBounds().toFloat().getCentre();
        component.mouseEnter (event (centre, 0, false));
        press (centre, button);
        release (centre, button);
    }

private:
    juce::MouseEvent event (juce::Point<float> at, int button, bool dragged) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (button), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, juce::Time::getCurrentTime(),
                                 downAt, downTime, 1, dragged);
    }

    juce::Component& component;
    juce::Point<float> downAt;
    juce::Time downTime;
};
}
