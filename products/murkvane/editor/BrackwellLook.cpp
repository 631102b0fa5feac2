/*
 * Turns indexes and names into colours, fonts and pictures, and draws JUCE's list, menu and text
 * field widgets with them. The look-and-feel holds both shared resources as members, so they exist
 * before its constructor body reads them and live as long as it does. A bad index gives a fallback
 * colour or face, and an unknown picture gives an invalid image that callers can test with
 * isValid. Apart from the fixed menu font, drawn sizes are fractions of the widget's width and
 * height, so they scale with it.
 */
#include "products/murkvane/editor/BrackwellLook.h"

#include "framework/ui/EmbeddedImages.h"

#include "MurkvaneFonts.h"
#include "MurkvaneImages.h"

namespace murkvane
{
juce::Colour BrackwellColourTable::operator[] (int index) const noexcept
{
    // The range test comes before the cast, since a negative index cast to size_t would become a
    // huge one.
    return juce::isPositiveAndBelow (index, size) ? juce::Colour (brackwellColourValues[(size_t) index])
                                                  : juce::Colours::transparentBlack;
}

//==============================================================================
BrackwellFontSet::BrackwellFontSet()
{
    const auto make = [] (const char* data, int bytes)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) bytes);
    };

    // The order must match the Face enum, whose values index this array: displayBold is 4 and so
    // picks the fifth entry.
    faces = { make (MurkvaneFonts::LatoRegular_ttf, MurkvaneFonts::LatoRegular_ttfSize),
              make (MurkvaneFonts::LeagueSpartanRegular_otf, MurkvaneFonts::LeagueSpartanRegular_otfSize),
              make (MurkvaneFonts::LatoBlackItalic_ttf, MurkvaneFonts::LatoBlackItalic_ttfSize),
              make (MurkvaneFonts::YanoneKaffeesatzRegular_otf, MurkvaneFonts::YanoneKaffeesatzRegular_otfSize),
              make (MurkvaneFonts::YanoneKaffeesatzBold_otf, MurkvaneFonts::YanoneKaffeesatzBold_otfSize) };
}

BrackwellFontSet::~BrackwellFontSet() = default;

juce::Typeface::Ptr BrackwellFontSet::typeface (int index) const
{
    return faces[(size_t) (juce::isPositiveAndBelow (index, numFaces) ? index : 0)];
}

juce::Font BrackwellFontSet::font (int index, float height) const
{
    return juce::Font (typeface (index)).withHeight (height);
}

//==============================================================================
namespace
{
const nimbral::ui::EmbeddedImageGetter& editorImages()
{
    static const nimbral::ui::EmbeddedImageGetter getter ("brackwell", { NIMBRAL_EMBEDDED_FILES (MurkvaneImages) });
    return getter;
}
}

const juce::StringArray& editorPictureNames()
{
    // getImage serves just these names, so a new picture must be listed here besides being
    // embedded. The animation sheets are left out, as they are asked for by number.
    static const juce::StringArray names {
        "knob_black", "knob_red", "bg_top", "bg_btm", "logo_normal", "logo_bypassed", "logo",
        "switch_top", "switch_mid", "switch_btm", "murk_switch_right", "murk_switch_left",
        "nimbral_logo_button_off", "nimbral_logo_button_on", "ostrel_logo_button_off", "ostrel_logo_button_on",
    };
    return names;
}

juce::Image getImage (const juce::String& pictureName)
{
    return editorPictureNames().contains (pictureName) ? editorImages().getImage (pictureName) : juce::Image();
}

juce::Image getAnimationSheet (int sheetNumber)
{
    return juce::isPositiveAndBelow (sheetNumber, 9) ? editorImages().getImage ("sulmere_animation_" + juce::String (sheetNumber))
                                                     : juce::Image();
}

//==============================================================================
BrackwellBaseLookAndFeel::BrackwellBaseLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, (*colours)[colourIndex::windowBackground]);
    setColour (juce::ComboBox::textColourId, (*colours)[colourIndex::text]);
    setColour (juce::PopupMenu::backgroundColourId, (*colours)[colourIndex::menuBackground]);
}

BrackwellBaseLookAndFeel::~BrackwellBaseLookAndFeel() = default;

juce::String BrackwellBaseLookAndFeel::shownMenuText (const juce::String& itemText)
{
    // Text with "category" but no "_" comes back whole, because upToFirstOccurrenceOf returns the
    // full string when it finds no match.
    return itemText.contains ("category") ? itemText.upToFirstOccurrenceOf ("_", false, false) : itemText;
}

// The separator, active and submenu flags are ignored: the chevron depends on the item's text
// alone, and a disabled item looks like an enabled one.
void BrackwellBaseLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                                  bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                                  const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto& table = *colours;
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (table[isHighlighted && ! isTicked ? colourIndex::highlightedItem : colourIndex::menuBackground]);
    g.fillRect (area);

    if (text.contains ("category"))
    {
        juce::Path chevron;
        chevron.startNewSubPath ((float) area.getX() + 0.915f * w, (float) area.getY() + 0.395f * h);
        chevron.lineTo ((float) area.getX() + 0.915f * w + 0.1365f * h, (float) area.getY() + 0.5f * h);
        chevron.lineTo ((float) area.getX() + 0.915f * w, (float) area.getY() + 0.605f * h);
        g.setColour (table[colourIndex::text]);
        g.strokePath (chevron, juce::PathStrokeType (0.034f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (table[isTicked ? colourIndex::tickedItemText : colourIndex::text]);
    g.setFont (fonts->font (BrackwellFontSet::menu, 0.65f * h));
    g.drawText (shownMenuText (text), area, juce::Justification::centred, true);
}

juce::Font BrackwellBaseLookAndFeel::getPopupMenuFont()
{
    // drawPopupMenuItem uses another font. JUCE's default item sizing, not overridden here,
    // measures with this one, so changing it can change the menu's size.
    return fonts->font (BrackwellFontSet::display, 24.0f);
}

void BrackwellBaseLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                             juce::ComboBox& box)
{
    const auto& table = *colours;
    const auto w = (float) width, h = (float) height;

    if (box.getName() == "categories")
    {
        g.setColour (table[colourIndex::categoriesBackground]);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.05f * h);
    }

    // In a box of 400 x 40, s is 10, top 15 and x 366: the closed chevron runs (366, 15), (373.5,
    // 25), (381, 15), and the open one swaps the two heights.
    const auto s = 0.25f * h;
    const auto top = (h - s) / 2.0f;
    const auto x = 0.915f * w;
    const auto open = box.isPopupActive();

    juce::Path chevron;
    chevron.startNewSubPath (x, open ? top + s : top);
    chevron.lineTo (x + 0.75f * s, open ? top : top + s);
    chevron.lineTo (x + 1.5f * s, open ? top + s : top);
    g.setColour (table[colourIndex::text]);
    g.strokePath (chevron, juce::PathStrokeType (0.06f * h, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font BrackwellBaseLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return fonts->font (BrackwellFontSet::display, 0.9f * (float) box.getHeight());
}

void BrackwellBaseLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Margins of 0.55 h, widened where the chevron would reach into a long name.
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();
    // The chevron starts 0.085 w from the right edge, and 0.1 h is added as clearance. For 400 x
    // 40 the choice is between 22 and 38, so the margin is 38 and the label 324 wide. Using it on
    // both sides keeps the text centred in the box.
    const auto margin = juce::roundToInt (juce::jmax (0.55f * h, 0.085f * w + 0.1f * h));
    label.setBounds (margin, 0, box.getWidth() - 2 * margin, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
}

void BrackwellBaseLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // withAlpha replaces the entry's own alpha with 0x66, or 40 percent. The cast selects the 0 to
    // 255 overload; a plain int would be ambiguous with the float one.
    g.setColour ((*colours)[colourIndex::textEditorBackground].withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.15f * (float) height);
}
}
