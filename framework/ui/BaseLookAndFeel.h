#pragma once

// The framework look-and-feel of the older widget generation: JUCE's LookAndFeel_V4 holding
// the shared fonts and colours for the product code that draws with it. The product's editor
// sets its colour IDs and installs it as JUCE's default; toggles (NimbralBaseToggleButton
// included) draw as plain JUCE toggle buttons.

#include "framework/ui/ColourPalette.h"
#include "framework/ui/FontSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nimbral::ui
{
class BaseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BaseLookAndFeel();
    ~BaseLookAndFeel() override;

    SharedFontSet fonts;
    SharedColourPalette palette;
};
}
