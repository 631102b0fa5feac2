#pragma once

// The framework look-and-feel of the older widget generation: JUCE's LookAndFeel_V4 holding
// the shared fonts and colours for the product code that draws with it. The product's editor
// sets its colour IDs and installs it as JUCE's default; toggles (NimbralBaseToggleButton
// included) draw as plain JUCE toggle buttons. Popup menus draw as V4's, except that the
// preset list's group titles show by their names ("Nimbral DSP" for "Nimbral DSP_category").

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

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    SharedFontSet fonts;
    SharedColourPalette palette;
};
}
