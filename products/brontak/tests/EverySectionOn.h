#pragma once

// Brontak with every switch on and every effect amount up, as plain values by parameter ID: the
// heaviest settings a player reaches. The real-time check and the benchmark's worst-block rows
// both play it.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace brontak::test
{
inline const std::vector<std::pair<juce::String, float>> everySectionOn {
    { "OctaverLowOn", 1.0f }, { "OctaverHighOn", 1.0f }, { "OctaverLowAmount", 100.0f },
    { "OctaverHighAmount", 100.0f }, { "PreampOn", 1.0f }, { "PreampClean", 0.0f }, { "PreampGain", 20.0f },
    { "PreampHotDrive", 1.0f }, { "ToneStackOn", 1.0f }, { "BassPreampBypass", 1.0f }, { "Gentle", 1.0f },
    { "Bright", 1.0f }, { "BrontakAmount", 10.0f }, { "MidMaximizer", 10.0f }, { "BassMaximizer", 10.0f },
    { "MidGrowl", 10.0f }, { "BassGrowl", 10.0f }, { "CabOn", 1.0f }, { "CabCustomIR", 1.0f },
    { "OutputLimiterThreshold", -24.0f }, { "mono", 1.0f }
};
}
