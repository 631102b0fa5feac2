/*
 * Describes the parameters as one constant table and builds the host-facing objects from it:
 * createParameterLayout walks the rows in order and turns each into a float, switch or choice
 * parameter, so the row order is the order of the tree. The ID lists further down are kept by hand
 * and are not derived from the table, so a new parameter that presets should track needs both a
 * row and an entry in one list. Table and lists are built at start-up and stay constant
 * afterwards.
 */
#include "products/brontak/BrontakParameters.h"

namespace brontak
{
namespace
{
using Kind = ParameterRow::Kind;
namespace id = ParameterIDs;
namespace nm = ParameterNames;

// The closing nullptr is what ends the loop in choicesOf; without it the loop would read past the
// array.
const char* const preampModelChoices[] { "Preamp 1", "Preamp 2", "Preamp 3", nullptr };

// ID, name, kind, minimum, maximum, step, default. Switch defaults are 0 (off) or 1 (on);
// the choice default is its entry index.
const std::vector<ParameterRow> table {
    { &id::inputGain,              &nm::inputGain,              Kind::Float,  -20.0f,  20.0f, 0.1f,    0.0f },
    { &id::octaverLowOn,           &nm::octaverLowOn,           Kind::Bool,     0.0f,   1.0f, 1.0f,    1.0f },
    { &id::octaverHighOn,          &nm::octaverHighOn,          Kind::Bool,     0.0f,   1.0f, 1.0f,    1.0f },
    { &id::octaverLowAmount,       &nm::octaverLowAmount,       Kind::Float,    0.0f, 100.0f, 1.0f,    0.0f },
    { &id::octaverHighAmount,      &nm::octaverHighAmount,      Kind::Float,    0.0f, 100.0f, 1.0f,    0.0f },
    { &id::bassMidSplitFreq,       &nm::bassMidSplitFreq,       Kind::Float,   50.0f, 500.0f, 1.0f,  200.0f },
    { &id::midTrebleSplitFreq,     &nm::midTrebleSplitFreq,     Kind::Float,  700.0f, 1500.0f, 10.0f, 1000.0f },
    { &id::preampOn,               &nm::preampOn,               Kind::Bool,     0.0f,   1.0f, 1.0f,    1.0f },
    { &id::preampModel,            &nm::preampModel,            Kind::Choice,   0.0f,   2.0f, 1.0f,    1.0f, preampModelChoices },
    { &id::preampGain,             &nm::preampGain,             Kind::Float,    0.0f,  20.0f, 0.1f,    1.0f },
    { &id::preampHotDrive,         &nm::preampHotDrive,         Kind::Bool,     0.0f,   1.0f, 1.0f,    0.0f },
    { &id::preampClean,            &nm::preampClean,            Kind::Bool,     0.0f,   1.0f, 1.0f,    1.0f },
    { &id::toneStackOn,            &nm::toneStackOn,            Kind::Bool,     0.0f,   1.0f, 1.0f,    1.0f },
    { &id::toneStackLow,           &nm::toneStackLow,           Kind::Float,  -12.0f,  12.0f, 0.1f,    0.0f },
    { &id::toneStackLowMid,        &nm::toneStackLowMid,        Kind::Float,  -12.0f,  12.0f, 0.1f,    0.0f },
    { &id::toneStackHighMid,       &nm::toneStackHighMid,       Kind::Float,  -12.0f,  12.0f, 0.1f,    0.0f },
    { &id::toneStackHigh,          &nm::toneStackHigh,          Kind::Float,  -12.0f,  12.0f, 0.1f,    0.0f },
    { &id::preampMix,              &nm::preampMix,              Kind::Float,    0.0f, 100.0f, 1.0f,  100.0f },
    { &id::bassPreampBypass,       &nm::bassPreampBypass,       Kind::Bool,     0.0f,   1.0f, 1.0f,    0.0f },
    { &id::trebleAmount,           &nm::trebleAmount,           Kind::Float,    0.0f, 150.0f, 1.0f,  100.0f },
    { &id::midAmount,              &nm::midAmount,              Kind::Float,    0.0f, 150.0f, 1.0f,  100.0f },
    { &id::bassAmount,             &nm::bassAmount,             Kind::Float,    0.0f, 150.0f, 1.0f,  100.0f },
    { &id::gentle,                 &nm::gentle,                 Kind::Bool,     0.0f,   1.0f, 1.0f,    0.0f },
    { &id::bright,                 &nm::bright,                 Kind::Bool,     0.0f,   1.0f, 1.0f,    0.0f },
    { &id::brontakAmount,          &nm::brontakAmount,          Kind::Float,    0.0f,  10.0f, 0.1f,    0.0f },
    { &id::midMaximizer,           &nm::midMaximizer,           Kind::Float,    0.0f,  10.0f, 0.1f,    0.0f },
    { &id::bassMaximizer,          &nm::bassMaximizer,          Kind::Float,    0.0f,  10.0f, 0.1f,    0.0f },
    { &id::midGrowl,               &nm::midGrowl,               Kind::Float,    0.0f,  10.0f, 0.1f,    0.0f },
    { &id::bassGrowl,              &nm::bassGrowl,              Kind::Float,    0.0f,  10.0f, 0.1f,    0.0f },
    { &id::cabOn,                  &nm::cabOn,                  Kind::Bool,     0.0f,   1.0f, 1.0f,    1.0f },
    { &id::cabX,                   &nm::cabX,                   Kind::Float,    0.0f,   1.0f, 0.01f,   0.5f },
    { &id::cabY,                   &nm::cabY,                   Kind::Float,    0.0f,   1.0f, 0.01f,   0.5f },
    { &id::cabCustomIR,            &nm::cabCustomIR,            Kind::Bool,     0.0f,   1.0f, 1.0f,    0.0f },
    { &id::outputLimiterThreshold, &nm::outputLimiterThreshold, Kind::Float,  -24.0f,   0.0f, 0.1f,    0.0f },
    { &id::outputLevel,            &nm::outputLevel,            Kind::Float,  -48.0f,  10.0f, 0.1f,    0.0f },
    { &id::mono,                   &nm::mono,                   Kind::Bool,     0.0f,   1.0f, 1.0f,    0.0f },
    { &id::tunerPitch,             &nm::tunerPitch,             Kind::Float,  370.0f, 520.0f, 1.0f,  440.0f },
};

// Collects the entries up to the terminating nullptr. A row without choices has a null pointer
// here and gives an empty list, since the first test stops the loop before anything is
// dereferenced.
juce::StringArray choicesOf (const ParameterRow& row)
{
    juce::StringArray choices;
    for (auto* c = row.choices; c != nullptr && *c != nullptr; ++c)
        choices.add (*c);
    return choices;
}

// Applied to choice parameters alone; the float and switch rows pass their names on unchanged.
// Only the shown name is affected, never the ID.
juce::String displayName (const juce::String& name)
{
    return name.replaceCharacter ('-', ' ');
}

}

// Hands out the table itself, not a copy, so the reference stays valid while the program runs. The
// rows hold addresses of the strings in ParameterIDs and ParameterNames, which live equally long.
const std::vector<ParameterRow>& parameterTable()
{
    return table;
}

void addChoiceParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                         const juce::StringArray& choices)
{
    parameters.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 },
                                                                        displayName (name), choices, 1));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    ParameterList parameters;

    for (const auto& row : table)
    {
        // There is no default case: a new Kind without a case of its own would compile but add no
        // parameter for its rows.
        switch (row.kind)
        {
            case Kind::Float:
                // The step sets the resolution of the range: midTrebleSplitFreq, from 700 to 1500
                // in steps of 10, has 81 positions.
                nimbral::addFloatParameter (parameters, *row.id, *row.name,
                                   { row.minimum, row.maximum, row.step }, row.defaultValue);
                break;
            case Kind::Bool:
                nimbral::addBoolParameter (parameters, *row.id, *row.name, row.defaultValue > 0.5f);
                break;
            case Kind::Choice:
                addChoiceParameter (parameters, *row.id, *row.name, choicesOf (row));
                break;
        }
    }

    // The layout moves the parameters out of the local list and becomes their owner. Each call
    // therefore builds a fresh set, and the local list is left with empty pointers.
    return { parameters.begin(), parameters.end() };
}

// The IDs are inline variables defined earlier in the included header, so they are constructed
// before these lists copy them. A global object in another source file has no such guarantee and
// must not read the lists from its constructor. The extern declarations in the header make these
// const arrays visible to other files; without them they would be local to this one.
const juce::StringArray inputParameterIDs { id::inputGain, id::octaverHighAmount, id::octaverLowAmount,
                                            id::bassMidSplitFreq, id::midTrebleSplitFreq,
                                            id::octaverLowOn, id::octaverHighOn };
const juce::StringArray preampParameterIDs { id::preampOn, id::preampModel, id::preampHotDrive,
                                             id::preampClean, id::preampGain, id::preampMix };
const juce::StringArray toneStackParameterIDs { id::toneStackOn, id::toneStackLow, id::toneStackLowMid,
                                                id::toneStackHighMid, id::toneStackHigh };
const juce::StringArray filterParameterIDs { id::gentle, id::bright, id::brontakAmount };
const juce::StringArray bandParameterIDs { id::midMaximizer, id::bassMaximizer, id::midGrowl, id::bassGrowl,
                                           id::bassPreampBypass };
const juce::StringArray mixerParameterIDs { id::trebleAmount, id::midAmount, id::bassAmount };
const juce::StringArray cabParameterIDs { id::cabOn, id::cabX, id::cabY, id::cabCustomIR };
const juce::StringArray outputParameterIDs { id::outputLimiterThreshold, id::outputLevel };

// Joins the lists section by section, 7 + 6 + 5 + 3 + 5 + 3 + 4 + 2 = 35 IDs, so the order differs
// from that of the table. addArray does not filter duplicates: an ID entered in two sections would
// appear twice. The loop goes over pointers so that the lists are not copied first.
juce::StringArray getAllParameterIDs()
{
    juce::StringArray all;
    for (auto* list : { &inputParameterIDs, &preampParameterIDs, &toneStackParameterIDs, &filterParameterIDs,
                        &bandParameterIDs, &mixerParameterIDs, &cabParameterIDs, &outputParameterIDs })
        all.addArray (*list);
    return all;
}
}
