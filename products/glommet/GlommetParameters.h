#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Glommet's automatable parameters. The IDs are stored in hosts' projects and preset files:
// never rename one. Switches count as on when their raw value is not 0; "driveModel" and
// "iRValue" are used by their integer part.
namespace glommet
{
namespace ParameterIDs
{
inline constexpr const char* inputGain = "inputGain";
inline constexpr const char* splitFrequency = "splitFrequency";
inline constexpr const char* trebleGain = "trebleGain";
inline constexpr const char* hotDrive = "hotDrive";
inline constexpr const char* meltDrive = "meltDrive";
inline constexpr const char* bruteDrive = "bruteDrive";
inline constexpr const char* driveModel = "driveModel";
inline constexpr const char* iRValue = "iRValue";
inline constexpr const char* toneLow = "toneLow";
inline constexpr const char* toneMid = "toneMid";
inline constexpr const char* toneHigh = "toneHigh";
inline constexpr const char* glommetGain = "glommetGain";
inline constexpr const char* trebleMix = "trebleMix";
inline constexpr const char* bassGain = "bassGain";
inline constexpr const char* bassGrowl = "bassGrowl";
inline constexpr const char* blend = "blend";
inline constexpr const char* slam = "slam";
inline constexpr const char* outputLevel = "outputLevel";
inline constexpr const char* hQValue = "hQValue";
inline constexpr const char* tunerPitch = "tuner-pitch";
}

namespace ParameterNames
{
inline constexpr const char* inputGain = "Input Gain";
inline constexpr const char* splitFrequency = "Split Frequency";
inline constexpr const char* trebleGain = "Treble Gain";
inline constexpr const char* hotDrive = "Hot On/Off";
inline constexpr const char* meltDrive = "Melt On/Off";
inline constexpr const char* bruteDrive = "Brute On/Off";
inline constexpr const char* driveModel = "Drive model";
inline constexpr const char* iRValue = "IR";
inline constexpr const char* toneLow = "Tone Low";
inline constexpr const char* toneMid = "Tone Mid";
inline constexpr const char* toneHigh = "Tone High";
inline constexpr const char* glommetGain = "Glommet Gain";
inline constexpr const char* trebleMix = "Drive Mix";
inline constexpr const char* bassGain = "Bass Gain";
inline constexpr const char* bassGrowl = "Bass Growl";
inline constexpr const char* blend = "Blend";
inline constexpr const char* slam = "Slam Amount";
inline constexpr const char* outputLevel = "Output Level";
inline constexpr const char* hQValue = "HQ On/Off";
inline constexpr const char* tunerPitch = "Tuner Pitch";
}

/** One row of the parameter table. Continuous parameters are linear (skew 1) floats without
    a unit label; switches are booleans, off by default. */
struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum, maximum, step, defaultValue;
    /** The processor listens to it to mark the current preset modified. */
    bool marksPresetModified;
};

/** The 20 parameters in the order they are added to the layout. */
inline constexpr ParameterRow parameterTable[] {
    // id                        name                         switch  min    max    step  default listened
    { ParameterIDs::inputGain,      ParameterNames::inputGain,      false, -20.0f, 20.0f,  0.1f, 0.0f,   true },
    { ParameterIDs::splitFrequency, ParameterNames::splitFrequency, false, 0.0f,   800.0f, 1.0f, 200.0f, true },
    { ParameterIDs::trebleGain,     ParameterNames::trebleGain,     false, 0.0f,   20.0f,  0.1f, 1.0f,   true },
    { ParameterIDs::hotDrive,       ParameterNames::hotDrive,       true,  0.0f,   1.0f,   1.0f, 0.0f,   true },
    { ParameterIDs::meltDrive,      ParameterNames::meltDrive,      true,  0.0f,   1.0f,   1.0f, 0.0f,   true },
    { ParameterIDs::bruteDrive,     ParameterNames::bruteDrive,     true,  0.0f,   1.0f,   1.0f, 0.0f,   true },
    { ParameterIDs::driveModel,     ParameterNames::driveModel,     false, 1.0f,   4.0f,   1.0f, 1.0f,   true },
    { ParameterIDs::iRValue,        ParameterNames::iRValue,        false, 1.0f,   4.0f,   1.0f, 1.0f,   true },
    { ParameterIDs::toneLow,        ParameterNames::toneLow,        false, -8.0f,  8.0f,   0.1f, 0.0f,   true },
    { ParameterIDs::toneMid,        ParameterNames::toneMid,        false, -8.0f,  8.0f,   0.1f, 0.0f,   true },
    { ParameterIDs::toneHigh,       ParameterNames::toneHigh,       false, -8.0f,  8.0f,   0.1f, 0.0f,   true },
    { ParameterIDs::glommetGain,    ParameterNames::glommetGain,    false, 0.0f,   10.0f,  0.1f, 1.0f,   true },
    { ParameterIDs::trebleMix,      ParameterNames::trebleMix,      false, 0.0f,   100.0f, 0.5f, 100.0f, true },
    { ParameterIDs::bassGain,       ParameterNames::bassGain,       false, 0.0f,   10.0f,  0.1f, 0.0f,   true },
    { ParameterIDs::bassGrowl,      ParameterNames::bassGrowl,      false, 0.0f,   10.0f,  0.1f, 0.0f,   true },
    { ParameterIDs::blend,          ParameterNames::blend,          false, 0.0f,   100.0f, 0.5f, 50.0f,  true },
    { ParameterIDs::slam,           ParameterNames::slam,           false, -24.0f, 0.0f,   0.1f, 0.0f,   true },
    { ParameterIDs::outputLevel,    ParameterNames::outputLevel,    false, -48.0f, 0.0f,   0.1f, 0.0f,   true },
    { ParameterIDs::hQValue,        ParameterNames::hQValue,        true,  0.0f,   1.0f,   1.0f, 0.0f,   true },
    // The tuner window's reference slider; tuning is not a preset change.
    { ParameterIDs::tunerPitch,     ParameterNames::tunerPitch,     false, 370.0f, 520.0f, 1.0f, 440.0f, false },
};

inline constexpr int numParameters = (int) std::size (parameterTable);

/** The layout of the processor's parameter tree: the table's rows, in order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
