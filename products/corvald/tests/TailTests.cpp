// How long Mr Corvald's sound outlasts its input, and what it tells hosts about it.

#include "products/corvald/processor/PelmarkAudioProcessor.h"
#include "products/corvald/tests/EverySectionOn.h"

#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nimbral::test;

TEST (CorvaldTail, OutputEndsWithinItsTailAtDefaultsAndEverySectionOn)
{
    TailCheckOptions options;
    options.everySectionOn = corvaldtest::everySectionOn;
    expectOutputEndsWithinItsTail ([] { return std::make_unique<pelmark::PelmarkAudioProcessor>(); }, options);
}

TEST (CorvaldTail, FollowsTheSettingsThatSetIt)
{
    pelmark::PelmarkAudioProcessor processor;
    namespace ids = pelmark::ids;

    // Echoes last as many repeats as their fall takes, longer for a longer time; a feedback
    // of 1 never lets them end. The reverb's room sets its own.
    const auto plain = tailAfter (processor, {});
    const auto echoes = tailAfter (processor, { { ids::fxDelayOn, 1.0f }, { ids::fxDelayFeedback, 0.5f } });
    EXPECT_GT (echoes, plain + 10.0);
    EXPECT_GT (tailAfter (processor, { { ids::fxDelayTime, 1000.0f } }), echoes + 10.0);
    EXPECT_EQ (tailAfter (processor, { { ids::fxDelayFeedback, 1.0f } }), std::numeric_limits<double>::infinity());

    const auto smallRoom = tailAfter (processor, { { ids::fxDelayOn, 0.0f }, { ids::fxReverbOn, 1.0f }, { ids::fxReverbSize, 2.0f } });
    EXPECT_GT (smallRoom, plain);
    EXPECT_GT (tailAfter (processor, { { ids::fxReverbSize, 10.0f } }), smallRoom + 5.0);
}
