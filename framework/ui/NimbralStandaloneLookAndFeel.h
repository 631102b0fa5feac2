#pragma once

// The look of the standalone programs' settings window and the plain JUCE controls shown in
// it: buttons and toggles, tick boxes, combo boxes with their popup menus, list boxes and the
// input level meter. Everything it does not override is JUCE's LookAndFeel_V4.

#include "framework/ui/ColourPalette.h"
#include "framework/ui/FontSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nimbral::ui
{
class NimbralStandaloneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Sets the window's JUCE colour IDs from the palette. */
    NimbralStandaloneLookAndFeel();
    ~NimbralStandaloneLookAndFeel() override;

    /** Draws the whole text button, caption included (drawButtonText draws nothing). */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;

    /** A toggle is drawn as a button; "MUTE" reads "MUTED" in dark red while on. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isDown) override;

    /** Items whose text contains "category" are sub-menus of a preset list: they show the
        text before the first "_" and a chevron. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** level is a linear gain; 1.0 (0 dB) and above draws the whole bar in red. */
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

private:
    void drawButtonFace (juce::Graphics&, juce::Button&, bool toggledOn, bool isMouseOver, bool isDown);

    SharedColourPalette palette;
    SharedFontSet fonts;
};
}
