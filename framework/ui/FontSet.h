#pragma once

// The framework widgets' fonts: one embedded typeface family in three weights, prepared with
// several letter spacings. One FontSet exists per process (per plug-in binary): every holder
// keeps a SharedFontSet, the first one builds the set and the last one deletes it.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace nimbral::ui
{
class FontSet
{
public:
    /** The order in which a product addresses the fonts by index. Each product selects its
        layout once, before its first widget is built; the set built next follows it. */
    enum class Layout
    {
        current,  // 0-2 Black, Medium, Regular; 3-5 Black 0.05/0.1/0.2; 6-8 Medium 0.05/0.1/0.2;
                  // 9-12 Regular 0.01/0.05/0.1/0.2
        corvald   // 0-2 Black, Medium, Regular; 3-5 the same at 0.4; 6-8 at 0.1; 9-11 at 0.05;
                  // 12 Regular 0.01
    };

    enum class Weight { black, medium, regular };

    static void selectLayout (Layout) noexcept;
    static Layout selectedLayout() noexcept;

    static constexpr int numFonts = 13;

    FontSet();
    ~FontSet();

    /** A font by its index in the layout this set was built with; out of range gives the
        regular weight. Copy it and set its height before drawing. */
    const juce::Font& operator[] (int index) const noexcept;

    Layout getLayout() const noexcept   { return layout; }

    /** The embedded typeface of a weight. */
    juce::Typeface::Ptr typeface (Weight) const;

    /** A font of the family at JUCE's default height with an extra kerning factor. */
    juce::Font makeFont (Weight, float extraKerning) const;

private:
    const Layout layout;
    juce::Typeface::Ptr black, medium, regular;

public:
    // Readers use these directly (extra kerning in the name: K05 = 0.05).
    const juce::Font fontBlack, fontMedium, fontRegular;
    const juce::Font fontBlackK05, fontBlackK10, fontBlackK20;
    const juce::Font fontMediumK05, fontMediumK10, fontMediumK20;
    const juce::Font fontRegularK01, fontRegularK05, fontRegularK10, fontRegularK20;

private:
    std::array<juce::Font, numFonts> indexed;

    JUCE_DECLARE_NON_COPYABLE (FontSet)
};

using SharedFontSet = juce::SharedResourcePointer<FontSet>;

/** The font narrowed (its horizontal scale multiplied by up to narrowestScale) so that the
    text fits the width; a text that fits already keeps the font as it is. Captions drawn in
    a face wider than the one their box was laid out for stay whole this way; one that would
    need more narrowing than narrowestScale is left to the ellipsis. */
juce::Font narrowedToFit (juce::Font font, const juce::String& text, float width, float narrowestScale = 0.6f);
}
