/*
 * Holds the preset names in four lists and finds a preset's embedded data by its position in their
 * concatenation. Order is therefore part of the lookup: inserting or moving a name shifts the blob
 * number of those after it.
 */
#include "products/brontak/FactoryPresetList.h"

#include <BrontakFactoryPresets.h>

namespace brontak
{
FactoryPresetList::FactoryPresetList()
    : makerPresetNames ({ "Bright Slapper", "Child of Corn", "Chill Bro", "Dystopia", "Heavy Monkey", "JungleWarm",
                          "Royal Juice", "Stoned and Broke" }),
      artist1PresetNames ({ "Tolmar Growly PickAttack", "Me Djenty Monkey King", "Slick Banana" }),
      artist2PresetNames ({ "Groove Monster Munk" }),
      artist3PresetNames ({ "Endless Sustain", "Fat Rock Picking", "Heavy Tube", "Make it a Preci", "Our last Page",
                            "Surrender" })
{
}

juce::StringArray FactoryPresetList::allPresetNames() const
{
    juce::StringArray names;
    for (const auto* list : { &makerPresetNames, &artist1PresetNames, &artist2PresetNames, &artist3PresetNames })
        names.addArray (*list);
    return names;
}

const char* FactoryPresetList::findBlob (const juce::String& presetName, int& sizeInBytes) const
{
    // Cleared first so that an unknown name reports size 0 along with the null pointer.
    sizeInBytes = 0;

    // The generator numbers the blobs in list order from 1.
    const int index = allPresetNames().indexOf (presetName);
    if (index < 0)
        return nullptr;

    // "Dystopia" is at index 3 and gives factory_preset_04_bin; "Slick Banana", third after the
    // eight maker names, is at index 10 and gives factory_preset_11_bin.
    const auto resource = "factory_preset_" + juce::String (index + 1).paddedLeft ('0', 2) + "_bin";
    return BrontakFactoryPresets::getNamedResource (resource.toRawUTF8(), sizeInBytes);
}
}
