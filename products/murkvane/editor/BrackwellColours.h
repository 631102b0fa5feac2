#pragma once

// The ARGB values of Murkvane's colour table, by index: the editor's colour table serves them
// at run time and the image set paints the product's pictures with the same values, so that
// drawn widgets and pictures match. Entries without a role here are part of the table only.

#include <juce_core/juce_core.h>

#include <array>

namespace murkvane
{
inline constexpr std::array<juce::uint32, 20> brackwellColourValues {
    0xff050505, 0xff7d050b, 0xff962828, 0xffbebbaf, 0xffe6e1d2, 0xff4b1e1e, 0xffa29c91, 0xff984c53, 0xff33302b, 0xff6e3537,
    0xff341717, 0xff271212, 0xff0a0a0a, 0xffc8c8c8, 0xffd6bea2, 0xff984c53, 0xff482b2b, 0xff341717, 0xff541b1f, 0xffc8c3bb,
};

/** What the editor draws with each entry. */
namespace colourIndex
{
    enum : int
    {
        windowBackground = 0,
        valuePopupBox = 5,
        menuBackground = 10,
        categoriesBackground = 11,
        valuePopupText = 13,
        text = 14,
        tickedItemText = 15,
        highlightedItem = 16,
        textEditorBackground = 17,
    };
}
}
