#pragma once

// Murkvane's look: the process-wide colour table and font set, the getters of the pictures
// compiled into the plug-in, and the look-and-feel of the JUCE widgets the editor does not
// draw from pictures (the preset browser's list and menus, the text fields of its popups).
//
// Message thread, except that the shared table and font set may be acquired from any thread.

#include "products/murkvane/editor/BrackwellColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace murkvane
{
/** The product's 20 ARGB colours (BrackwellColours.h). One per process, shared by every
    holder; the first creates it, the last deletes it. */
class BrackwellColourTable
{
public:
    static constexpr int size = (int) brackwellColourValues.size();

    /** An entry; an index outside the table gives transparent black. */
    juce::Colour operator[] (int index) const noexcept;
};

using SharedColourTable = juce::SharedResourcePointer<BrackwellColourTable>;

/** The product's five typefaces, created from the font data compiled into the plug-in: 0 the
    menu face, 1 a geometric sans, 2 a slanted display face, 3 and 4 the display face in its
    regular and bold weights. One per process, shared like the colour table. */
class BrackwellFontSet
{
public:
    enum Face : int { menu = 0, geometric = 1, slanted = 2, display = 3, displayBold = 4 };
    static constexpr int numFaces = 5;

    BrackwellFontSet();
    ~BrackwellFontSet();

    /** A face; an index outside the set gives face 0. */
    juce::Typeface::Ptr typeface (int index) const;
    /** A font of a face at a height (pixels). */
    juce::Font font (int index, float height) const;

private:
    std::array<juce::Typeface::Ptr, numFaces> faces;

    JUCE_DECLARE_NON_COPYABLE (BrackwellFontSet)
};

using SharedFontSet = juce::SharedResourcePointer<BrackwellFontSet>;

/** A picture of the editor by name ("knob_black", "bg_top" ...), decoded on first use and
    kept in JUCE's image cache under "<name>@brackwell_assets"; an invalid image for a name
    that is not the editor's. */
juce::Image getImage (const juce::String& pictureName);

/** Animation sheet 0 to 8 ("sulmere_animation_<n>@brackwell_assets"): sheets 0 to 7 hold six
    frames of 1885 x 350 pixels stacked top to bottom, sheet 8 the last two. Another number
    gives an invalid image. */
juce::Image getAnimationSheet (int sheetNumber);

/** The picture names getImage knows, in the order of the product's table. */
const juce::StringArray& editorPictureNames();

/** The look of the preset list (its text centred clear of the chevron, a chevron that points
    up while the menu is open), of its menu (category entries shown by their name with a
    chevron, the ticked preset in the accent colour), of the save popup's "categories" list
    (a dark rounded box) and of text fields (a translucent rounded fill, no outline). */
class BrackwellBaseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BrackwellBaseLookAndFeel();
    ~BrackwellBaseLookAndFeel() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override {}

    /** The menu text shown for an item: a category entry ("Insert_category") by the part
        before its first "_". */
    static juce::String shownMenuText (const juce::String& itemText);

    SharedColourTable colours;
    SharedFontSet fonts;
};
}
