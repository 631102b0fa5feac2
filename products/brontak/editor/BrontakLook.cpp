/*
 * Supplies the shared drawing resources of the editor and the look-and-feel built on them. Raw
 * embedded bytes become typefaces, the typefaces become a fixed list of fonts, and a table of raw
 * ARGB numbers becomes a list of colours; drawing code then picks from both by number.
 * GlommetBaseLookAndFeel holds the shared palette and font set, copies colours into JUCE's colour
 * ids when it is built, and reads the rest from them while painting. Pictures take a separate
 * path: a name is checked against a list before the image getter is asked for it.
 */
#include "products/brontak/editor/BrontakLook.h"

#include "framework/ui/EmbeddedImages.h"

#include "BrontakFontData.h"
#include "BrontakImageData.h"
#include "NimbralFonts.h"

namespace brontak
{
namespace
{
// The top byte is alpha, so entry 56 (0x405c783c) is about a quarter opaque and entry 2 is fully
// transparent. Callers use bare indices, so an entry inserted or removed in the middle shifts the
// meaning of the later ones. To find an index, add the column to the number at the end of the row:
// the fourth value of row 56 is entry 59.
constexpr juce::uint32 colourTable[BrontakColourPalette::numColours] = {
    0xff000000, 0xffffffff, 0x00000000, 0xff373737, 0xff232323, 0xff141414, 0xff202020, 0xff2d302b,  //   0
    0xff400000, 0xff57af27, 0xff5c783c, 0xff485539, 0xff787878, 0xff5a5a5a, 0xff464646, 0xff323232,  //   8
    0xff111111, 0xff0f0f0f, 0xff373737, 0xff1e1e1e, 0xffffffff, 0xffdcdcdc, 0xffe6e6e6, 0xffc8c8c8,  //  16
    0xff9b9b9b, 0xff8caa6e, 0xff809d5a, 0xff969696, 0xff464646, 0xff323232, 0xff282828, 0xff0a0a0a,  //  24
    0xff555555, 0xff646464, 0xffc8c8c8, 0xffdcdcdc, 0xff323232, 0xff282828, 0xff0a0a0a, 0xff757575,  //  32
    0xff383838, 0xffa4a4a4, 0xff57af27, 0xff2c5714, 0xff57af27, 0xfff7d136, 0xff82691c, 0xfff7d136,  //  40
    0xfffd6d21, 0xff783712, 0xfffd6d21, 0xff709649, 0xff485539, 0xff709649, 0xffe8a33f, 0xff57af27,  //  48
    0x405c783c, 0xfff7d136, 0xffe8a33f, 0xff9b9b9b, 0xff5c783c, 0xff6e6954, 0xffb9915d, 0xffb99b87,  //  56
    0xff485539, 0xff555546, 0xff6e5c3a, 0xff5f4646, 0xffc2c5aa, 0xff645050, 0xffe8a33f, 0xff73511f,  //  64
    0xff709649, 0xff5c783c, 0xff485539, 0xff1d3313, 0xff6e6954, 0xff555546, 0xff5d653f, 0xffc2c5aa,  //  72
    0xffa4ac86, 0xff656d4a, 0xff414833, 0xff333d29, 0xffb9915d, 0xff967346, 0xff6e5c3a, 0xff5a4b32,  //  80
    0xffb99b87, 0xff5f4646, 0xff3c3232, 0xffac9c7a, 0xff58493b, 0xffa99a79, 0xffb6ad90, 0xffa68a64,  //  88
    0xff936639, 0xff7f4f24, 0xff582f0e, 0xff381600, 0xff300700, 0xff9b9b9b, 0xff7b8487, 0xff737373,  //  96
    0xff555555, 0xff2d2d2d, 0xff202020, 0xff0f0f0f, 0xfffd6d21, 0xff783712, 0xfff7d136, 0xff82691c,  // 104
    0xffe8a33f, 0xff735221, 0xff57af27, 0xff2c5714, 0xff374736, 0xff1c231b, 0xff4b6932, 0xff253419,  // 112
    0xff4b6932, 0xff202020, 0xff2d302b, 0xff20221f, 0xff40443d, 0xff5a6443, 0xff5a6443, 0xff709649,  // 120
    0xffb4c878, 0xff82b449, 0xff8caa6e, 0xff809d5a                                                   // 128
};

juce::Typeface::Ptr typefaceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// The extra kerning is a proportion of the font height, so it scales with the text: 0.1 adds 2
// pixels after a character at height 20. It therefore survives the later change of height in
// withHeight.
juce::Font fontOf (const juce::Typeface::Ptr& face, float extraKerning = 0.0f)
{
    juce::Font font (face);
    font.setHeight (14.0f);
    if (extraKerning != 0.0f)
        font.setExtraKerningFactor (extraKerning);
    return font;
}

// These faces run wider than the ones the layout was drawn for: the slots of captions and
// values squeeze them so that they fit their boxes.
juce::Font narrowed (juce::Font font, float horizontalScale)
{
    font.setHorizontalScale (horizontalScale);
    return font;
}

const nimbral::ui::EmbeddedImageGetter& imageGetter()
{
    // Built on the first call and kept until the process ends; the language makes this first
    // construction safe against two threads arriving together.
    static const nimbral::ui::EmbeddedImageGetter getter ("brontak", { NIMBRAL_EMBEDDED_FILES (BrontakImageData) });
    return getter;
}

// The names the getter knows; each is the file "<name>.png".
const char* const imageNames[] = { "Brontak" };
}

//==============================================================================
BrontakColourPalette::BrontakColourPalette()
{
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = juce::Colour (colourTable[i]);
}

juce::Colour BrontakColourPalette::operator[] (int index) const noexcept
{
    // Valid indices are 0 to 131. For -1 or 132 the result is transparent, so a wrong index draws
    // nothing instead of reading past the array.
    return juce::isPositiveAndBelow (index, numColours) ? colours[(size_t) index] : juce::Colour();
}

//==============================================================================
BrontakFontSet::BrontakFontSet()
{
    namespace fd = BrontakFontData;
    // Each face is loaded once here and then shared by the slots that use it, through the
    // reference-counted pointer inside juce::Font. The Medium face, for example, stands behind
    // slots 3, 5, 6 and 7, and it stays alive after these locals are gone.
    const auto roboto = typefaceFrom (NimbralFonts::RobotoRegular_ttf, NimbralFonts::RobotoRegular_ttfSize);
    const auto spartan = typefaceFrom (fd::LeagueSpartanRegular_otf, fd::LeagueSpartanRegular_otfSize);
    const auto spartanBold = typefaceFrom (fd::LeagueSpartanBold_otf, fd::LeagueSpartanBold_otfSize);
    const auto spartanMedium = typefaceFrom (fd::LeagueSpartanMedium_otf, fd::LeagueSpartanMedium_otfSize);
    const auto spartanLight = typefaceFrom (fd::LeagueSpartanLight_otf, fd::LeagueSpartanLight_otfSize);
    const auto bebas = typefaceFrom (fd::BebasNeueRegular_otf, fd::BebasNeueRegular_otfSize);
    const auto stencil = typefaceFrom (fd::allerta_stencil_otf, fd::allerta_stencil_otfSize);
    const auto slantedFace = typefaceFrom (fd::RobotoBlackItalic_ttf, fd::RobotoBlackItalic_ttfSize);

    // The position in this list is the slot number, which the Slot enum and the callers rely on,
    // so reordering changes fonts without a compile error. Slot 15 is League Spartan Bold at 0.85
    // width, and slot 17 is the face of slot 16 at 0.82 width.
    fonts = { fontOf (roboto),
              fontOf (spartan),
              fontOf (spartanBold), fontOf (spartanMedium), fontOf (spartanLight),
              fontOf (spartanMedium, 0.05f), fontOf (spartanMedium, 0.1f), fontOf (spartanMedium, 0.2f),
              fontOf (spartanLight, 0.05f), fontOf (spartanLight, 0.1f), fontOf (spartanLight, 0.2f),
              fontOf (bebas), fontOf (bebas, 0.05f), fontOf (bebas, 0.1f), fontOf (bebas, 0.2f),
              narrowed (fontOf (spartanBold), 0.85f),
              fontOf (stencil),
              narrowed (fontOf (stencil), 0.82f),
              fontOf (slantedFace) };
}

const juce::Font& BrontakFontSet::operator[] (int slot) const noexcept
{
    // A bad slot falls back to slot 0 because a reference has to be returned. That reference
    // points into this set, so it is valid only while a holder keeps the set alive.
    return fonts[juce::isPositiveAndBelow (slot, numFonts) ? (size_t) slot : 0];
}

juce::Font BrontakFontSet::withHeight (int slot, float height) const
{
    // Works on a copy: the set is shared, and resizing the stored font would change the text of
    // its other users.
    return (*this)[slot].withHeight (height);
}

//==============================================================================
juce::Image getBrontakImage (const juce::String& name)
{
    // The list is the gate to the getter, so a newly embedded picture also needs its name added to
    // imageNames, or this returns a null image for it.
    for (const auto* known : imageNames)
        if (name == known)
            return imageGetter().getImage (name);

    return {};
}

std::unique_ptr<juce::Drawable> createOctagonMaskDrawable()
{
    return juce::Drawable::createFromImageData (BrontakImageData::octagon_mask_svg, (size_t) BrontakImageData::octagon_mask_svgSize);
}

//==============================================================================
GlommetBaseLookAndFeel::GlommetBaseLookAndFeel()
{
    const auto& p = *palette;
    // The colours are copied by value into the look-and-feel, so JUCE's own lookups need no
    // palette afterwards. Ids that map to p[2] get a transparent colour, which keeps those
    // outlines from showing.
    const std::pair<int, juce::Colour> colourIds[] = {
        { juce::ResizableWindow::backgroundColourId, p[17] },
        { juce::ListBox::backgroundColourId, p[16] },
        { juce::ListBox::outlineColourId, p[16] },
        { juce::ListBox::textColourId, p[20] },
        { juce::ScrollBar::thumbColourId, p[34] },
        { juce::Slider::thumbColourId, p[35] },
        { juce::Label::textColourId, p[20] },
        { juce::Label::outlineWhenEditingColourId, p[2] },
        { juce::TextEditor::highlightedTextColourId, juce::Colours::white },
        { juce::TextEditor::highlightColourId, p[124] },
        { juce::TextEditor::textColourId, juce::Colours::white },
        { juce::TextEditor::backgroundColourId, p[4] },
        { juce::TextEditor::outlineColourId, p[2] },
        { juce::TextEditor::focusedOutlineColourId, p[2] },
        { juce::ComboBox::buttonColourId, p[6] },
        { juce::ComboBox::backgroundColourId, p[5] },
        { juce::ComboBox::textColourId, p[23] },
        { juce::ComboBox::outlineColourId, p[127] },
        { juce::ComboBox::arrowColourId, p[127] },
        { juce::PopupMenu::backgroundColourId, p[6] },
        { juce::PopupMenu::headerTextColourId, p[11] },
        { juce::PopupMenu::textColourId, p[23] },
        { juce::PopupMenu::highlightedTextColourId, p[127] },
        { juce::PopupMenu::highlightedBackgroundColourId, p[11] },
    };

    for (const auto& [id, colour] : colourIds)
        setColour (id, colour);
}

GlommetBaseLookAndFeel::~GlommetBaseLookAndFeel() = default;

void GlommetBaseLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isDown)
{
    // The product's own buttons paint themselves: the text buttons that reach this are JUCE's
    // stock ones (the standalone window's Options, the file chooser's and alert windows'
    // buttons), and each must show its text.
    juce::LookAndFeel_V4::drawButtonText (g, button, isMouseOver, isDown);
}

juce::Font GlommetBaseLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Follows the button up to a limit: a 20 pixel button gets text of height 12, while a 30 pixel
    // one would get 18 and is held at 16.
    return fonts->withHeight (BrontakFontSet::blackOpsOne, juce::jmin (16.0f, 0.6f * (float) buttonHeight));
}

void GlommetBaseLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Replaces the alpha with 0x66, which is 40 percent, whatever alpha the colour had. Going
    // through findColour lets one editor override its own background.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId).withAlpha ((juce::uint8) 0x66));
    g.fillRoundedRectangle (editor.getLocalBounds().toFloat(), 0.15f * (float) editor.getHeight());
}

// Left empty so that the base class draws no outline over the rounded fill, with or without focus.
void GlommetBaseLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

juce::String GlommetBaseLookAndFeel::menuItemText (const juce::String& text)
{
    // The test is case-sensitive and looks anywhere in the text. "User_category" becomes "User",
    // while "Bass_1" lacks the word and keeps its underscore.
    if (! text.contains ("category"))
        return text;

    return text.containsChar ('_') ? text.upToFirstOccurrenceOf ("_", false, false) : text;
}

void GlommetBaseLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool,
                                                bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                                const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto& p = *palette;
    juce::Colour textColour;

    // The tick is tested first, so a ticked item under the mouse keeps its tick colour and gets no
    // highlight bar.
    if (isTicked)
    {
        textColour = p[127];
    }
    else if (isHighlighted)
    {
        g.setColour (p[11]);
        g.fillRect (area);
        textColour = p[22];
    }
    else
    {
        textColour = p[23];
    }

    g.setColour (textColour);
    g.setFont (fonts->withHeight (BrontakFontSet::sairaStencil, 0.65f * (float) area.getHeight()));
    g.drawText (menuItemText (text), area.toFloat(), juce::Justification::centred, true);
}

juce::Font GlommetBaseLookAndFeel::getPopupMenuFont()
{
    // JUCE measures menu items with this font, while drawPopupMenuItem draws them in another slot,
    // sized from the row. A change to either face can make texts too wide for the menu.
    return fonts->withHeight (BrontakFontSet::allertaStencil, 24.0f);
}

void GlommetBaseLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                           juce::ComboBox& box)
{
    const auto& p = *palette;
    const auto w = (float) width, h = (float) height;
    const juce::Rectangle<float> body (0.0f, 0.0f, w, h);

    g.setColour (p[4]);
    g.fillRoundedRectangle (body, 0.2f * h);

    const auto open = box.isPopupActive();
    // The second fill covers the first with a lighter grey while the menu is open.
    if (open)
    {
        g.setColour (p[3]);
        g.fillRoundedRectangle (body, 0.2f * h);
    }

    // The chevron is a high and b wide, with 0.8 b left free on its right. In a box 200 by 30, a
    // is 6.6 and b about 11.2, so it runs from x 179.8 to 191.
    const auto a = 0.22f * h, b = 1.7f * a;
    const auto x = w - b - 0.8f * b, y = (h - a) / 2.0f;

    juce::Path chevron;
    // y grows downwards, so a middle point at y puts the tip on top: the chevron points up while
    // the menu is open and down otherwise.
    if (open)
    {
        chevron.startNewSubPath (x, y + a);
        chevron.lineTo (x + b / 2.0f, y);
        chevron.lineTo (x + b, y + a);
    }
    else
    {
        chevron.startNewSubPath (x, y);
        chevron.lineTo (x + b / 2.0f, y + a);
        chevron.lineTo (x + b, y);
    }

    g.setColour (p[23]);
    g.strokePath (chevron, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font GlommetBaseLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return fonts->withHeight (BrontakFontSet::sairaStencil, 0.9f * (float) box.getHeight());
}

void GlommetBaseLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto h = (float) box.getHeight(), w = (float) box.getWidth();
    // The label is taller than the box and starts above it, which leaves room for text at 0.9 of
    // the box height. For a height of 30 it starts at x 16 and y -4, the casts cutting towards
    // zero, and is about 39 high.
    label.setBounds ((int) (0.55f * h), (int) (-0.15f * h), (int) (w - 1.1f * h), (int) (1.3f * h));
    label.setFont (getComboBoxFont (box));

    // Later calls find the label already centred and skip the extra repaint.
    if (label.getJustificationType() != juce::Justification::centred)
    {
        label.setJustificationType (juce::Justification::centred);
        label.repaint();
    }
}
}
