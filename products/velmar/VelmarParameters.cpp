#include "products/velmar/VelmarParameters.h"

#include "products/velmar/FrameworkInterim.h"

namespace velmar
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    interim::ParameterList list;

    for (const auto& row : parameterTable)
    {
        if (row.isSwitch)
            interim::addBoolParameter (list, row.id, row.name, row.defaultValue >= 0.5f);
        else
            interim::addFloatParameter (list, row.id, row.name,
                                        juce::NormalisableRange<float> (row.minimum, row.maximum, row.step, 1.0f),
                                        row.defaultValue);
    }

    return { list.begin(), list.end() };
}
}
