#pragma once

// The small bar at the end of the settings panel's input row: the live level of the audio
// arriving from the current input device, as the device manager measures it. It adds no
// smoothing, hold or decay of its own (those are JUCE's level meter's) and draws nothing
// itself: the look-and-feel in force draws the bar (drawLevelMeter).
//
// Threads: the device thread writes the level inside the device manager's level meter (an
// atomic); this component reads it from its 50 ms timer on the message thread.

#include "framework/ui/FloatPrecision.h"

#include <juce_audio_devices/juce_audio_devices.h>

class SimpleDeviceManagerInputLevelMeter : public nimbral::ui::FloatPrecisionComponent,
                                           private juce::Timer
{
public:
    /** Polls every 50 ms from construction on. */
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager&);
    ~SimpleDeviceManagerInputLevelMeter() override;

    /** Hands the look-and-feel the cube root of the level, which spreads quiet signals over
        more of the bar (-60 dBFS fills a tenth of it). */
    void paint (juce::Graphics&) override;

    /** The last level read: linear, 1.0 is full scale; 0 while the meter is not showing. */
    float getLevel() const noexcept                     { return level; }

    /** The value painted for a level: its cube root, 0 for silence. */
    static float displayValueFor (float level) noexcept;

    /** Smaller changes of the level than this neither store nor repaint, so a steady signal
        does not repaint the meter 20 times a second. */
    static constexpr float repaintThreshold = 0.005f;

    /** One poll, as the timer runs it; public so tests need not wait for the timer. */
    void timerCallback() override;

private:
    juce::AudioDeviceManager& manager;
    juce::AudioDeviceManager::LevelMeter::Ptr levelGetter;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
