/*
 * Describes the parameters in one table and builds the host's parameter layout from it row by row.
 * The list of IDs for the state store is written out separately in its own order, so a new
 * parameter needs both a row and an entry there.
 */
#include "products/murkvane/MurkvaneParameters.h"

#include "framework/processor/ParameterBuilders.h"

namespace murkvane
{
namespace
{
using Kind = ParameterRow::Kind;
namespace id = ParameterIDs;
namespace nm = ParameterNames;

// ID, name, kind, minimum, maximum, step, default (switches: 0 off, 1 on).
const std::vector<ParameterRow> table {
    { &id::bypass,        &nm::bypass,        Kind::Bool,    0.0f,   1.0f, 1.0f,   0.0f },
    { &id::darkBright,    &nm::darkBright,    Kind::Float,   0.0f,   2.0f, 1.0f,   2.0f },
    { &id::farClose,      &nm::farClose,      Kind::Float,   0.0f,   1.0f, 1.0f,   1.0f },
    { &id::rawSmoked,     &nm::rawSmoked,     Kind::Float,   0.0f,   1.0f, 1.0f,   0.0f },
    { &id::preamp,        &nm::preamp,        Kind::Float,   0.0f,   1.0f, 1.0f,   1.0f },
    { &id::decay,         &nm::decay,         Kind::Float,   0.15f, 14.0f, 0.01f, 14.0f },
    { &id::murk,          &nm::murk,          Kind::Float,   0.0f,  24.0f, 0.1f,   0.0f },
    { &id::predelay,      &nm::predelay,      Kind::Float,   0.0f, 200.0f, 1.0f,   0.0f },
    { &id::level,         &nm::level,         Kind::Float,   0.0f,  10.0f, 0.1f,   7.6f },
    { &id::meat,          &nm::meat,          Kind::Float,   0.0f,  10.0f, 0.1f,   2.6f },
    { &id::mix,           &nm::mix,           Kind::Float,   0.0f, 100.0f, 1.0f,  51.0f },
    { &id::out,           &nm::out,           Kind::Float, -24.0f,  24.0f, 0.1f,   9.6f },
    { &id::prePostFilter, &nm::prePostFilter, Kind::Bool,    0.0f,   1.0f, 1.0f,   0.0f },
    { &id::lowCutFreq,    &nm::lowCutFreq,    Kind::Float,  20.0f, 300.0f, 1.0f, 105.0f },
    { &id::highCutFreq,   &nm::highCutFreq,   Kind::Float,   3.0f,  20.0f, 0.1f,  10.89f },
};
}

// Rows point to the ID and name strings rather than copying them; those strings are globals, so
// the pointers stay valid while the program runs.
const std::vector<ParameterRow>& parameterTable()
{
    return table;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    nimbral::ParameterList list;

    for (const auto& row : table)
    {
        // A switch takes only its default from the row, on when above 0.5; its range and step go
        // unused. Preamp and the response selectors are Float rows, so their step of 1 does the
        // work of keeping them to whole positions.
        if (row.kind == Kind::Bool)
            nimbral::addBoolParameter (list, *row.id, *row.name, row.defaultValue > 0.5f);
        else
            nimbral::addFloatParameter (list, *row.id, *row.name, { row.minimum, row.maximum, row.step }, row.defaultValue);
    }

    return { list.begin(), list.end() };
}

// This order differs from the table's: FarClose comes before DarkBright, and Preamp is last
// instead of fifth.
juce::StringArray getAllParameterIDs()
{
    return { id::bypass, id::farClose, id::darkBright, id::rawSmoked, id::decay, id::murk, id::predelay,
             id::level, id::meat, id::prePostFilter, id::lowCutFreq, id::highCutFreq, id::mix, id::out,
             id::preamp };
}
}
