/*
 * Tests the colour palette and the font set, two shared objects whose content follows a
 * process-wide selection. SharedColourPalette and SharedFontSet are holders: the first one builds
 * the object, later ones share it, and the last release deletes it. The selected table or layout
 * is taken at that build, so a test that wants another one selects it while no holder exists.
 */
#include "framework/ui/ColourPalette.h"
#include "framework/ui/FontSet.h"
#include "framework/ui/tests/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace nimbral::ui;

namespace
{
// The palette as a product sees it after construction.
const juce::uint32 expectedCurrentTable[ColourPalette::currentTableSize] = {
    0xFF0F0F0F, 0xFF373737, 0xFF1E1E1E, 0xFF0F0F0F, 0xFF373737, 0xFF1E1E1E, 0xFFF0F0F0, 0xFFC8C8C8, 0xFFDCDCDC, 0xFFFFFFFF,
    0xFFDCDCDC, 0xFFC8C8C8, 0xFFB4B4B4, 0xFF969696, 0xFFFFFFFF, 0xFFDCDCDC, 0xFFC8C8C8, 0xFFB4B4B4, 0xFF969696, 0xFF000000,
    0xFF1E1E1E, 0xFF323232, 0xFF464646, 0xFF646464, 0xFF464646, 0xFF323232, 0xFF282828, 0xFF0A0A0A, 0xFF464646, 0xFF323232,
    0xFF282828, 0xFF0A0A0A, 0xFFB9B9B9, 0xFFC8C8C8, 0xFFD2D2D2, 0xFFF0F0F0, 0xFFD32F2F, 0xFF60AD5E, 0xFFD32F2F, 0xFF60AD5E,
    0xFFB71C1C, 0xFF2E7D32, 0xFF500000, 0xFF8C0000, 0xFFC80000, 0xFF500000, 0xFF8C0000, 0xFFC80000, 0xFFDC0000, 0xFFAA0000,
    0xFF780000, 0xFF191919, 0xFF191919, 0xFFE6E6E6, 0xFF555555, 0xFF646464, 0xFF555555, 0xFF646464, 0xFFAAAAAA, 0xFF969696,
    0xFF555555, 0xFF8C8C8C, 0xFF6E6E6E, 0xFF555555, 0xFF555555, 0xFF8C8C8C, 0xFF6E6E6E, 0xFF555555, 0xFFAFAFAF, 0xFF787878,
    0xFF969696, 0xFFAFAFAF, 0xFFC8C8C8, 0xFFC8C8C8, 0xFF373737, 0xFFDCDCDC, 0xFFDCDCDC, 0xFF282828, 0xFFDCDCDC, 0xFFDCDCDC,
    0xFF282828, 0xFF232323, 0xFF232323, 0xFFD2D2D2, 0xFF828282, 0xFFDCDCDC, 0xFF464646, 0xFFB4B4B4, 0xFFDCDCDC, 0xFF464646,
    0xFFB4B4B4, 0xFF1E1E1E, 0xFFB4B4B4, 0xFF464646, 0xFF4CAF50, 0xFFEEFF41, 0xFFFFEB3B, 0xFFFFD54F, 0xFFFF6F00, 0xFFD32F2F,
    0xFFEBEBEB, 0xFF919191, 0xFF4B4B4B, 0xFF7D7D7D, 0xFF373737, 0xFF2D2D2D, 0xFF4B4B4B, 0xFF0F0F0F, 0xFFFFFFFF, 0xFFEBEBEB,
    0xFF878787, 0xFFAFAFAF, 0xFF555555, 0xFF373737, 0xFF121212, 0xFFFFFFFF, 0xFFFAFAFA, 0xFFE6E6E6, 0xFF787878, 0xFFDCDCDC,
    0xFFFAFAFA, 0xFF232323, 0xFF1E1E1E, 0xFF111111, 0xFF191919, 0xFFFFFFFF, 0xFF969696, 0xFF969696, 0xFF373737, 0xFF232323,
    0xFF191919, 0xFF141414, 0xFF737373, 0xFF5F5F5F, 0xFF464646, 0xFF2D2D2D, 0xFF232323, 0xFF191919, 0xFF555555, 0xFF2D2D2D,
    0xFF0F0F0F, 0xFFFA4B23, 0xFFE1E1E1, 0xFFC8C8C8, 0xFFC8C8C8, 0xFFC8C8C8, 0xFF373737, 0xFFDC143C, 0xFFDC143C, 0xFFB22222,
};

// Restores the process-wide choices and releases the shared objects a test built.
struct SharedLookFixture : ::testing::Test
{
    // Runs after the test body, when its local holders are gone, so the next test's first holder
    // builds from the current table and layout. Without it, a selection of corvald would carry
    // over into the tests that follow.
    ~SharedLookFixture() override
    {
        ColourPalette::selectTable (ColourPalette::Table::current);
        FontSet::selectLayout (FontSet::Layout::current);
    }
};

using ColourPaletteTest = SharedLookFixture;
using FontSetTest = SharedLookFixture;
}

TEST_F (ColourPaletteTest, CurrentTableAfterConstruction)
{
    SharedColourPalette palette;
    ASSERT_EQ (palette->size(), ColourPalette::currentTableSize);

    for (int i = 0; i < ColourPalette::currentTableSize; ++i)
        EXPECT_EQ ((*palette)[i].getARGB(), expectedCurrentTable[i]) << "entry " << i;

    // Valid indices are 0 to 149. One past the end and one before the start both have to answer
    // with transparent black.
    EXPECT_EQ ((*palette)[150].getARGB(), 0u);
    EXPECT_EQ ((*palette)[-1].getARGB(), 0u);
}

TEST_F (ColourPaletteTest, NamedColours)
{
    SharedColourPalette palette;
    const auto& p = *palette;

    const std::pair<juce::Colour, juce::uint32> named[] = {
        { p.popupMenuHighlight, 0xFF373737 }, { p.popupBackground, 0xFF1E1E1E },
        { p.text, 0xFFFFFFFF },               { p.dimText, 0xFF969696 },
        { p.buttonFillDown, 0xFF464646 },     { p.buttonFillOver, 0xFF323232 },
        { p.buttonFill, 0xFF282828 },         { p.buttonFillDisabled, 0xFF0A0A0A },
        { p.destructive, 0xFFD32F2F },        { p.confirm, 0xFF60AD5E },
        { p.textFieldBackground, 0xFF555555 }, { p.textFieldHighlight, 0xFF646464 },
    };

    for (const auto& [colour, argb] : named)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST_F (ColourPaletteTest, HoldersShareOneTableThatIsRebuiltAfterTheLastRelease)
{
    // Optionals let each holder be released at a chosen point instead of at the end of the scope.
    std::optional<SharedColourPalette> first, second;
    first.emplace();
    second.emplace();
    EXPECT_EQ (&first->get(), &second->get());
    EXPECT_EQ (first->getReferenceCount(), 2);

    // A second editor closing leaves the first one's colours intact.
    second.reset();
    EXPECT_EQ (first->getReferenceCount(), 1);
    EXPECT_EQ (first->get().text.getARGB(), 0xFFFFFFFFu);

    // Closing the last one deletes the table; the next holder builds a new one from the
    // table selected then.
    first.reset();
    ColourPalette::selectTable (ColourPalette::Table::corvald);
    SharedColourPalette rebuilt;
    EXPECT_EQ (rebuilt->getTable(), ColourPalette::Table::corvald);
    EXPECT_EQ (rebuilt->size(), 39);
}

TEST_F (ColourPaletteTest, BrontakTableClearsTwoEntriesButKeepsTheFrameworkColours)
{
    // Selected before the holder exists, as the table is settled when the first holder builds the
    // palette.
    ColourPalette::selectTable (ColourPalette::Table::brontak);
    SharedColourPalette palette;

    // In the current table entries 9 and 24 are FFFFFFFF and FF464646, the same values as text and
    // buttonFillDown. Here both entries are zero while the two members keep their colours, so the
    // members must not follow the cleared entries. Entries 10 and 114 still match the current
    // table.
    EXPECT_EQ ((*palette)[9].getARGB(), 0u);
    EXPECT_EQ ((*palette)[24].getARGB(), 0u);
    EXPECT_EQ ((*palette)[10].getARGB(), 0xFFDCDCDCu);
    EXPECT_EQ ((*palette)[114].getARGB(), 0xFF121212u);
    EXPECT_EQ (palette->text.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (palette->buttonFillDown.getARGB(), 0xFF464646u);

    // Switching to the alternate set must not bring the cleared entry back or disturb the named
    // text colour.
    palette->applyAlternateSet();
    EXPECT_EQ ((*palette)[9].getARGB(), 0u);
    EXPECT_EQ (palette->text.getARGB(), 0xFFFFFFFFu);
}

TEST_F (ColourPaletteTest, CorvaldTableOfTheOlderGeneration)
{
    ColourPalette::selectTable (ColourPalette::Table::corvald);
    SharedColourPalette palette;
    const auto& p = *palette;

    ASSERT_EQ (p.size(), 39);
    EXPECT_EQ (p[0].getARGB(), 0xFF000000u);
    EXPECT_EQ (p[11].getARGB(), 0xFFFF6347u);
    // Entry 32 is transparent black by its own table value, so a zero result alone does not mark
    // the end; index 39, checked below, is the first one past the 39 entries.
    EXPECT_EQ (p[32].getARGB(), 0x00000000u);
    EXPECT_EQ (p[33].getARGB(), 0xFF4CAF50u);
    EXPECT_EQ (p[38].getARGB(), 0xFFD32F2Fu);
    EXPECT_EQ (p[39].getARGB(), 0u);

    // The popup of that generation paints FF1E1E1E; its text is white.
    EXPECT_EQ (p.popupBackground.getARGB(), 0xFF1E1E1Eu);
    EXPECT_EQ (p.text.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (p.buttonFill.getARGB(), 0xFF282828u);
}

//==============================================================================
TEST_F (FontSetTest, ThirteenFontsOfOneFamilyInThreeWeights)
{
    SharedFontSet fonts;
    const auto& f = *fonts;

    struct Expected { const juce::Font* font; const char* style; float kerning; };
    const Expected expected[] = {
        { &f.fontBlack, "Black", 0.0f },       { &f.fontMedium, "Medium", 0.0f },
        { &f.fontRegular, "Regular", 0.0f },   { &f.fontBlackK05, "Black", 0.05f },
        { &f.fontBlackK10, "Black", 0.1f },    { &f.fontBlackK20, "Black", 0.2f },
        { &f.fontMediumK05, "Medium", 0.05f }, { &f.fontMediumK10, "Medium", 0.1f },
        { &f.fontMediumK20, "Medium", 0.2f },  { &f.fontRegularK01, "Regular", 0.01f },
        { &f.fontRegularK05, "Regular", 0.05f }, { &f.fontRegularK10, "Regular", 0.1f },
        { &f.fontRegularK20, "Regular", 0.2f },
    };

    // Walks the table by index, so it needs numFonts rows in index order; a font added to the set
    // needs a row at its own place. Each row also ties a named member to its weight and spacing.
    for (int i = 0; i < FontSet::numFonts; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (i);
        auto typeface = e.font->getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Roboto");
        EXPECT_EQ (typeface->getStyle(), e.style);
        EXPECT_FLOAT_EQ (e.font->getExtraKerningFactor(), e.kerning);
        // The set leaves the height at JUCE's default; a caller sizes a copy with withHeight(), as
        // the drawing test below does.
        EXPECT_FLOAT_EQ (e.font->getHeight(), juce::Font().getHeight());

        // In the current layout the index order is the member order.
        EXPECT_EQ (f[i].getTypefacePtr()->getStyle(), e.style);
        EXPECT_FLOAT_EQ (f[i].getExtraKerningFactor(), e.kerning);
    }
}

TEST_F (FontSetTest, EmbeddedTypefacesDrawText)
{
    SharedFontSet fonts;
    const auto image = nimbral::test::renderWith (120, 40, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (fonts->fontBlack.withHeight (30.0f));
        g.drawText ("Nimbral", 0, 0, 120, 40, juce::Justification::centred);
    });

    const auto ink = nimbral::test::inkBounds (image, image.getBounds(), juce::Colours::transparentBlack);
    EXPECT_GT (ink.getWidth(), 60);
    EXPECT_GT (ink.getHeight(), 15);

    // Wider spacing spreads the same word.
    const auto spaced = nimbral::test::renderWith (200, 40, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (fonts->fontBlackK20.withHeight (30.0f));
        g.drawText ("Nimbral", 0, 0, 200, 40, juce::Justification::centred);
    });
    // Extra kerning is a share of the font height: 0.2 of 30 is 6 pixels a letter, about 36 over
    // the six gaps of the word, so a margin of 20 leaves room for rounding. The canvas is 200 wide
    // instead of 120 to give the spread word space.
    EXPECT_GT (nimbral::test::inkBounds (spaced, spaced.getBounds(), juce::Colours::transparentBlack).getWidth(),
               ink.getWidth() + 20);
}

TEST_F (FontSetTest, CorvaldLayoutOrdersTheFontsItsOwnWay)
{
    FontSet::selectLayout (FontSet::Layout::corvald);
    SharedFontSet fonts;
    const auto& f = *fonts;

    // Position decides here: index 3 is Black at 0.4, while the current layout has Black at 0.05
    // there. Code that picks fonts by number therefore depends on the selected layout.
    const std::pair<const char*, float> expected[] = {
        { "Black", 0.0f },   { "Medium", 0.0f },  { "Regular", 0.0f },
        { "Black", 0.4f },   { "Medium", 0.4f },  { "Regular", 0.4f },
        { "Black", 0.1f },   { "Medium", 0.1f },  { "Regular", 0.1f },
        { "Black", 0.05f },  { "Medium", 0.05f }, { "Regular", 0.05f },
        { "Regular", 0.01f },
    };

    for (int i = 0; i < FontSet::numFonts; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (f[i].getTypefacePtr()->getStyle(), expected[i].first);
        EXPECT_FLOAT_EQ (f[i].getExtraKerningFactor(), expected[i].second);
    }

    // The named fonts the framework widgets draw with are there in both layouts.
    EXPECT_FLOAT_EQ (f.fontRegularK10.getExtraKerningFactor(), 0.1f);
    // An index far past the last font still gives a usable one, in the Regular style.
    EXPECT_EQ (f[99].getTypefacePtr()->getStyle(), "Regular");
}

TEST_F (FontSetTest, SharedLikeThePalette)
{
    std::optional<SharedFontSet> a, b;
    a.emplace();
    b.emplace();
    EXPECT_EQ (&a->get(), &b->get());

    // The holder that built the set goes first; the other one must still be able to use its fonts.
    a.reset();
    EXPECT_EQ (b->get().fontMedium.getTypefacePtr()->getStyle(), "Medium");
    b.reset();

    // Both holders are gone by now, so the next one builds anew and picks up this layout.
    FontSet::selectLayout (FontSet::Layout::corvald);
    SharedFontSet rebuilt;
    EXPECT_EQ (rebuilt->getLayout(), FontSet::Layout::corvald);
}
