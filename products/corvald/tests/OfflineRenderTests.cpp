// Mr Corvald renders the same audio every time a host renders offline.

#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include "tests/support/OfflineRenders.h"

#include <gtest/gtest.h>

TEST (CorvaldOffline, RendersTheSameEveryTimeAfterAStateLoadThatChangesTheCabinet)
{
    // Another microphone (a new grid), another position and mix of the two slots.
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "cab-1-mic", 1.0f }, { "cab-1-x", 0.2f }, { "cab-mix", 0.6f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<pelmark::PelmarkAudioProcessor>(); }, options);
}
