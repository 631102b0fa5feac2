#pragma once

// Mr Corvald's factory preset catalogue: seven banks of presets, each preset a complete state
// blob ("DA2!") made at build time by tools/corvald from the table in FactoryPresetTable.cpp.

#include <juce_core/juce_core.h>

#include <vector>

namespace pelmark
{
/** One parameter value of a preset, in the parameter's own units (a choice's index). */
struct PresetValue
{
    const char* id;
    double value;
};

/** What a preset's blob holds besides its values. */
enum class PresetStorage
{
    /** Every parameter but "stomp-on", "amp-on", "cab-on", "fx-on", "tuner-mute" and the
        two external switches ("cab-1-external-ir" is stored where the preset gives it). */
    usual,
    /** As usual, without "fx-reverb-size" and "cab-air" (made before those existed). */
    withoutSizeAndAir,
    /** Every parameter but "tuner-mute", plus "fx-reverb-side" and "tuner-fine-tune", IDs of
        the version they were made with that this layout does not have. */
    everything
};

/** The user cabinet response a preset brings for slot 1: the name stored with it and which
    of the generator's voicings it is. */
struct PresetResponse
{
    const char* name = nullptr;
    int voicing = -1;
};

/** One factory preset. The values apply in this order over the parameter defaults: the
    preset's style, then its own values. */
struct FactoryPreset
{
    int bank;                        // index into factoryBankNames
    const char* name;
    const char* style;               // a key of presetStyles
    PresetStorage storage;
    std::vector<PresetValue> values;
    PresetResponse response;
    bool carriesEditorWidth = false; // "lastUIWidth" 1664, which a preset load does not use
};

/** The bank names, in menu order. */
const juce::StringArray& factoryBankNames();

/** The 43 presets in catalogue order: bank 1 first, each bank in menu order. The ID of a
    preset is its index + 1. */
const std::vector<FactoryPreset>& factoryPresetTable();

/** The named sets of values that the presets start from. */
struct PresetStyle
{
    const char* key;
    std::vector<PresetValue> values;
};
const std::vector<PresetStyle>& presetStyles();

/** Every factory preset name, in catalogue order. */
juce::StringArray factoryPresetNameList();

/** The names of one bank, in menu order. */
juce::StringArray factoryPresetNamesOfBank (int bank);

/** 1..43 for a factory preset name (matched exactly, case included), 0 otherwise. */
int factoryPresetId (const juce::String& name);

constexpr int numFactoryPresets = 43;
constexpr int factoryEditorWidth = 1664;
inline constexpr const char* factoryResponseFolder = "C:\\";

/** The embedded state blob of a factory preset by ID (1..43), or nullptr with size 0. */
const char* factoryPresetBlob (int id, int& sizeInBytes);

/** The resource file name of preset ID's blob ("preset_07.bin"). */
juce::String factoryPresetFileName (int id);
}
