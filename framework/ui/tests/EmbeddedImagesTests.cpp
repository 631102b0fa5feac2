#include "framework/ui/EmbeddedImages.h"

#include "NimbralFrameworkImages.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;

namespace
{
// A binary-data namespace of our own with one file that is not an image.
namespace Broken
{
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

    for (auto* name : { "Nimbral_Logo_Bright", "nimbral_logo_bright.png", "", "junk", "missing" })
    {
        EXPECT_FALSE (getter.getImage (name).isValid()) << name;
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (getter.cacheHash (name)).isValid()) << name;
    }

    // File names used as picture names.
    const EmbeddedImageGetter byFileName ("files", { NIMBRAL_EMBEDDED_FILES (NimbralFrameworkImages) }, {});
    EXPECT_TRUE (byFileName.getImage ("nimbral_logo_dark.png").isValid());
    EXPECT_FALSE (byFileName.getImage ("nimbral_logo_dark").isValid());
}
