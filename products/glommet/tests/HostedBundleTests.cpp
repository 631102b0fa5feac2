#include <gtest/gtest.h>

#include "products/glommet/GlommetParameters.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/TestHome.h"

using namespace nimbral::test;

TEST (GlommetBundle, HostSeesTheTwentyParametersByIdWithTheirNames)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    EXPECT_EQ (host.plugin().getName(), "Glommet");

    for (const auto& row : glommet::parameterTable)
        EXPECT_EQ (hostedParameter (host, row.id).getName (100), row.name) << row.id;

    EXPECT_EQ (hostedParameter (host, "trebleMix").getName (100), "Drive Mix");
    EXPECT_EQ (hostedParameter (host, "tuner-pitch").getCurrentValueAsText(), "440");

    // Besides the product's own, the wrapper adds only its bypass and the parameters through
    // which VST3 hosts deliver MIDI controllers.
    int own = 0;
    for (const auto& info : host.parameters())
        if (! info.name.startsWith ("MIDI CC ") && info.name != "Bypass")
            ++own;
    EXPECT_EQ (own, 20);
}

TEST (GlommetBundle, SilenceStaysSilentAndFiniteAtEveryRateAndBlockSize)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    expectSilenceStaysSilent (host, { 44100.0, 48000.0, 96000.0 }, { 1, 64, 4096 }, 0.0f);
}

TEST (GlommetBundle, SweepsUnderRandomAutomationStayFiniteAndNormal)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();

    juce::StringArray ids;
    for (const auto& row : glommet::parameterTable)
        ids.add (row.id);

    expectSweepsSurviveRandomAutomation (host, ids, { 44100.0, 48000.0, 96000.0 }, { 1, 7, 512, 4096 },
                                         { { 2, 2 }, { 1, 2 }, { 2, 1 } }, 8.0f);
}

TEST (GlommetBundle, StateRoundTripRestoresParameters)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 512));

    const std::pair<const char*, float> changes[] { { "inputGain", 0.3f }, { "driveModel", 1.0f },
                                                     { "hQValue", 1.0f }, { "blend", 0.75f },
                                                     { "tuner-pitch", 0.2f } };
    for (auto [id, value] : changes)
        hostedParameter (host, id).setValueNotifyingHost (value);

    const auto state = host.saveState();
    ASSERT_GT (state.getSize(), 8u);

    for (auto [id, value] : changes)
        hostedParameter (host, id).setValueNotifyingHost (hostedParameter (host, id).getDefaultValue());

    host.restoreState (state);
    for (auto [id, value] : changes)
        EXPECT_NEAR (hostedParameter (host, id).getValue(), value, 0.01f) << id;

    // A blob that is not a state is ignored.
    juce::MemoryBlock junk ("not a state at all", 18);
    host.restoreState (junk);
    EXPECT_NEAR (hostedParameter (host, "blend").getValue(), 0.75f, 0.01f);

    // HQ restored: the next prepare reports the oversampler's latency (the wrapper tells the
    // host through an asynchronous component restart).
    ASSERT_TRUE (host.prepare (48000.0, 512));
    pumpMessages (100);
    EXPECT_GT (host.plugin().getLatencySamples(), 0);
}
