#pragma once

// Tessaro's parameter set. IDs, ranges and defaults are part of the stored state and preset
// format: a changed ID or range makes saved projects load differently.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace tessaro
{
enum class ParameterKind
{
    switchParameter,     // boolean, default in `defaultValue` (0 or 1)
    floatParameter,      // linear range start..end snapped to `step`
    frequencyParameter,  // 20 Hz .. 20 kHz over ten octaves (equaliser bands)
    syncSwitchParameter  // boolean, on inside a plug-in host, off in the standalone program
};

struct ParameterSpec
{
    ParameterKind kind;
    const char* id;
    const char* name;
    float start, end, step;
    float defaultValue;
};

constexpr int numParameters = 138;

/** Every parameter in the order the host and the parameter tree see them. */
extern const std::array<ParameterSpec, numParameters> parameterTable;

/** The equaliser's frequency range: v -> 20 x 2^(10 v), limited to 20 kHz. */
juce::NormalisableRange<float> makeFrequencyRange();

/** The layout handed to the parameter tree (state type "PARAMETERS"). The wrapper type
    decides the defaults of the two delay sync switches. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (juce::AudioProcessor::WrapperType wrapper);

/** The section titles the editor shows. (The factory preset banks are named with the
    preset list, factoryPresetBankNames.) */
namespace titles
{
    inline constexpr const char* input = "I N";
    inline constexpr const char* preamp = "P R E";
    inline constexpr const char* equaliser = "E Q";
    inline constexpr const char* product = "T E S S A R O";
    inline constexpr const char* timeEffects = "T I M E   F X";
    inline constexpr const char* modulationEffects = "M O D   F X";
    inline constexpr const char* powerAmpAndCabinet = "P W R  /  I R";
    inline constexpr const char* output = "O U T";
}
}
