/*
 * Builds the host's parameter list by walking parameterTable in order, so a row's place in the
 * table is its place in the layout.
 */
#include "products/velmar/VelmarParameters.h"

#include "framework/processor/ParameterBuilders.h"

namespace velmar
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    nimbral::ParameterList list;

    for (const auto& row : parameterTable)
    {
        // A switch's float default counts as on from 0.5; the 0 of "on" starts it off.
        if (row.isSwitch)
            nimbral::addBoolParameter (list, row.id, row.name, row.defaultValue >= 0.5f);
        else
            nimbral::addFloatParameter (list, row.id, row.name,
                                        juce::NormalisableRange<float> (row.minimum, row.maximum, row.step, 1.0f),
                                        row.defaultValue);
    }

    return { list.begin(), list.end() };
}
}
