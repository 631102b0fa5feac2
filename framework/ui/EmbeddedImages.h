#pragma once

// Pictures compiled into a deliverable (JUCE binary data, written by the image generator)
// fetched by name. A picture is decoded on first use and kept in JUCE's process-wide
// ImageCache under the 64-bit hash of "<name>@<product word>_assets", so every editor and
// widget of the process showing it shares one decoded image; JUCE's cache timer lets go of
// images nobody holds. Names are compared exactly. Message thread.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace nimbral::ui
{
/** The files of one JUCE binary-data namespace, found by their original file names. */
class EmbeddedFiles
{
public:
    using ResourceGetter = const char* (*) (const char* resourceName, int& dataSize);

    EmbeddedFiles (const char** namedResourceList, const char** originalFilenames, int count, ResourceGetter);

    /** The bytes of the file with this exact name, or nullptr (size 0) when there is none. */
    const void* find (const juce::String& fileName, size_t& size) const;

private:
    const char** names;
    const char** fileNames;
    int count;
    ResourceGetter getter;
};

/** EmbeddedFiles over a binary-data namespace made by juce_add_binary_data or
    nimbral_add_image_set. */
#define NIMBRAL_EMBEDDED_FILES(binaryDataNamespace)                                               \
    nimbral::ui::EmbeddedFiles (binaryDataNamespace::namedResourceList,                            \
                                binaryDataNamespace::originalFilenames,                            \
                                binaryDataNamespace::namedResourceListSize,                        \
                                binaryDataNamespace::getNamedResource)

class EmbeddedImageGetter
{
public:
    /** Runs on a freshly decoded picture before it is cached (a product fading a logo, for
        example). The cache keeps the prepared picture, so each decoding is prepared once. */
    using Preparation = std::function<void (const juce::String& name, juce::Image&)>;

    /** productWord: the lower-case word of the cache key ("velmar"). fileSuffix is appended to
        a picture's name to find its file ("knob_red" is "knob_red.png"); pass an empty suffix
        when names are file names already ("Tessaro_800.png"). Sources are searched in order. */
    EmbeddedImageGetter (const juce::String& productWord, std::vector<EmbeddedFiles> sources,
                         const juce::String& fileSuffix = ".png", Preparation = {});

    /** The picture, or an invalid image (nothing cached) for an unknown name or bad data. */
    juce::Image getImage (const juce::String& name) const;

    juce::int64 cacheHash (const juce::String& name) const;

private:
    juce::String keySuffix, fileSuffix;
    std::vector<EmbeddedFiles> sources;
    Preparation prepare;
};
}
