#pragma once

// Checking a product's parameters against a table typed from its parameter list.

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbral::test
{
/** One parameter as the product's list gives it: a linear range with a step (switches:
    0 to 1, step 1; choices: 0 to the last index, step 1) and a plain default. */
struct ExpectedParameter
{
    enum Kind { Float, Bool, Choice };

    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
};

/** GoogleTest expectations that the parameter has the row's ID (version hint 1), name, kind,
    linear range with its step, and the row's default held to that step. */
void expectParameterMatches (const juce::AudioProcessorParameter& parameter, const ExpectedParameter& row);
}
