/*
 * Saves test pictures as PNG files in a folder named by the environment, and measures how much of
 * a picture is a single colour.
 */
#include "tests/support/Snapshots.h"

#include <cstdlib>
#include <unordered_map>

namespace nimbral::test
{
void keepSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("NIMBRAL_SNAPSHOT_DIR");
    if (folder == nullptr || *folder == 0 || ! image.isValid())
        return;

    const juce::File dir (folder);
    dir.createDirectory();
    const auto file = dir.getChildFile (name.endsWithIgnoreCase (".png") ? name : name + ".png");
    // FileOutputStream appends to an existing file, so an older picture has to go first.
    file.deleteFile();

    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

double largestFlatColourShare (const juce::Image& image)
{
    // An invalid image counts as wholly flat, which also avoids dividing by zero pixels.
    if (! image.isValid())
        return 1.0;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::unordered_map<juce::uint32, int> counts;
    int most = 0;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            most = juce::jmax (most, ++counts[data.getPixelColour (x, y).getARGB()]);

    return (double) most / (double) (data.width * data.height);
}
}
