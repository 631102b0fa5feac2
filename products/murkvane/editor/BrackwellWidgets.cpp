/*
 * Draws the editor's controls from pictures and keeps each knob's popup in step with its value. A
 * value change on a film-strip knob first selects the frame, then passes to the popup code, which
 * rewrites the text and, while the popup is visible, places it above the knob. Switches keep no
 * picture state and choose from the current value at each paint. The logo and the animation change
 * through their setters, which store the new state and request a repaint. Pictures are fetched in
 * the constructors, and an invalid one is simply not drawn.
 */
#include "products/murkvane/editor/BrackwellWidgets.h"

#include <cmath>

namespace murkvane
{
//==============================================================================
BrackwellPopupValueLabel::BrackwellPopupValueLabel()
{
    // Neither the popup nor its children take the mouse, so it cannot steal hovering or clicks
    // from controls beneath it.
    setInterceptsMouseClicks (false, false);
}

BrackwellPopupValueLabel::~BrackwellPopupValueLabel() = default;

juce::String BrackwellPopupValueLabel::formatValue (double value)
{
    // The text is cut after one decimal, not rounded: 9.97 shows as "9.9". Formatting with six
    // decimals first absorbs float noise, so 0.699999988 becomes "0.700000" and shows as "0.7"
    // instead of "0.6". Text without a point, as for infinity, is returned whole.
    const auto full = juce::String (value, 6);
    const auto point = full.indexOfChar ('.');
    return point < 0 ? full : full.substring (0, point + 2);
}

void BrackwellPopupValueLabel::showValue (double value)
{
    text = formatValue (value);
    repaint();
}

void BrackwellPopupValueLabel::paint (juce::Graphics& g)
{
    g.setColour ((*colours)[colourIndex::valuePopupBox]);
    g.fillRoundedRectangle (floatBounds, 0.05f * floatHeight);

    g.setColour ((*colours)[colourIndex::valuePopupText]);
    g.setFont (fonts->font (BrackwellFontSet::displayBold, 0.8f * floatHeight));
    g.drawText (text, floatBounds, juce::Justification::centred, true);
}

//==============================================================================
PopupLabelSlider::~PopupLabelSlider() = default;

void PopupLabelSlider::mouseDown (const juce::MouseEvent& e)
{
    FloatPrecisionRotarySlider::mouseDown (e);

    if (e.mods.isRightButtonDown() || ! isEnabled() || valuePopup == nullptr)
        return;

    // The popup must be visible before updatePopup runs, because that method positions only a
    // visible popup.
    valuePopup->setVisible (true);
    updatePopup();
}

void PopupLabelSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A disabled knob swallows the drag entirely, whereas mouseDown and mouseUp still reach the
    // base class.
    if (! isEnabled())
        return;

    FloatPrecisionRotarySlider::mouseDrag (e);
    updatePopup();
}

void PopupLabelSlider::mouseUp (const juce::MouseEvent& e)
{
    FloatPrecisionRotarySlider::mouseUp (e);

    if (! e.mods.isRightButtonDown() && isEnabled() && valuePopup != nullptr)
        valuePopup->setVisible (false);
}

void PopupLabelSlider::valueChanged()
{
    updatePopup();
}

void PopupLabelSlider::updatePopup()
{
    if (valuePopup == nullptr)
        return;

    // The text is refreshed even while the popup is hidden; only the placement waits until it is
    // shown.
    valuePopup->showValue (getValue());

    // The position is in the coordinates of the knob's parent, so the popup has to share that
    // parent. With the knob at (100, 200), floatCentreX 30, a popup of 40 x 16 and an offset of 5,
    // it lands at (110, 179) and ends 5 above the knob.
    if (valuePopup->isVisible())
        valuePopup->setFloatBounds ((float) getX() + floatCentreX - valuePopup->popupWidth / 2.0f,
                                    (float) getY() - valuePopup->popupOffsetY - valuePopup->popupHeight,
                                    valuePopup->popupWidth, valuePopup->popupHeight);
}

//==============================================================================
BrackwellPngKnob::BrackwellPngKnob (const juce::String& componentName, const juce::String& stripName)
    : PopupLabelSlider (componentName),
      filmstrip (getImage (stripName))
{
    updateFrame();
}

BrackwellPngKnob::~BrackwellPngKnob() = default;

int BrackwellPngKnob::frameIndexFor (double value, double minimum, double maximum) noexcept
{
    // The range is split into frameCount equal steps. With 100 frames over 0 to 10, 2.57 gives
    // frame 25, while 10 gives 100 and is limited to 99. Writing the test as a negated comparison
    // also rejects a NaN step, along with an empty or reversed range.
    const auto step = (maximum - minimum) / (double) frameCount;
    if (! (step > 0.0) || ! std::isfinite (value))
        return 0;

    return (int) juce::jlimit (0.0, (double) (frameCount - 1), std::trunc ((value - minimum) / step));
}

void BrackwellPngKnob::updateFrame()
{
    const auto index = frameIndexFor (getValue(), getMinimum(), getMaximum());
    // The validity test lets the first call through even when the index already matches, since no
    // frame has been cut yet.
    if (index == frameIndex && framePicture.isValid())
        return;

    frameIndex = index;
    // Frames are squares stacked downwards. The clipped image shares the strip's pixels, so
    // changing frames copies no picture data.
    if (filmstrip.isValid())
        framePicture = filmstrip.getClippedImage ({ 0, frameSize * index, frameSize, frameSize });
    repaint();
}

void BrackwellPngKnob::valueChanged()
{
    // This override hides the popup's own handler, so the base call is needed to keep the popup
    // following the value.
    updateFrame();
    PopupLabelSlider::valueChanged();
}

void BrackwellPngKnob::paint (juce::Graphics& g)
{
    // The range can change without a value change (an attachment taking over): the frame
    // follows it here too.
    updateFrame();

    if (framePicture.isValid())
        g.drawImage (framePicture, floatBounds);
}

//==============================================================================
void drawSwitchPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area)
{
    // A picture larger than the area shrinks in proportion, and a smaller one keeps its size: 80 x
    // 40 in a 40 x 40 area is drawn as 40 x 20, centred.
    if (picture.isValid())
        g.drawImage (picture, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

TwoPositionsRedSwitchKnob::TwoPositionsRedSwitchKnob (const juce::String& componentName)
    : FloatPrecisionVerticalSlider (componentName), top (getImage ("switch_top")), bottom (getImage ("switch_btm"))
{
}

TwoPositionsRedSwitchKnob::~TwoPositionsRedSwitchKnob() = default;

void TwoPositionsRedSwitchKnob::paint (juce::Graphics& g)
{
    drawSwitchPicture (g, (int) getValue() != 0 ? top : bottom, floatBounds);
}

ThreePositionsRedSwitchKnob::ThreePositionsRedSwitchKnob (const juce::String& componentName)
    : FloatPrecisionVerticalSlider (componentName),
      top (getImage ("switch_top")), middle (getImage ("switch_mid")), bottom (getImage ("switch_btm"))
{
}

ThreePositionsRedSwitchKnob::~ThreePositionsRedSwitchKnob() = default;

void ThreePositionsRedSwitchKnob::paint (juce::Graphics& g)
{
    // The cast drops the fraction, so 1.9 still shows the middle position; a result outside 0 to 2
    // draws nothing.
    switch ((int) getValue())
    {
        case 0: drawSwitchPicture (g, bottom, floatBounds); break;
        case 1: drawSwitchPicture (g, middle, floatBounds); break;
        case 2: drawSwitchPicture (g, top, floatBounds); break;
        default: break;
    }
}

TwoPositionsMurkSwitchKnob::TwoPositionsMurkSwitchKnob (const juce::String& componentName)
    : FloatPrecisionHorizontalSlider (componentName),
      right (getImage ("murk_switch_right")), left (getImage ("murk_switch_left"))
{
}

TwoPositionsMurkSwitchKnob::~TwoPositionsMurkSwitchKnob() = default;

void TwoPositionsMurkSwitchKnob::paint (juce::Graphics& g)
{
    drawSwitchPicture (g, (int) getValue() != 0 ? right : left, floatBounds);
}

//==============================================================================
BrackwellLogoTextButton::BrackwellLogoTextButton (const juce::String& componentName, const juce::String& offPicture,
                                                  const juce::String& onPicture)
    : FloatPrecisionTextButton (componentName), onImage (getImage (onPicture)), offImage (getImage (offPicture))
{
}

BrackwellLogoTextButton::~BrackwellLogoTextButton() = default;

void BrackwellLogoTextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The on picture marks hovering or pressing, not a toggle state.
    drawSwitchPicture (g, highlighted || down ? onImage : offImage, floatBounds);
}

BrackwellLogoInvisibleSwitch::~BrackwellLogoInvisibleSwitch() = default;

//==============================================================================
BrackwellGradientComponent::BrackwellGradientComponent (const juce::String& componentName)
    : FloatPrecisionComponent (componentName)
{
}

BrackwellGradientComponent::~BrackwellGradientComponent() = default;

void BrackwellGradientComponent::resized()
{
    // Rebuilt on each resize because its end points are taken from floatBounds, which must be
    // current by then. Equal x values make it vertical, from about 5 percent black at the top to
    // 85 percent at the bottom.
    gradient = juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0x0d), floatCentreX, floatBounds.getY(),
                                     juce::Colours::black.withAlpha ((juce::uint8) 0xd9), floatCentreX, floatBounds.getBottom(), false);
}

void BrackwellGradientComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (gradient);
    g.fillRect (getLocalBounds());
}

//==============================================================================
BrackwellLogoImageComponent::BrackwellLogoImageComponent (const juce::String& componentName, const juce::String& normalPicture,
                                                          const juce::String& bypassedPicture)
    : FloatPrecisionComponent (componentName), normalImage (getImage (normalPicture)), bypassedImage (getImage (bypassedPicture))
{
    // The picture lets clicks through, as bypass is switched by a separate component.
    setInterceptsMouseClicks (false, false);
}

BrackwellLogoImageComponent::~BrackwellLogoImageComponent() = default;

void BrackwellLogoImageComponent::setShowBypassed (bool shouldShowBypassed)
{
    showBypassed = shouldShowBypassed;
    repaint();
}

void BrackwellLogoImageComponent::paint (juce::Graphics& g)
{
    const auto& picture = showBypassed ? bypassedImage : normalImage;
    if (picture.isValid())
        g.drawImage (picture, floatBounds);
}

//==============================================================================
BrackwellAnimationComponent::BrackwellAnimationComponent()
{
    setInterceptsMouseClicks (false, false);
    // All sheets are fetched here, so setFrame only has to clip an image already held.
    for (int i = 0; i < numSheets; ++i)
        sheets[(size_t) i] = getAnimationSheet (i);
}

BrackwellAnimationComponent::~BrackwellAnimationComponent() = default;

void BrackwellAnimationComponent::setFrame (int frameIndex)
{
    // Limiting first keeps the sheet index inside the array. With six frames of 350 pixels per
    // sheet, frame 20 is on sheet 3 in row 2, at y 700.
    frame = juce::jlimit (0, numFrames - 1, frameIndex);
    const auto& sheet = sheets[(size_t) (frame / framesPerSheet)];
    // An invalid sheet clears the picture, so the previous frame does not stay on screen.
    framePicture = sheet.isValid() ? sheet.getClippedImage ({ 0, frameHeight * (frame % framesPerSheet), frameWidth, frameHeight })
                                   : juce::Image();
    repaint();
}

void BrackwellAnimationComponent::paint (juce::Graphics& g)
{
    if (framePicture.isValid())
        g.drawImage (framePicture, floatBounds);
}
}
