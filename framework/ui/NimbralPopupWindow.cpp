/*
 * Paints a popup's rounded panel, places its quit cross and draws the veil. Each resize fixes the
 * corner radius that later paints use, and a click on the cross hides the popup before its owner
 * hears of it.
 */
#include "framework/ui/NimbralPopupWindow.h"

namespace nimbral::ui
{
NimbralPopupWindow::NimbralPopupWindow()
{
    quitButton.onClick = [this]
    {
        setVisible (false);

        if (onQuit != nullptr)
            onQuit();
    };

    addAndMakeVisible (quitButton);
}

NimbralPopupWindow::~NimbralPopupWindow() = default;

void NimbralPopupWindow::paint (juce::Graphics& g)
{
    g.setColour (hasCustomBackground ? customBackground : palette->popupBackground);
    g.fillRoundedRectangle (floatBounds, cornerRadius);
}

void NimbralPopupWindow::resized()
{
    // Both hooks run before the radius and the cross are updated, so they still see the previous
    // resize's values.
    layoutContent();
    afterLayout();

    cornerRadius = 0.025f * juce::jmin (floatWidth, floatHeight);

    float side = 0.06f * floatHeight;

    if (auto* parent = getParentComponent())
    {
        const auto parentWidth = (float) parent->getWidth();
        const auto parentHeight = (float) parent->getHeight();
        const auto tall = parent->getHeight() > parent->getWidth();
        // In a parent 400 wide and 800 tall the side is 0.05 x 400 = 20, or 0.04 x 800 = 32 with
        // the flag cleared.
        side = (tall && quitButtonFollowsTallParentWidth) ? 0.05f * parentWidth : 0.04f * parentHeight;
    }

    // The gap to the top and right edges is 0.3 of the side, 6 for a side of 20.
    quitButton.setFloatBounds (floatX + floatWidth - 0.3f * side - side, floatY + 0.3f * side, side, side);
}

//==============================================================================
NimbralBackgroundVeil::NimbralBackgroundVeil (bool rounded, float factor)
    : roundedCorners (rounded), cornerFactor (factor)
{
}

NimbralBackgroundVeil::~NimbralBackgroundVeil() = default;

void NimbralBackgroundVeil::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xB2));

    if (roundedCorners)
        g.fillRoundedRectangle (floatBounds, juce::jmin (floatWidth, floatHeight) * cornerFactor);
    else
        g.fillRect (floatBounds);
}

void NimbralBackgroundVeil::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}
}
