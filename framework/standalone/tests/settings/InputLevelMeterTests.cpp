// The input level meter: its display law, and its polling of the device manager's input
// level (which needs the meter on screen, so those cases run on the virtual display).

#include "framework/standalone/tests/settings/DeviceSettingsFixtures.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

TEST (InputLevelMeter, DisplaysTheCubeRootOfTheLevel)
{
    struct Case { float level, shown; };
    const Case cases[] = { { 0.0f, 0.0f }, { -0.5f, 0.0f }, { 0.001f, 0.1f }, { 0.125f, 0.5f }, { 1.0f, 1.0f }, { 8.0f, 2.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (SimpleDeviceManagerInputLevelMeter::displayValueFor (c.level), c.shown, 1.0e-6f) << "level " << c.level;
}

// This meter belongs to no window, so a poll must leave it at zero even though the device has just
// delivered 0.5.
TEST (InputLevelMeter, HiddenMeterKeepsItsLevelAtZero)
{
    ScriptedDeviceScript script;
    ScriptedDeviceManager devices ({ &script });
    SimpleDeviceManagerInputLevelMeter meter (devices.manager);

    ASSERT_NE (script.current(), nullptr);
    script.current()->renderConstantInput (0.5f);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevel(), 0.0f);
}

namespace
{
/** The meter inside a window on the (virtual) display. */
class StandaloneWindowInputLevelMeter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";

        window.setBounds (0, 0, 200, 40);
        meter.setFloatBounds (0.0f, 0.0f, 180.0f, 30.0f);
        window.addAndMakeVisible (meter);
        window.addToDesktop (0);
        window.setVisible (true);
        pumpMessages (20);
    }

    // Plays a block of constant input and then polls by hand, so a case need not wait for the
    // timer. A failing ASSERT leaves only this helper, not the calling case.
    void feed (float value)
    {
        ASSERT_NE (script.current(), nullptr);
        script.current()->renderConstantInput (value);
        meter.timerCallback();
    }

    // Members are destroyed in reverse order: the window goes before its child meter, the meter
    // before the manager it polls, and the script last.
    ScriptedDeviceScript script;
    ScriptedDeviceManager devices { { &script } };
    SimpleDeviceManagerInputLevelMeter meter { devices.manager };
    juce::Component window;
};
}

TEST_F (StandaloneWindowInputLevelMeter, FollowsTheInputOnlyByMoreThanTheThreshold)
{
    feed (0.5f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.5f);

    // 0.504 is 0.004 away from the stored 0.5 and is ignored, while the 0.51 below is 0.01 away
    // and is taken.
    feed (0.504f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.5f) << "a change within the threshold neither stores nor repaints";

    feed (0.51f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.51f);

    feed (1.25f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 1.25f);
    EXPECT_GT (SimpleDeviceManagerInputLevelMeter::displayValueFor (meter.getLevel()), 1.0f);
}

TEST_F (StandaloneWindowInputLevelMeter, HidingResetsTheLevelAndShowingPicksItUpAtOnce)
{
    feed (0.3f);
    ASSERT_FLOAT_EQ (meter.getLevel(), 0.3f);

    window.setVisible (false);
    meter.timerCallback();
    EXPECT_EQ (meter.getLevel(), 0.0f);

    // Nothing was rendered while the meter was hidden, so the device side still holds 0.3 and a
    // single poll brings it back.
    window.setVisible (true);
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.3f);
}

TEST_F (StandaloneWindowInputLevelMeter, PollsOnItsOwn)
{
    // No call to timerCallback() here: the level can move only through the meter's own timer,
    // which needs the message loop to run.
    script.current()->renderConstantInput (0.2f);
    pumpMessagesUntil ([this] { return meter.getLevel() == 0.2f; });
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.2f);
}
