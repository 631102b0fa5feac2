#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace brontak
{
/** The eighteen factory presets in their four categories, and their embedded state blobs.
    One per process, held through juce::SharedResourcePointer (the first holder creates it,
    the last deletes it); read-only after construction, so any thread may read it. */
struct FactoryPresetList
{
    FactoryPresetList();

    const juce::String makerCategoryName { "Nimbral DSP" };
    const std::array<juce::String, 3> artistCategoryNames { { "Guest Artist 1", "Guest Artist 2", "Guest Artist 3" } };

    juce::StringArray makerPresetNames, artist1PresetNames, artist2PresetNames, artist3PresetNames;

    /** Every name, maker first, then artists 1 to 3, in list order. */
    juce::StringArray allPresetNames() const;

    /** The preset's embedded blob and its size, or nullptr (size 0) for a name that is not a
        factory preset. */
    const char* findBlob (const juce::String& presetName, int& sizeInBytes) const;
};
}
