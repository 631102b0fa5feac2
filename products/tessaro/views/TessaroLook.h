#pragma once

// Tessaro's look, shared by every Tessaro GUI class: the five typefaces, the colour palette
// (dark and bright theme, five accent sets, the active colours every drawing reads), the base
// component that holds both, and the getter of Tessaro's embedded pictures.
//
// The font set and the palette exist once per process (per plug-in binary), apart from the
// framework's FontSet and ColourPalette: every holder keeps a juce::SharedResourcePointer, the
// first builds the object and the last release deletes it, so an editor opened after all
// others closed starts from a new dark palette with accent set 0.
//
// Thread: message thread only. The palette's fields have no lock; they are written only by
// the editor's theme switch and accent choice.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tessaro
{
/** The five typefaces, built from fonts embedded at build time. Make a juce::Font from a
    field and set its height: juce::Font (fontSet->lightTypeface).withHeight (h). */
class TessaroFontSet
{
public:
    TessaroFontSet();
    ~TessaroFontSet();

    juce::Typeface::Ptr displayTypeface;   // slanted display face, regular weight
    juce::Typeface::Ptr semiBoldTypeface;  // text face, weight 600
    juce::Typeface::Ptr mediumTypeface;    // 500
    juce::Typeface::Ptr regularTypeface;   // 400
    juce::Typeface::Ptr lightTypeface;     // 300

    JUCE_DECLARE_NON_COPYABLE (TessaroFontSet)
};

/** A font of the face at a height (a short form for drawing code). */
juce::Font fontOf (const juce::Typeface::Ptr& face, float height);

/** Tessaro's colour record. Readers read the fields directly. The base colours and accent
    sets never change; the active colours are copies chosen by applyTheme. */
class TessaroColourPalette
{
public:
    static constexpr int numBaseColours = 41;
    static constexpr int numAccentSets = 5;
    static constexpr int accentSetSize = 12;   // entries 0-5 serve the dark theme, 6-11 the bright

    using AccentSet = std::array<juce::Colour, accentSetSize>;

    /** Dark theme with accent set 0. */
    TessaroColourPalette();

    /** Recomputes every active colour but accentSet from isDark, the base colours and
        accentSet: a pure selection, nothing is blended. */
    void applyTheme();

    /** Copies accent set index (0..4) into accentSet (any other index keeps it), then
        applyTheme. */
    void setAccentSet (int index);

    juce::uint8 isDark = 1;
    std::array<juce::Colour, numBaseColours> baseColours;
    std::array<AccentSet, numAccentSets> accentSets;

    // The active colours. Typical uses: background (behind views and icons), surface (text
    // editors, lists, veils), raisedSurface (menus, expanded panels), foreground (values,
    // strongest marks), labelText, primaryText, accent1-7 (from accentSet), alert, positive.
    juce::Colour transparent, background, surface, raisedSurface, disabledFill, foreground, mutedKnob,
        mutedControl, mutedText, track, trackHover, grid, inactive, disabledText, disabledIcon, idleIcon,
        labelText, primaryText, accent1, accent2, accent3, accent4, accent5, accent6, accent7, alert,
        positive, positiveLight;
    AccentSet accentSet;

    JUCE_DECLARE_NON_COPYABLE (TessaroColourPalette)
};

using SharedTessaroFontSet = juce::SharedResourcePointer<TessaroFontSet>;
using SharedTessaroColourPalette = juce::SharedResourcePointer<TessaroColourPalette>;

/** The base of every Tessaro component that draws in the product's style: the shared font
    set and palette, and two device-class flags (false on desktop systems). */
class TessaroComponent : public juce::Component
{
public:
    TessaroComponent();
    ~TessaroComponent() override;

    /** Whether the device description names a phone or a tablet. */
    static bool isRunningOnIPhone();
    static bool isRunningOnIPad();

    /** A hook of the base; nothing overrides it. */
    virtual void tessaroComponentHook() {}

    SharedTessaroFontSet fontSet;
    SharedTessaroColourPalette palette;
    bool phoneLayout = false;
    bool tabletLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaroComponent)
};

/** The stroke the looks and views draw lines with: curved joints, round ends; `width` in pixels. */
inline juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

/** Tessaro's pictures, decoded once into JUCE's image cache under "<name>@tessaro_assets":
    "Tessaro_800.png" (800 x 800, the product emblem), "nimbral_logo_white.png" and
    "nimbral_logo_black.png" (700 x 104; their alpha reduced to 0.45 and 0.3 when decoded)
    and "Brennic_Logo.png" (433 x 471). Any other name gives an invalid image and caches
    nothing. */
juce::Image getAssetImage (const juce::String& name);

/** An embedded vector drawing of the image set by file name ("octagon.svg", "sun_icon.svg",
    "moon_icon.svg", "expand_icon.svg", "collapse_icon.svg"), parsed anew; null for any other
    name. */
std::unique_ptr<juce::Drawable> createAssetDrawable (const juce::String& fileName);
}
