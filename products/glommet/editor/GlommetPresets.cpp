/*
 * Turns rows of a constant table into the XML shape that user preset files also hold, and reads,
 * filters and writes those files through the framework's helpers, so both kinds reach a caller as
 * a PARAMETERS element. The table carries no parameter IDs of its own: column i is stored under
 * parameterTable[i].id, so a change to the order of either must be made in both. Rows are tied to
 * preset IDs in the same way, by position.
 */
#include "products/glommet/editor/GlommetPresets.h"

#include "framework/ui/state/UserFolders.h"
#include "products/glommet/GlommetParameters.h"

#include <cmath>
#include <limits>


namespace glommet
{
namespace
{
// NaN equals nothing, itself included, so an entry marked u has to be recognised with std::isnan
// and not with ==.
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
    // Checked before the cast to size_t below: an ID of 0 would otherwise wrap to a huge index.
    if (id < 1 || id > numFactoryPresets)
        return {};

    // The position picks the row, not its id field, so rows must stay in ID order without gaps: ID
    // 11 reads index 10.
    const auto& preset = presets[(size_t) id - 1];
    auto xml = std::make_unique<juce::XmlElement> ("PARAMETERS");
    for (int i = 0; i < numPresetParameters; ++i)
    {
        // Primal marks five of its 19 values with u, so its element holds 14 PARAM children.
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
    // The path is returned whether or not the creation succeeds.
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::String presetNameOf (const juce::File& presetFile)
{
    // Just the last extension goes: "Lead.v2.xml" gives "Lead.v2".
    return presetFile.getFileNameWithoutExtension();
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    // The loop below checks the IDs found in parameterTable and removes the value attribute, not
    // the PARAM child, so the iteration stays valid. Blank text needs its own test because it
    // converts to 0, which is finite.
    auto xml = nimbral::readPresetXml (file, maximumPresetBytes);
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
    return nimbral::writePresetText (file, preset.toString());
}
}
