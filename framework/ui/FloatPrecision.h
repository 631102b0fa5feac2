#pragma once

// JUCE places components on whole pixels. Resizable editors place every control at fractions
// of its parent's size, so each widget here sits on the integer rectangle that encloses its
// exact fractional rectangle and remembers where inside it the exact one lies: it then draws
// and lays out its content from that float block, and the whole editor scales smoothly.
//
// Message thread only, like every component.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

namespace nimbral::ui
{
/** The exact rectangle of a widget inside its integer bounds, in the widget's own
    coordinates. x and y are the fractional offsets from the integer top-left corner
    (within -1..1); width and height are the exact size. All fields start at 0. */
struct FloatBlock
{
    juce::Rectangle<float> floatBounds;
    float floatX = 0.0f, floatY = 0.0f, floatWidth = 0.0f, floatHeight = 0.0f;
    float floatCentreX = 0.0f, floatCentreY = 0.0f;

    /** Stores the exact rectangle (x, y, width, height in the parent's coordinates). */
    void storeFloatRectangle (float x, float y, float width, float height) noexcept;
};

/** The whole-pixel rectangle that encloses a fractional one: floor of the top-left corner,
    ceiling of the bottom-right corner. */
juce::Rectangle<int> enclosingPixelRectangle (float x, float y, float width, float height) noexcept;

/** Places a component on the pixels that enclose (x, y, width, height) and then runs its
    resized() once more, so that a component whose integer bounds did not change still lays
    out its content from new float values. The caller stores the float block first. */
void placeOnEnclosingPixels (juce::Component&, float x, float y, float width, float height);

/** A JUCE widget plus the float block and the placement operations. */
template <typename Widget>
class FloatPrecisionWidget : public Widget, public FloatBlock
{
public:
    using Widget::Widget;

    /** Places the exact rectangle (x, y, width, height), floats in the parent's coordinates. */
    void setFloatBounds (float x, float y, float width, float height)
    {
        storeFloatRectangle (x, y, width, height);
        placeOnEnclosingPixels (*this, x, y, width, height);
    }

    void setFloatCentre (float centreX, float centreY, float width, float height)
    {
        setFloatBounds (centreX - width / 2.0f, centreY - height / 2.0f, width, height);
    }
};

/** What a right click runs. Takes a function of the MouseEvent or, as the older widget
    generation's callers write it, a function without arguments. Empty runs nothing. */
class RightClickCallback
{
public:
    RightClickCallback() = default;
    RightClickCallback (std::nullptr_t) {}

    template <typename Function, typename = std::enable_if_t<! std::is_same_v<std::decay_t<Function>, RightClickCallback>>>
    RightClickCallback (Function&& function)   { assign (std::forward<Function> (function)); }

    template <typename Function, typename = std::enable_if_t<! std::is_same_v<std::decay_t<Function>, RightClickCallback>>>
    RightClickCallback& operator= (Function&& function)
    {
        assign (std::forward<Function> (function));
        return *this;
    }

    RightClickCallback& operator= (std::nullptr_t)  { call = nullptr; return *this; }

    void operator() (const juce::MouseEvent& e) const   { if (call != nullptr) call (e); }
    explicit operator bool() const noexcept             { return call != nullptr; }

private:
    template <typename Function>
    void assign (Function&& function)
    {
        if constexpr (std::is_invocable_v<Function&, const juce::MouseEvent&>)
            call = std::forward<Function> (function);
        else
            call = [f = std::forward<Function> (function)] (const juce::MouseEvent&) mutable { f(); };
    }

    std::function<void (const juce::MouseEvent&)> call;
};

/** The buttons and sliders: a press of the right mouse button never presses or moves the
    control; its release runs onRightClick (the MIDI-learn menus hang off it). Products of the
    older widget generation switch this off with setTakesRightClick (false): the right button
    then acts like any other, as JUCE's widget does. */
template <typename Widget>
class FloatPrecisionRightClickWidget : public FloatPrecisionWidget<Widget>
{
public:
    using FloatPrecisionWidget<Widget>::FloatPrecisionWidget;

    RightClickCallback onRightClick;

    void setTakesRightClick (bool shouldTake) noexcept  { takesRightClick = shouldTake; }
    bool takesRightClickEvents() const noexcept         { return takesRightClick; }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (! isRightClick (e))
            Widget::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // JUCE's slider keeps its drag flag from the last left-button gesture, so a right
        // drag would move it without this.
        if (! isRightClick (e))
            Widget::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (isRightClick (e))
        {
            onRightClick (e);
            return;
        }

        Widget::mouseUp (e);
    }

private:
    bool isRightClick (const juce::MouseEvent& e) const noexcept
    {
        return takesRightClick && e.mods.isRightButtonDown();
    }

    bool takesRightClick = true;
};

/** The base of every composite: sections, popups, the preset browser, the device selector,
    the background veil. Children are laid out from the float block. */
class FloatPrecisionComponent : public FloatPrecisionWidget<juce::Component>
{
public:
    explicit FloatPrecisionComponent (const juce::String& componentName = {});
    ~FloatPrecisionComponent() override;
};

class FloatPrecisionTextButton : public FloatPrecisionRightClickWidget<juce::TextButton>
{
public:
    FloatPrecisionTextButton();
    explicit FloatPrecisionTextButton (const juce::String& buttonName);
    ~FloatPrecisionTextButton() override;
};

class FloatPrecisionToggleButton : public FloatPrecisionRightClickWidget<juce::ToggleButton>
{
public:
    explicit FloatPrecisionToggleButton (const juce::String& buttonName = {});
    ~FloatPrecisionToggleButton() override;
};

class FloatPrecisionLabel : public FloatPrecisionWidget<juce::Label>
{
public:
    FloatPrecisionLabel (const juce::String& componentName = {},
                         const juce::String& labelText = {},
                         juce::Justification justification = juce::Justification::centredLeft);
    ~FloatPrecisionLabel() override;

    using FloatPrecisionWidget<juce::Label>::setFloatCentre;

    /** Centres the label on the point, then gives it a copy of the font at the label's
        float height. */
    void setFloatCentre (float centreX, float centreY, float width, float height, const juce::Font& font);

    /** For a two-line text: a box 2.2 x lineHeight high centred on the point, with the font
        at lineHeight. */
    void setFloatCentreTwoLines (float centreX, float centreY, float width, float lineHeight, const juce::Font& font);
};

class FloatPrecisionComboBox : public FloatPrecisionWidget<juce::ComboBox>
{
public:
    explicit FloatPrecisionComboBox (const juce::String& componentName = {});
    ~FloatPrecisionComboBox() override;
};

/** Sliders draw their own faces, so none of them has JUCE's value text box. */
template <juce::Slider::SliderStyle style>
class FloatPrecisionStyledSlider : public FloatPrecisionRightClickWidget<juce::Slider>
{
public:
    explicit FloatPrecisionStyledSlider (const juce::String& componentName = {})
        : FloatPrecisionRightClickWidget<juce::Slider> (style, juce::Slider::NoTextBox)
    {
        setName (componentName);
    }

    void setFloatCentreSquare (float centreX, float centreY, float size)
    {
        setFloatCentre (centreX, centreY, size, size);
    }
};

class FloatPrecisionRotarySlider : public FloatPrecisionStyledSlider<juce::Slider::RotaryVerticalDrag>
{
public:
    using FloatPrecisionStyledSlider::FloatPrecisionStyledSlider;
    ~FloatPrecisionRotarySlider() override;
};

class FloatPrecisionVerticalSlider : public FloatPrecisionStyledSlider<juce::Slider::LinearVertical>
{
public:
    using FloatPrecisionStyledSlider::FloatPrecisionStyledSlider;
    ~FloatPrecisionVerticalSlider() override;
};

class FloatPrecisionHorizontalSlider : public FloatPrecisionStyledSlider<juce::Slider::LinearHorizontal>
{
public:
    using FloatPrecisionStyledSlider::FloatPrecisionStyledSlider;
    ~FloatPrecisionHorizontalSlider() override;
};

/** The float block on a text field (NimbralTextEditor builds on it). */
class FloatPrecisionTextEditor : public FloatPrecisionWidget<juce::TextEditor>
{
public:
    using FloatPrecisionWidget<juce::TextEditor>::FloatPrecisionWidget;
    ~FloatPrecisionTextEditor() override;
};

/** The float block on a list box (NimbralListBox builds on it). */
class FloatPrecisionListBox : public FloatPrecisionWidget<juce::ListBox>
{
public:
    using FloatPrecisionWidget<juce::ListBox>::FloatPrecisionWidget;
    ~FloatPrecisionListBox() override;
};

/** The slider of the older widget generation: rotary vertical drag, no text box, only the
    exact rectangle (floatBounds) of the float block and no right-click callback. It draws
    nothing itself; subclasses paint their pictures into floatBounds. */
class FloatPrecisionMinimalSlider : public juce::Slider
{
public:
    explicit FloatPrecisionMinimalSlider (const juce::String& componentName = {});
    ~FloatPrecisionMinimalSlider() override;

    void setFloatBounds (float x, float y, float width, float height);

    juce::Rectangle<float> floatBounds;
};
}
