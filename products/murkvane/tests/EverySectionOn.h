#pragma once

// Murkvane with every switch on and every effect amount up, as plain values by parameter ID: the
// heaviest settings a player reaches. The real-time check and the benchmark's worst-block rows
// both play it.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace murkvane::test
{
inline const std::vector<std::pair<juce::String, float>> everySectionOn {
    { "Preamp", 1.0f }, { "Murk", 24.0f }, { "Meat", 10.0f }, { "Mix", 100.0f }, { "Predelay", 200.0f },
    { "Level", 10.0f }, { "Pre/PostFilter", 1.0f }, { "RawSmoked", 1.0f }
};
}
