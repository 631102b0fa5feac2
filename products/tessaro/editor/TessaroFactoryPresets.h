#pragma once

// Tessaro's 36 factory presets: a table of the values each one sets on top of the parameter
// defaults, from which the preset texts are made when first asked for.
//
// A preset text is what the parameter tree writes for its state: UTF-8 XML, root
// "PARAMETERS", one PARAM (id, value in the parameter's own units) per parameter in layout
// order. It leaves out the two settings of the player's rig, "monoOn" and "tuner-pitch"; the
// loader keeps the value of every parameter a preset does not store, so a factory preset
// never changes them. The echo and delay sync switches are stored off (times
// in ms), so a preset sounds the same inside a host and in the standalone program.
//
// Item IDs: 1..36 in table order; bank b's presets are contiguous.

#include <juce_core/juce_core.h>

#include <vector>

namespace tessaro
{
/** One parameter value of a preset, in the parameter's own units. */
struct PresetValue
{
    const char* id;
    double value;
};

struct FactoryPreset
{
    int bank;                          // 0..5, index into factoryPresetBankNames (views)
    const char* name;                  // as shown in the preset box
    std::vector<PresetValue> values;   // over the defaults; later entries win
};

constexpr int numFactoryPresets = 36;
constexpr int numFactoryBanks = 6;

/** The presets in item-ID order (ID = index + 1). */
const std::vector<FactoryPreset>& factoryPresetTable();

/** The names of one bank (0..5) in menu order; empty for another bank. */
juce::StringArray factoryPresetNamesOfBank (int bank);

/** The item ID of a bank's first preset (1, 17, 21, 24, 30, 32); 0 for another bank. */
int firstFactoryPresetIdOfBank (int bank);

/** The text of factory preset `id` (1..36), made on first use and kept; empty for any
    other ID. Every user of a factory preset's values (loading, the editor's snapshot) goes
    through this one mapping. Message thread. */
const juce::String& factoryPresetText (int id);

/** The parameters a factory text leaves out (the player's rig). */
bool isLeftOutOfFactoryPresets (const juce::String& parameterID);
}
