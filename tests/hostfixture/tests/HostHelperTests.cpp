#include <gtest/gtest.h>

#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"

using namespace nimbral::test;

TEST (HostHelper, LoadsBundleListsParametersProcessesAndRoundTripsState)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 256));

    auto* gain = host.findParameter ("gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getName (64), "Gain");
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.5f);

    gain->setValueNotifyingHost (0.25f); // gain 0.5
    auto signal = makeSine (2, 1024, 48000.0, 440.0, 0.5f);
    host.render (signal, 256);
    EXPECT_NEAR (peak (signal), 0.25f, 1.0e-3f);

    const auto state = host.saveState();
    gain->setValueNotifyingHost (1.0f);
    host.restoreState (state);
    EXPECT_NEAR (gain->getValue(), 0.25f, 1.0e-6f);
}

TEST (HostHelper, MonoLayoutIsAccepted)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    EXPECT_TRUE (host.prepare (44100.0, 64, 1, 1));
}
