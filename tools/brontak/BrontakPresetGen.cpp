// Writes Brontak's 18 factory presets as state blobs ("DA2!", the XML length, the XML, a
// zero): root PARAMETERS with the preset's name, the four user impulse-response attributes
// empty (no user response belongs to a factory preset) and one PARAM per parameter that the
// preset sets. A parameter a preset leaves open has no PARAM, so loading the preset gives it
// its default; "mono" is never set. The files are named factory_preset_01.bin to _18.bin in
// the order of the product's factory preset list (maker, then guest artists 1 to 3).
//
// Usage: brontak_presetgen <output folder>

#include "framework/ui/state/StateBlob.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// NaN marks a gap because every ordinary number may be a real setting: 0 is used throughout the
// tables and means "set to zero". NaN compares unequal even to itself, so a gap has to be found
// with std::isnan, never with ==.
constexpr double d = std::numeric_limits<double>::quiet_NaN(); // not set by the preset

// One group of parameters in columns. A value is tied to its parameter by column and to its preset
// by row, so inserting an id means inserting a value at the same place in every row.
struct Table
{
    std::vector<const char*> ids;
    std::vector<std::vector<double>> rows; // one per preset, in preset order
};

// Position is the only link between a name and its settings: entry n goes with row n of all three
// tables and with file number n + 1. Reordering the names alone would give presets each other's
// sound.
const char* const presetNames[] {
    "Bright Slapper", "Child of Corn", "Chill Bro", "Dystopia", "Heavy Monkey", "JungleWarm", "Royal Juice",
    "Stoned and Broke", "Tolmar Growly PickAttack", "Me Djenty Monkey King", "Slick Banana", "Groove Monster Munk",
    "Endless Sustain", "Fat Rock Picking", "Heavy Tube", "Make it a Preci", "Our last Page", "Surrender",
};
constexpr int numPresets = 18;

// "PreampModel" is the choice index (0 = "Preamp 1").
const Table inputAndPreamp {
    { "inputGain", "OctaverLowOn", "OctaverHighOn", "OctaverLowAmount", "OctaverHighAmount", "PreampOn", "PreampModel",
      "PreampGain", "PreampHotDrive", "PreampClean", "PreampMix", "BassPreampBypass" },
    {
        { d,    d, d, 0,   0,   1, 2, 3.3,  0, 1, 100, 1 },
        { 0,    d, d, 0,   0,   1, 2, 3,    0, 1, 100, 1 },
        { 0,    d, d, 0,   0,   1, 0, 2.5,  0, 1, 100, 1 },
        { 0,    d, d, 100, 100, 1, 1, 4.5,  0, 0, 100, 0 },
        { 0,    d, d, 0,   0,   1, 1, 5,    0, 0, 100, 1 },
        { -2.9, d, d, 0,   0,   1, 1, 2,    0, 1, 100, 0 },
        { 0,    d, d, 0,   100, 1, 1, 12,   0, 0, 100, 1 },
        { 0,    d, d, 0,   100, 1, 1, 9,    0, 0, 100, 1 },
        { -3,   d, d, 0,   0,   1, 1, 5,    0, 0, 70,  1 },
        { 3,    d, d, 0,   0,   1, 1, 17,   1, 0, 45,  1 },
        { 0,    d, d, 0,   0,   1, 0, 3.8,  1, 1, 55,  1 },
        { 0,    1, 1, 0,   0,   1, 2, 5.1,  0, 0, 100, 0 },
        { 0,    d, d, 0,   0,   1, 2, 7.4,  0, 1, 100, 1 },
        { 0,    d, d, 0,   0,   1, 2, 0,    1, 0, 19,  1 },
        { 0,    d, d, 0,   0,   1, 1, 6.9,  0, 0, 41,  1 },
        { 0,    d, d, 0,   0,   1, 0, 7.4,  0, 1, 100, 1 },
        { 0,    d, d, 0,   0,   1, 2, 3,    0, 1, 100, 1 },
        { 0,    d, d, 0,   0,   1, 1, 14.5, 0, 1, 100, 1 },
    }
};

// No gaps here, so every preset gets all ten parameters. In each row BassMidSplitFreq (150 to 289)
// stays below MidTrebleSplitFreq (700 to 1370).
const Table toneAndCrossovers {
    { "ToneStackOn", "ToneStackLow", "ToneStackLowMid", "ToneStackHighMid", "ToneStackHigh", "Gentle", "Bright",
      "BrontakAmount", "BassMidSplitFreq", "MidTrebleSplitFreq" },
    {
        { 1, 4.9, 2.3,  2.8,  10.4, 0, 1, 9,   200, 900 },
        { 1, 3.6, -12,  0.3,  12,   0, 1, 10,  200, 800 },
        { 1, 4.2, -2.8, -0.1, 3.2,  0, 1, 7.3, 200, 800 },
        { 1, 3.7, 4.9,  4.2,  10.7, 0, 1, 10,  150, 700 },
        { 1, 4.3, 8.3,  1.2,  12,   0, 1, 10,  180, 800 },
        { 1, 4.2, 5.4,  2.8,  4.4,  0, 1, 6.3, 200, 800 },
        { 1, 3.7, 3.6,  3.3,  5.4,  0, 1, 10,  200, 800 },
        { 1, 3.6, -5.4, 0.3,  12,   0, 1, 10,  200, 800 },
        { 1, 4.3, 8.3,  6,    12,   0, 1, 10,  180, 800 },
        { 1, 5.5, 9.2,  12,   12,   0, 1, 10,  200, 750 },
        { 1, 4.2, 4.4,  -3.1, 4.6,  1, 1, 7.3, 250, 1040 },
        { 1, 1.8, -3.5, 1.8,  7.3,  0, 0, 8.6, 210, 1370 },
        { 1, 3.6, 2.9,  3,    5.5,  0, 1, 3.1, 185, 1070 },
        { 1, 3.6, 0.1,  5.3,  5.5,  0, 1, 8.6, 229, 1020 },
        { 1, 3.6, 0.1,  5.3,  5.5,  0, 1, 8.6, 185, 1070 },
        { 1, 3.6, 2.1,  3.5,  5.5,  1, 0, 0,   289, 1070 },
        { 1, 3.6, 2.1,  3.5,  5.5,  0, 1, 10,  264, 1170 },
        { 1, 4.2, -2.8, 2.9,  3.2,  0, 1, 7.3, 200, 800 },
    }
};

// Only outputLevel has gaps, in rows 0, 2 and 5; a 0 in that column is still written as a value.
// CabX and CabY run from 0 to 1, and CabCustomIR is 0 in every row, in keeping with the blank
// response attributes that presetBlob writes.
const Table bandsCabinetAndOutput {
    { "BassGrowl", "BassMaximizer", "MidGrowl", "MidMaximizer", "BassAmount", "MidAmount", "TrebleAmount", "CabOn",
      "CabX", "CabY", "CabCustomIR", "OutputLimiterThreshold", "outputLevel" },
    {
        { 1.8, 2,   0,   0,   102, 109, 110, 1, 0.14, 0.52, 0, -2.1, d },
        { 0,   4,   0,   0,   100, 0,   150, 1, 0.29, 0.96, 0, -2,   4.9 },
        { 1,   2,   4,   4,   100, 80,  90,  1, 0.49, 1,    0, -5,   d },
        { 0,   3,   0,   0,   100, 80,  130, 1, 0.01, 0.5,  0, 0,    0 },
        { 0,   2.1, 0,   0,   113, 20,  120, 1, 0.49, 1,    0, 0,    0 },
        { 0,   1,   0,   3,   100, 60,  90,  1, 1,    0.5,  0, 0,    d },
        { 0,   2.4, 0,   0,   100, 90,  150, 1, 0.49, 1,    0, 0,    0 },
        { 0,   4,   0,   0,   100, 41,  100, 1, 0,    0.51, 0, -2,   0 },
        { 0,   2.1, 0,   2.4, 113, 129, 120, 1, 0.38, 0.67, 0, 0,    3.4 },
        { 0,   4.5, 1.6, 10,  100, 100, 110, 1, 0.33, 0.54, 0, 0,    0 },
        { 0,   10,  1.7, 3,   100, 150, 150, 1, 0.37, 0.61, 0, 0,    -1.3 },
        { 0,   0,   7,   1.3, 100, 110, 115, 1, 0.49, 0.23, 0, -16,  6.9 },
        { 1.4, 9.3, 4.9, 9.2, 16,  58,  34,  1, 0.53, 0.08, 0, -5.2, -8.7 },
        { 7.9, 5,   6.5, 3.3, 16,  0,   31,  1, 0.4,  0.39, 0, -5.2, -8.7 },
        { 1.8, 4.2, 9.4, 5.1, 33,  41,  31,  1, 0.53, 0.08, 0, -5.2, -8.7 },
        { 1.4, 6.5, 1.2, 3.4, 25,  15,  34,  1, 0.5,  0.64, 0, -2,   -7.6 },
        { 6.6, 4,   4,   3.4, 22,  49,  16,  1, 0.5,  0.64, 0, -2,   -1 },
        { 1,   2,   4,   4,   100, 80,  90,  1, 0.01, 0.56, 0, -5,   0 },
    }
};

// Appends one table's share of a preset to root. The row index is not checked here; main compares
// the row counts with numPresets before the first call.
void addParameters (juce::XmlElement& root, const Table& table, int preset)
{
    const auto& row = table.rows[(size_t) preset];
    // The loop below is bounded by the ids and indexes the row with the same i, so a row needs a
    // value or d for every column. jassert reports a mismatch in debug builds only.
    jassert (row.size() == table.ids.size());

    for (size_t i = 0; i < table.ids.size(); ++i)
    {
        if (std::isnan (row[i]))
            continue;

        // The new element belongs to root, which deletes it; the pointer is only borrowed to fill
        // it in. Switches and choice indices are stored as doubles like the rest.
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", table.ids[i]);
        param->setAttribute ("value", row[i]);
    }
}

// Builds one preset from its row in each table plus the fixed parts. Preset 0, for example, gets 9
// of 12, 10 of 10 and 12 of 13 table values, and with the tuner 32 PARAM elements.
juce::MemoryBlock presetBlob (int preset)
{
    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("PresetName", presetNames[preset]);
    root.setAttribute ("irNameID0", "");
    root.setAttribute ("irDirectoryID0", "");
    root.setAttribute ("irSampleRateID0", "");
    // JUCE's own base-64 form starts with the byte count and a dot, so an empty block becomes "0."
    // and can be decoded back to zero bytes.
    root.setAttribute ("irBufferID0", juce::MemoryBlock().toBase64Encoding());

    // No id occurs in two tables, so no parameter is written twice; a new column must keep it that
    // way.
    for (const auto* table : { &inputAndPreamp, &toneAndCrossovers, &bandsCabinetAndOutput })
        addParameters (root, *table, preset);

    // The same in all presets, hence not a table column, but laid out like the elements from
    // addParameters.
    auto* tuner = root.createNewChildElement ("PARAM");
    tuner->setAttribute ("id", "tunerPitch");
    tuner->setAttribute ("value", 440.0);

    return nimbral::StateBlob::write (root);
}
}

// The exit code tells the failures apart: 2 for a missing argument, 3 for the folder, 4 for a
// table with the wrong number of rows, 1 for a file that could not be written.
int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    // A relative argument is resolved against the working directory, while getChildFile takes an
    // absolute path as it is.
    const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    if (! outDir.createDirectory())
        return 3;

    // Checked before anything is written, so a row too many or too few leaves no files behind.
    for (const auto* table : { &inputAndPreamp, &toneAndCrossovers, &bandsCabinetAndOutput })
        if (table->rows.size() != (size_t) numPresets)
            return 4;

    for (int preset = 0; preset < numPresets; ++preset)
    {
        const auto blob = presetBlob (preset);
        // Numbers start at 1 and are padded to two digits: index 0 gives factory_preset_01.bin,
        // index 17 factory_preset_18.bin.
        const auto file = outDir.getChildFile ("factory_preset_" + juce::String (preset + 1).paddedLeft ('0', 2) + ".bin");
        // An existing file is replaced, so the tool can be run again on the same folder. A failure
        // stops the run, and the presets already written stay.
        if (! file.replaceWithData (blob.getData(), blob.getSize()))
            return 1;
    }

    return 0;
}
