#pragma once

// Glommet with every switch on and every effect amount up, as plain values by parameter ID: the
// heaviest settings a player reaches. The real-time check and the benchmark's worst-block rows
// both play it.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace glommet::test
{
inline const std::vector<std::pair<juce::String, float>> everySectionOn {
    { "hotDrive", 1.0f }, { "meltDrive", 1.0f }, { "bruteDrive", 1.0f }, { "driveModel", 4.0f },
    { "glommetGain", 10.0f }, { "trebleGain", 20.0f }, { "bassGain", 10.0f }, { "bassGrowl", 10.0f },
    { "slam", -24.0f }, { "hQValue", 1.0f }
};
}
