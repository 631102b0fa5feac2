// Velmar renders the same audio every time a host renders offline (it builds nothing off the
// audio thread: this guards that it stays so).

#include "products/velmar/VelmarAudioProcessor.h"

#include "tests/support/OfflineRenders.h"

#include <gtest/gtest.h>

TEST (VelmarOffline, RendersTheSameEveryTimeAfterAStateLoad)
{
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "on", 1.0f }, { "eq-31", 12.0f }, { "drive", 10.0f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<VelmarAudioProcessor>(); }, options);
}
