// The factory presets as data: a handful of amplifier voicings the presets start from, then
// per preset its bank, name and own values. Preamp models by "preamp": 0 the clean amp
// (BRIGHT), 1 the crunch amp (BOOST), 2 the scooped high-gain amp (HEADROOM), 3 the
// mid-forward lead amp (FIRE), 4 the British-style drive (BRIGHT). Cabinet slot entries
// 0..2 are the stock banks RHYTHM, CLEANS and LEADS.

#include "products/tessaro/editor/TessaroFactoryPresets.h"

#include "products/tessaro/processor/TessaroParameters.h"

#include <array>
#include <cmath>
#include <map>

namespace tessaro
{
namespace
{
using Values = std::vector<PresetValue>;

// A voicing need not be complete: a parameter that neither it nor the preset names gets its
// default in makeText. The presets built on this one leave preampOutputGain and eqOutGain as they
// are, so changing either shifts the level of them all.
const Values clean {
    { "preamp", 0 }, { "preampGain", 3.5 }, { "screamOn", 0 },
    { "inputGateThreshold", -68 }, { "inputGateRelease", 180 },
    { "eq1Gain", 1 }, { "eq2Gain", -2 }, { "eq4Gain", 1.5 },
    { "ir1ActiveNo", 1 }, { "ir2ActiveNo", 1 }, { "ir3ActiveNo", 1 }, { "ir4ActiveNo", 1 },
    { "irXValue", 0.5 }, { "irYValue", 0.5 }, { "presence", 4 }, { "resonance", 3 },
    // The clean amp and cabinets play far below the driven ones.
    { "preampOutputGain", 6 }, { "eqOutGain", 4 },
};

// The drive is switched off here, so a preset that wants it must set "screamOn" to 1 itself, as
// "Punchy Overdrive" and "OctaDown" do. No cabinet slots are named, which leaves them at their
// defaults; "Ambient Cleanish" moves only the first two to bank 1.
const Values crunch {
    { "preamp", 1 }, { "preampGain", 5 }, { "screamOn", 0 },
    { "inputGateThreshold", -60 }, { "formMid", 1.5 },
    { "eq2Gain", -2.5 }, { "eq3Gain", 1.5 }, { "eq3Frequency", 1200 },
    { "irXValue", 0.3 }, { "irYValue", 0.7 },
};

// Gives the drive's settings but not "screamOn", so whether the drive runs follows that
// parameter's default. "Modern Rhythm" uses this voicing without tightGate; the other presets
// built on it add tightGate, which replaces the gate, input filter and eq1Frequency values given
// here.
const Values modern {
    { "preamp", 2 }, { "preampGain", 6 },
    { "screamGain", 0.5 }, { "screamTone", 3 }, { "screamLevel", 14 },
    { "inputGateThreshold", -50 }, { "inputGateAttack", 15 }, { "inputGateRelease", 100 },
    { "inputFilter", 60 }, { "inputFilterSlope", 6 }, { "preampHighPassFilter", 60 }, { "preampLowPassFilter", 12000 },
    { "eq1Gain", 1.5 }, { "eq1Frequency", 100 }, { "eq2Gain", -3 }, { "eq2Frequency", 400 }, { "eq2Q", 1.5 },
    { "eq4Gain", -1.5 }, { "eq4Frequency", 7000 },
    { "outputBassCompOn", 1 }, { "outputBassCompLevel", -5 },
    { "irXValue", 0.15 }, { "irYValue", 0.5 },
};

// Delay and reverb are already on in this voicing, so a drier preset has to switch them off by
// name: "Gnar" sets "delayOn" to 0 and "FAT Rhythm" sets both "delayOn" and "reverbOn" to 0.
const Values lead {
    { "preamp", 3 }, { "preampGain", 6.5 },
    { "screamGain", 1.5 }, { "screamTone", 2 }, { "screamLevel", 13 },
    { "inputGateThreshold", -56 }, { "inputGateRelease", 160 },
    { "eq2Gain", -2 }, { "eq3Gain", 2 }, { "eq3Frequency", 900 }, { "eq4Gain", -1 }, { "eq4Frequency", 6500 },
    { "ir1ActiveNo", 2 }, { "ir2ActiveNo", 2 }, { "ir3ActiveNo", 2 }, { "ir4ActiveNo", 2 },
    { "irXValue", 0.6 }, { "irYValue", 0.4 },
    { "delayOn", 1 }, { "delayMode", 1 }, { "delayTime", 420 }, { "delayFeedback", 0.3 }, { "delayMix", 20 },
    { "reverbOn", 1 }, { "algorithmRevSize", 0.6 }, { "reverbMix", 18 },
};

// Leaves the cabinet slots at their defaults, like crunch, and keeps the drive off. "Rex" switches
// the drive on again, and "Jazz Breakup" moves all four slots to bank 1.
const Values british {
    { "preamp", 4 }, { "preampGain", 5 }, { "screamOn", 0 },
    { "inputGateThreshold", -62 },
    { "formLow", 1 }, { "formMid", 2 }, { "formHigh", 1 },
    { "eq1Gain", 1 }, { "eq2Gain", -1.5 },
    { "irXValue", 0.5 }, { "irYValue", 0.8 },
};

// Through the octaver into a warm drive: bass lines on a guitar.
const Values bass {
    { "tessaro", 100 }, { "preamp", 1 }, { "preampGain", 3 }, { "screamOn", 0 },
    { "inputFilter", 20 }, { "inputGateThreshold", -62 }, { "inputGateRelease", 120 },
    { "bruteOn", 1 }, { "bruteBass", 4 }, { "bruteTreble", -2 }, { "bruteLevel", 6 }, { "bruteAmount", 4 },
    { "formLow", 3 }, { "formHigh", -3 }, { "preampLowPassFilter", 8000 },
    { "eq1Gain", 3 }, { "eq1Frequency", 90 }, { "eq2Gain", -2 }, { "eq2Frequency", 350 },
    { "eq4Gain", -4 }, { "eq4Frequency", 5000 },
    { "presence", 0 }, { "resonance", 8 },
    { "outputBassCompOn", 1 }, { "outputBassCompLevel", -6 },
};

// Shared effect blocks.
const Values lushChorus {
    { "chorusOn", 1 }, { "chorusRate", 0.4 }, { "chorusDepth", 0.3 }, { "chorusFeedback", 0.2 }, { "chorusMix", 35 },
};
// These values belong to "delayMode" 1 with "delayTime". The presets that choose mode 0 give
// "echoTime", "echoFeedback" and "echoSpace" instead, and the one with "delayType" 1 gives
// "delaySlapbackTime".
const Values pingPong {
    { "delayOn", 1 }, { "delayMode", 1 }, { "delayType", 2 }, { "delayTime", 450 }, { "delayFeedback", 0.4 },
    { "delayMix", 25 },
};
// Placed after lead in a parts list, this raises the reverb size from 0.6 to 0.9 and the mix from
// 18 to 40. "Elevated" keeps that size but brings the mix down to 30 with its own value.
const Values hall {
    { "reverbOn", 1 }, { "reverbMode", 0 }, { "algorithmRevSize", 0.9 }, { "algorithmRevWidth", 1 },
    { "algorithmRevDamping", 0.4 }, { "reverbMix", 40 },
};
// Has to come after modern in a parts list, since both set the gate, the input filter and
// eq1Frequency and the later one wins. It also turns band 1 into a low cut (type 0); the eq1Gain
// of 1.5 from modern stays in the preset's text.
const Values tightGate {
    { "inputGateThreshold", -44 }, { "inputGateAttack", 10 }, { "inputGateRelease", 70 },
    { "inputFilter", 90 }, { "inputFilterSlope", 9 },
    { "eq1Type", 0 }, { "eq1Frequency", 90 }, { "eq1Q", 0.7 },
};

// Joins the parts in the order given and puts the preset's own values last. Repeated ids are kept
// in the list; they are resolved in makeText, where the last one counts. For "Ambient Lead" the
// delay time is thus 420 from lead, then 450 from pingPong, and finally its own 500.
FactoryPreset preset (int bank, const char* name, std::initializer_list<const Values*> parts, Values own = {})
{
    Values all;
    // The parts are pointers to the constants above, which must already be constructed. The table
    // is therefore built on the first call of factoryPresetTable, and that call must not come from
    // the static initialisation of another source file.
    for (const auto* part : parts)
        all.insert (all.end(), part->begin(), part->end());
    all.insert (all.end(), own.begin(), own.end());
    return { bank, name, std::move (all) };
}

/** The parameter's default as the parameter reports it: snapped to its step grid, and
    written as the table gives it (0.3, not 0.30000001192092896). */
double storedDefault (const ParameterSpec& spec)
{
    // Worked in double so that the final rounding can remove the float error.
    double v = spec.defaultValue;
    // Snaps to the nearest step counted from the start of the range, not from zero. With start 0
    // and step 0.05, a default of 0.33 is 6.6 steps, rounds to 7 and becomes 0.35. A step of 0
    // means no grid and also has to be kept out of the division.
    if (spec.kind == ParameterKind::floatParameter && spec.step > 0.0f)
        v = spec.start + spec.step * std::round ((v - spec.start) / spec.step);
    // A sync switch is written as 0 whatever default its table entry holds.
    if (spec.kind == ParameterKind::syncSwitchParameter)
        v = 0.0;
    // Six decimals are enough to drop the float's tail: 0.30000001192 times a million rounds to
    // 300000, which divides back to 0.3. A default smaller than half a millionth would become 0.
    return std::round (v * 1.0e6) / 1.0e6;
}

// Turns a preset into the XML text of a "PARAMETERS" tree with one "PARAM" child per parameter.
// Each child carries an id and a value, taken from the preset if it names the parameter and from
// storedDefault otherwise.
juce::String makeText (const FactoryPreset& p)
{
    std::map<juce::String, double> values;
    // Assigning by id lets later entries replace earlier ones. "Tight Chug" lists the gate
    // threshold three times, -50 from modern, -44 from tightGate and -40 of its own, and ends with
    // -40.
    for (const auto& v : p.values)
        values[v.id] = v.value;

    juce::ValueTree state ("PARAMETERS");
    // The loop follows the parameter table, not the preset, so each text has the same parameters
    // in the same order. It also means that a preset id which is not in the table has no effect
    // and raises no error, so new ids need to be spelled exactly as there.
    for (const auto& spec : parameterTable)
    {
        // Skipped even if a preset were to name it: the exclusion is checked before the preset's
        // values are looked up.
        if (isLeftOutOfFactoryPresets (spec.id))
            continue;
        const auto found = values.find (spec.id);
        juce::ValueTree param ("PARAM");
        // The null pointer is the undo manager: nothing here needs to be undoable.
        param.setProperty ("id", spec.id, nullptr);
        param.setProperty ("value", found != values.end() ? found->second : storedDefault (spec), nullptr);
        state.appendChild (param, nullptr);
    }
    // createXml gives null only for an invalid tree, and this one was created with a type name.
    return state.createXml()->toString();
}
}

// A preset's id is its position here plus 1, so inserting or moving an entry changes the ids of
// those behind it; the entry count must also agree with numFactoryPresets. Keep each bank's
// entries together, because firstFactoryPresetIdOfBank gives only where a bank starts. Names may
// repeat across banks: "Ambient Clean" is in banks 0 and 2.
const std::vector<FactoryPreset>& factoryPresetTable()
{
    // The output and equaliser-output levels bring every preset to about one loudness (near
    // -14 dB RMS for a plucked riff on the low strings), so stepping through them does not jump.
    static const std::vector<FactoryPreset> table {
        // NIMBRAL DSP
        preset (0, "Ambient Clean", { &clean, &lushChorus, &pingPong, &hall },
                { { "preamp1G2", 1 }, { "outputLevel", 5 } }),
        preset (0, "Crunchy Djent", { &modern, &tightGate },
                { { "preampGain", 5 }, { "screamGain", 0 }, { "screamTone", 4 }, { "eq3Gain", 2 },
                  { "eq3Frequency", 1800 },
                  { "outputBassCompLevel", -8 } }),
        preset (0, "Breaking Clean", { &clean },
                { { "preampGain", 6.5 }, { "preamp1G2", 1 }, { "reverbOn", 1 }, { "algorithmRevSize", 0.4 },
                  { "reverbMix", 20 } }),
        preset (0, "Punchy Overdrive", { &crunch },
                { { "preampGain", 4.5 }, { "screamOn", 1 }, { "screamGain", 3 }, { "screamTone", 3 },
                  { "screamAmount", 7 },
                  { "pushOn", 1 }, { "pushComp", 4 }, { "pushAmount", 2 }, { "outputLevel", -8 } }),
        preset (0, "Modern Rhythm", { &modern }, { { "outputLevel", 4 } }),
        preset (0, "Monstrous Rhythm", { &modern, &tightGate },
                { { "preampGain", 7.5 }, { "preamp3G2", 1 }, { "bruteOn", 1 }, { "bruteBass", 4 }, { "bruteLevel", 6 },
                  { "bruteAmount", 3 }, { "outputBassCompLevel", -8 }, { "outputLevel", 4 } }),
        preset (0, "Ambient Lead", { &lead, &pingPong, &hall },
                { { "delayTime", 500 }, { "delayFeedback", 0.5 }, { "delayMix", 30 }, { "algorithmRevSize", 0.8 },
                  { "reverbMix", 35 }, { "outputLevel", -7 } }),
        preset (0, "Tight Chug", { &modern, &tightGate },
                { { "preampGain", 6.5 }, { "inputFilter", 100 }, { "inputGateThreshold", -40 },
                  { "inputGateRelease", 60 },
                  { "eq1Frequency", 110 }, { "outputBassCompLevel", -10 }, { "outputLevel", 3 } }),
        preset (0, "Bass Line", { &bass }, { { "outputLevel", -10 } }),
        preset (0, "Glommet Bass", { &bass },
                { { "preamp", 4 }, { "preampGain", 4.5 }, { "bruteBass", 5 }, { "bruteLevel", 8 }, { "bruteAmount", 5 },
                  { "eq1Gain", 4 }, { "eq1Frequency", 100 }, { "eq4Gain", -5 }, { "eq4Frequency", 4500 },
                  { "outputLevel", -8 } }),
        preset (0, "OctaDown", { &crunch },
                { { "tessaro", 60 }, { "screamOn", 1 }, { "screamGain", 2 }, { "screamAmount", 6 },
                  { "inputFilter", 20 }, { "outputLevel", -8 } }),
        preset (0, "Crystal Rhythm", { &clean },
                { { "preampGain", 4 }, { "preamp1G2", 1 }, { "inputNormal", 0 }, { "inputHot", 1 }, { "chorusOn", 1 },
                  { "chorusMix", 20 }, { "eq4Gain", 2.5 }, { "pushOn", 1 }, { "pushComp", 5 }, { "pushAmount", 1 },
                  { "outputLevel", -2 } }),
        preset (0, "Divine Clean", { &clean, &lushChorus, &hall },
                { { "delayOn", 1 }, { "delayMode", 0 }, { "echoTime", 390 }, { "echoFeedback", 0.3 },
                  { "echoSpace", 0.5 },
                  { "delayMix", 22 }, { "algorithmRevSize", 0.7 }, { "reverbMix", 30 }, { "preamp1G2", 1 } }),
        preset (0, "Fuzzy Clean", { &clean },
                { { "fuzzOn", 1 }, { "fuzzGain", 6 }, { "fuzzAmount", 4 }, { "reverbOn", 1 },
                  { "algorithmRevSize", 0.5 },
                  { "reverbMix", 20 }, { "outputLevel", 6 } }),
        preset (0, "Gimme F#", { &modern, &tightGate },
                { { "preampGain", 7 }, { "inputFilter", 50 }, { "inputFilterSlope", 6 }, { "eq1Frequency", 60 },
                  { "eq2Frequency", 220 }, { "eq2Gain", -3.5 }, { "outputBassCompLevel", -9 }, { "outputLevel", 6 },
                  { "eqOutGain", 1 } }),
        preset (0, "I don't need tele", { &clean },
                { { "preampGain", 4.5 }, { "preamp1G2", 1 }, { "inputNormal", 0 }, { "inputHot", 1 },
                  { "pushOn", 1 }, { "pushComp", 6 }, { "pushAmount", 1.5 },
                  { "eq3Gain", 3 }, { "eq3Frequency", 2500 }, { "eq3Q", 0.8 },
                  { "delayOn", 1 }, { "delayMode", 1 }, { "delayType", 1 }, { "delaySlapbackTime", 110 },
                  { "delayMix", 25 }, { "outputLevel", -3 } }),

        // Guest bank 1
        preset (1, "Cutting Solo", { &lead },
                { { "preampGain", 7 }, { "preamp4G2", 1 }, { "eq3Gain", 3 }, { "eq3Frequency", 1200 },
                  { "outputLevel", 4 } }),
        preset (1, "Low Tuned", { &modern, &tightGate },
                { { "preampGain", 6.5 }, { "inputFilter", 40 }, { "inputFilterSlope", 6 }, { "eq1Frequency", 60 },
                  { "outputBassCompLevel", -6 }, { "inputGateThreshold", -48 }, { "outputLevel", 6 },
                  { "eqOutGain", 2 } }),
        preset (1, "Pripyat at Night", { &clean, &pingPong, &hall },
                { { "preampGain", 5 }, { "phaserOn", 1 }, { "phaserRate", 0.11 }, { "phaserDepth", 0.7 },
                  { "phaserMix", 40 },
                  { "delayTime", 700 }, { "delayFeedback", 0.6 }, { "delayMix", 30 }, { "algorithmRevSize", 1 },
                  { "reverbMix", 50 }, { "eq4Gain", -3 }, { "eq4Frequency", 5000 }, { "preamp1G2", 1 }, { "outputLevel", 5 } }),
        preset (1, "Tight Rhythm", { &modern, &tightGate },
                { { "preampGain", 5.5 }, { "inputGateThreshold", -42 }, { "outputLevel", 2 } }),

        // Guest bank 2
        preset (2, "Ambient Clean", { &clean, &hall },
                { { "phaserOn", 1 }, { "phaserRate", 0.21 }, { "phaserMix", 25 }, { "delayOn", 1 }, { "delayMode", 0 },
                  { "echoTime", 550 }, { "echoFeedback", 0.4 }, { "echoSpace", 0.6 }, { "delayMix", 25 },
                  { "reverbMix", 45 }, { "preamp1G2", 1 }, { "outputLevel", -1 } }),
        preset (2, "Gnar", { &lead },
                { { "preampGain", 8 }, { "screamGain", 6 }, { "screamAmount", 8 }, { "delayOn", 0 },
                  { "reverbMix", 12 },
                  { "outputBassCompOn", 1 }, { "outputBassCompLevel", -4 }, { "outputLevel", -12 } }),
        preset (2, "Shreddy Spaghetti", { &lead },
                { { "preampGain", 7 }, { "delayTime", 350 }, { "delayMix", 22 }, { "eq3Gain", 3 },
                  { "eq3Frequency", 1000 },
                  { "inputGateThreshold", -50 }, { "outputLevel", -10 } }),

        // Guest bank 3
        preset (3, "Clangy", { &clean },
                { { "preampGain", 5 }, { "preamp1G2", 1 }, { "inputNormal", 0 }, { "inputHot", 1 }, { "eq4Gain", 4 },
                  { "eq4Frequency", 5000 }, { "presence", 10 }, { "outputLevel", -4 } }),
        preset (3, "Debug", { &crunch },
                { { "preampGain", 6 }, { "flangerOn", 1 }, { "flangerTime", 4 }, { "flangerDepth", 0.5 },
                  { "flangerRate", 0.5 },
                  { "flangerFeedback", 0.6 }, { "flangerMix", 40 }, { "outputLevel", -6 } }),
        preset (3, "Elevated", { &lead, &hall },
                { { "preampGain", 6 }, { "delayTime", 480 }, { "delayFeedback", 0.4 }, { "delayMix", 25 },
                  { "reverbMix", 30 }, { "outputLevel", -8 } }),
        preset (3, "Endless", { &clean, &pingPong, &hall },
                { { "preampGain", 4.5 }, { "delayTime", 800 }, { "delayFeedback", 0.7 }, { "delayMix", 35 },
                  { "algorithmRevSize", 1 }, { "algorithmRevDamping", 0.2 }, { "reverbMix", 55 }, { "preamp1G2", 1 }, { "outputLevel", 2 } }),
        preset (3, "Reactor", { &modern, &tightGate },
                { { "preampGain", 8.5 }, { "preamp3G2", 1 }, { "bruteOn", 1 }, { "bruteBass", 3 }, { "bruteTreble", 2 },
                  { "bruteLevel", 8 }, { "bruteAmount", 3 }, { "outputBassCompLevel", -10 }, { "outputLevel", 4 } }),
        preset (3, "Rex", { &british },
                { { "preampGain", 6 }, { "screamOn", 1 }, { "screamGain", 2 }, { "screamAmount", 5 },
                  { "outputLevel", -2 } }),

        // Guest bank 4
        preset (4, "Ambient Cleanish", { &crunch, &lushChorus, &hall },
                { { "preampGain", 2.5 }, { "reverbMix", 35 }, { "ir1ActiveNo", 1 }, { "ir2ActiveNo", 1 },
                  { "outputLevel", -7 } }),
        preset (4, "FAT Rhythm", { &lead },
                { { "preampGain", 6 }, { "bruteOn", 1 }, { "bruteBass", 5 }, { "bruteLevel", 5 }, { "bruteAmount", 3 },
                  { "formLow", 3 }, { "delayOn", 0 }, { "reverbOn", 0 }, { "ir1ActiveNo", 0 }, { "ir2ActiveNo", 0 },
                  { "outputLevel", -12 } }),

        // Guest bank 5
        preset (5, "Epic Solo", { &lead, &hall },
                { { "preampGain", 7.5 }, { "preamp4G2", 1 }, { "delayTime", 480 }, { "delayFeedback", 0.4 },
                  { "delayMix", 25 },
                  { "algorithmRevSize", 0.7 }, { "reverbMix", 30 }, { "outputLevel", 6 } }),
        preset (5, "Fat n' Tight", { &modern, &tightGate },
                { { "preampGain", 6.5 }, { "bruteOn", 1 }, { "bruteBass", 3 }, { "bruteLevel", 4 },
                  { "bruteAmount", 2 },
                  { "outputBassCompLevel", -9 }, { "outputLevel", 2 } }),
        preset (5, "Jazz Breakup", { &british },
                { { "preampGain", 3 }, { "preampLowPassFilter", 6000 }, { "formHigh", -3 }, { "formLow", 2 },
                  { "ir1ActiveNo", 1 }, { "ir2ActiveNo", 1 }, { "ir3ActiveNo", 1 }, { "ir4ActiveNo", 1 },
                  { "reverbOn", 1 }, { "algorithmRevSize", 0.4 }, { "reverbMix", 18 }, { "outputLevel", 2 } }),
        preset (5, "Metallic Clean", { &clean },
                { { "preamp1G2", 1 }, { "flangerOn", 1 }, { "flangerTime", 2 }, { "flangerDepth", 0.3 },
                  { "flangerRate", 0.3 },
                  { "flangerFeedback", 0.5 }, { "flangerMix", 35 }, { "eq4Gain", 3 }, { "reverbOn", 1 },
                  { "reverbMix", 20 } }),
        preset (5, "Tight Lead", { &lead },
                { { "preampGain", 6.5 }, { "inputGateThreshold", -50 }, { "inputGateRelease", 90 },
                  { "delayTime", 380 },
                  { "delayMix", 18 }, { "outputBassCompOn", 1 }, { "outputBassCompLevel", -5 },
                  { "outputLevel", -9 } }),
    };
    // The table is a function-local static, so the reference stays valid and later calls do no
    // building.
    return table;
}

// Names the parameters about which a factory preset's text says nothing. makeText asks this for
// each table entry, so an id added here disappears from all the texts.
bool isLeftOutOfFactoryPresets (const juce::String& parameterID)
{
    return parameterID == "monoOn" || parameterID == "tuner-pitch";
}

// Names come in table order. As long as a bank's entries are adjacent, a name's index plus
// firstFactoryPresetIdOfBank is its preset id: in bank 2, "Gnar" has index 1 and the bank starts
// at 21, which gives 22. An unknown bank gives an empty list.
juce::StringArray factoryPresetNamesOfBank (int bank)
{
    juce::StringArray names;
    for (const auto& p : factoryPresetTable())
        if (p.bank == bank)
            names.add (p.name);
    return names;
}

// Ids start at 1, so the index found is raised by one. Bank 0 has 16 entries, which makes bank 1
// start at 17.
int firstFactoryPresetIdOfBank (int bank)
{
    const auto& table = factoryPresetTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].bank == bank)
            return (int) i + 1;
    // No preset has id 0, so it can stand for an unknown or empty bank; factoryPresetText answers
    // it with an empty string.
    return 0;
}

// Takes the 1-based id, not a table index. The returned reference points into static storage, so
// it stays valid after the call.
const juce::String& factoryPresetText (int id)
{
    // All the texts are made together on the first call, which therefore costs more than later
    // ones; those only index the array. The language makes this initialisation run once even if
    // several threads arrive together.
    static const std::array<juce::String, numFactoryPresets> texts = []
    {
        std::array<juce::String, numFactoryPresets> made;
        const auto& table = factoryPresetTable();
        // Catches a preset added or removed without changing numFactoryPresets, but only in builds
        // where jassert is active.
        jassert ((int) table.size() == numFactoryPresets);
        // Bounded by both sizes, so a mismatch never reads or writes past an end: a short table
        // leaves the last texts empty, and surplus presets get no text.
        for (size_t i = 0; i < made.size() && i < table.size(); ++i)
            made[i] = makeText (table[i]);
        return made;
    }();
    // Static because the function returns a reference; a local string would be gone by the time
    // the caller read it.
    static const juce::String none;
    // The range is checked before 1 is subtracted, so 0 and negative ids never turn into a huge
    // index.
    return (id >= 1 && id <= numFactoryPresets) ? texts[(size_t) (id - 1)] : none;
}
}
