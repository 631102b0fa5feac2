// Mr Corvald's factory presets: one state blob ("DA2!") per preset of the catalogue table
// (products/corvald/presets), named by its ID ("preset_07.bin"), and the cabinet responses
// that eight of them bring for slot 1.
//
// A blob holds root PARAMETERS with PresetName, one PARAM (id, value in the parameter's own
// units) per stored parameter in layout order, and where the preset says so the slot-1 user
// response (name, folder "C:\", a base-64 16-bit mono 44100 Hz WAV) and lastUIWidth. Values
// are the parameter defaults, then the preset's style, then its own values; a value outside
// its parameter's range, an unknown ID or style fails the generator, and with it the build.

#include "framework/ui/state/StateBlob.h"
#include "products/corvald/presets/FactoryPresets.h"
#include "products/corvald/processor/PelmarkParameters.h"
#include "tools/corvald/CorvaldCabinetVoice.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <map>

namespace
{
using namespace nimbral::irgen;
using namespace pelmark;

/** The presets' own cabinet responses, by voicing index: a stock-style placement plus the
    equalisation their names promise. */
struct ResponseVoicing
{
    bool cab412;
    const char* mic;
    const char* speaker;
    double position, distance;
    double lowShelfDb, midHz, midDb, highShelfHz, highShelfDb;
};

const ResponseVoicing responseVoicings[] = {
    { true,  "MIC1", "SPK2", 0.25, 0.1,  2.0, 500.0, -3.0, 7000.0, -2.0 },   // Halvorn: tight chug
    { true,  "MIC1", "SPK2", 0.30, 0.15, 0.0, 900.0,  3.0, 6000.0, -1.0 },   // Halvorn: vocal mids
    { true,  "MIC3", "SPK2", 0.50, 0.2,  1.0, 700.0,  1.5, 4000.0, -3.0 },   // Halvorn: warm lead
    { true,  "MIC3", "SPK3", 0.60, 0.5,  3.0, 1200.0, -1.0, 3000.0, -4.0 },  // Drones412EQ
    { true,  "MIC1", "SPK4", 0.35, 0.1,  0.0, 800.0,  2.5, 3000.0, -2.0 },   // Drive412EQ
    { true,  "MIC4", "SPK5", 0.30, 0.3, -1.0, 400.0, -2.0, 6000.0,  2.0 },   // Clean412EQ
    { false, "MIC2", "SPK3", 0.45, 0.2,  1.0, 250.0,  3.0, 5000.0, -3.0 },   // SingleCoil Single Life
    { true,  "MIC4", "SPK4", 0.20, 0.4,  0.0, 300.0, -1.5, 5000.0,  3.0 },   // Clean412EQ2
};

constexpr int responseLength = 2048;

bool fail (const juce::String& message)
{
    std::cerr << "corvald_presetgen: " << message << std::endl;
    return false;
}

Samples presetResponse (const ResponseVoicing& v, int index)
{
    corvaldgen::Placement place;
    place.position = v.position;
    place.distance = v.distance;
    place.length = responseLength;
    auto s = corvaldgen::cabinetResponse (corvaldgen::boxVoice (v.cab412), corvaldgen::speakerVoice (v.speaker),
                                          corvaldgen::microphoneVoice (v.mic), place, 0x51a7u + (uint32_t) index);
    if (v.lowShelfDb != 0.0)
        lowShelf (s, corvaldgen::rate, 150.0, 0.7071, v.lowShelfDb);
    peak (s, corvaldgen::rate, v.midHz, 0.9, v.midDb);
    highShelf (s, corvaldgen::rate, v.highShelfHz, 0.7071, v.highShelfDb);
    normalisePeak (s, 0.9f);
    return s;
}

const ParameterSpec* specOf (const juce::String& id)
{
    for (const auto& row : parameterTable)
        if (id == row.id)
            return &row;
    return nullptr;
}

bool inRange (const ParameterSpec& row, double value)
{
    if (row.kind == ParameterKind::choiceParameter)
        return value >= 0.0 && value <= getChoiceItems (row.choices).size() - 1 && value == (int) value;
    if (row.kind == ParameterKind::switchParameter)
        return value == 0.0 || value == 1.0;
    return value >= row.start && value <= row.end;
}

bool apply (std::map<juce::String, double>& values, const std::vector<PresetValue>& list, const juce::String& where)
{
    for (const auto& v : list)
    {
        const auto* row = specOf (v.id);
        if (row == nullptr)
            return fail (where + ": unknown parameter " + v.id);
        if (! inRange (*row, v.value))
            return fail (where + ": " + v.id + " out of range");
        values[v.id] = v.value;
    }
    return true;
}

bool isStored (const FactoryPreset& p, const char* id)
{
    if (std::strcmp (id, ids::tunerMute) == 0)
        return false;
    if (std::strcmp (id, ids::cab1ExternalIR) == 0)
    {
        for (const auto& v : p.values)
            if (std::strcmp (v.id, ids::cab1ExternalIR) == 0)
                return true;
        return p.storage == PresetStorage::everything;
    }
    if (p.storage == PresetStorage::everything)
        return true;

    for (const auto* left : { ids::stompOn, ids::ampOn, ids::cabOn, ids::fxOn, ids::cab2ExternalIR })
        if (std::strcmp (id, left) == 0)
            return false;
    if (p.storage == PresetStorage::withoutSizeAndAir)
        return std::strcmp (id, ids::fxReverbSize) != 0 && std::strcmp (id, ids::cabAir) != 0;
    return true;
}

bool writePreset (const juce::File& outDir, const FactoryPreset& p, int id)
{
    std::map<juce::String, double> values;
    // The defaults as they are written in the parameter table (7.3, not 7.300000190734863).
    for (const auto& row : parameterTable)
        values[row.id] = std::round ((double) row.defaultValue * 1.0e6) / 1.0e6;

    const PresetStyle* style = nullptr;
    for (const auto& s : presetStyles())
        if (std::strcmp (s.key, p.style) == 0)
            style = &s;
    if (style == nullptr)
        return fail (juce::String (p.name) + ": unknown style " + p.style);

    if (! apply (values, style->values, p.style) || ! apply (values, p.values, p.name))
        return false;

    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("PresetName", p.name);

    for (const auto& row : parameterTable)
    {
        if (! isStored (p, row.id))
            continue;
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", row.id);
        param->setAttribute ("value", values[row.id]);
    }

    if (p.storage == PresetStorage::everything)
    {
        for (const auto& [unknownId, value] : { std::pair { "fx-reverb-side", 0.5 }, std::pair { "tuner-fine-tune", 440.0 } })
        {
            auto* param = root.createNewChildElement ("PARAM");
            param->setAttribute ("id", unknownId);
            param->setAttribute ("value", value);
        }
    }

    if (p.response.name != nullptr)
    {
        if (p.response.voicing < 0 || p.response.voicing >= (int) std::size (responseVoicings))
            return fail (juce::String (p.name) + ": unknown response voicing");
        const auto wav = wavBytes ({ presetResponse (responseVoicings[p.response.voicing], p.response.voicing) });
        root.setAttribute ("externalIRName1", p.response.name);
        root.setAttribute ("externalIRDirectory1", factoryResponseFolder);
        root.setAttribute ("externalCab1Buffer", juceBase64 (wav));
    }

    if (p.carriesEditorWidth)
        root.setAttribute ("lastUIWidth", factoryEditorWidth);

    const auto blob = nimbral::StateBlob::write (root);
    return outDir.getChildFile (factoryPresetFileName (id)).replaceWithData (blob.getData(), blob.getSize());
}
}

int main (int argc, char** argv)
{
    return runGenerator (argc, argv, [] (const juce::File& outDir)
    {
        const auto& table = factoryPresetTable();
        if ((int) table.size() != numFactoryPresets)
            return fail ("the catalogue must hold " + juce::String (numFactoryPresets) + " presets");

        for (size_t i = 0; i < table.size(); ++i)
            if (! writePreset (outDir, table[i], (int) i + 1))
                return false;
        return true;
    });
}
