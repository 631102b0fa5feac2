#pragma once

// The framework widgets' colour table. One ColourPalette exists per process (per plug-in
// binary): every holder keeps a SharedColourPalette, the first one builds the table and the
// last one deletes it. Entries are fixed ARGB values; some named colours are stored with two
// variants, of which the first is always the active one.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nimbral::ui
{
class ColourPalette
{
public:
    /** The table a product's framework widgets use. Each product selects its table once,
        before its first widget is built; the palette built next follows it. */
    enum class Table
    {
        current,  // 150 entries
        brontak,  // the current table with entries 9 and 24 clear when read by index
        corvald,  // the 39-entry table of the older generation
        older     // the current table as Tessaro, Glommet and Velmar build it: confirm is
                  // FF1976D2 (blue), so the older preset panels' SAVE is blue
    };

    static void selectTable (Table) noexcept;
    static Table selectedTable() noexcept;

    static constexpr int currentTableSize = 150;

    ColourPalette();
    ~ColourPalette();

    /** An entry by index; an index outside the table gives transparent black. */
    juce::Colour operator[] (int index) const noexcept;
    int size() const noexcept                   { return (int) entries.size(); }
    Table getTable() const noexcept             { return table; }

    /** Copies each switchable group's first variant into its active entries and refreshes
        the named colours. */
    void applyAlternateSet();

    /** The theme of Tessaro's framework popups: dark is the first variants (the state after
        construction), bright the second (dark text on light fills). The older table of
        Mr Corvald has no variants and keeps its colours. */
    void applyThemeSet (bool dark);
    bool isDark() const noexcept                { return dark; }

    // The named colours the framework widgets draw with.
    juce::Colour popupMenuHighlight, popupBackground, text, dimText;
    juce::Colour buttonFillDown, buttonFillOver, buttonFill, buttonFillDisabled;
    juce::Colour destructive, confirm, textFieldBackground, textFieldHighlight;

private:
    void applyVariant (bool second);

    const Table table;
    std::vector<juce::Colour> entries;
    bool dark = true;

    JUCE_DECLARE_NON_COPYABLE (ColourPalette)
};

using SharedColourPalette = juce::SharedResourcePointer<ColourPalette>;
}
