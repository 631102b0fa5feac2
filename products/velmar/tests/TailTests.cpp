// How long Velmar's sound outlasts its input, and what it tells hosts about it.

#include "products/velmar/VelmarAudioProcessor.h"
#include "products/velmar/tests/EverySectionOn.h"

#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

TEST (VelmarTail, OutputEndsWithinItsTailAtDefaultsAndEverySectionOn)
{
    TailCheckOptions options;
    options.everySectionOn = velmar::test::everySectionOn;
    options.marginSeconds = 0.5;
    expectOutputEndsWithinItsTail ([] { return std::make_unique<VelmarAudioProcessor>(); }, options);
}

TEST (VelmarTail, FollowsTheSettingsThatSetIt)
{
    VelmarAudioProcessor processor;

    // In standby the input passes unchanged; switched on, the shelves and bands ring, a
    // narrow full boost at 31 Hz longest.
    EXPECT_EQ (tailAfter (processor, {}), 0.0);
    const auto on = tailAfter (processor, { { "on", 1.0f } });
    EXPECT_GT (on, 0.0);
    EXPECT_GT (tailAfter (processor, { { "eq-31", 12.0f } }), on + 0.01);
}
