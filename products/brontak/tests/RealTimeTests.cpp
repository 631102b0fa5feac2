// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/brontak/BrontakProcessor.h"
#include "tests/support/RealTimeChecks.h"

TEST (BrontakRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    // Every switch on and every effect amount up.
    options.everythingUp = {
        { "OctaverLowOn", 1.0f }, { "OctaverHighOn", 1.0f }, { "OctaverLowAmount", 100.0f },
        { "OctaverHighAmount", 100.0f }, { "PreampOn", 1.0f }, { "PreampClean", 0.0f }, { "PreampGain", 20.0f },
        { "PreampHotDrive", 1.0f }, { "ToneStackOn", 1.0f }, { "BassPreampBypass", 1.0f }, { "Gentle", 1.0f },
        { "Bright", 1.0f }, { "BrontakAmount", 10.0f }, { "MidMaximizer", 10.0f }, { "BassMaximizer", 10.0f },
        { "MidGrowl", 10.0f }, { "BassGrowl", 10.0f }, { "CabOn", 1.0f }, { "CabCustomIR", 1.0f },
        { "OutputLimiterThreshold", -24.0f }, { "mono", 1.0f }
    };
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<brontak::BrontakProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<brontak::BrontakProcessor>(); }, options);
}
