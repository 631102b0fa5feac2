#include "products/glommet/editor/GlommetPresets.h"

#include "framework/ui/state/UserFolders.h"
#include "products/glommet/GlommetParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if JUCE_LINUX
 #include <sys/stat.h>
#endif

namespace glommet
{
namespace
{
constexpr float u = std::numeric_limits<float>::quiet_NaN();

// Columns: inputGain, splitFrequency, trebleGain, hotDrive, meltDrive, bruteDrive, driveModel,
// iRValue, toneLow, toneMid, toneHigh, glommetGain, trebleMix, bassGain, bassGrowl, blend,
// slam, outputLevel, hQValue. u: not listed.
const std::array<FactoryPreset, numFactoryPresets> presets { {
    { 1,  "Primal",       { 0.0f, u,      14.7f, u,    u,    1.0f, 2.0f, 3.0f, -3.1f, -4.0f, 6.9f,  4.2f, u,      7.8f, u,    50.0f, -3.9f,  0.0f, 1.0f }, "" },
    { 2,  "Godzilla",     { 0.0f, 200.0f, 15.3f, u,    0.0f, 1.0f, 3.0f, 4.0f, 4.0f,  -6.6f, -1.5f, 1.8f, u,      3.1f, 0.0f, 50.0f, -5.1f,  0.0f, 0.0f }, "Godzilla" },
    { 3,  "Lambskin",     { 0.0f, 234.0f, 14.9f, u,    0.0f, 1.0f, 1.0f, 4.0f, -2.6f, -1.2f, -2.9f, 2.1f, u,      5.0f, 7.5f, 50.0f, -12.5f, 0.0f, 1.0f }, "Lambskin" },
    { 4,  "Djent God",    { 0.0f, 170.0f, 12.0f, u,    u,    1.0f, 3.0f, 3.0f, 3.6f,  -4.0f, 6.9f,  4.2f, u,      7.0f, 0.1f, 50.0f, -3.9f,  0.0f, 1.0f }, "" },
    { 5,  "Piri Piri",    { 0.0f, 300.0f, 12.5f, u,    0.0f, 1.0f, 2.0f, 4.0f, 2.7f,  -8.0f, 0.6f,  0.8f, u,      2.0f, 0.0f, 50.0f, -10.8f, 0.0f, 0.0f }, "Piri Piri" },
    { 6,  "Alligator",    { 0.0f, 280.0f, 13.9f, u,    1.0f, 0.0f, 1.0f, 2.0f, 1.1f,  5.8f,  2.9f,  4.6f, 60.0f,  6.0f, 4.8f, 50.0f, -6.7f,  0.0f, 0.0f }, "" },
    { 7,  "CoreZone",     { -0.3f, 180.0f, 8.0f, u,    u,    1.0f, 1.0f, 1.0f, -7.3f, 0.6f,  7.0f,  3.7f, 100.0f, 3.0f, u,    50.0f, -3.1f,  0.0f, 0.0f }, "" },
    { 8,  "Lemur",        { 0.0f, 170.0f, 12.0f, u,    0.0f, 1.0f, 3.0f, 1.0f, 2.7f,  -8.0f, 2.4f,  3.9f, 100.0f, 7.5f, 0.0f, 50.0f, -5.3f,  0.0f, 1.0f }, "" },
    { 9,  "Red Zeppelin", { 0.0f, 250.0f, 13.0f, u,    0.0f, 0.0f, 2.0f, 2.0f, 1.1f,  -3.6f, -0.1f, 3.4f, 70.0f,  2.4f, 4.0f, 35.0f, -5.1f,  0.0f, 1.0f }, "" },
    { 10, "Symbiotic",    { 0.0f, 99.0f,  5.0f,  u,    0.0f, 1.0f, 3.0f, 3.0f, 0.6f,  2.7f,  -1.5f, 1.9f, 80.5f,  2.0f, 0.9f, 50.5f, -2.3f,  0.0f, 1.0f }, "" },
    { 11, "D\xc3\xa4ngle", { 2.1f, 174.0f, 13.0f, 0.0f, 0.0f, 0.0f, 3.0f, 4.0f, 2.4f,  -4.5f, 2.1f,  4.5f, 100.0f, 3.8f, 0.0f, 50.0f, -6.0f,  0.0f, 1.0f }, "Dangle" },
    { 12, "Grind",        { 2.1f, 180.0f, 16.1f, 0.0f, 0.0f, 1.0f, 3.0f, 4.0f, 1.5f,  -3.0f, 1.6f,  2.1f, 100.0f, 3.7f, 0.0f, 54.5f, -6.0f,  0.0f, 1.0f }, "Grind" },
} };

/** The status-change time in nanoseconds: creation for a file the editor writes whole (a
    replaced preset is a new file). */
juce::int64 creationStamp (const juce::File& file)
{
   #if JUCE_LINUX
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return (juce::int64) info.st_ctim.tv_sec * 1000000000 + (juce::int64) info.st_ctim.tv_nsec;
    return 0;
   #else
    return file.getCreationTime().toMilliseconds() * 1000000;
   #endif
}

bool isParameterId (const juce::String& id)
{
    for (const auto& row : parameterTable)
        if (id == row.id)
            return true;
    return false;
}
}

const std::array<FactoryPreset, numFactoryPresets>& factoryPresets()
{
    return presets;
}

std::unique_ptr<juce::XmlElement> createFactoryPresetXml (int id)
{
    if (id < 1 || id > numFactoryPresets)
        return {};

    const auto& preset = presets[(size_t) id - 1];
    auto xml = std::make_unique<juce::XmlElement> ("PARAMETERS");
    for (int i = 0; i < numPresetParameters; ++i)
    {
        if (std::isnan (preset.values[(size_t) i]))
            continue;
        auto* param = xml->createNewChildElement ("PARAM");
        param->setAttribute ("id", parameterTable[i].id);
        param->setAttribute ("value", (double) preset.values[(size_t) i]);
    }
    return xml;
}

juce::File getPresetsFolder()
{
    auto folder = nimbral::productDocumentsFolder ("Glommet").getChildFile ("Presets");
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::String presetNameOf (const juce::File& presetFile)
{
    return presetFile.getFileNameWithoutExtension();
}

juce::Array<juce::File> listUserPresetFiles (const juce::File& folder)
{
    struct Entry
    {
        juce::File file;
        juce::int64 stamp;
    };
    std::vector<Entry> entries;

    if (folder.isDirectory())
    {
        for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*.xml", juce::File::findFiles))
        {
            entries.push_back ({ item.getFile(), creationStamp (item.getFile()) });
            if ((int) entries.size() >= maximumUserPresets)
                break;
        }
    }

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        if (a.stamp != b.stamp)
            return a.stamp < b.stamp;
        return a.file.getFileName() < b.file.getFileName();
    });

    juce::Array<juce::File> files;
    for (const auto& e : entries)
        files.add (e.file);
    return files;
}

bool isAcceptablePresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() && trimmed != "." && trimmed != ".." && ! name.containsAnyOf ("*/\\")
        && ! name.containsAnyOf (juce::String::charToString (0));
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maximumPresetBytes)
        return {};

    auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr)
        return {};

    // A value that is no finite number would reach the sound as NaN: the parameter keeps to
    // its default instead.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (isParameterId (param->getStringAttribute ("id")) && param->hasAttribute ("value"))
            if (! std::isfinite (param->getStringAttribute ("value").getDoubleValue())
                || param->getStringAttribute ("value").trim().isEmpty())
                param->removeAttribute ("value");

    return xml;
}

bool writePresetFile (const juce::XmlElement& preset, const juce::File& file)
{
    return preset.writeTo (file, {});
}
}
