#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace velmar
{
// Parameter IDs and display names. Hosts store automation and sessions under these IDs:
// never rename them.
inline constexpr const char* onParameterID       = "on";
inline constexpr const char* driveParameterID    = "drive";
inline constexpr const char* outLevelParameterID = "out-level";

inline constexpr const char* onParameterName       = "On";
inline constexpr const char* driveParameterName    = "Drive";
inline constexpr const char* outLevelParameterName = "Out Level";

inline constexpr int numBands = 10;

/** Band IDs and names in band order (31 Hz first); band i drives band i of the EQ. */
inline constexpr std::array<const char*, numBands> bandParameterIDs {
    "eq-31", "eq-63", "eq-125", "eq-250", "eq-500", "eq-1k", "eq-2k", "eq-4k", "eq-8k", "eq-16k"
};

inline constexpr std::array<const char*, numBands> bandParameterNames {
    "EQ 31 Hz", "EQ 63 Hz", "EQ 125 Hz", "EQ 250 Hz", "EQ 500 Hz",
    "EQ 1 kHz", "EQ 2 kHz", "EQ 4 kHz", "EQ 8 kHz", "EQ 16 kHz"
};

/** One row of the parameter table. Switches ignore the range fields. */
struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum, maximum, step, defaultValue;
};

inline constexpr float bandRangeDecibels = 12.0f;

/** Every parameter of the product, in the order the host lists them. */
inline constexpr std::array<ParameterRow, 3 + numBands> parameterTable { {
    { onParameterID,       onParameterName,       true,  0.0f,   1.0f, 1.0f, 0.0f },
    { driveParameterID,    driveParameterName,    false, 0.0f,  20.0f, 0.1f, 2.0f },
    { outLevelParameterID, outLevelParameterName, false, -48.0f, 6.0f, 0.1f, 0.0f },
    { bandParameterIDs[0], bandParameterNames[0], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[1], bandParameterNames[1], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[2], bandParameterNames[2], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[3], bandParameterNames[3], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[4], bandParameterNames[4], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[5], bandParameterNames[5], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[6], bandParameterNames[6], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[7], bandParameterNames[7], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[8], bandParameterNames[8], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
    { bandParameterIDs[9], bandParameterNames[9], false, -bandRangeDecibels, bandRangeDecibels, 0.1f, 0.0f },
} };

/** The thirteen parameters of the table, for the processor's parameter tree. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
