// How long Glommet's sound outlasts its input, and what it tells hosts about it.

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/tests/EverySectionOn.h"

#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

TEST (GlommetTail, OutputEndsWithinItsTailAtDefaultsAndEverySectionOn)
{
    TailCheckOptions options;
    options.everySectionOn = glommet::test::everySectionOn;
    options.marginSeconds = 0.5;
    expectOutputEndsWithinItsTail ([] { return std::make_unique<glommet::NimbralBassAudioProcessor>(); }, options);
}

TEST (GlommetTail, FollowsTheSettingsThatSetIt)
{
    glommet::NimbralBassAudioProcessor processor;

    // The HQ mode's oversamplers and the fourth drive model's responses add to it; a low
    // split frequency's crossover rings longer.
    const auto plain = tailAfter (processor, {});
    EXPECT_GT (plain, 0.0);
    const auto hq = tailAfter (processor, { { "hQValue", 1.0f } });
    EXPECT_GT (hq, plain);
    EXPECT_GT (tailAfter (processor, { { "driveModel", 4.0f } }), hq);
    EXPECT_GT (tailAfter (processor, { { "splitFrequency", 0.0f } }), tailAfter (processor, { { "splitFrequency", 800.0f } }));
}
