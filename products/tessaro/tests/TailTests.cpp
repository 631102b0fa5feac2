// How long Tessaro's sound outlasts its input, and what it tells hosts about it.

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/tests/EverySectionOn.h"

#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

#include <limits>

// Declarations, not the namespace: a unity batch shares them with the look tests.
using nimbral::test::expectOutputEndsWithinItsTail;
using nimbral::test::tailAfter;
using nimbral::test::TailCheckOptions;

TEST (TessaroTail, OutputEndsWithinItsTailAtDefaultsAndEverySectionOn)
{
    TailCheckOptions options;
    options.everySectionOn = tessaro::test::everySectionOn;
    expectOutputEndsWithinItsTail ([] { return std::make_unique<tessaro::NimbralGuitarAudioProcessor>(); }, options);
}

TEST (TessaroTail, FollowsTheSettingsThatSetIt)
{
    tessaro::NimbralGuitarAudioProcessor processor;
    constexpr auto infinite = std::numeric_limits<double>::infinity();

    // The delay's echoes, the chorus's loop: as long as their fall takes, for ever at a
    // feedback of 1.
    const auto plain = tailAfter (processor, {});
    const auto echoes = tailAfter (processor, { { "delayOn", 1.0f }, { "delayMode", 1.0f }, { "delayFeedback", 0.5f } });
    EXPECT_GT (echoes, plain + 5.0);
    EXPECT_EQ (tailAfter (processor, { { "delayFeedback", 1.0f } }), infinite);

    tailAfter (processor, { { "delayOn", 0.0f } });
    const auto chorus = tailAfter (processor, { { "modFXSectionOn", 1.0f }, { "chorusOn", 1.0f } });
    EXPECT_GT (chorus, plain);
    EXPECT_EQ (tailAfter (processor, { { "chorusFeedback", 1.0f } }), infinite);
}
