/*
 * Measures how strongly a button shows against what lies behind it, and checks that disabling it
 * weakens that. The holder is painted twice, with the button and without it, and the root mean
 * square of the per-pixel luminance differences is the score. That is taken once enabled and once
 * disabled, and the two scores are then compared as a ratio. Visibility and enabled state are
 * changed on the live component and put back afterwards.
 */
#include "tests/support/ButtonFaces.h"

#include <cmath>

namespace nimbral::test
{
namespace
{
/** The part of `holder` over `area` (holder coordinates), painted as it shows. */
juce::Image paintArea (juce::Component& holder, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    juce::Graphics g (image);
    // Moves the area's top left to pixel (0, 0); the clip set next is therefore in holder
    // coordinates too.
    g.setOrigin (-area.getPosition());
    g.reduceClipRegion (area);
    holder.paintEntireComponent (g, true);
    return image;
}

// Weighting by alpha makes a fully transparent pixel 0 whatever its colour, and half-transparent
// white about 0.5.
float luminanceOverBlack (juce::Colour c)
{
    const auto linear = 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
    return linear * c.getFloatAlpha();
}

/** A component's visibility, put back when this goes. */
struct VisibilityKept
{
    explicit VisibilityKept (juce::Component& c) : component (c), wasVisible (c.isVisible()) {}
    ~VisibilityKept() { component.setVisible (wasVisible); }
    juce::Component& component;
    const bool wasVisible;
};
}

float standOut (juce::Component& holder, juce::Component& button)
{
    // Only the part of the button inside the holder is measured; with none, the early return also
    // keeps the mean below from dividing by zero.
    const auto area = holder.getLocalArea (&button, button.getLocalBounds()).getIntersection (holder.getLocalBounds());
    if (area.isEmpty())
        return 0.0f;

    const auto shown = paintArea (holder, area);
    juce::Image hidden;
    {
        // Lives only for the second painting, so the button's visibility is back before the pixels
        // are compared.
        const VisibilityKept kept (button);
        button.setVisible (false);
        hidden = paintArea (holder, area);
    }

    const juce::Image::BitmapData with (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData without (hidden, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < with.height; ++y)
        for (int x = 0; x < with.width; ++x)
        {
            const auto d = luminanceOverBlack (with.getPixelColour (x, y)) - luminanceOverBlack (without.getPixelColour (x, y));
            sum += (double) (d * d);
        }

    // If half the pixels differ by 0.2 and the rest not at all, this gives sqrt (0.02), about
    // 0.14.
    return (float) std::sqrt (sum / (double) (with.width * with.height));
}

StandOutByState standOutByState (juce::Component& holder, juce::Button& button)
{
    const auto wasEnabled = button.isEnabled();
    StandOutByState result;

    button.setEnabled (true);
    result.enabled = standOut (holder, button);
    button.setEnabled (false);
    result.disabled = standOut (holder, button);

    button.setEnabled (wasEnabled);
    return result;
}

testing::AssertionResult fainter (float disabled, float enabled, float share)
{
    // Below this an enabled button is as good as invisible: a face that shows nothing fades
    // into nothing.
    constexpr float visible = 0.01f;

    // Must come first: two scores of 0 would pass the ratio test below.
    if (enabled < visible)
        return testing::AssertionFailure() << "the enabled button hardly shows (stands out by " << enabled << ")";

    // With a share of 0.5 and enabled at 0.2, disabled may reach 0.1; 0.12 fails.
    if (disabled > share * enabled)
        return testing::AssertionFailure() << "disabled it stands out by " << disabled << ", enabled by " << enabled
                                           << ": not fainter than " << share << " of it";

    return testing::AssertionSuccess() << "disabled " << disabled << ", enabled " << enabled;
}

testing::AssertionResult fadesWhenDisabled (juce::Component& holder, juce::Button& button, float share)
{
    const auto measured = standOutByState (holder, button);
    auto result = fainter (measured.disabled, measured.enabled, share);
    if (! result)
        result << " (" << button.getName() << ")";
    return result;
}
}
