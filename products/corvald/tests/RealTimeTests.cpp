// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/corvald/processor/PelmarkAudioProcessor.h"
#include "products/corvald/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (CorvaldRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = corvaldtest::everySectionOn;
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<pelmark::PelmarkAudioProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<pelmark::PelmarkAudioProcessor>(); }, options);
}
