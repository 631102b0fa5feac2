/*
 * Checks how EmbeddedImageGetter turns binary-data entries into images: lookup by picture name,
 * decoding, an optional preparation step, then JUCE's ImageCache under a key made from picture and
 * product name. That cache is shared by the whole process, so every getter here has a product key
 * of its own; with a common key, one test could be handed another's picture.
 */
#include "framework/ui/EmbeddedImages.h"

#include "NimbralFrameworkImages.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;

namespace
{
// A binary-data namespace of our own with one file that is not an image.
namespace Broken
{
    // Holds 14 bytes, the 13 characters and the terminating zero, so the lookup does find data and
    // it is the decoding that fails.
    const char junk[] = "not a picture";
    const char* namedResourceList[] = { "junk_png" };
    const char* originalFilenames[] = { "junk.png" };
    const int namedResourceListSize = 1;

    const char* getNamedResource (const char* name, int& size)
    {
        size = 0;
        if (juce::String (name) != "junk_png")
            return nullptr;
        size = (int) sizeof (junk);
        return junk;
    }
}
}

TEST (EmbeddedImageGetter, DecodesOnceIntoJucesCacheUnderTheProductKey)
{
    const EmbeddedImageGetter getter ("testproduct", { NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages) });
    EXPECT_EQ (getter.cacheHash ("nimbral_logo_bright"), juce::String ("nimbral_logo_bright@testproduct_assets").hashCode64());
    // Has to come before the first getImage(), which fills this cache slot.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (getter.cacheHash ("nimbral_logo_bright")).isValid());

    const auto first = getter.getImage ("nimbral_logo_bright");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 700);
    EXPECT_EQ (first.getHeight(), 104);
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (getter.cacheHash ("nimbral_logo_bright")).isValid());

    // The second call is the cached image itself, shared pixels and all.
    EXPECT_EQ (getter.getImage ("nimbral_logo_bright"), first);
    EXPECT_TRUE (getter.getImage ("nimbral_logo_dark").isValid());
}

TEST (EmbeddedImageGetter, UnknownNamesAndBadDataGiveNothingAndCacheNothing)
{
    const EmbeddedImageGetter getter ("other", { NIMBRAL_EMBEDDED_FILES (Broken), NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages) });

    // In turn: wrong letter case, an extension given on top of the default one, an empty name,
    // data that is no image, and a name in neither list.
    for (auto* name : { "Nimbral_Logo_Bright", "nimbral_logo_bright.png", "", "junk", "missing" })
    {
        EXPECT_FALSE (getter.getImage (name).isValid()) << name;
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (getter.cacheHash (name)).isValid()) << name;
    }

    // File names used as picture names.
    const EmbeddedImageGetter byFileName ("files", { NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages) }, {});
    // With an empty extension the picture name must equal the whole file name.
    EXPECT_TRUE (byFileName.getImage ("nimbral_logo_dark.png").isValid());
    EXPECT_FALSE (byFileName.getImage ("nimbral_logo_dark").isValid());
}

TEST (EmbeddedImageGetter, PreparesEachDecodingOnceBeforeItIsCached)
{
    int preparations = 0;
    const EmbeddedImageGetter plain ("plain", { NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages) });
    const EmbeddedImageGetter faded ("faded", { NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages) }, ".png",
                                     [&preparations] (const juce::String& name, juce::Image& image)
                                     {
                                         ++preparations;
                                         EXPECT_EQ (name, "nimbral_logo_bright");
                                         image.multiplyAllAlphas (0.5f);
                                     });

    // The two getters differ in product key, so the fading leaves this copy untouched for the
    // comparison.
    const auto original = plain.getImage ("nimbral_logo_bright");
    faded.getImage ("nimbral_logo_bright");
    const auto cached = faded.getImage ("nimbral_logo_bright");
    EXPECT_EQ (preparations, 1);

    // The most opaque pixel of the original, halved once (not twice).
    int strongest = 0;
    juce::Point<int> at;
    for (int y = 0; y < original.getHeight(); y += 2)
        for (int x = 0; x < original.getWidth(); x += 2)
            if (original.getPixelAt (x, y).getAlpha() > strongest)
            {
                strongest = original.getPixelAt (x, y).getAlpha();
                at = { x, y };
            }

    ASSERT_GT (strongest, 200);
    // An alpha of 255 becomes about 127 after one halving and about 63 after two, so a tolerance
    // of 2 tells them apart.
    EXPECT_NEAR (cached.getPixelAt (at.x, at.y).getAlpha(), strongest / 2, 2);
}
