/*
 * Opens the older save and remove preset panels inside a plain parent component and checks their
 * layout, callbacks, closing and colours. PanelInParent sizes the parent, hooks the quit callback
 * and opens the panel; a test then clicks its buttons and calls show() again for each further
 * opening, since the panel hides itself on closing. The colour tests work on a palette shared by
 * all its holders, with a table selection that outlives each test. They therefore put the current
 * table and the dark set back before they end.
 */
#include "framework/ui/older/PresetPopupPanels.h"
#include "framework/ui/tests/UiTestHelpers.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;
using namespace nimbral::test;

namespace
{
/** A panel shown in a parent of the given size, 0.64 H wide and 0.4 H high, centred. */
template <typename Panel>
struct PanelInParent
{
    // The panel joins the parent and gets its reference mode before show(), because the layout
    // done there depends on both. The quit hook is in place before the first opening too, so no
    // closing is missed.
    PanelInParent (int width, int height, bool fromParentHeight = false)
    {
        parent.setBounds (0, 0, width, height);
        parent.setVisible (true);
        parent.addChildComponent (panel);
        panel.setReferenceSizeFromParentHeight (fromParentHeight);
        panel.onQuit = [this] { ++quits; };
        show();
    }

    // Repeats the whole opening, so it also serves to reopen a closed panel. In a 1000 x 500
    // parent the panel is centred on (500, 250) and is 320 wide and 200 high.
    void show()
    {
        const auto h = (float) parent.getHeight();
        panel.setVisible (true);
        panel.setFloatCentre ((float) parent.getWidth() / 2.0f, h / 2.0f, 0.64f * h, 0.4f * h);
        panel.popupShown();
    }

    // Declared before the panel so that it is destroyed after it.
    juce::Component parent;
    Panel panel;
    int quits = 0;
};

void expectFloatSize (const FloatBlock& block, float width, float height, const char* what)
{
    EXPECT_NEAR (block.floatWidth, width, 1.0e-3f) << what;
    EXPECT_NEAR (block.floatHeight, height, 1.0e-3f) << what;
}
}

TEST (OlderPresetPanels, LayoutScalesWithTheReferenceSize)
{
    struct Case { int width, height; bool fromParentHeight; float reference; };
    for (const auto& c : { Case { 1000, 500, false, 500.0f },  // the smaller side
                           Case { 400, 800, false, 400.0f },
                           Case { 400, 800, true, 800.0f },    // Tessaro and Glommet: the height
                           Case { 1000, 500, true, 500.0f } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // A fresh panel for each case, so no layout is left over from the previous size.
        PanelInParent<SavePresetPanel> save (c.width, c.height, c.fromParentHeight);
        auto& p = save.panel;
        // The button height; the width is four times that. A reference of 500 gives 120 x 30, one
        // of 800 gives 192 x 48.
        const auto g = 0.06f * c.reference;

        EXPECT_FLOAT_EQ (p.referenceSize(), c.reference);
        expectFloatSize (p.cancelButton, 4.0f * g, g, "CANCEL");
        expectFloatSize (p.actionButton, 4.0f * g, g, "SAVE");
        EXPECT_NEAR (p.titleLabel.floatHeight, 0.04f * c.reference, 1.0e-3f);

        // Buttons on the line at 0.8 h, the side gap (w - 8 g) x 0.33 from either edge (all in
        // the panel's own coordinates, where its content starts at its float offset).
        const auto x = p.floatX, y = p.floatY, w = p.floatWidth, h = p.floatHeight;
        // For 1000 x 500, w is 320 and g is 30, so the gap is (320 - 240) x 0.33 = 26.4. The
        // panel's width follows the parent's height in all cases while g follows the reference, so
        // 400 x 800 gives 105.6 with reference 400 and 42.24 with reference 800.
        const auto gap = (w - 8.0f * g) * 0.33f;
        // A block's exact edge is its whole-pixel position plus its float offset; either one alone
        // would be off by up to the rounding.
        EXPECT_NEAR (p.cancelButton.getX() + p.cancelButton.floatX, x + gap, 1.0e-3f);
        EXPECT_NEAR (p.actionButton.getX() + p.actionButton.floatX + p.actionButton.floatWidth,
                     x + w - gap, 1.0e-3f);
        // Half the button height is added to the top edge, as 0.8 h is the line through the
        // button's centre.
        EXPECT_NEAR (p.cancelButton.getY() + p.cancelButton.floatY + g / 2.0f, y + 0.8f * h, 1.0e-3f);

        // The name field: centred, 0.8 w by 0.15 h.
        expectFloatSize (p.nameEditor, 0.8f * w, 0.15f * h, "name field");
        // With h = 200 the field is 30 high and its font 16.5.
        EXPECT_NEAR (p.nameEditor.getFont().getHeight(), 0.55f * 0.15f * h, 1.0e-3f);
    }

    // The remove panel has no name field: title at 0.3 h, buttons at 0.7 h.
    PanelInParent<RemovePresetPanel> remove (1000, 500);
    auto& r = remove.panel;
    EXPECT_NEAR (r.titleLabel.getY() + r.titleLabel.floatY + r.titleLabel.floatHeight / 2.0f,
                 r.floatY + 0.3f * r.floatHeight, 1.0e-3f);
    // 15 is half the button height of 30 that a reference of 500 gives.
    EXPECT_NEAR (r.actionButton.getY() + r.actionButton.floatY + 15.0f,
                 r.floatY + 0.7f * r.floatHeight, 1.0e-3f);
    expectFloatSize (r.actionButton, 120.0f, 30.0f, "REMOVE");
}

TEST (OlderPresetPanels, SaveHandsTheNameOnUncheckedAndCloses)
{
    PanelInParent<SavePresetPanel> save (1000, 500);
    auto& p = save.panel;
    juce::StringArray saved;
    // Keeps each name in order, so the list shows both how often the hook ran and with what.
    p.onSave = [&saved] (const juce::String& name) { saved.add (name); };

    EXPECT_EQ (p.titleLabel.getText(), "Save Preset");
    EXPECT_EQ (p.actionButton.getName(), "SAVE");
    EXPECT_EQ (p.nameEditor.getTextToShowWhenEmpty(), "Preset Name");

    // Return in the empty field saves an empty name: the save hook decides what to do.
    p.nameEditor.onReturnKey();
    // One empty string is not the same as an empty list: this proves that the hook was called.
    EXPECT_EQ (saved, juce::StringArray (""));
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (save.quits, 1);

    save.show();
    p.nameEditor.setText ("Crunch Lead");
    MouseDriver (p.actionButton).click();
    EXPECT_EQ (saved, juce::StringArray ("", "Crunch Lead"));
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (save.quits, 2);

    // The second opening shows the previous name, fully selected.
    save.show();
    EXPECT_EQ (p.nameEditor.getText(), "Crunch Lead");
    // The range covers all 11 characters of the name, so typing replaces it.
    EXPECT_EQ (p.nameEditor.getHighlightedRegion(), juce::Range<int> (0, 11));

    // CANCEL and the quit cross close without saving.
    MouseDriver (p.cancelButton).click();
    EXPECT_FALSE (p.isVisible());
    save.show();
    MouseDriver (p.quitButton).click();
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (saved.size(), 2);
    // Four closings, by Return, SAVE, CANCEL and the cross, give one quit each, while the saved
    // list stays at two.
    EXPECT_EQ (save.quits, 4);
}

TEST (OlderPresetPanels, RemoveConfirmsOrCancels)
{
    PanelInParent<RemovePresetPanel> remove (800, 600);
    auto& p = remove.panel;
    int removals = 0;
    p.onRemove = [&removals] { ++removals; };

    EXPECT_EQ (p.titleLabel.getText(), "Remove Preset?");
    EXPECT_EQ (p.actionButton.getName(), "REMOVE");

    // Cancelling counts as a quit but not as a removal.
    MouseDriver (p.cancelButton).click();
    EXPECT_EQ (removals, 0);
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (remove.quits, 1);

    remove.show();
    MouseDriver (p.actionButton).click();
    EXPECT_EQ (removals, 1);
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (remove.quits, 2);
}

TEST (OlderPresetPanels, SaveIsBlueAndRemoveRedInTheOlderTable)
{
    // The palette follows the table selected before it is built; nothing else holds one here.
    ColourPalette::selectTable (ColourPalette::Table::older);
    {
        // The inner scope ends the panels' hold on the palette before the table is switched back.
        // If one were still alive, the palette fetched below would be the older one.
        PanelInParent<SavePresetPanel> save (1000, 500);
        PanelInParent<RemovePresetPanel> remove (1000, 500);
        EXPECT_EQ (save.panel.palette->getTable(), ColourPalette::Table::older);
        EXPECT_EQ (save.panel.actionButton.customColour, juce::Colour (0xFF1976D2));
        EXPECT_EQ (remove.panel.actionButton.customColour, juce::Colour (0xFFD32F2F));
        EXPECT_FALSE (save.panel.cancelButton.hasCustomColour);

        // Painted: the SAVE fill is a blue, the CANCEL fill a grey.
        const auto image = renderComponent (save.parent);
        const auto pixelLeftOf = [&image, &save] (juce::Component& button)
        {
            // The button's bounds are relative to the panel but the image shows the parent, so the
            // panel's position is added.
            const auto area = button.getBounds() + save.panel.getPosition();
            // A tenth of the width in from the left, at mid height, which keeps clear of the
            // centred caption.
            return image.getPixelAt (area.getX() + area.getWidth() / 10, area.getCentreY());
        };
        const auto saveFill = pixelLeftOf (save.panel.actionButton);
        const auto cancelFill = pixelLeftOf (save.panel.cancelButton);
        // The plain colour has blue 210 and red 25; a margin of 60 leaves room for whatever is
        // blended over it.
        EXPECT_GT (saveFill.getBlue(), saveFill.getRed() + 60) << describe (saveFill);
        EXPECT_NEAR (cancelFill.getBlue(), cancelFill.getRed(), 4) << describe (cancelFill);
    }
    // The selection is global, and the theme test below expects the current table.
    ColourPalette::selectTable (ColourPalette::Table::current);

    SharedColourPalette current;
    EXPECT_EQ (current->confirm, juce::Colour (0xFF60AD5E));
}

TEST (ColourPaletteTheme, BrightIsTheSecondVariantsAndDarkComesBack)
{
    SharedColourPalette palette;
    // The values below belong to this table, so the test stops if another one is in force.
    ASSERT_EQ (palette->getTable(), ColourPalette::Table::current);
    EXPECT_TRUE (palette->isDark());

    // Switches to the bright set in place: the same palette object must then give new values both
    // by index and through its named fields.
    palette->applyThemeSet (false);
    EXPECT_FALSE (palette->isDark());
    struct Entry { int index; juce::uint32 argb; };
    for (const auto& e : { Entry { 0, 0xFFF0F0F0 }, Entry { 2, 0xFFDCDCDC }, Entry { 9, 0xFF000000 },
                           Entry { 26, 0xFFD2D2D2 }, Entry { 37, 0xFF2E7D32 }, Entry { 144, 0xFF373737 } })
        EXPECT_EQ ((*palette)[e.index], juce::Colour (e.argb)) << e.index;
    EXPECT_EQ (palette->text, juce::Colour (0xFF000000));
    EXPECT_EQ (palette->popupBackground, juce::Colour (0xFFDCDCDC));
    // Single-valued entries do not move.
    EXPECT_EQ ((*palette)[94], juce::Colour (0xFF4CAF50));

    // Restores the dark set for later holders of the shared palette, and shows that the switch
    // loses nothing.
    palette->applyThemeSet (true);
    EXPECT_TRUE (palette->isDark());
    EXPECT_EQ (palette->text, juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (palette->popupBackground, juce::Colour (0xFF1E1E1E));
    EXPECT_EQ ((*palette)[37], juce::Colour (0xFF60AD5E));
}
