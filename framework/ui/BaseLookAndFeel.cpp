/*
 * Draws and measures popup menu items as LookAndFeel_V4 does, after passing each item's text
 * through PresetListComboBox::shownMenuText(). Both overrides make the same conversion, so the
 * size reserved for an item matches the text drawn in it.
 */
#include "framework/ui/BaseLookAndFeel.h"

#include "framework/ui/presets/PresetManagerComponent.h"

namespace nimbral::ui
{
BaseLookAndFeel::BaseLookAndFeel() = default;
BaseLookAndFeel::~BaseLookAndFeel() = default;

void BaseLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                         const juce::String& text, const juce::String& shortcutKeyText,
                                         const juce::Drawable* icon, const juce::Colour* textColour)
{
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             PresetListComboBox::shownMenuText (text), shortcutKeyText, icon, textColour);
}

// Measuring must use the shown text as well. With the raw text, an item would be sized for
// characters that are never drawn.
void BaseLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                 int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (PresetListComboBox::shownMenuText (text), isSeparator,
                                                     standardMenuItemHeight, idealWidth, idealHeight);
}
}
