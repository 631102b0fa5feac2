#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Murkvane's fifteen automatable parameters. The IDs are stored in hosts' projects and in
// preset files: never rename one. Switches are on above 0.5 of their raw value; the
// impulse-response selectors are floats with a step of 1, so hosts set whole positions only.
namespace murkvane
{
namespace ParameterIDs
{
inline const juce::String bypass { "Bypass" };
inline const juce::String darkBright { "DarkBright" };
inline const juce::String farClose { "FarClose" };
inline const juce::String rawSmoked { "RawSmoked" };
inline const juce::String preamp { "Preamp" };
inline const juce::String decay { "Decay" };
inline const juce::String murk { "Murk" };
inline const juce::String predelay { "Predelay" };
inline const juce::String level { "Level" };
inline const juce::String meat { "Meat" };
inline const juce::String mix { "Mix" };
inline const juce::String out { "Out" };
inline const juce::String prePostFilter { "Pre/PostFilter" };
inline const juce::String lowCutFreq { "LowCutFreq" };
inline const juce::String highCutFreq { "HighCutFreq" };
}

namespace ParameterNames
{
inline const juce::String bypass { "Bypass" };
inline const juce::String darkBright { "Dark/Bright" };
inline const juce::String farClose { "Far/Close" };
inline const juce::String rawSmoked { "Raw/Smoked" };
inline const juce::String preamp { "Preamp" };
inline const juce::String decay { "Decay" };
inline const juce::String murk { "Murk" };
inline const juce::String predelay { "Predelay" };
inline const juce::String level { "Level" };
inline const juce::String meat { "Meat" };
inline const juce::String mix { "Mix" };
inline const juce::String out { "Out" };
inline const juce::String prePostFilter { "Pre/Post Filter" };
inline const juce::String lowCutFreq { "Low Cut Frequency" };
inline const juce::String highCutFreq { "High Cut Frequency" };
}

/** One row of the parameter table: a switch, or a float with a linear range and a step.
    Units: Decay seconds, Predelay milliseconds, Mix percent, Out dB, LowCutFreq Hz,
    HighCutFreq kHz; the rest are positions or 0 to 10 amounts. */
struct ParameterRow
{
    enum class Kind { Float, Bool };

    const juce::String* id;
    const juce::String* name;
    Kind kind;
    float minimum = 0.0f, maximum = 1.0f, step = 1.0f, defaultValue = 0.0f;
};

/** The parameters in the order of the parameter tree and of the host's list. */
const std::vector<ParameterRow>& parameterTable();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Every parameter ID in the order the state-and-preset store is given them. */
juce::StringArray getAllParameterIDs();
}
