#pragma once

// The image generator: every PNG and SVG the editors embed is drawn here, at build time, by
// our own code. Images come in sets, one set per product (plus "framework" for the maker's
// shared artwork); each set lives in one source file under tools/imagegen/sets/ and is
// embedded by one CMake call:
//
//     // tools/imagegen/sets/VelmarImages.cpp
//     NIMBRAL_IMAGE_SET (velmar)
//     {
//         set.strip ("knob_red.png", 220, 220, 101, [] (auto& g, auto frame, int, float v) { ... });
//         set.png ("standby_on.png", 180, 180, [] (auto& g, auto area) { ... });
//         set.svg ("knob_face.svg", R"(<svg ...>...</svg>)");
//     }
//
//     # resources/velmar/CMakeLists.txt
//     nimbral_add_image_set(velmar_images SOURCE VelmarImages.cpp NAMESPACE VelmarImages)
//
// CMake reads the output names from the quoted "….png" / "….svg" strings of the source file,
// so write every file name literally; the tool refuses to run when that list and the set
// disagree. Output is deterministic: software rendering, embedded fonts, seeded noise.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nimbral::imagegen
{
/** Draws a whole image; area is the image's bounds. */
using DrawFunction = std::function<void (juce::Graphics&, juce::Rectangle<float> area)>;

/** Draws one frame of a film strip; proportion runs from 0 (first frame) to 1 (last). */
using FrameFunction = std::function<void (juce::Graphics&, juce::Rectangle<float> frame, int index, float proportion)>;

/** Opaque pictures are written without an alpha channel: they decode into JUCE's RGB
    format, a quarter smaller in memory, which matters for large backgrounds and sheets. */
enum class Opacity { translucent, opaque };

struct Output
{
    juce::String fileName;
    int width = 0, height = 0;     // pixels; 0 for SVG
    int frameCount = 1;            // film strips: frames stacked top to bottom
    DrawFunction draw;             // PNG outputs
    juce::String svgText;          // SVG outputs
    Opacity opacity = Opacity::translucent;

    bool isSvg() const noexcept    { return draw == nullptr; }
};

class ImageSet
{
public:
    explicit ImageSet (juce::String setName);

    /** A PNG of the given pixel size. */
    void png (const juce::String& fileName, int width, int height, DrawFunction, Opacity = Opacity::translucent);

    /** A film strip: frameCount frames of frameWidth x frameHeight stacked top to bottom,
        each drawn in its own clipped frame rectangle. */
    void strip (const juce::String& fileName, int frameWidth, int frameHeight, int frameCount, FrameFunction,
                Opacity = Opacity::translucent);

    /** A hand-written SVG document, written as given (checked to parse as a drawing). */
    void svg (const juce::String& fileName, const juce::String& svgText);

    const juce::String& getName() const noexcept          { return name; }
    const std::vector<Output>& outputs() const noexcept   { return entries; }
    const Output* find (const juce::String& fileName) const;

    /** Mistakes found while the set was declared (duplicate names, bad sizes). */
    const juce::StringArray& problems() const noexcept    { return declarationProblems; }

private:
    bool accept (const juce::String& fileName, const juce::String& extension, int width, int height);

    juce::String name;
    std::vector<Output> entries;
    juce::StringArray declarationProblems;
};

/** Renders a PNG output into a software image: ARGB, or RGB for an opaque output. */
juce::Image render (const Output&);

/** Writes one output into the folder; on failure returns false with a message. */
bool writeOutput (const Output&, const juce::File& folder, juce::String& error);

/** The sets compiled into the running program. */
class ImageSetRegistry
{
public:
    using Filler = void (*) (ImageSet&);

    static bool add (const char* setName, Filler);
    static juce::StringArray names();
    /** Builds the named set, or nullptr when no such set is registered. */
    static std::unique_ptr<ImageSet> build (const juce::String& setName);
};

/** The tool's main: `imagegen <output folder> <set> <file names...>` writes every output of
    the set after checking that the names given are exactly the set's. Returns the exit code. */
int runImageGenerator (int argc, char** argv);
}

#define NIMBRAL_IMAGE_SET(setName)                                                                   \
    static void nimbralFillImageSet_##setName (nimbral::imagegen::ImageSet&);                        \
    [[maybe_unused]] static const bool nimbralImageSetRegistered_##setName =                         \
        nimbral::imagegen::ImageSetRegistry::add (#setName, nimbralFillImageSet_##setName);          \
    static void nimbralFillImageSet_##setName ([[maybe_unused]] nimbral::imagegen::ImageSet& set)
