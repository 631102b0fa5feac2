#pragma once

// Velmar with every switch on and every effect amount up, as plain values by parameter ID: the
// heaviest settings a player reaches. The real-time check and the benchmark's worst-block rows
// both play it.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace velmar::test
{
inline const std::vector<std::pair<juce::String, float>> everySectionOn {
    { "on", 1.0f }, { "drive", 20.0f }, { "eq-31", 12.0f }, { "eq-1k", 12.0f }, { "eq-16k", 12.0f }
};
}
