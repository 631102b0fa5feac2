// processBlock under the call counters in every setting a player or host can reach.

#include <gtest/gtest.h>

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/tests/EverySectionOn.h"
#include "tests/support/RealTimeChecks.h"

TEST (TessaroRealTime, ProcessBlockNeitherAllocatesNorBlocksInAnySettingRateOrBlockLength)
{
    nimbral::test::RealTimeCheckOptions options;
    options.everythingUp = tessaro::test::everySectionOn;
    options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<tessaro::NimbralGuitarAudioProcessor&> (p).parameters; };
    nimbral::test::expectProcessBlockIsRealTimeSafe ([] { return std::make_unique<tessaro::NimbralGuitarAudioProcessor>(); }, options);
}
