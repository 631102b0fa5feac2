#pragma once

// Velmar's pictures, embedded at build time by the image generator. Each picture is decoded
// once per process into JUCE's image cache under "<name>@velmar_assets" and shared by every
// editor of the process. Each getter knows its own names; any other name gives an invalid
// image. Message thread.

#include "framework/ui/EmbeddedImages.h"

namespace velmar
{
/** "background": 1920 x 762. */
juce::Image getBackgroundImage (const juce::String& name);

/** "standby_on", "standby_off", "standby_on_down", "standby_off_down": 68 x 118 each. */
juce::Image getStandbyImage (const juce::String& name);

/** Film strips of 101 frames stacked top to bottom: "knob_red" and "knob_blue" (frames of
    220 x 220), "fader_red" and "fader_white" (frames of 30 x 290). */
juce::Image getStripImage (const juce::String& name);

/** The meter strips of 478 x 212 frames: "meter_off_1", "meter_on_1", "meter_off_2" and
    "meter_on_2" hold 35 frames each, "meter_off_3" and "meter_on_3" 31. */
juce::Image getMeterImage (const juce::String& name);

/** Every embedded picture, the about window's product logo ("plugin_logo") among them. */
nimbral::ui::EmbeddedFiles embeddedImages();
}
