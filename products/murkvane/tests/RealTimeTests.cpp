// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (MurkvaneRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = murkvane::test::everySectionOn;
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<murkvane::BrackwellProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<murkvane::BrackwellProcessor>(); }, options);
}
