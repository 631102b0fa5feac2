/*
 * Draws the controls from pictures that are chosen when a value changes, not when painting. A
 * slider's valueChanged turns its value into a frame index and cuts that frame from its strip; the
 * meter bends a peak into a target, steps its displayed level towards it and cuts the matching
 * frame in updateFrame. Both keep the cut picture in frameImage, and paint just stretches it over
 * floatBounds.
 */
#include "products/velmar/VelmarWidgets.h"

#include "products/velmar/VelmarImages.h"

#include <cmath>

namespace velmar
{
//==============================================================================
StandbyButton::StandbyButton (const juce::String& componentName)
    : NimbralBaseToggleButton (componentName),
      standbyOn (getStandbyImage ("standby_on")),
      standbyOff (getStandbyImage ("standby_off")),
      standbyOnDown (getStandbyImage ("standby_on_down")),
      standbyOffDown (getStandbyImage ("standby_off_down"))
{
    // A switch of the older widget generation: the right button acts like the left.
    setTakesRightClick (false);
}

StandbyButton::~StandbyButton() = default;

void StandbyButton::paintButton (juce::Graphics& g, bool, bool pressed)
{
    const auto on = getToggleState();
    const auto& image = on ? (pressed ? standbyOnDown : standbyOn)
                           : (pressed ? standbyOffDown : standbyOff);

    if (image.isValid())
        g.drawImage (image, floatBounds);
}

//==============================================================================
KnobStripSlider::KnobStripSlider (const juce::String& componentName, const juce::String& imageName)
    : FloatPrecisionMinimalSlider (componentName),
      stripImage (getStripImage (imageName))
{
}

KnobStripSlider::~KnobStripSlider() = default;

void KnobStripSlider::setFrameSize (int width, int height) noexcept
{
    frameWidth = width;
    frameHeight = height;
}

int KnobStripSlider::frameIndexFor (double value, double minimum, double maximum, int frames) noexcept
{
    // Written as a negation so that a NaN bound ends here too, as does an empty range, which would
    // make the unit zero.
    if (frames < 1 || ! (maximum > minimum))
        return 0;

    const auto unit = (maximum - minimum) / (double) frames;
    // For 6 in -12 to 12 with 101 frames the unit is 0.2376 and the position 75.75, so frame 75
    // shows.
    const auto position = (value - minimum) / unit;

    // The comparison also catches a NaN value.
    if (! (position >= 0.0))
        return 0;

    // The maximum itself lands on position 101 and is held at 100. The limit comes before the
    // cast, so a huge value cannot overflow the int.
    return (int) juce::jmin ((double) (frames - 1), std::floor (position));
}

void KnobStripSlider::valueChanged()
{
    frameIndex = frameIndexFor (getValue(), getMinimum(), getMaximum(), frameCount);
    frameImage = stripImage.getClippedImage ({ 0, frameIndex * frameHeight, frameWidth, frameHeight });
    repaint();
}

void KnobStripSlider::paint (juce::Graphics& g)
{
    if (frameImage.isValid())
        g.drawImage (frameImage, floatBounds);
}

RedKnob::RedKnob (const juce::String& componentName) : KnobStripSlider (componentName, "knob_red")
{
    // Must be set before the first value change: the cut uses these sizes, and the defaults would
    // give a single pixel.
    setFrameSize (220, 220);
}

BlueKnob::BlueKnob (const juce::String& componentName) : KnobStripSlider (componentName, "knob_blue")
{
    setFrameSize (220, 220);
}

RedFader::RedFader (const juce::String& componentName) : KnobStripSlider (componentName, "fader_red")
{
    setFrameSize (30, 290);
    setSliderStyle (juce::Slider::LinearVertical);
}

WhiteFader::WhiteFader (const juce::String& componentName) : KnobStripSlider (componentName, "fader_white")
{
    setFrameSize (30, 290);
    setSliderStyle (juce::Slider::LinearVertical);
}

//==============================================================================
VelmarLevelMeter::VelmarLevelMeter()
{
    for (size_t i = 0; i < onStrips.size(); ++i)
    {
        const auto number = juce::String ((int) i + 1);
        offStrips[i] = getMeterImage ("meter_off_" + number);
        onStrips[i] = getMeterImage ("meter_on_" + number);
    }

    // step redraws only on movement, so the resting frame is cut here to give the first paint a
    // picture.
    updateFrame();
}

VelmarLevelMeter::~VelmarLevelMeter() = default;

float VelmarLevelMeter::targetFor (float linearPeak) noexcept
{
    // jlimit would let a NaN through, and it would then stay in the level.
    if (std::isnan (linearPeak))
        linearPeak = 0.0f;

    const auto x = juce::jlimit (minimumLevel, maximumLevel, linearPeak);
    const auto n = (x - minimumLevel) / (maximumLevel - minimumLevel);

    // Above 0.6 of the range the scale opens up, below it closes in.
    const auto c = n >= 0.6f ? 0.6f + 0.4f * std::pow ((n - 0.6f) / 0.4f, 0.725f)
                             : 0.6f * std::pow (n / 0.6f, 1.25f);

    // Both curves meet at 0.6, so the needle has no jump there. A peak of 0.5 gives n = 0.3155, c
    // = 0.269 and a target of 0.4376.
    return minimumLevel + c * (maximumLevel - minimumLevel);
}

void VelmarLevelMeter::setLevel (float linearPeak)
{
    targetLevel = targetFor (linearPeak);
    step();
}

void VelmarLevelMeter::step()
{
    // Smaller differences count as arrived, which stops redraws over rounding.
    constexpr float settled = 0.00001f;

    if (targetLevel - displayedLevel > settled)
        displayedLevel += juce::jmin (targetLevel - displayedLevel, largestRise);
    else if (displayedLevel - targetLevel > settled)
        displayedLevel -= juce::jmin (displayedLevel - targetLevel, largestFall);
    else
        return;

    updateFrame();
}

void VelmarLevelMeter::setLampOn (bool shouldBeOn)
{
    lampOn = shouldBeOn;
    // Cut anew even when the needle rests, since the lamp changes the strip and not the frame.
    updateFrame();
}

void VelmarLevelMeter::updateFrame()
{
    // At the maximum level the quotient reaches about 101, one past the last frame, hence the
    // limit.
    frame = juce::jlimit (0, frameCount - 1, (int) ((displayedLevel - minimumLevel) / levelStep));

    // Searches from the last strip down. Frame 74 stops at index 2, whose first frame is 70, and
    // so takes local frame 4.
    auto strip = stripFirstFrames.size() - 1;
    while (strip > 0 && frame < stripFirstFrames[strip])
        --strip;

    const auto& image = (lampOn ? onStrips : offStrips)[strip];
    const auto localFrame = frame - stripFirstFrames[strip];
    frameImage = image.getClippedImage ({ 0, localFrame * frameHeight, frameWidth, frameHeight });
    repaint();
}

void VelmarLevelMeter::paint (juce::Graphics& g)
{
    if (frameImage.isValid())
        g.drawImage (frameImage, floatBounds);
}
}
