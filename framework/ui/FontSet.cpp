/*
 * Builds the family's fonts from three embedded typefaces, once as named members that are the same
 * in every layout and once as an indexed array whose order follows the layout. The selected layout
 * is copied when a set is constructed, so selecting another one later leaves an existing set
 * unchanged.
 */
#include "framework/ui/FontSet.h"

#include "NimbralFonts.h"

#include <atomic>

namespace nimbral::ui
{
namespace
{
    std::atomic<FontSet::Layout> selectedFontLayout { FontSet::Layout::current };

    juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    struct FontRole
    {
        FontSet::Weight weight;
        float extraKerning;
    };

    using W = FontSet::Weight;

    // The position in these tables is the public index, so reordering rows changes what callers
    // get. Index 4, for example, is Black at 0.1 here and Medium at 0.4 in the table below.
    constexpr std::array<FontRole, FontSet::numFonts> currentRoles {{
        { W::black, 0.0f },    { W::medium, 0.0f },   { W::regular, 0.0f },
        { W::black, 0.05f },   { W::black, 0.1f },    { W::black, 0.2f },
        { W::medium, 0.05f },  { W::medium, 0.1f },   { W::medium, 0.2f },
        { W::regular, 0.01f }, { W::regular, 0.05f }, { W::regular, 0.1f }, { W::regular, 0.2f },
    }};

    constexpr std::array<FontRole, FontSet::numFonts> corvaldRoles {{
        { W::black, 0.0f },    { W::medium, 0.0f },   { W::regular, 0.0f },
        { W::black, 0.4f },    { W::medium, 0.4f },   { W::regular, 0.4f },
        { W::black, 0.1f },    { W::medium, 0.1f },   { W::regular, 0.1f },
        { W::black, 0.05f },   { W::medium, 0.05f },  { W::regular, 0.05f },
        { W::regular, 0.01f },
    }};
}

void FontSet::selectLayout (Layout newLayout) noexcept   { selectedFontLayout = newLayout; }
FontSet::Layout FontSet::selectedLayout() noexcept       { return selectedFontLayout; }

// Members are initialised in the order the class declares them. The three typefaces must stay
// declared before the fonts, because makeFont() reads them while the set is still being built.
FontSet::FontSet()
    : layout (selectedFontLayout.load()),
      black (embeddedTypeface (NimbralFonts::RobotoBlack_ttf, NimbralFonts::RobotoBlack_ttfSize)),
      medium (embeddedTypeface (NimbralFonts::RobotoMedium_ttf, NimbralFonts::RobotoMedium_ttfSize)),
      regular (embeddedTypeface (NimbralFonts::RobotoRegular_ttf, NimbralFonts::RobotoRegular_ttfSize)),
      fontBlack (makeFont (W::black, 0.0f)),
      fontMedium (makeFont (W::medium, 0.0f)),
      fontRegular (makeFont (W::regular, 0.0f)),
      fontBlackK05 (makeFont (W::black, 0.05f)),
      fontBlackK10 (makeFont (W::black, 0.1f)),
      fontBlackK20 (makeFont (W::black, 0.2f)),
      fontMediumK05 (makeFont (W::medium, 0.05f)),
      fontMediumK10 (makeFont (W::medium, 0.1f)),
      fontMediumK20 (makeFont (W::medium, 0.2f)),
      fontRegularK01 (makeFont (W::regular, 0.01f)),
      fontRegularK05 (makeFont (W::regular, 0.05f)),
      fontRegularK10 (makeFont (W::regular, 0.1f)),
      fontRegularK20 (makeFont (W::regular, 0.2f))
{
    // Reads the set's own copy of the layout, so the array always agrees with getLayout().
    const auto& roles = layout == Layout::corvald ? corvaldRoles : currentRoles;

    for (size_t i = 0; i < roles.size(); ++i)
        indexed[i] = makeFont (roles[i].weight, roles[i].extraKerning);
}

FontSet::~FontSet() = default;

const juce::Font& FontSet::operator[] (int index) const noexcept
{
    // Both -1 and 13 fall back to fontRegular. The reference points into this set, so it is valid
    // only while the set lives.
    return juce::isPositiveAndBelow (index, numFonts) ? indexed[(size_t) index] : fontRegular;
}

juce::Typeface::Ptr FontSet::typeface (Weight weight) const
{
    switch (weight)
    {
        case Weight::black:   return black;
        case Weight::medium:  return medium;
        case Weight::regular: break;
    }

    return regular;
}

juce::Font FontSet::makeFont (Weight weight, float extraKerning) const
{
    juce::Font font (typeface (weight));

    if (extraKerning != 0.0f)
        font.setExtraKerningFactor (extraKerning);

    return font;
}

// The measured width already includes the font's present scale, so the ratio multiplies that
// scale. Text 200 wide in a box of 150 is scaled by 0.75; in a box of 100 the ratio 0.5 is raised
// to 0.6, leaving the text about 120 wide.
juce::Font narrowedToFit (juce::Font font, const juce::String& text, float width, float narrowestScale)
{
    const auto textWidth = font.getStringWidthFloat (text);
    // The second test prevents a division by zero when the text is empty and the width negative.
    if (textWidth > width && textWidth > 0.0f)
        font.setHorizontalScale (font.getHorizontalScale() * juce::jmax (narrowestScale, width / textWidth));

    return font;
}
}
