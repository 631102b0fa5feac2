#pragma once

// Tessaro with every switch on and every effect amount up, as plain values by parameter ID: the
// heaviest settings a player reaches. The real-time check and the benchmark's worst-block rows
// both play it.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tessaro::test
{
inline const std::vector<std::pair<juce::String, float>> everySectionOn {
    { "monoOn", 1.0f }, { "inputGateOn", 1.0f }, { "inputHot", 1.0f }, { "preamp", 4.0f }, { "preamp5G2", 1.0f },
    { "screamOn", 1.0f }, { "screamAmount", 10.0f }, { "bruteOn", 1.0f }, { "bruteAmount", 10.0f },
    { "fuzzOn", 1.0f }, { "fuzzBrightOn", 1.0f }, { "fuzzAmount", 10.0f }, { "pushOn", 1.0f },
    { "pushAmount", 10.0f }, { "pushComp", 10.0f }, { "preampMix", 80.0f },
    { "flangerOn", 1.0f }, { "chorusOn", 1.0f }, { "phaserOn", 1.0f }, { "flangerMix", 100.0f },
    { "chorusMix", 100.0f }, { "phaserMix", 100.0f }, { "delayOn", 1.0f }, { "delayMode", 1.0f },
    { "delayType", 2.0f }, { "delayMix", 100.0f }, { "delayFeedback", 0.9f }, { "reverbOn", 1.0f },
    { "reverbMode", 1.0f }, { "reverbMix", 100.0f }, { "toneMatchingOn", 1.0f },
    { "outputBassCompOn", 1.0f }, { "outputLimiterOn", 1.0f }, { "tessaro", 100.0f }
};
}
