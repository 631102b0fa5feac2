/*
 * Turns the rows of parameterTable into the processor's parameter layout, so a parameter is added
 * or changed in the table.
 */
#include "products/glommet/GlommetParameters.h"

#include "framework/processor/ParameterBuilders.h"

namespace glommet
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    nimbral::ParameterList parameters;

    for (const auto& row : parameterTable)
    {
        // A switch uses only its default, where any value but 0 means on; minimum, maximum and
        // step are ignored.
        if (row.isSwitch)
            nimbral::addBoolParameter (parameters, row.id, row.name, row.defaultValue != 0.0f);
        else
            nimbral::addFloatParameter (parameters, row.id, row.name,
                                        { row.minimum, row.maximum, row.step }, row.defaultValue);
    }

    return { parameters.begin(), parameters.end() };
}
}
