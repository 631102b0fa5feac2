#pragma once

// Mr Corvald with every switch on and every effect amount up, as plain values by parameter ID: the
// heaviest settings a player reaches. The real-time check and the benchmark's worst-block rows
// both play it.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace corvaldtest
{
inline const std::vector<std::pair<juce::String, float>> everySectionOn {
    { "mono-on", 1.0f }, { "gate-threshold", -40.0f }, { "stomp-on", 1.0f }, { "amp-on", 1.0f },
    { "cab-on", 1.0f }, { "fx-on", 1.0f }, { "overdrive-on", 1.0f }, { "overdrive-drive", 12.0f },
    { "transient-shaper-on", 1.0f }, { "transient-shaper-amount", 10.0f }, { "tc-on", 1.0f },
    { "power", 1.0f }, { "lead-high-gain", 1.0f }, { "lead-gain", 10.0f }, { "cab-1-on", 1.0f },
    { "cab-2-on", 1.0f }, { "cab-air", 10.0f }, { "fx-eq-on", 1.0f }, { "fx-limiter-on", 1.0f },
    { "fx-delay-on", 1.0f }, { "fx-delay-mix", 100.0f }, { "fx-delay-feedback", 0.9f },
    { "fx-reverb-on", 1.0f }, { "fx-reverb-mix", 100.0f }, { "fx-reverb-size", 10.0f }
};
}
