// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/velmar/VelmarAudioProcessor.h"
#include "products/velmar/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (VelmarRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = velmar::test::everySectionOn;
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<VelmarAudioProcessor&> (p).parameters; };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<VelmarAudioProcessor>(); }, options);
}
