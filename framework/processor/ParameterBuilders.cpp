/*
 * Each call builds one JUCE parameter and appends it to the caller's list, which then owns it, so
 * call order is list order; nothing here checks for an ID already in the list.
 */
#include "framework/processor/ParameterBuilders.h"

namespace nimbral
{
void addFloatParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue)
{
    // The default is in the range's own units, not normalised: in a range of 20 to 20000, 1000
    // means 1000.
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 },
                                                                       name.replaceCharacter ('-', ' '),
                                                                       range, defaultValue));
}

void addBoolParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                       bool defaultValue)
{
    // Only the shown name is rewritten; the ID keeps its hyphens, so lookups must use it exactly
    // as passed.
    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 },
                                                                      name.replaceCharacter ('-', ' '),
                                                                      defaultValue));
}

void addChoiceParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                         const juce::StringArray& choices, int defaultIndex)
{
    // The default index counts from zero: with three choices, 2 picks the last.
    parameters.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 },
                                                                        name.replaceCharacter ('-', ' '),
                                                                        choices, defaultIndex));
}
}
