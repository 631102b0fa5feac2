/*
 * Polls the device manager's input level on a timer and draws it as a meter, repainting only on a
 * visible change.
 */
#include "framework/standalone/settings/SimpleDeviceManagerInputLevelMeter.h"

#include <cmath>

SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& managerToUse)
    : manager (managerToUse)
{
    startTimer (50);
    // Holding the getter is what makes the device manager measure the input at all.
    levelGetter = manager.getInputLevelGetter();
}

SimpleDeviceManagerInputLevelMeter::~SimpleDeviceManagerInputLevelMeter()
{
    // Letting go of the getter ends this meter's request for level measurement.
    levelGetter = nullptr;
    stopTimer();
}

float SimpleDeviceManagerInputLevelMeter::displayValueFor (float levelToShow) noexcept
{
    // The negated test also catches NaN, and keeps zero and negative levels away from the
    // logarithm.
    if (! (levelToShow > 0.0f))
        return 0.0f;

    // This is the cube root, which lifts quiet levels: 0.001 shows as 0.1 and 0.125 as 0.5.
    return (float) std::exp (std::log ((double) levelToShow) / 3.0);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    if (! isShowing())
    {
        level = 0.0f;
        return;
    }

    const auto newLevel = levelGetter != nullptr ? (float) levelGetter->getCurrentLevel() : 0.0f;

    // The comparison is with the last level taken over, so a slow drift still adds up to a
    // repaint.
    if (std::abs (level - newLevel) > repaintThreshold)
    {
        level = newLevel;
        repaint();
    }
}

void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), displayValueFor (level));
}
