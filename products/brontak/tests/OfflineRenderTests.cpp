// Brontak renders the same audio every time a host renders offline.

#include "products/brontak/BrontakProcessor.h"

#include "tests/support/OfflineRenders.h"

#include <gtest/gtest.h>

TEST (BrontakOffline, RendersTheSameEveryTimeAfterAStateLoadThatMovesTheCabinetPad)
{
    // The pad blends the stock responses anew; the preamp model has responses of its own.
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "CabX", 0.1f }, { "CabY", 0.9f }, { "PreampModel", 2.0f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<brontak::BrontakProcessor>(); }, options);
}
