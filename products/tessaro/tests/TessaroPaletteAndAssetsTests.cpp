// Tessaro's shared look objects: the colour palette (every active colour per theme and accent
// set), its life as one object per process, the five embedded typefaces, the component base
// and the embedded pictures and drawings.

#include "products/tessaro/tests/TessaroLookTestSupport.h"

#include "TessaroImageData.h"

using namespace tessaro;

namespace
{
using Field = juce::Colour TessaroColourPalette::*;

// Each row ties a palette member to its two expected values. The member pointer belongs to no
// instance, so the same table can be checked against a local palette or the shared one.
struct ActiveColour
{
    const char* name;
    Field field;
    // Packed as alpha, red, green, blue, the form getARGB() returns. Fully clear colours still
    // differ by theme: 0x00000000 and 0x00FFFFFF both have zero alpha but do not compare equal.
    juce::uint32 dark, bright;   // with accent set 0
};

// The theme table, written out independently of the palette's own tables.
const ActiveColour activeColours[] = {
    { "transparent", &TessaroColourPalette::transparent, 0x00000000, 0x00FFFFFF },
    { "background", &TessaroColourPalette::background, 0xFF121212, 0xFFE2E2E2 },
    { "surface", &TessaroColourPalette::surface, 0xFF181818, 0xFFF5F5F5 },
    { "raisedSurface", &TessaroColourPalette::raisedSurface, 0xFF222222, 0xFFFFFFFF },
    { "disabledFill", &TessaroColourPalette::disabledFill, 0xFF171717, 0xFFD3D3D3 },
    { "foreground", &TessaroColourPalette::foreground, 0xFFFFFFFF, 0xFF000000 },
    { "mutedKnob", &TessaroColourPalette::mutedKnob, 0xFF4F5B62, 0xFF4F5B62 },
    { "mutedControl", &TessaroColourPalette::mutedControl, 0xFF4F5B62, 0xFF4F5B62 },
    { "mutedText", &TessaroColourPalette::mutedText, 0xFF4F5B62, 0xFF4F5B62 },
    { "track", &TessaroColourPalette::track, 0xFF272727, 0xFFE1E1E1 },
    { "trackHover", &TessaroColourPalette::trackHover, 0xFF292929, 0xFFE5E5E5 },
    { "grid", &TessaroColourPalette::grid, 0xFF424242, 0xFFC0C0C0 },
    { "inactive", &TessaroColourPalette::inactive, 0xFF4F5B62, 0xFFB1B1B1 },
    { "disabledText", &TessaroColourPalette::disabledText, 0xFF424242, 0xFFB1B1B1 },
    { "disabledIcon", &TessaroColourPalette::disabledIcon, 0xFF232323, 0xFFEFEFEF },
    { "idleIcon", &TessaroColourPalette::idleIcon, 0xFFD3D3D3, 0xFF4F5B62 },
    { "labelText", &TessaroColourPalette::labelText, 0xFFD3D3D3, 0xFF303030 },
    { "primaryText", &TessaroColourPalette::primaryText, 0xFFEFEFEF, 0xFF171717 },
    { "accent1", &TessaroColourPalette::accent1, 0xFFFF7D47, 0xFFFF7D47 },
    { "accent2", &TessaroColourPalette::accent2, 0xFFFF8A50, 0xFFFF8A50 },
    { "accent3", &TessaroColourPalette::accent3, 0xFFD50000, 0xFFF44336 },
    { "accent4", &TessaroColourPalette::accent4, 0xFFB71C1C, 0xFFBA181B },
    { "accent5", &TessaroColourPalette::accent5, 0xFF9B0000, 0xFFA4161A },
    { "accent6", &TessaroColourPalette::accent6, 0xFF7F0000, 0xFF660708 },
    { "accent7", &TessaroColourPalette::accent7, 0xFF9B0000, 0xFFF44336 },
    { "alert", &TessaroColourPalette::alert, 0xFFEF5350, 0xFFEF5350 },
    { "positive", &TessaroColourPalette::positive, 0xFF087F23, 0xFF00600F },
    { "positiveLight", &TessaroColourPalette::positiveLight, 0xFF80E27E, 0xFF6ABF69 },
};

// The five accent sets, entries 0 to 11.
const juce::uint32 accentTable[5][12] = {
    { 0xFFFF7D47, 0xFFFF8A50, 0xFFD50000, 0xFFB71C1C, 0xFF9B0000, 0xFF7F0000, 0xFFFF7D47, 0xFFFF8A50, 0xFFF44336, 0xFFBA181B, 0xFFA4161A, 0xFF660708 },
    { 0xFFFFEA00, 0xFFFFDD00, 0xFFFF8500, 0xFFFF7900, 0xFFFF6000, 0xFFFF5400, 0xFFFFBA08, 0xFFFAA307, 0xFFFF6000, 0xFFFF5400, 0xFFE85D04, 0xFFDC2F02 },
    { 0xFF84FFFF, 0xFF6EFFFF, 0xFF3778C2, 0xFF28559A, 0xFF0F2557, 0xFF150734, 0xFF7ED5EA, 0xFF63BCE5, 0xFF4B9FE1, 0xFF3778C2, 0xFF28559A, 0xFF0F2557 },
    { 0xFFFF5733, 0xFFD5465C, 0xFF9D4EDD, 0xFF7B2CBF, 0xFF5A189A, 0xFF3C096C, 0xFFEA698B, 0xFFD55D92, 0xFF973AA8, 0xFF822FAF, 0xFF6D23B6, 0xFF6411AD },
    { 0xFFFFFFCE, 0xFFAEE571, 0xFFE6EE9C, 0xFF7CB342, 0xFFB3BC6D, 0xFF4B830D, 0xFF6EC6FF, 0xFF6EC6FF, 0xFF304FFE, 0xFF2B45E5, 0xFF001AAD, 0xFF002EAD },
};

// Valid just for a palette on accent set 0, because the accent rows hold that set's values. EXPECT
// lets the loop run on, so one call reports every wrong colour by name.
void expectTheme (const TessaroColourPalette& palette, bool dark)
{
    for (const auto& c : activeColours)
        EXPECT_EQ ((palette.*c.field).getARGB(), dark ? c.dark : c.bright) << c.name << (dark ? " (dark)" : " (bright)");
}
}

// The theme is switched in two steps, the isDark field first and applyTheme() after it. The colour
// fields are compared only after the call.
TEST (TessaroColourPalette, StartsDarkWithTheRedsAndSwitchesThemesByPureSelection)
{
    TessaroColourPalette palette;
    EXPECT_EQ (palette.isDark, 1);
    expectTheme (palette, true);

    // Held from before the first switch, to be compared once the palette has gone from dark to
    // bright and back.
    const auto baseColours = palette.baseColours;
    const auto accentSets = palette.accentSets;

    palette.isDark = 0;
    palette.applyTheme();
    expectTheme (palette, false);

    // Going back to dark matters: a switch that overwrote the colours it selects from could still
    // pass the bright check, but would give wrong values here.
    palette.isDark = 1;
    palette.applyTheme();
    expectTheme (palette, true);

    // The fixed tables never change; spot values the look-and-feel reads directly.
    EXPECT_EQ (palette.baseColours, baseColours);
    EXPECT_EQ (palette.accentSets, accentSets);
    // The first entry spells out std::pair so that the list's element type can be deduced; the
    // plain braces after it convert to that type.
    for (auto [index, argb] : { std::pair { 6, 0xFFEFEFEFu }, { 10, 0xFFD3D3D3u }, { 11, 0xFF4F5B62u }, { 22, 0xFF8D8D8Du },
                                { 23, 0xFF5E6E75u }, { 24, 0xFFFF5F52u }, { 25, 0xFF5DDEF4u }, { 26, 0xFF64FFDAu },
                                { 38, 0xFF64FFDAu }, { 40, 0xFFB2FF59u } })
        EXPECT_EQ (palette.baseColours[(size_t) index].getARGB(), argb) << index;
}

// One palette goes through all ten pairs of set and theme, so each choice must fully replace the
// colours left by the one before.
TEST (TessaroColourPalette, AccentSetsServeEachThemeAndUnknownIndicesKeepTheSet)
{
    TessaroColourPalette palette;
    // The position in this array is the offset within a theme's six entries. accent7 is left out
    // because it does not follow that pattern.
    const Field accents[] = { &TessaroColourPalette::accent1, &TessaroColourPalette::accent2, &TessaroColourPalette::accent3,
                              &TessaroColourPalette::accent4, &TessaroColourPalette::accent5, &TessaroColourPalette::accent6 };

    for (int set = 0; set < 5; ++set)
        for (bool dark : { true, false })
        {
            // isDark is written before setAccentSet(), and applyTheme() is not called here:
            // choosing a set must also apply the theme.
            palette.isDark = dark ? 1 : 0;
            palette.setAccentSet (set);
            // Dark reads entries 0 to 5 and bright 6 to 11. For set 2 in the bright theme, accent1
            // is therefore accentTable[2][6], 0xFF7ED5EA.
            const auto first = dark ? 0 : 6;

            for (int i = 0; i < 6; ++i)
                EXPECT_EQ ((palette.*accents[i]).getARGB(), accentTable[set][first + i]) << "set " << set << " accent" << i + 1;
            // accent7 has no entry of its own: in dark it equals accent5 (entry 4), in bright
            // accent3 (entry 6 + 2 = 8).
            EXPECT_EQ (palette.accent7.getARGB(), accentTable[set][dark ? 4 : 8]) << "set " << set;

            // accentSet holds the chosen set's twelve entries whatever the theme is.
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ (palette.accentSet[(size_t) i].getARGB(), accentTable[set][i]);
        }

    // Set 3 is chosen; an index out of range keeps it but applies a changed theme.
    palette.isDark = 1;
    palette.setAccentSet (3);
    // 5 is one past the last set and -1 one before the first. The theme flips on each pass, so 5
    // is tried in bright and -1 in dark.
    for (int index : { 5, -1 })
    {
        palette.isDark = palette.isDark != 0 ? 0 : 1;
        palette.setAccentSet (index);
        EXPECT_EQ (palette.accentSet[0].getARGB(), accentTable[3][0]) << index;
        EXPECT_EQ (palette.accent1.getARGB(), accentTable[3][palette.isDark != 0 ? 0 : 6]) << index;
        // The background comes from outside the accent sets, so it shows that the whole theme was
        // applied and not just the accents.
        EXPECT_EQ (palette.background.getARGB(), palette.isDark != 0 ? 0xFF121212u : 0xFFE2E2E2u) << index;
    }
}

// The inner block ends the life of its holders before the last part looks for a new palette, so
// its braces must stay.
TEST (TessaroColourPalette, OnePaletteAndFontSetPerProcessWhileAnyoneHoldsThem)
{
    {
        SharedTessaroColourPalette first;
        SharedTessaroFontSet firstFonts;
        // The later counts and the fresh start at the end depend on no one else holding the
        // palette. ASSERT stops the test here, since those checks would mean nothing otherwise.
        ASSERT_EQ (first.getReferenceCount(), 1) << "another holder outlives the tests";

        TessaroComponent component;
        SharedTessaroColourPalette second;
        // Dereferencing first compares the addresses of the shared objects; the holders themselves
        // are different objects.
        EXPECT_EQ (&*second, &*first);
        EXPECT_EQ (&*component.palette, &*first);
        EXPECT_EQ (&*component.fontSet, &*firstFonts);
        // The three are first, second and the component's own palette member.
        EXPECT_EQ (first.getReferenceCount(), 3);

        // A theme change by one holder shows to every other.
        first->isDark = 0;
        first->setAccentSet (2);
        EXPECT_EQ (component.palette->accent1.getARGB(), accentTable[2][6]);

        // Device classes: a desktop is neither phone nor tablet.
        EXPECT_FALSE (component.phoneLayout);
        EXPECT_FALSE (component.tabletLayout);
        EXPECT_FALSE (TessaroComponent::isRunningOnIPhone());
        EXPECT_FALSE (TessaroComponent::isRunningOnIPad());
    }

    // The last release deleted it: the next holder starts dark with set 0.
    SharedTessaroColourPalette fresh;
    // The block above left the palette bright with set 2, so dark colours of set 0 can only come
    // from a newly made object.
    EXPECT_EQ (fresh.getReferenceCount(), 1);
    expectTheme (*fresh, true);
}

TEST (TessaroFontSet, FiveEmbeddedFacesInTheirWeights)
{
    SharedTessaroFontSet fonts;
    struct Face
    {
        juce::Typeface::Ptr face;
        const char* style;
    };
    // The order from light to heavy is part of the test, as each face is compared with the one
    // before it.
    const Face textFaces[] = { { fonts->lightTypeface, "Light" }, { fonts->regularTypeface, "Regular" },
                               { fonts->mediumTypeface, "Medium" }, { fonts->semiBoldTypeface, "SemiBold" } };

    // Heavier weights put more ink on the same text.
    double previousInk = 0.0;
    for (const auto& [face, style] : textFaces)
    {
        ASSERT_NE (face, nullptr) << style;
        EXPECT_EQ (face->getName(), "Manrope");
        EXPECT_EQ (face->getStyle(), style);

        // The capture gives face a new name binding because C++17 lambdas cannot capture a
        // structured binding directly.
        const auto image = nimbral::test::renderWith (400, 60, [&face = face] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (fontOf (face, 40.0f));
            g.drawText ("Tessaro 0123", 0, 0, 400, 60, juce::Justification::centred);
        });

        // Ink is the sum of the pixels' alpha, so it relies on untouched pixels being transparent.
        // An opaque background would give every face the same sum.
        double ink = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getFloatAlpha();

        // Each face needs over 4 % more ink than the last: after 1000, more than 1040. The first
        // is compared with 0 and just has to draw something.
        EXPECT_GT (ink, previousInk * 1.04) << style;
        previousInk = ink;
    }

    ASSERT_NE (fonts->displayTypeface, nullptr);
    EXPECT_TRUE (fonts->displayTypeface->getStyle().contains ("Italic")) << fonts->displayTypeface->getStyle();
    EXPECT_GT (fontOf (fonts->displayTypeface, 30.0f).getStringWidthFloat ("LOW"), 0.0f);
}

TEST (TessaroAssets, PicturesDecodeOnceUnderTheProductKeyWithTheLogosFaded)
{
    struct Picture
    {
        const char* name;
        int width, height;
        float fade;
    };

    for (const auto& [name, width, height, fade] : { Picture { "Tessaro_800.png", 800, 800, 1.0f },
                                                     Picture { "nimbral_logo_white.png", 700, 104, 0.45f },
                                                     Picture { "nimbral_logo_black.png", 700, 104, 0.3f },
                                                     Picture { "Brennic_Logo.png", 433, 471, 1.0f } })
    {
        // The cache key is built here by hand, so the lookup below succeeds only if
        // getAssetImage() stores its pictures under exactly this text.
        const auto hash = (juce::String (name) + "@tessaro_assets").hashCode64();
        const auto first = getAssetImage (name);
        ASSERT_TRUE (first.isValid()) << name;
        EXPECT_EQ (first.getWidth(), width) << name;
        EXPECT_EQ (first.getHeight(), height) << name;
        // Comparing juce::Image objects tests whether they share the same pixel data, not whether
        // their pixels look alike. Equality here means that no second copy was decoded.
        EXPECT_EQ (juce::ImageCache::getFromHashCode (hash), first) << name;
        const auto second = getAssetImage (name);
        EXPECT_EQ (second, first) << name;

        // The cached picture's alpha is the embedded one's times the fade, applied once.
        int size = 0;
        const char* data = nullptr;
        // The two lists run in parallel: the file name is matched in one, and the resource name at
        // the same index is what getNamedResource() takes. It also fills in size.
        for (int i = 0; i < TessaroImageData::namedResourceListSize; ++i)
            if (juce::String (TessaroImageData::originalFilenames[i]) == name)
                data = TessaroImageData::getNamedResource (TessaroImageData::namedResourceList[i], size);
        ASSERT_NE (data, nullptr) << name;
        // This decodes the embedded bytes directly, past the image cache, which gives the alpha
        // before any fade.
        const auto raw = juce::ImageFileFormat::loadFrom (data, (size_t) size);

        int checked = 0;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3)
                if (const auto alpha = raw.getPixelAt (x, y).getAlpha(); alpha > 200)
                {
                    // Checking the second request shows a fade applied twice: alpha 255 with fade
                    // 0.45 should give about 115, while fading again would give about 52.
                    EXPECT_NEAR (second.getPixelAt (x, y).getAlpha(), alpha * fade, 2.0) << name << " at " << x << "," << y;
                    // The break leaves only the inner loop. After 41 samples, each further row
                    // still adds its first opaque one, so the check reaches down the whole
                    // picture.
                    if (++checked > 40)
                        break;
                }
        // Without this, a picture with no pixel above alpha 200 would pass without a single
        // comparison.
        EXPECT_GT (checked, 0) << name;
    }

    // These are near misses: no extension, wrong case, a drawing instead of a picture, and no
    // name. A refused name must not leave a cache entry either.
    for (const auto* name : { "Tessaro_800", "tessaro_800.png", "octagon.svg", "", "Brennic_Logo.PNG" })
    {
        EXPECT_FALSE (getAssetImage (name).isValid()) << name;
        EXPECT_FALSE (juce::ImageCache::getFromHashCode ((juce::String (name) + "@tessaro_assets").hashCode64()).isValid()) << name;
    }
}

TEST (TessaroAssets, VectorDrawingsParse)
{
    for (const auto* name : { "octagon.svg", "sun_icon.svg", "moon_icon.svg", "expand_icon.svg", "collapse_icon.svg" })
    {
        const auto drawable = createAssetDrawable (name);
        ASSERT_NE (drawable, nullptr) << name;
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;
    }

    // A picture's name is refused here even though getAssetImage() accepts it, and an unknown name
    // gives a null pointer.
    EXPECT_EQ (createAssetDrawable ("Tessaro_800.png"), nullptr);
    EXPECT_EQ (createAssetDrawable ("missing.svg"), nullptr);

    // The octagon fills its 400 x 400 square.
    const auto octagon = createAssetDrawable ("octagon.svg");
    EXPECT_NEAR (octagon->getDrawableBounds().getWidth(), 400.0f, 2.0f);
}
