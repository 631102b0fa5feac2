// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (GlommetRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = glommet::test::everySectionOn;
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<glommet::NimbralBassAudioProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<glommet::NimbralBassAudioProcessor>(); }, options);
}
