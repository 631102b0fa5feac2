/*
 * Supplies the shared look of the views: typefaces, colours by role, and embedded pictures. The
 * palette keeps fixed tables and resolves them in two steps: setAccentSet copies one accent set
 * into accentSet, then applyTheme picks the dark or bright entry for each role. A change of isDark
 * therefore shows in the roles once applyTheme has run again. Pictures come in two ways, bitmaps
 * through one shared caching getter and SVG drawables created anew at each request.
 */
#include "products/tessaro/views/TessaroLook.h"

#include "framework/ui/EmbeddedImages.h"

#include "TessaroFonts.h"
#include "TessaroImageData.h"

namespace tessaro
{
namespace
{
juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// Eight hex digits, alpha first: 0xFF121212 is an opaque near-black, 0x00FFFFFF a fully
// transparent white.
juce::Colour argb (juce::uint32 value)
{
    return juce::Colour (value);
}
}

//==============================================================================
TessaroFontSet::TessaroFontSet()
    : displayTypeface (embeddedTypeface (TessaroFonts::CabinItalic_otf, TessaroFonts::CabinItalic_otfSize)),
      semiBoldTypeface (embeddedTypeface (TessaroFonts::ManropeSemiBold_ttf, TessaroFonts::ManropeSemiBold_ttfSize)),
      mediumTypeface (embeddedTypeface (TessaroFonts::ManropeMedium_ttf, TessaroFonts::ManropeMedium_ttfSize)),
      regularTypeface (embeddedTypeface (TessaroFonts::ManropeRegular_ttf, TessaroFonts::ManropeRegular_ttfSize)),
      lightTypeface (embeddedTypeface (TessaroFonts::ManropeLight_ttf, TessaroFonts::ManropeLight_ttfSize))
{
}

TessaroFontSet::~TessaroFontSet()
{
    // Typeface pointers are counted references: each line drops this set's share, last initialised
    // first, and a face lives on while a font elsewhere still uses it.
    lightTypeface = nullptr;
    regularTypeface = nullptr;
    mediumTypeface = nullptr;
    semiBoldTypeface = nullptr;
    displayTypeface = nullptr;
}

juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    return juce::Font (face).withHeight (height);
}

//==============================================================================
TessaroColourPalette::TessaroColourPalette()
    : baseColours {{
          argb (0xFF000000), argb (0xFFFFFFFF), argb (0xFF121212), argb (0xFF181818), argb (0xFF222222),
          argb (0xFF202020), argb (0xFFEFEFEF), argb (0xFFF5F5F5), argb (0xFFE2E2E2), argb (0xFFB1B1B1),
          argb (0xFFD3D3D3), argb (0xFF4F5B62), argb (0xFF303030), argb (0xFF171717), argb (0xFF151515),
          argb (0xFFC0C0C0), argb (0xFF424242), argb (0xFF232323), argb (0xFF272727), argb (0xFFE1E1E1),
          argb (0xFF292929), argb (0xFFE5E5E5), argb (0xFF8D8D8D), argb (0xFF5E6E75), argb (0xFFFF5F52),
          argb (0xFF5DDEF4), argb (0xFF64FFDA), argb (0xFFEF5350), argb (0xFFEF5350), argb (0xFFEF5350),
          argb (0xFF087F23), argb (0xFF00600F), argb (0xFF80E27E), argb (0xFF6ABF69), argb (0xFFFF6F00),
          argb (0xFFFFD54F), argb (0xFFFFEB3B), argb (0xFFEEFF41), argb (0xFF64FFDA), argb (0xFFFF5F52),
          argb (0xFFB2FF59),
      }},
      accentSets {{
          // Reds.
          {{ argb (0xFFFF7D47), argb (0xFFFF8A50), argb (0xFFD50000), argb (0xFFB71C1C), argb (0xFF9B0000), argb (0xFF7F0000),
             argb (0xFFFF7D47), argb (0xFFFF8A50), argb (0xFFF44336), argb (0xFFBA181B), argb (0xFFA4161A), argb (0xFF660708) }},
          // Ambers and oranges.
          {{ argb (0xFFFFEA00), argb (0xFFFFDD00), argb (0xFFFF8500), argb (0xFFFF7900), argb (0xFFFF6000), argb (0xFFFF5400),
             argb (0xFFFFBA08), argb (0xFFFAA307), argb (0xFFFF6000), argb (0xFFFF5400), argb (0xFFE85D04), argb (0xFFDC2F02) }},
          // Cyans and blues.
          {{ argb (0xFF84FFFF), argb (0xFF6EFFFF), argb (0xFF3778C2), argb (0xFF28559A), argb (0xFF0F2557), argb (0xFF150734),
             argb (0xFF7ED5EA), argb (0xFF63BCE5), argb (0xFF4B9FE1), argb (0xFF3778C2), argb (0xFF28559A), argb (0xFF0F2557) }},
          // Pinks and violets.
          {{ argb (0xFFFF5733), argb (0xFFD5465C), argb (0xFF9D4EDD), argb (0xFF7B2CBF), argb (0xFF5A189A), argb (0xFF3C096C),
             argb (0xFFEA698B), argb (0xFFD55D92), argb (0xFF973AA8), argb (0xFF822FAF), argb (0xFF6D23B6), argb (0xFF6411AD) }},
          // Greens and blues.
          {{ argb (0xFFFFFFCE), argb (0xFFAEE571), argb (0xFFE6EE9C), argb (0xFF7CB342), argb (0xFFB3BC6D), argb (0xFF4B830D),
             argb (0xFF6EC6FF), argb (0xFF6EC6FF), argb (0xFF304FFE), argb (0xFF2B45E5), argb (0xFF001AAD), argb (0xFF002EAD) }},
      }}
{
    // setAccentSet also runs applyTheme, so the roles are filled before the constructor ends. Both
    // tables are ready by then, being set in the initialiser list.
    accentSet.fill (juce::Colour());
    setAccentSet (0);
}

void TessaroColourPalette::applyTheme()
{
    const bool dark = isDark != 0;
    // Roles address the table by position, so inserting a colour shifts the roles that point past
    // it. Example: base (2, 8) is 0xFF121212 in the dark theme and 0xFFE2E2E2 in the bright one;
    // equal indices, as in (11, 11), keep one colour in both.
    const auto base = [this, dark] (int darkIndex, int brightIndex) { return baseColours[(size_t) (dark ? darkIndex : brightIndex)]; };
    // An accent set holds twelve colours: 0..5 serve the dark theme, 6..11 the bright one. This
    // reads the active copy, accentSet, so that has to be filled first.
    const auto entry = [this, dark] (int darkIndex, int brightIndex) { return accentSet[(size_t) (dark ? darkIndex : brightIndex)]; };

    transparent = dark ? argb (0x00000000) : argb (0x00FFFFFF);
    background = base (2, 8);
    surface = base (3, 7);
    raisedSurface = base (4, 1);
    disabledFill = base (13, 10);
    foreground = base (1, 0);
    mutedKnob = base (11, 11);
    mutedControl = base (11, 11);
    mutedText = base (11, 11);
    track = base (18, 19);
    trackHover = base (20, 21);
    grid = base (16, 15);
    inactive = base (11, 9);
    disabledText = base (16, 9);
    disabledIcon = base (17, 6);
    idleIcon = base (10, 11);
    labelText = base (10, 12);
    primaryText = base (6, 13);
    accent1 = entry (0, 6);
    accent2 = entry (1, 7);
    accent3 = entry (2, 8);
    accent4 = entry (3, 9);
    accent5 = entry (4, 10);
    accent6 = entry (5, 11);
    // Has no entry of its own: it equals accent5 in the dark theme and accent3 in the bright one.
    accent7 = entry (4, 8);
    alert = base (28, 29);
    positive = base (30, 31);
    positiveLight = base (32, 33);
}

// An index out of range keeps the current set, yet the roles are still resolved again, so such a
// call does the same as applyTheme.
void TessaroColourPalette::setAccentSet (int index)
{
    if (juce::isPositiveAndBelow (index, numAccentSets))
        accentSet = accentSets[(size_t) index];

    applyTheme();
}

//==============================================================================
TessaroComponent::TessaroComponent() = default;
TessaroComponent::~TessaroComponent() = default;

// Goes by the text of the device description, put in lower case so that its capitals do not
// matter; a device that does not name itself this way gives false.
bool TessaroComponent::isRunningOnIPhone()
{
    return juce::SystemStats::getDeviceDescription().toLowerCase().contains ("iphone");
}

bool TessaroComponent::isRunningOnIPad()
{
    return juce::SystemStats::getDeviceDescription().toLowerCase().contains ("ipad");
}

//==============================================================================
namespace
{
nimbral::ui::EmbeddedFiles tessaroFiles()
{
    return NIMBRAL_EMBEDDED_FILES (TessaroImageData);
}

// The getter is a function-local static: built at the first request and shared from then on, so
// one cache serves all callers.
const nimbral::ui::EmbeddedImageGetter& assetGetter()
{
    // The maker's logos are shown faded: the cache keeps the faded picture.
    static const nimbral::ui::EmbeddedImageGetter getter ("tessaro", { tessaroFiles() }, {},
        [] (const juce::String& name, juce::Image& image)
        {
            if (name == "nimbral_logo_white.png")
                image.multiplyAllAlphas (0.45f);
            else if (name == "nimbral_logo_black.png")
                image.multiplyAllAlphas (0.3f);
        });
    return getter;
}
}

juce::Image getAssetImage (const juce::String& name)
{
    // A closed list: a name missing from it gives a null image even if the picture is embedded, so
    // a new bitmap has to be added here.
    for (const auto* known : { "Tessaro_800.png", "nimbral_logo_white.png", "nimbral_logo_black.png", "Brennic_Logo.png" })
        if (name == known)
            return assetGetter().getImage (name);

    return {};
}

std::unique_ptr<juce::Drawable> createAssetDrawable (const juce::String& fileName)
{
    if (! fileName.endsWith (".svg"))
        return {};

    size_t size = 0;
    // find fills in size as it returns the data, so size has its value once the call is done. The
    // caller owns the new drawable and gets null for an unknown name, so it has to check.
    if (const auto* data = tessaroFiles().find (fileName, size))
        return juce::Drawable::createFromImageData (data, size);

    return {};
}
}
