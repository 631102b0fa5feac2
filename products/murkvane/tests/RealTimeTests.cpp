// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/murkvane/BrackwellProcessor.h"
#include "tests/support/RealTimeChecks.h"

TEST (MurkvaneRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    // Every switch on and every effect amount up.
    options.everythingUp = {
        { "Preamp", 1.0f }, { "Murk", 24.0f }, { "Meat", 10.0f }, { "Mix", 100.0f }, { "Predelay", 200.0f },
        { "Level", 10.0f }, { "Pre/PostFilter", 1.0f }, { "RawSmoked", 1.0f }
    };
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<murkvane::BrackwellProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<murkvane::BrackwellProcessor>(); }, options);
}
