#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nimbral
{
/** The parameters of a product layout before they become a ParameterLayout. */
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

/** Appends an AudioParameterFloat with version hint 1; every "-" of the stored name becomes a
    blank in the name hosts show ("Amp:-Channel" shows as "Amp: Channel"). */
void addFloatParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue);

/** Appends an AudioParameterBool the same way. */
void addBoolParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                       bool defaultValue);

/** Appends an AudioParameterChoice the same way; the stored value is the item's index. */
void addChoiceParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                         const juce::StringArray& choices, int defaultIndex);
}
