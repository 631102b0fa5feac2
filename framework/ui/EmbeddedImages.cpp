/*
 * Turns a picture name into a decoded image, asking the process-wide cache first and searching the
 * file tables only on a miss. The tables keep the raw name arrays they are given, so those arrays
 * must outlive them.
 */
#include "framework/ui/EmbeddedImages.h"

namespace nimbral::ui
{
EmbeddedFiles::EmbeddedFiles (const char** namedResourceList, const char** originalFilenames, int numFiles,
                              ResourceGetter resourceGetter)
    : names (namedResourceList), fileNames (originalFilenames), count (numFiles), getter (resourceGetter)
{
}

const void* EmbeddedFiles::find (const juce::String& fileName, size_t& size) const
{
    // Cleared first, so both failing returns below leave it at 0.
    size = 0;

    for (int i = 0; i < count; ++i)
    {
        if (fileName != juce::String::fromUTF8 (fileNames[i]))
            continue;

        int bytes = 0;
        const auto* data = getter (names[i], bytes);

        if (data == nullptr || bytes <= 0)
            return nullptr;

        size = (size_t) bytes;
        return data;
    }

    return nullptr;
}

EmbeddedImageGetter::EmbeddedImageGetter (const juce::String& productWord, std::vector<EmbeddedFiles> files,
                                          const juce::String& suffix, Preparation preparation)
    : keySuffix ("@" + productWord + "_assets"), fileSuffix (suffix), sources (std::move (files)),
      prepare (std::move (preparation))
{
}

juce::int64 EmbeddedImageGetter::cacheHash (const juce::String& name) const
{
    // "knob_red" with the product word "velmar" hashes "knob_red@velmar_assets"; the file suffix
    // plays no part in the key.
    return (name + keySuffix).hashCode64();
}

juce::Image EmbeddedImageGetter::getImage (const juce::String& name) const
{
    const auto hash = cacheHash (name);
    auto image = juce::ImageCache::getFromHashCode (hash);

    if (image.isValid())
        return image;

    for (const auto& source : sources)
    {
        size_t size = 0;

        if (const auto* data = source.find (name + fileSuffix, size))
        {
            image = juce::ImageFileFormat::loadFrom (data, size);

            if (image.isValid())
            {
                // Must run before the picture is cached, since a later cache hit returns above
                // without passing here.
                if (prepare != nullptr)
                    prepare (name, image);

                juce::ImageCache::addImageToCache (image, hash);
            }

            // The first source that has the file decides: if its bytes don't decode, the invalid
            // image is returned and later sources are not tried.
            return image;
        }
    }

    return {};
}
}
