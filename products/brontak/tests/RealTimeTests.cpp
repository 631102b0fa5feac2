// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (BrontakRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = brontak::test::everySectionOn;
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<brontak::BrontakProcessor&> (p).getParameterTree(); };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<brontak::BrontakProcessor>(); }, options);
}
