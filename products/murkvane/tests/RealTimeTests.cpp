// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (MurkvaneRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = murkvane::test::everySectionOn;
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<murkvane::BrackwellProcessor>(); }, options);
}
