/*
 * Turns declared artwork into PNG and SVG files, one image set per run. A set's fill function is
 * registered under the set's name, and building the set runs that function, which queues outputs
 * and collects mistakes as text instead of stopping at the first. The run then compares the queued
 * names with those on the command line in both directions, and touches the disk only if no problem
 * remains. Drawing is deferred: the queued functions are not called until their output is rendered
 * for writing.
 */
#include "tools/imagegen/ImageGen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>

namespace nimbral::imagegen
{
namespace
{
    // Larger images than any editor needs are a typo, and would make the build slow.
    constexpr juce::int64 maxPixels = 64 * 1024 * 1024;

    // The map lives inside a function because sets register from static initialisers in other
    // source files, whose order is unspecified; the first call constructs it, whichever file comes
    // first.
    std::map<juce::String, ImageSetRegistry::Filler>& registeredSets()
    {
        static std::map<juce::String, ImageSetRegistry::Filler> sets;
        return sets;
    }

    bool svgParses (const juce::String& text)
    {
        juce::XmlDocument document (text);
        const auto xml = document.getDocumentElement();
        return xml != nullptr && document.getLastParseError().isEmpty() && xml->hasTagName ("svg")
            && juce::Drawable::createFromSVG (*xml) != nullptr;
    }
}

ImageSet::ImageSet (juce::String setName) : name (std::move (setName)) {}

// Gatekeeper for the three declaring methods: on false it has recorded one problem and the caller
// must queue nothing. The suffix test is case-sensitive, and a bare ".png" fails because something
// must precede the extension.
bool ImageSet::accept (const juce::String& fileName, const juce::String& extension, int width, int height)
{
    if (! fileName.endsWith (extension) || fileName.length() <= extension.length()
        || fileName.containsAnyOf ("/\\\"") || fileName.startsWithChar ('.'))
    {
        declarationProblems.add ("\"" + fileName + "\": a plain file name ending in " + extension + " is needed");
        return false;
    }

    if (find (fileName) != nullptr)
    {
        declarationProblems.add ("\"" + fileName + "\" is declared twice");
        return false;
    }

    // Widening to 64 bits before multiplying keeps a huge size from overflowing past the limit.
    // Exactly 8192 x 8192 still passes. SVGs arrive with 0 x 0 and skip this test.
    if (extension == ".png" && (width <= 0 || height <= 0 || (juce::int64) width * height > maxPixels))
    {
        declarationProblems.add ("\"" + fileName + "\": bad size " + juce::String (width) + " x " + juce::String (height));
        return false;
    }

    return true;
}

void ImageSet::png (const juce::String& fileName, int width, int height, DrawFunction draw, Opacity opacity)
{
    // An empty function must not be queued, since an output without one counts as an SVG.
    if (draw == nullptr)
        declarationProblems.add ("\"" + fileName + "\" has no drawing");
    else if (accept (fileName, ".png", width, height))
        entries.push_back ({ fileName, width, height, 1, std::move (draw), {}, opacity });
}

void ImageSet::strip (const juce::String& fileName, int frameWidth, int frameHeight, int frameCount, FrameFunction frame,
                      Opacity opacity)
{
    if (frame == nullptr || frameCount <= 0)
    {
        declarationProblems.add ("\"" + fileName + "\" needs a frame drawing and at least one frame");
        return;
    }

    // The limit applies to the whole sheet: 101 frames of 220 x 220 are checked as 220 x 22220.
    if (! accept (fileName, ".png", frameWidth, frameHeight * frameCount))
        return;

    // Everything is captured by value because the function runs long after this call has returned.
    auto drawStrip = [frameWidth, frameHeight, frameCount, frame] (juce::Graphics& g, juce::Rectangle<float>)
    {
        for (int i = 0; i < frameCount; ++i)
        {
            const juce::Rectangle<int> cell (0, i * frameHeight, frameWidth, frameHeight);
            // Restores the clip and other graphics state after each frame, so that one frame's
            // settings cannot leak into the next.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cell);
            // Dividing by the count minus one makes the last frame reach exactly 1: of 101 frames,
            // index 50 gives 0.5 and index 100 gives 1. A single frame gets 0, avoiding a division
            // by zero.
            const auto proportion = frameCount > 1 ? (float) i / (float) (frameCount - 1) : 0.0f;
            frame (g, cell.toFloat(), i, proportion);
        }
    };

    entries.push_back ({ fileName, frameWidth, frameHeight * frameCount, frameCount, std::move (drawStrip), {}, opacity });
}

void ImageSet::svg (const juce::String& fileName, const juce::String& svgText)
{
    if (! svgParses (svgText))
        declarationProblems.add ("\"" + fileName + "\" is not an SVG drawing JUCE can read");
    else if (accept (fileName, ".svg", 0, 0))
        entries.push_back ({ fileName, 0, 0, 1, nullptr, svgText });
}

// The pointer refers into the vector, so declaring another output may invalidate it. Names compare
// case-sensitively.
const Output* ImageSet::find (const juce::String& fileName) const
{
    for (const auto& e : entries)
        if (e.fileName == fileName)
            return &e;

    return nullptr;
}

//==============================================================================
juce::Image render (const Output& output)
{
    jassert (! output.isSvg());
    // Starts fully transparent, so pixels the drawing leaves untouched stay clear in a translucent
    // output.
    juce::Image image (juce::Image::ARGB, output.width, output.height, true, juce::SoftwareImageType());
    {
        // The inner scope ends the graphics context before the image is converted or returned, so
        // that drawing is finished by then.
        juce::Graphics g (image);
        output.draw (g, image.getBounds().toFloat());
    }

    return output.opacity == Opacity::opaque ? image.convertedToFormat (juce::Image::RGB) : image;
}

// Encodes into memory first, so the result can be compared with the file on disk and a failed
// encoding leaves that file alone.
bool writeOutput (const Output& output, const juce::File& folder, juce::String& error)
{
    const auto target = folder.getChildFile (output.fileName);
    juce::MemoryOutputStream bytes;

    if (output.isSvg())
    {
        bytes.write (output.svgText.toRawUTF8(), output.svgText.getNumBytesAsUTF8());
    }
    else if (! juce::PNGImageFormat().writeImageToStream (render (output), bytes))
    {
        error = "cannot encode " + output.fileName;
        return false;
    }

    // Rewrite only what changed, so that an unchanged image does not rebuild what embeds it.
    if (target.existsAsFile() && target.getSize() == (juce::int64) bytes.getDataSize())
    {
        juce::MemoryBlock existing;
        // If the old file cannot be read, control falls through to writing it anew.
        if (target.loadFileAsData (existing) && existing == bytes.getMemoryBlock())
            return true;
    }

    if (! target.replaceWithData (bytes.getData(), bytes.getDataSize()))
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }

    return true;
}

//==============================================================================
bool ImageSetRegistry::add (const char* setName, Filler fill)
{
    // A name already present keeps its first function, and the result is false.
    return registeredSets().emplace (juce::String (setName), fill).second;
}

juce::StringArray ImageSetRegistry::names()
{
    juce::StringArray result;
    for (const auto& [setName, fill] : registeredSets())
        result.add (setName);
    return result;
}

std::unique_ptr<ImageSet> ImageSetRegistry::build (const juce::String& setName)
{
    const auto found = registeredSets().find (setName);
    if (found == registeredSets().end())
        return nullptr;

    // Each call fills a fresh set, so problems and outputs never carry over from an earlier build.
    auto set = std::make_unique<ImageSet> (setName);
    found->second (*set);
    return set;
}

//==============================================================================
int runImageGenerator (int argc, char** argv)
{
    // Keeps JUCE initialised for the whole run, including the drawing done while writing.
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 3)
    {
        std::cerr << "usage: imagegen <output folder> <set> <file names...>\n";
        return 2;
    }

    // A relative folder is resolved against the working directory; an absolute path is used as it
    // is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    const juce::String setName (argv[2]);
    auto set = ImageSetRegistry::build (setName);

    if (set == nullptr)
    {
        std::cerr << "imagegen: no image set \"" << setName << "\" (known: "
                  << ImageSetRegistry::names().joinIntoString (", ") << ")\n";
        return 2;
    }

    // A copy, so the name checks below can add to the set's own declaration problems and all are
    // reported together. A rejected declaration that is also listed therefore shows up twice, once
    // for each reason.
    juce::StringArray problems (set->problems());
    juce::StringArray listed;
    for (int i = 3; i < argc; ++i)
        listed.addIfNotAlreadyThere (juce::String (argv[i]));

    for (const auto& name : listed)
        if (set->find (name) == nullptr)
            problems.add ("\"" + name + "\" is listed by CMake but the set does not draw it");

    for (const auto& output : set->outputs())
        if (! listed.contains (output.fileName))
            problems.add ("\"" + output.fileName + "\" is drawn but not listed: write its file name literally in the set's source");

    if (! problems.isEmpty())
    {
        std::cerr << "imagegen: set \"" << setName << "\":\n  " << problems.joinIntoString ("\n  ") << "\n";
        // Exit code 1 means the set or its writing failed; 2 means the command line was unusable.
        return 1;
    }

    if (! folder.createDirectory())
    {
        std::cerr << "imagegen: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Stops at the first failure, leaving the files already written in place.
    for (const auto& output : set->outputs())
    {
        juce::String error;
        if (! writeOutput (output, folder, error))
        {
            std::cerr << "imagegen: " << error << "\n";
            return 1;
        }
    }

    return 0;
}
}
