/*
 * Keeps the factory presets as one table of plain values and derives from it both the saved state
 * of a preset and the lists of names shown by category. The table's row order carries meaning: the
 * first numInsertPresets rows are the Insert group and the rest are Send, and the position
 * returned by indexOf is the row number in the table. A row's values are positional, so a changed
 * field order in FactoryPreset means reordering every row.
 */
#include "products/murkvane/MurkvaneFactoryPresets.h"

#include "products/murkvane/MurkvaneParameters.h"

#include <algorithm>

namespace murkvane
{
namespace
{
// name, DarkBright, FarClose, RawSmoked, Preamp, Decay, Murk, Predelay, Level, Meat, Mix, Out,
// Pre/PostFilter, LowCutFreq, HighCutFreq
const std::vector<FactoryPreset> presetTable {
    { "Insert - Default",                             2, 1, 0, 1, 14.0f,  0.0f,  0,  7.6f, 2.6f,  51,  9.6f, 0, 105, 10.9f },
    { "Insert - A Touch Of Dirt",                     2, 0, 0, 0,  5.83f, 8.3f,  0,  2.5f, 0.0f,  45,  3.9f, 0, 133, 13.0f },
    { "Insert - Big, Tight and Warm",                 2, 1, 0, 0, 14.0f,  0.0f, 21,  2.5f, 1.4f,  57, 10.8f, 1,  99, 10.1f },
    { "Insert - Clean Airy Sulmere",                  0, 0, 0, 0,  9.57f, 0.0f,  0,  5.0f, 0.0f,  47,  8.1f, 0,  87,  9.3f },
    { "Insert - Filthy Drums",                        2, 0, 0, 1,  7.38f, 4.0f,  0,  2.5f, 1.9f, 100,  0.6f, 0, 110, 20.0f },
    { "Insert - Kick Fattener (play with Predelay)",  0, 0, 0, 0,  0.83f, 0.0f,  3,  5.5f, 0.0f,  37,  6.1f, 0,  20,  3.0f },
    { "Insert - Varnel clean drumverb",               2, 1, 0, 0,  5.67f, 0.0f, 10,  5.0f, 0.0f, 100,  9.6f, 0, 104, 20.0f },
    { "Insert - Sulmere Vocals Disgusting Lofi",      0, 1, 0, 0, 14.0f,  4.6f, 26,  5.0f, 0.9f, 100,  6.9f, 1, 229, 20.0f },
    { "Insert - Sick Kick (play with Predelay)",      1, 1, 0, 0,  0.4f,  0.0f,  3,  8.6f, 0.0f,  50,  3.3f, 0,  20,  3.7f },
    { "Insert - Slight Sulmere Ambience",             0, 0, 0, 1,  1.7f,  0.0f,  0,  7.5f, 0.0f,  37,  9.6f, 0, 111, 12.9f },
    { "Insert - Snare Fattness",                      1, 0, 0, 0, 13.28f, 0.0f,  0,  0.0f, 10.0f, 46,  7.5f, 0,  71, 20.0f },
    { "Send - Default",                               2, 1, 0, 1, 14.0f,  0.0f,  0,  7.6f, 2.6f, 100,  9.6f, 0, 105, 10.9f },
    { "Send - A Touch of Dirt",                       2, 0, 0, 0,  5.83f, 8.3f,  0,  2.5f, 0.0f, 100,  0.6f, 0, 133, 13.0f },
    { "Send - Big and Warm",                          2, 1, 0, 0, 14.0f,  0.0f, 21,  2.5f, 1.4f, 100, 10.8f, 1,  99, 10.1f },
    { "Send - Big Filthy Drums",                      2, 0, 0, 1,  8.99f, 9.6f,  0,  2.5f, 0.0f, 100,  0.6f, 0, 112, 14.3f },
    { "Send - Broken Snare Bomb",                     2, 1, 0, 0, 14.0f, 24.0f,  8,  5.3f, 0.0f, 100,  6.9f, 1,  79, 13.1f },
    { "Send - Distorted Next Door Land",              0, 1, 1, 0, 14.0f,  4.7f,  0,  5.5f, 5.1f, 100,  3.1f, 1, 207,  7.5f },
    { "Send - Invisible Dark Space",                  2, 0, 1, 0, 14.0f,  0.0f,  0,  7.7f, 0.9f,  43,  6.9f, 1,  88,  3.0f },
    { "Send - Kick Fattener (play with Predelay)",    0, 0, 0, 0,  0.83f, 0.0f,  0,  5.5f, 0.0f, 100,  9.6f, 0,  20,  3.0f },
    { "Send - Varnel Airy Clean Sulmere",             0, 0, 0, 0,  9.57f, 0.0f,  0,  5.0f, 0.0f, 100,  9.6f, 0,  68,  9.3f },
    { "Send - Varnel Clean Drumverb",                 2, 1, 0, 0,  5.67f, 0.0f, 10,  5.0f, 0.0f,  42,  9.6f, 0, 105, 20.0f },
    { "Send - Sulmere Vocals Clean",                  0, 1, 0, 0, 14.0f,  0.0f, 47,  5.0f, 1.5f, 100, 10.2f, 1, 100,  6.4f },
    { "Send - Snare Fattener",                        2, 0, 0, 0,  0.85f, 0.0f, 10,  0.7f, 4.0f,  52, 13.2f, 0,  20, 20.0f },
    { "Send - Snare Fattener 2",                      1, 0, 1, 0,  1.16f, 0.0f,  0,  6.8f, 0.0f,  51,  9.6f, 0,  49,  5.6f },
    { "Send - Vocal Sickness",                        2, 0, 0, 0,  0.15f, 4.7f,  0,  4.0f, 0.0f, 100,  6.9f, 1, 207, 20.0f },
    { "Send - Vocal Thickness",                       0, 0, 0, 1,  0.15f, 7.6f, 26,  0.0f, 10.0f, 100, 6.9f, 1, 108, 13.1f },
};
}

// Hands out the table itself, not a copy; it lives as long as the program, so callers may keep the
// reference.
const std::vector<FactoryPreset>& factoryPresetTable()
{
    return presetTable;
}

// The caller owns the returned tree. The fifteen parameters are listed by hand, so a new one has
// to be added here as well as to FactoryPreset and the table.
std::unique_ptr<juce::XmlElement> createFactoryPresetState (const FactoryPreset& p)
{
    namespace id = ParameterIDs;
    std::vector<std::pair<juce::String, float>> values {
        { id::bypass, 0.0f },          { id::darkBright, p.darkBright },       { id::farClose, p.farClose },
        { id::rawSmoked, p.rawSmoked }, { id::preamp, p.preamp },              { id::decay, p.decay },
        { id::murk, p.murk },          { id::predelay, p.predelay },           { id::level, p.level },
        { id::meat, p.meat },          { id::mix, p.mix },                     { id::out, p.out },
        { id::prePostFilter, p.prePostFilter }, { id::lowCutFreq, p.lowCutFreq }, { id::highCutFreq, p.highCutFreq },
    };
    // Sorting by ID makes the output independent of the order written above. The comparison is by
    // character code, so Bypass comes first, Pre/PostFilter comes before Preamp because '/' sorts
    // before letters, and RawSmoked is last.
    std::sort (values.begin(), values.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    auto root = std::make_unique<juce::XmlElement> ("PARAMETERS");
    root->setAttribute ("PresetName", p.name);

    for (const auto& [parameterID, value] : values)
    {
        // The root owns each child it creates, so the pointer is only borrowed here.
        auto* param = root->createNewChildElement ("PARAM");
        param->setAttribute ("id", parameterID);
        // Written in the parameter's own units, not scaled to 0 to 1: a LowCutFreq of 105 Hz is
        // stored as 105.
        param->setAttribute ("value", juce::String (value));
    }

    return root;
}

FactoryPresetList::FactoryPresetList()
{
    // The category comes from the row number alone, not from the prefix in the name: row 10 is the
    // last Insert preset and row 11, "Send - Default", the first Send one. Adding or removing an
    // Insert row without changing numInsertPresets would put a preset in the wrong list.
    for (size_t i = 0; i < presetTable.size(); ++i)
        (i < (size_t) numInsertPresets ? insertPresetNames : sendPresetNames).add (presetTable[i].name);
}

int FactoryPresetList::indexOf (const juce::String& presetName) const
{
    // The match is exact and case-sensitive, prefix included.
    if (const auto i = insertPresetNames.indexOf (presetName); i >= 0)
        return i;

    // Send positions follow the Insert ones: "Send - Default" is 0 in its own list and gives 11,
    // and "Send - Vocal Thickness" is 14 and gives 25.
    if (const auto i = sendPresetNames.indexOf (presetName); i >= 0)
        return numInsertPresets + i;

    return -1;
}
}
