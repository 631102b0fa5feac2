#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// Murkvane's 26 factory presets: the values, the state each one stands for, and the list of
// their names that every store and browser of the process shares. The presets themselves are
// embedded as state blobs written from this table at build time (tools/murkvane).
namespace murkvane
{
/** One factory preset. Units as the parameters': Decay s, Predelay ms, Mix %, Out dB,
    LowCutFreq Hz, HighCutFreq kHz; switches and selectors as their positions. Bypass is off
    in every one. */
struct FactoryPreset
{
    const char* name;
    float darkBright, farClose, rawSmoked, preamp, decay, murk, predelay, level, meat, mix, out,
          prePostFilter, lowCutFreq, highCutFreq;
};

/** The presets in list order: 11 "Insert - ", then 15 "Send - ". */
const std::vector<FactoryPreset>& factoryPresetTable();

/** The state a preset stands for: root "PARAMETERS" with PresetName and one PARAM (id, value)
    per parameter, ordered by ID. */
std::unique_ptr<juce::XmlElement> createFactoryPresetState (const FactoryPreset&);

/** The names of the factory presets by category, one list per process (shared through
    juce::SharedResourcePointer by the stores and browsers alive). */
struct FactoryPresetList
{
    FactoryPresetList();

    /** Shown with each category in the browser. */
    const juce::String authorLabel { "Murkvane Factory" };
    juce::StringArray insertPresetNames, sendPresetNames;

    /** Position of the name in the list order (Insert, then Send), or -1. */
    int indexOf (const juce::String& presetName) const;

    static constexpr int numInsertPresets = 11;
    static constexpr int numSendPresets = 15;
};
}
