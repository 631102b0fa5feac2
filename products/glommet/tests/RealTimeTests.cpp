// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "tests/support/RealTimeChecks.h"

TEST (GlommetRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    // Every switch on and every effect amount up.
    options.everythingUp = {
        { "hotDrive", 1.0f }, { "meltDrive", 1.0f }, { "bruteDrive", 1.0f }, { "driveModel", 4.0f },
        { "glommetGain", 10.0f }, { "trebleGain", 20.0f }, { "bassGain", 10.0f }, { "bassGrowl", 10.0f },
        { "slam", -24.0f }, { "hQValue", 1.0f }
    };
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<glommet::NimbralBassAudioProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<glommet::NimbralBassAudioProcessor>(); }, options);
}
