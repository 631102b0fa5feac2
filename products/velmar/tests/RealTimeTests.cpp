// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/velmar/VelmarAudioProcessor.h"
#include "tests/support/RealTimeChecks.h"

TEST (VelmarRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    // Every switch on and every effect amount up.
    options.everythingUp = {
        { "on", 1.0f }, { "drive", 20.0f }, { "eq-31", 12.0f }, { "eq-1k", 12.0f }, { "eq-16k", 12.0f }
    };
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<VelmarAudioProcessor&> (p).parameters; };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<VelmarAudioProcessor>(); }, options);
}
