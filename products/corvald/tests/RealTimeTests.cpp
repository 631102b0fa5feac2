// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/corvald/processor/PelmarkAudioProcessor.h"
#include "tests/support/RealTimeChecks.h"

TEST (CorvaldRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    // Every switch on and every effect amount up.
    options.everythingUp = {
        { "mono-on", 1.0f }, { "gate-threshold", -40.0f }, { "stomp-on", 1.0f }, { "amp-on", 1.0f },
        { "cab-on", 1.0f }, { "fx-on", 1.0f }, { "overdrive-on", 1.0f }, { "overdrive-drive", 12.0f },
        { "transient-shaper-on", 1.0f }, { "transient-shaper-amount", 10.0f }, { "tc-on", 1.0f },
        { "power", 1.0f }, { "lead-high-gain", 1.0f }, { "lead-gain", 10.0f }, { "cab-1-on", 1.0f },
        { "cab-2-on", 1.0f }, { "cab-air", 10.0f }, { "fx-eq-on", 1.0f }, { "fx-limiter-on", 1.0f },
        { "fx-delay-on", 1.0f }, { "fx-delay-mix", 100.0f }, { "fx-delay-feedback", 0.9f },
        { "fx-reverb-on", 1.0f }, { "fx-reverb-mix", 100.0f }, { "fx-reverb-size", 10.0f }
    };
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<pelmark::PelmarkAudioProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<pelmark::PelmarkAudioProcessor>(); }, options);
}
