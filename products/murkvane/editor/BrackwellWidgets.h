#pragma once

// The picture-drawn widgets of Murkvane's editor: film-strip knobs with a value popup while
// held, red lever switches of two and three positions, slide switches, the logo buttons, the
// invisible switch over the logo, the logo itself, the gradient that covers the bypassed
// editor and the animation strip. Each draws into its exact float rectangle.
//
// Message thread only.

#include "framework/ui/FloatPrecision.h"
#include "products/murkvane/editor/BrackwellLook.h"

#include <array>

namespace murkvane
{
/** The value of a held knob in a small dark box: "7.6", "105.0", "-24.0" (the value with
    one decimal, cut rather than rounded). It ignores the mouse. */
class BrackwellPopupValueLabel : public nimbral::ui::FloatPrecisionComponent
{
public:
    BrackwellPopupValueLabel();
    ~BrackwellPopupValueLabel() override;

    /** The text for a value: six decimals, cut one digit after the point. */
    static juce::String formatValue (double value);

    void showValue (double value);
    void paint (juce::Graphics&) override;

    SharedColourTable colours;
    SharedFontSet fonts;
    juce::String text;
    /** Set by the section's layout (pixels). */
    float popupWidth = 1.0f, popupHeight = 1.0f, popupOffsetY = 1.0f;
};

/** A rotary slider that shows its linked popup above itself while the left button holds it,
    and keeps a shown popup up to date when the value moves (host automation included). A
    right click runs onRightClick and leaves value and popup alone. */
class PopupLabelSlider : public nimbral::ui::FloatPrecisionRotarySlider
{
public:
    using FloatPrecisionRotarySlider::FloatPrecisionRotarySlider;
    ~PopupLabelSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void valueChanged() override;

    /** The popup shows the value and, while visible, sits centred just above the knob. */
    void updatePopup();

    /** Not owned; none until the section links it. */
    BrackwellPopupValueLabel* valuePopup = nullptr;
};

/** A knob drawn from a film strip of 101 frames of 190 x 190 pixels stacked top to bottom:
    the range is cut into 101 equal steps, the maximum showing the last frame. */
class BrackwellPngKnob : public PopupLabelSlider
{
public:
    BrackwellPngKnob (const juce::String& componentName, const juce::String& stripName);
    ~BrackwellPngKnob() override;

    static constexpr int frameCount = 101, frameSize = 190;

    /** trunc ((value - minimum) / ((maximum - minimum) / 101)), kept within 0 to 100. */
    static int frameIndexFor (double value, double minimum, double maximum) noexcept;

    void valueChanged() override;
    void paint (juce::Graphics&) override;

    const juce::Image filmstrip;
    juce::Image framePicture;
    int frameIndex = -1;

private:
    void updateFrame();
};

class BrackwellBlackKnob : public BrackwellPngKnob
{
public:
    explicit BrackwellBlackKnob (const juce::String& componentName) : BrackwellPngKnob (componentName, "knob_black") {}
};

class BrackwellRedKnob : public BrackwellPngKnob
{
public:
    explicit BrackwellRedKnob (const juce::String& componentName) : BrackwellPngKnob (componentName, "knob_red") {}
};

/** Draws a switch picture centred in a float rectangle, only ever scaled down. */
void drawSwitchPicture (juce::Graphics&, const juce::Image&, juce::Rectangle<float> area);

/** A vertical two-position switch: lever up ("switch_top") for any value but 0, down
    ("switch_btm") at 0. A click or drag along it picks the position. */
class TwoPositionsRedSwitchKnob : public nimbral::ui::FloatPrecisionVerticalSlider
{
public:
    explicit TwoPositionsRedSwitchKnob (const juce::String& componentName);
    ~TwoPositionsRedSwitchKnob() override;
    void paint (juce::Graphics&) override;

    const juce::Image top, bottom;
};

/** A vertical three-position switch: 0 "switch_btm", 1 "switch_mid", 2 "switch_top"; any
    other value draws nothing. */
class ThreePositionsRedSwitchKnob : public nimbral::ui::FloatPrecisionVerticalSlider
{
public:
    explicit ThreePositionsRedSwitchKnob (const juce::String& componentName);
    ~ThreePositionsRedSwitchKnob() override;
    void paint (juce::Graphics&) override;

    const juce::Image top, middle, bottom;
};

/** A horizontal slide switch: block right ("murk_switch_right") for any value but 0, left at 0. */
class TwoPositionsMurkSwitchKnob : public nimbral::ui::FloatPrecisionHorizontalSlider
{
public:
    explicit TwoPositionsMurkSwitchKnob (const juce::String& componentName);
    ~TwoPositionsMurkSwitchKnob() override;
    void paint (juce::Graphics&) override;

    const juce::Image right, left;
};

/** A button drawn as a logo: the off picture at rest, the on picture under the mouse or
    pressed, centred and only ever scaled down. */
class BrackwellLogoTextButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    BrackwellLogoTextButton (const juce::String& componentName, const juce::String& offPicture, const juce::String& onPicture);
    ~BrackwellLogoTextButton() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const juce::Image onImage, offImage;
};

class OstrelLogoButton : public BrackwellLogoTextButton
{
public:
    using BrackwellLogoTextButton::BrackwellLogoTextButton;
};

class NimbralLogoButton : public BrackwellLogoTextButton
{
public:
    using BrackwellLogoTextButton::BrackwellLogoTextButton;
};

/** The clickable part of the logo: a toggle that draws nothing. */
class BrackwellLogoInvisibleSwitch : public nimbral::ui::FloatPrecisionToggleButton
{
public:
    using FloatPrecisionToggleButton::FloatPrecisionToggleButton;
    ~BrackwellLogoInvisibleSwitch() override;
    void paintButton (juce::Graphics&, bool, bool) override {}
};

/** Darkens what lies under it, from nearly clear at the top to nearly black at the bottom,
    and takes the clicks meant for it. */
class BrackwellGradientComponent : public nimbral::ui::FloatPrecisionComponent
{
public:
    explicit BrackwellGradientComponent (const juce::String& componentName);
    ~BrackwellGradientComponent() override;

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ColourGradient gradient;
};

/** The logo: its normal or its bypassed picture stretched over the float rectangle. */
class BrackwellLogoImageComponent : public nimbral::ui::FloatPrecisionComponent
{
public:
    BrackwellLogoImageComponent (const juce::String& componentName, const juce::String& normalPicture,
                                 const juce::String& bypassedPicture);
    ~BrackwellLogoImageComponent() override;

    void setShowBypassed (bool shouldShowBypassed);
    void paint (juce::Graphics&) override;

    const juce::Image normalImage, bypassedImage;
    bool showBypassed = false;
};

/** The scene under the logo: one of 50 frames of 1885 x 350 pixels from the nine sheets,
    stretched over the float rectangle. */
class BrackwellAnimationComponent : public nimbral::ui::FloatPrecisionComponent
{
public:
    BrackwellAnimationComponent();
    ~BrackwellAnimationComponent() override;

    static constexpr int frameWidth = 1885, frameHeight = 350, framesPerSheet = 6, numSheets = 9, numFrames = 50;

    /** Frame i (kept within 0 to 49): sheet i / 6, region i mod 6. */
    void setFrame (int frameIndex);
    void paint (juce::Graphics&) override;

    std::array<juce::Image, numSheets> sheets;
    juce::Image framePicture;
    int frame = -1;
};
}
