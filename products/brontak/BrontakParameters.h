#pragma once

#include "framework/processor/ParameterBuilders.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Brontak's automatable parameters. The IDs are stored in hosts' projects, in preset files
// and in the MIDI map file: never rename one. Switches count as on above 0.5 of their raw
// value.
namespace brontak
{
namespace ParameterIDs
{
inline const juce::String inputGain { "inputGain" };
inline const juce::String octaverLowOn { "OctaverLowOn" };
inline const juce::String octaverHighOn { "OctaverHighOn" };
inline const juce::String octaverLowAmount { "OctaverLowAmount" };
inline const juce::String octaverHighAmount { "OctaverHighAmount" };
inline const juce::String bassMidSplitFreq { "BassMidSplitFreq" };
inline const juce::String midTrebleSplitFreq { "MidTrebleSplitFreq" };
inline const juce::String preampOn { "PreampOn" };
inline const juce::String preampModel { "PreampModel" };
inline const juce::String preampGain { "PreampGain" };
inline const juce::String preampHotDrive { "PreampHotDrive" };
inline const juce::String preampClean { "PreampClean" };
inline const juce::String toneStackOn { "ToneStackOn" };
inline const juce::String toneStackLow { "ToneStackLow" };
inline const juce::String toneStackLowMid { "ToneStackLowMid" };
inline const juce::String toneStackHighMid { "ToneStackHighMid" };
inline const juce::String toneStackHigh { "ToneStackHigh" };
inline const juce::String preampMix { "PreampMix" };
inline const juce::String bassPreampBypass { "BassPreampBypass" };
inline const juce::String trebleAmount { "TrebleAmount" };
inline const juce::String midAmount { "MidAmount" };
inline const juce::String bassAmount { "BassAmount" };
inline const juce::String gentle { "Gentle" };
inline const juce::String bright { "Bright" };
inline const juce::String brontakAmount { "BrontakAmount" };
inline const juce::String midMaximizer { "MidMaximizer" };
inline const juce::String bassMaximizer { "BassMaximizer" };
inline const juce::String midGrowl { "MidGrowl" };
inline const juce::String bassGrowl { "BassGrowl" };
inline const juce::String cabOn { "CabOn" };
inline const juce::String cabX { "CabX" };
inline const juce::String cabY { "CabY" };
inline const juce::String cabCustomIR { "CabCustomIR" };
inline const juce::String outputLimiterThreshold { "OutputLimiterThreshold" };
inline const juce::String outputLevel { "outputLevel" };
inline const juce::String mono { "mono" };
inline const juce::String tunerPitch { "tunerPitch" };

// Targets of the MIDI map that are preset actions rather than parameters.
inline const juce::String switchPresetPrevious { "switch_preset_previous" };
inline const juce::String switchPresetNext { "switch_preset_next" };
inline const juce::String setPresetPrefix { "set_preset_" };
}

namespace ParameterNames
{
inline const juce::String inputGain { "Input Gain" };
inline const juce::String octaverLowOn { "OctaverLow On" };
inline const juce::String octaverHighOn { "OctaverHigh On" };
inline const juce::String octaverLowAmount { "Octaver Low Amount" };
inline const juce::String octaverHighAmount { "Octaver High Amount" };
inline const juce::String bassMidSplitFreq { "Bass/Mid Crossover Freq" };
inline const juce::String midTrebleSplitFreq { "Mid/Treble Crossover Freq" };
inline const juce::String preampOn { "Preamp On" };
inline const juce::String preampModel { "Preamp Model" };
inline const juce::String preampGain { "Preamp Gain" };
inline const juce::String preampHotDrive { "Preamp Hot Drive" };
inline const juce::String preampClean { "Preamp Clean" };
inline const juce::String toneStackOn { "Tone Stack On" };
inline const juce::String toneStackLow { "Tone Stack Low" };
inline const juce::String toneStackLowMid { "Tone Stack Low Mid" };
inline const juce::String toneStackHighMid { "Tone Stack  High Mid" }; // two blanks: hosts show it so
inline const juce::String toneStackHigh { "Tone Stack High" };
inline const juce::String preampMix { "Preamp Mix" };
inline const juce::String bassPreampBypass { "Bass Preamp Bypass" };
inline const juce::String trebleAmount { "Treble Amount" };
inline const juce::String midAmount { "Mid Amount" };
inline const juce::String bassAmount { "Bass Amount" };
inline const juce::String gentle { "Gentle" };
inline const juce::String bright { "Bright" };
inline const juce::String brontakAmount { "Brontak Amount" };
inline const juce::String midMaximizer { "Mid Maximizer" };
inline const juce::String bassMaximizer { "Bass Maximizer" };
inline const juce::String midGrowl { "Mid Growl" };
inline const juce::String bassGrowl { "Bass Growl" };
inline const juce::String cabOn { "Cab On" };
inline const juce::String cabX { "Cab X" };
inline const juce::String cabY { "Cab Y" };
inline const juce::String cabCustomIR { "Cab Custom IR" };
inline const juce::String outputLimiterThreshold { "Output Limiter Threshold" };
inline const juce::String outputLevel { "Output Gain" };
inline const juce::String mono { "Mono" };
inline const juce::String tunerPitch { "Tuner Pitch" };
}

/** One row of the parameter table. Choices are listed in `choices`; floats use a linear
    range with the given step. */
struct ParameterRow
{
    enum class Kind { Float, Bool, Choice };

    const juce::String* id;
    const juce::String* name;
    Kind kind;
    float minimum = 0.0f, maximum = 1.0f, step = 0.0f, defaultValue = 0.0f;
    const char* const* choices = nullptr;
};

/** The 37 parameters in the order of the parameter tree and of the host's list. */
const std::vector<ParameterRow>& parameterTable();

using ParameterList = nimbral::ParameterList;

/** Appends an AudioParameterChoice (version hint 1, "-" in the name shown as a blank) that
    starts at its second entry, as every choice of this product does. */
void addChoiceParameter (ParameterList& parameters, const juce::String& id, const juce::String& name,
                         const juce::StringArray& choices);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Per-section ID lists, as the editor sections and the MIDI menus group them.
extern const juce::StringArray inputParameterIDs;
extern const juce::StringArray preampParameterIDs;
extern const juce::StringArray toneStackParameterIDs;
extern const juce::StringArray filterParameterIDs;
extern const juce::StringArray bandParameterIDs;
extern const juce::StringArray mixerParameterIDs;
extern const juce::StringArray cabParameterIDs;
extern const juce::StringArray outputParameterIDs;

/** The IDs the state-and-preset store listens to: the eight section lists in order (35 IDs).
    "mono" and "tunerPitch" are left out, so they never mark a preset as modified. */
juce::StringArray getAllParameterIDs();
}
