/*
 * Splits a fractional rectangle into the whole pixels around it, which become the component's
 * bounds, and the exact rectangle's offset inside them. Placement always runs in that order: the
 * float values are stored first, then the bounds are set and resized() runs, because a resized()
 * override may read those values. The widget classes add only their constructors and some font
 * sizing to this.
 */
#include "framework/ui/FloatPrecision.h"

#include <cmath>

namespace nimbral::ui
{
namespace
{
    // The exact rectangle relative to the enclosing pixels' top-left corner.
    juce::Rectangle<float> exactRectangleInPixels (float x, float y, float width, float height) noexcept
    {
        const auto pixels = enclosingPixelRectangle (x, y, width, height);
        // An x of 10.3 lies in a rectangle starting at pixel 10, so the offset is about 0.3.
        // Taking the floor already gives offsets from 0 to 1, negative coordinates included: -0.25
        // starts at pixel -1 and gives 0.75.
        return { juce::jlimit (-1.0f, 1.0f, x - (float) pixels.getX()),
                 juce::jlimit (-1.0f, 1.0f, y - (float) pixels.getY()),
                 width, height };
    }
}

juce::Rectangle<int> enclosingPixelRectangle (float x, float y, float width, float height) noexcept
{
    const auto left = (int) std::floor (x);
    const auto top = (int) std::floor (y);
    // The far edges are rounded, not the size. With x 10.6 and width 20.6 the right edge 31.2
    // becomes 32, so the result is 22 wide; rounding the width alone would give 21 and cut off the
    // last fraction.
    const auto right = (int) std::ceil (x + width);
    const auto bottom = (int) std::ceil (y + height);
    return { left, top, right - left, bottom - top };
}

void placeOnEnclosingPixels (juce::Component& component, float x, float y, float width, float height)
{
    component.setBounds (enclosingPixelRectangle (x, y, width, height));
    // When the size does change, setBounds() has already called resized(), so an override runs
    // twice and must tolerate that.
    component.resized();
}

void FloatBlock::storeFloatRectangle (float x, float y, float width, float height) noexcept
{
    floatBounds = exactRectangleInPixels (x, y, width, height);
    floatX = floatBounds.getX();
    floatY = floatBounds.getY();
    floatWidth = width;
    floatHeight = height;
    // In the widget's own coordinates: an offset of 0.3 and a width of 20 put the centre at 10.3.
    floatCentreX = floatX + width / 2.0f;
    floatCentreY = floatY + height / 2.0f;
}

//==============================================================================
FloatPrecisionComponent::FloatPrecisionComponent (const juce::String& componentName)
    : FloatPrecisionWidget<juce::Component> (componentName)
{
}

FloatPrecisionComponent::~FloatPrecisionComponent() = default;

FloatPrecisionTextButton::FloatPrecisionTextButton()
    : FloatPrecisionRightClickWidget<juce::TextButton> (juce::String())
{
}

FloatPrecisionTextButton::FloatPrecisionTextButton (const juce::String& buttonName)
    : FloatPrecisionRightClickWidget<juce::TextButton> (buttonName)
{
}

FloatPrecisionTextButton::~FloatPrecisionTextButton() = default;

FloatPrecisionToggleButton::FloatPrecisionToggleButton (const juce::String& buttonName)
    : FloatPrecisionRightClickWidget<juce::ToggleButton> (buttonName)
{
}

FloatPrecisionToggleButton::~FloatPrecisionToggleButton() = default;

FloatPrecisionLabel::FloatPrecisionLabel (const juce::String& componentName,
                                          const juce::String& labelText,
                                          juce::Justification justification)
    : FloatPrecisionWidget<juce::Label> (componentName, labelText)
{
    // A JUCE label starts out as centredLeft, so the default argument needs no call.
    if (justification != getJustificationType())
        setJustificationType (justification);

    repaint();
}

FloatPrecisionLabel::~FloatPrecisionLabel() = default;

void FloatPrecisionLabel::setFloatCentre (float centreX, float centreY, float width, float height,
                                          const juce::Font& font)
{
    setFloatCentre (centreX, centreY, width, height);
    // floatHeight has just been stored by the call above, so placing has to come first.
    setFont (font.withHeight (floatHeight));
}

void FloatPrecisionLabel::setFloatCentreTwoLines (float centreX, float centreY, float width,
                                                  float lineHeight, const juce::Font& font)
{
    // A line height of 10 gives a box 22 high: 20 for the two lines and 2 to spare.
    setFloatCentre (centreX, centreY, width, 2.2f * lineHeight);
    setFont (font.withHeight (lineHeight));
}

FloatPrecisionComboBox::FloatPrecisionComboBox (const juce::String& componentName)
    : FloatPrecisionWidget<juce::ComboBox> (componentName)
{
}

FloatPrecisionComboBox::~FloatPrecisionComboBox() = default;

FloatPrecisionRotarySlider::~FloatPrecisionRotarySlider() = default;
FloatPrecisionVerticalSlider::~FloatPrecisionVerticalSlider() = default;
FloatPrecisionHorizontalSlider::~FloatPrecisionHorizontalSlider() = default;
FloatPrecisionTextEditor::~FloatPrecisionTextEditor() = default;
FloatPrecisionListBox::~FloatPrecisionListBox() = default;

//==============================================================================
FloatPrecisionMinimalSlider::FloatPrecisionMinimalSlider (const juce::String& componentName)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
{
    // The slider constructor that takes a style has no name parameter, so the name is set
    // afterwards.
    setName (componentName);
}

FloatPrecisionMinimalSlider::~FloatPrecisionMinimalSlider() = default;

void FloatPrecisionMinimalSlider::setFloatBounds (float x, float y, float width, float height)
{
    // This class has no float block, only this rectangle, which must be set before the placement
    // below triggers resized().
    floatBounds = exactRectangleInPixels (x, y, width, height);
    placeOnEnclosingPixels (*this, x, y, width, height);
}
}
