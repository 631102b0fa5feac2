#pragma once

// The controls of Velmar's editor, each drawn from pictures: the standby switch, knobs and
// faders cut from film strips of 101 frames, and the needle meters. They only ever draw one
// picture, stretched over their exact float rectangle. Message thread only.

#include "framework/ui/NimbralWidgets.h"

#include <array>

namespace velmar
{
/** The standby switch ("on" parameter): four pictures, for on and off, each resting or held
    down. */
class StandbyButton : public nimbral::ui::NimbralBaseToggleButton
{
public:
    explicit StandbyButton (const juce::String& componentName);
    ~StandbyButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool pressed) override;

    juce::Image standbyOn, standbyOff, standbyOnDown, standbyOffDown;
};

/** A slider that shows the frame of a film strip for its value: the range is cut into
    frameCount equal parts, each shown by one frame (the maximum by the last). */
class KnobStripSlider : public nimbral::ui::FloatPrecisionMinimalSlider
{
public:
    KnobStripSlider (const juce::String& componentName, const juce::String& imageName);
    ~KnobStripSlider() override;

    /** The frame for a value: the integer part of (value - minimum) / ((maximum - minimum) /
        frames), kept within the strip. */
    static int frameIndexFor (double value, double minimum, double maximum, int frames) noexcept;

    void valueChanged() override;
    void paint (juce::Graphics&) override;

    const int frameCount = 101;
    int frameWidth = 1, frameHeight = 1;
    const juce::Image stripImage;
    /** The frame shown; empty until the first value change. */
    juce::Image frameImage;
    /** Its index in the strip; -1 until the first value change. */
    int frameIndex = -1;

protected:
    void setFrameSize (int width, int height) noexcept;
};

/** "Drive". */
class RedKnob : public KnobStripSlider
{
public:
    explicit RedKnob (const juce::String& componentName);
};

/** "Out". */
class BlueKnob : public KnobStripSlider
{
public:
    explicit BlueKnob (const juce::String& componentName);
};

/** The 1 kHz band. */
class RedFader : public KnobStripSlider
{
public:
    explicit RedFader (const juce::String& componentName);
};

/** Every other band. */
class WhiteFader : public KnobStripSlider
{
public:
    explicit WhiteFader (const juce::String& componentName);
};

/** A needle meter for a linear peak between about -22 and +3 dB. A new peak sets the target
    (bent so that the upper part of the scale reads wider); each step moves the needle towards
    it by at most 0.075 up or 0.035 down, so it rises across the scale in 18 steps and falls
    back in 39. Its lamp lights the face or leaves it dark. */
class VelmarLevelMeter : public nimbral::ui::FloatPrecisionComponent
{
public:
    VelmarLevelMeter();
    ~VelmarLevelMeter() override;

    /** Takes a linear peak as the new target, then steps once. */
    void setLevel (float linearPeak);
    /** Moves the displayed level towards the target; redraws only when it moved. */
    void step();
    void setLampOn (bool shouldBeOn);
    /** Cuts the frame of the displayed level from the strip of the lamp's state. */
    void updateFrame();

    void paint (juce::Graphics&) override;

    /** Where a peak takes the needle: the level within the range, bent. */
    static float targetFor (float linearPeak) noexcept;

    static constexpr float minimumLevel = 0.0794f;   // about -22 dB
    static constexpr float maximumLevel = 1.4125f;   // about +3 dB
    static constexpr int frameCount = 101;
    static constexpr int frameWidth = 478, frameHeight = 212;
    static constexpr float levelStep = (maximumLevel - minimumLevel) / (float) frameCount;
    static constexpr float largestRise = 0.075f, largestFall = 0.035f;

    /** The strips' first frames: 0-34, 35-69 and 70-100. */
    static constexpr std::array<int, 3> stripFirstFrames { 0, 35, 70 };

    float displayedLevel = minimumLevel;
    float targetLevel = minimumLevel;
    bool lampOn = true;

    /** "meter_off_1" ... "meter_off_3" and "meter_on_1" ... "meter_on_3". */
    std::array<juce::Image, 3> offStrips, onStrips;
    juce::Image frameImage;
    /** The frame shown (0..100). */
    int frame = 0;
};
}
