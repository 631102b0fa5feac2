/*
 * Fills a palette from one of the built-in colour tables and switches it between two sets of
 * variants. The table is chosen for the whole process, and a palette reads that choice once, when
 * it is constructed. Switching copies a variant over the active entries of each group and then
 * refreshes the named colour members from the table. Those members are copies, so they change only
 * when a set is applied.
 */
#include "framework/ui/ColourPalette.h"

#include <array>
#include <atomic>

namespace nimbral::ui
{
namespace
{
    // Atomic, so that it can be selected and read from different threads. A change reaches only
    // palettes constructed afterwards.
    std::atomic<ColourPalette::Table> selectedPaletteTable { ColourPalette::Table::current };

    // The stored values. Active entries of a switchable group are 0 here: applyAlternateSet
    // fills them from the group's first variant.
    constexpr std::array<juce::uint32, ColourPalette::currentTableSize> currentValues {{
        // 0-9
        0, 0, 0, 0xFF0F0F0F, 0xFF373737, 0xFF1E1E1E, 0xFFF0F0F0, 0xFFC8C8C8, 0xFFDCDCDC, 0,
        // 10-19
        0, 0, 0, 0, 0xFFFFFFFF, 0xFFDCDCDC, 0xFFC8C8C8, 0xFFB4B4B4, 0xFF969696, 0xFF000000,
        // 20-29
        0xFF1E1E1E, 0xFF323232, 0xFF464646, 0xFF646464, 0, 0, 0, 0, 0xFF464646, 0xFF323232,
        // 30-39
        0xFF282828, 0xFF0A0A0A, 0xFFB9B9B9, 0xFFC8C8C8, 0xFFD2D2D2, 0xFFF0F0F0, 0, 0, 0xFFD32F2F, 0xFF60AD5E,
        // 40-49
        0xFFB71C1C, 0xFF2E7D32, 0, 0, 0, 0xFF500000, 0xFF8C0000, 0xFFC80000, 0xFFDC0000, 0xFFAA0000,
        // 50-59
        0xFF780000, 0, 0xFF191919, 0xFFE6E6E6, 0, 0, 0xFF555555, 0xFF646464, 0xFFAAAAAA, 0xFF969696,
        // 60-69
        0, 0, 0, 0, 0xFF555555, 0xFF8C8C8C, 0xFF6E6E6E, 0xFF555555, 0xFFAFAFAF, 0xFF787878,
        // 70-79
        0xFF969696, 0xFFAFAFAF, 0, 0xFFC8C8C8, 0xFF373737, 0, 0, 0, 0xFFDCDCDC, 0xFFDCDCDC,
        // 80-89
        0xFF282828, 0xFF232323, 0xFF232323, 0xFFD2D2D2, 0xFF828282, 0, 0, 0, 0xFFDCDCDC, 0xFF464646,
        // 90-99
        0xFFB4B4B4, 0xFF1E1E1E, 0xFFB4B4B4, 0xFF464646, 0xFF4CAF50, 0xFFEEFF41, 0xFFFFEB3B, 0xFFFFD54F, 0xFFFF6F00, 0xFFD32F2F,
        // 100-109
        0xFFEBEBEB, 0xFF919191, 0xFF4B4B4B, 0xFF7D7D7D, 0xFF373737, 0xFF2D2D2D, 0xFF4B4B4B, 0xFF0F0F0F, 0xFFFFFFFF, 0xFFEBEBEB,
        // 110-119
        0xFF878787, 0xFFAFAFAF, 0xFF555555, 0xFF373737, 0xFF121212, 0xFFFFFFFF, 0xFFFAFAFA, 0xFFE6E6E6, 0xFF787878, 0xFFDCDCDC,
        // 120-129
        0xFFFAFAFA, 0xFF232323, 0xFF1E1E1E, 0xFF111111, 0xFF191919, 0xFFFFFFFF, 0xFF969696, 0xFF969696, 0xFF373737, 0xFF232323,
        // 130-139
        0xFF191919, 0xFF141414, 0xFF737373, 0xFF5F5F5F, 0xFF464646, 0xFF2D2D2D, 0xFF232323, 0xFF191919, 0xFF555555, 0xFF2D2D2D,
        // 140-149
        0xFF0F0F0F, 0xFFFA4B23, 0xFFE1E1E1, 0xFFC8C8C8, 0, 0xFFC8C8C8, 0xFF373737, 0, 0xFFDC143C, 0xFFB22222,
    }};

    // A run of count entries starting at active, overwritten with the equally long run that starts
    // at one of the two variants.
    struct SwitchableGroup
    {
        int active, count, firstVariant, secondVariant;
    };

    // { 9, 5, 14, 19 } fills entries 9-13 from 14-18 or from 19-23, so entry 9 becomes white or
    // black. No variant range overlaps an active one, so switching never destroys a stored colour
    // and can be repeated in either direction. New groups must keep to this.
    constexpr std::array<SwitchableGroup, 13> currentGroups {{
        { 0, 3, 3, 6 },       { 9, 5, 14, 19 },     { 24, 4, 28, 32 },    { 36, 2, 38, 40 },
        { 42, 3, 45, 48 },    { 51, 1, 52, 53 },    { 54, 2, 56, 58 },    { 60, 4, 64, 68 },
        { 72, 1, 73, 74 },    { 75, 3, 78, 81 },    { 85, 3, 88, 91 },    { 144, 1, 145, 146 },
        { 147, 1, 148, 149 },
    }};

    // This table has no switchable groups: its 39 entries are used as they stand, and valid
    // indices end at 38.
    constexpr std::array<juce::uint32, 39> corvaldValues {{
        0xFF000000, 0xFFFFFFFF, 0xFF2B2B2B, 0xFF373737, 0xFF1E1E1E, 0xFF0A0A0A, 0xFF121212, 0xFF464646,
        0xFF323232, 0xFF282828, 0xFF0A0A0A, 0xFFFF6347, 0xFFDCDCDC, 0xFFBEBEBE, 0xFF646464, 0xFF0F0F0F,
        0xFFFFFFFF, 0xFF555555, 0xFF646464, 0xFFFFFFFF, 0xFF969696, 0xFFDCDCDC, 0xFF646464, 0xFFDCDCDC,
        0xFFB4B4B4, 0xFF323232, 0xFFC8C8C8, 0xFF969696, 0xFFC8C8C8, 0xFF191919, 0xFF191919, 0xFF111111,
        0x00000000, 0xFF4CAF50, 0xFFEEFF41, 0xFFFFEB3B, 0xFFFFD54F, 0xFFFF6F00, 0xFFD32F2F,
    }};

    // Where each named colour lives in a table, in the order of the members.
    struct NamedEntries
    {
        int popupMenuHighlight, popupBackground, text, dimText;
        int buttonFillDown, buttonFillOver, buttonFill, buttonFillDisabled;
        int destructive, confirm, textFieldBackground, textFieldHighlight;
    };

    // These indices all fall in active ranges, which is why the named colours follow the chosen
    // variant.
    constexpr NamedEntries currentNames { 1, 2, 9, 13, 24, 25, 26, 27, 36, 37, 54, 55 };
    // The older table keeps the same colours in a compact order (its greens and reds sit at
    // the end, next to the tuner's accent colours).
    constexpr NamedEntries corvaldNames { 3, 4, 1, 20, 7, 8, 9, 10, 38, 33, 17, 18 };

    // The Brontak build reads these two entries as clear (its preset arrows put their own
    // alpha on them). Its named colours keep the current values so that framework text and
    // button fills stay visible.
    constexpr std::array<int, 2> brontakClearedEntries { 9, 24 };

    // The older products' confirm colour, stored as the first variant of its group.
    constexpr int olderConfirmVariant = 39;
    // Entry 39 feeds active entry 37, the confirm colour, through the group { 36, 2, 38, 40 }. The
    // second variant, entry 41, keeps the value of the current table.
    constexpr juce::uint32 olderConfirm = 0xFF1976D2;
}

void ColourPalette::selectTable (Table newTable) noexcept   { selectedPaletteTable = newTable; }
ColourPalette::Table ColourPalette::selectedTable() noexcept { return selectedPaletteTable; }

ColourPalette::ColourPalette()
    : table (selectedPaletteTable.load())
{
    // A generic lambda, because the two arrays have different lengths and therefore different
    // types.
    const auto store = [this] (const auto& values)
    {
        for (auto argb : values)
            entries.emplace_back (argb);
    };

    if (table == Table::corvald)
        store (corvaldValues);
    else
        store (currentValues);

    // Has to come before the set is applied: the confirm colour is copied from this entry, and a
    // later change would not reach it until the next switch.
    if (table == Table::older)
        entries[(size_t) olderConfirmVariant] = juce::Colour (olderConfirm);

    applyAlternateSet();
}

ColourPalette::~ColourPalette() = default;

// An index outside the table gives transparent black instead of reading out of bounds. Index 77,
// for example, is valid in the current table but past the end of the corvald one.
juce::Colour ColourPalette::operator[] (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, size()) ? entries[(size_t) index] : juce::Colour();
}

void ColourPalette::applyAlternateSet()
{
    applyVariant (false);
}

// Dark selects the first variant, the same one that applyAlternateSet() applies.
void ColourPalette::applyThemeSet (bool shouldBeDark)
{
    applyVariant (! shouldBeDark);
}

void ColourPalette::applyVariant (bool second)
{
    dark = ! second;

    // For the corvald table only the dark flag changes, since the groups index positions of the
    // larger table.
    if (table != Table::corvald)
        for (const auto& group : currentGroups)
            for (int i = 0; i < group.count; ++i)
                entries[(size_t) (group.active + i)] = entries[(size_t) ((second ? group.secondVariant : group.firstVariant) + i)];

    const auto& names = table == Table::corvald ? corvaldNames : currentNames;
    const auto named = [this] (int index) { return entries[(size_t) index]; };

    // Read after the groups are copied, or the members would keep the colours of the previous set.
    popupMenuHighlight  = named (names.popupMenuHighlight);
    popupBackground     = named (names.popupBackground);
    text                = named (names.text);
    dimText             = named (names.dimText);
    buttonFillDown      = named (names.buttonFillDown);
    buttonFillOver      = named (names.buttonFillOver);
    buttonFill          = named (names.buttonFill);
    buttonFillDisabled  = named (names.buttonFillDisabled);
    destructive         = named (names.destructive);
    confirm             = named (names.confirm);
    textFieldBackground = named (names.textFieldBackground);
    textFieldHighlight  = named (names.textFieldHighlight);

    // Clearing comes last, so text and buttonFillDown have already taken the visible colours of
    // entries 9 and 24. It is repeated on each switch because the group copy above fills both
    // entries again.
    if (table == Table::brontak)
        for (auto index : brontakClearedEntries)
            entries[(size_t) index] = juce::Colour();
}
}
