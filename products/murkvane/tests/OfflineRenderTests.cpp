// Murkvane renders the same audio every time a host renders offline.

#include "products/murkvane/BrackwellProcessor.h"

#include "tests/support/OfflineRenders.h"

#include <gtest/gtest.h>

TEST (MurkvaneOffline, RendersTheSameEveryTimeAfterAStateLoadThatRebuildsItsResponses)
{
    // Decay and DarkBright rebuild the main response, RawSmoked loads the other meat one.
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "Decay", 3.0f }, { "DarkBright", 1.0f }, { "RawSmoked", 1.0f }, { "Meat", 8.0f }, { "Mix", 100.0f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<murkvane::BrackwellProcessor>(); }, options);
}
