#pragma once

// Brontak's look: its colour table and font set (one of each per process, shared by every
// editor, section, control and look-and-feel of the product while any of them lives), its
// embedded pictures and the octagon mask of the ring knobs, and the look-and-feel that the
// editor installs as JUCE's default for the widgets that draw through it (the preset combo box
// and its menu, text editors, list boxes). The product's own buttons, knobs and faders paint
// themselves. Message thread, except that holders may be taken and dropped on any thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brontak
{
/** The product's 132 ARGB colours by index. */
class BrontakColourPalette
{
public:
    static constexpr int numColours = 132;

    BrontakColourPalette();

    /** The colour at the index; outside the table, transparent black. */
    juce::Colour operator[] (int index) const noexcept;

private:
    std::array<juce::Colour, numColours> colours;

    JUCE_DECLARE_NON_COPYABLE (BrontakColourPalette)
};

/** The product's 19 fonts by slot, each at JUCE's default height: copy one and set its
    height before drawing.

    | slot | role in the original design | embedded face here |
    | 0 | Avenir Roman | Roboto Regular (the framework's) |
    | 1 | Futura | League Spartan Regular |
    | 2, 3, 4 | Exo 2 Bold, Medium, Light | League Spartan Bold, Medium, Light |
    | 5-7, 8-10 | slots 3 and 4 at extra kerning 0.05, 0.1, 0.2 | |
    | 11, 12-14 | Odibee Sans, then at 0.05, 0.1, 0.2 | Bebas Neue |
    | 15 | Black Ops One: button captions, value and unit labels | Bebas Neue Bold |
    | 16 | Allerta Stencil: popup menus | Allerta Stencil |
    | 17 | Saira Stencil One: knob captions, titles, combo box | Allerta Stencil, 0.82 wide |
    | 18 | a slanted display face | Roboto Black Italic | */
class BrontakFontSet
{
public:
    static constexpr int numFonts = 19;

    enum Slot
    {
        avenirRoman = 0,
        blackOpsOne = 15,
        allertaStencil = 16,
        sairaStencil = 17,
        slanted = 18
    };

    BrontakFontSet();

    /** The font of a slot; outside the table, slot 0. */
    const juce::Font& operator[] (int slot) const noexcept;

    /** The slot's font at the given height. */
    juce::Font withHeight (int slot, float height) const;

private:
    std::array<juce::Font, numFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (BrontakFontSet)
};

/** A holder of the shared palette or font set: the first holder builds it, the last one to go
    deletes it. */
using SharedBrontakPalette = juce::SharedResourcePointer<BrontakColourPalette>;
using SharedBrontakFonts = juce::SharedResourcePointer<BrontakFontSet>;

/** An embedded picture by its exact name ("Brontak": the product logo, 1000 x 1000), decoded
    once into JUCE's image cache under the hash of "<name>@brontak_assets". Any other name (a
    different case included) gives a null image and caches nothing. */
juce::Image getBrontakImage (const juce::String& name);

/** A new drawable of the octagon mask (a 1280 x 1280 square, black, with an octagonal hole);
    each call parses the embedded drawing again and the caller owns the result. */
std::unique_ptr<juce::Drawable> createOctagonMaskDrawable();

//==============================================================================
/** The product's default look-and-feel: JUCE's V4 with the product's colours, stencil fonts
    for popup menus and combo boxes, a rounded dark combo box with a chevron, dim text-editor
    fills, and the button caption face on JUCE's own text buttons drawn through it. */
class GlommetBaseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GlommetBaseLookAndFeel();
    ~GlommetBaseLookAndFeel() override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** The text a menu item shows: an entry naming a category ("User_category") shows the
        part before its first "_"; any other text is shown as it is. */
    static juce::String menuItemText (const juce::String& text);

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};
}
