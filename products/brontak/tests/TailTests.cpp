// How long Brontak's sound outlasts its input, and what it tells hosts about it.

#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/tests/EverySectionOn.h"

#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

TEST (BrontakTail, OutputEndsWithinItsTailAtDefaultsAndEverySectionOn)
{
    TailCheckOptions options;
    // Every section on but the user's cabinet response, which is empty (and silences the
    // cabinet): the stock cabinet rings on.
    options.everySectionOn = brontak::test::everySectionOn;
    options.everySectionOn.push_back ({ "CabCustomIR", 0.0f });
    options.marginSeconds = 0.5;
    expectOutputEndsWithinItsTail ([] { return std::make_unique<brontak::BrontakProcessor>(); }, options);
}

TEST (BrontakTail, FollowsTheSettingsThatSetIt)
{
    brontak::BrontakProcessor processor;

    // The octaves' frames and the cabinet's response count only while they are heard.
    const auto plain = tailAfter (processor, {});
    const auto octave = tailAfter (processor, { { "OctaverLowAmount", 100.0f } });
    EXPECT_GT (octave, plain);
    EXPECT_LT (tailAfter (processor, { { "CabOn", 0.0f } }), octave);
}
