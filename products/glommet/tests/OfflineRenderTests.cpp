// Glommet renders the same audio every time a host renders offline.

#include "products/glommet/NimbralBassAudioProcessor.h"

#include "tests/support/OfflineRenders.h"

#include <gtest/gtest.h>

TEST (GlommetOffline, RendersTheSameEveryTimeAfterAStateLoadThatChangesItsResponses)
{
    // Another cabinet, and the fourth drive model, whose responses follow the treble drive.
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "iRValue", 3.0f }, { "driveModel", 4.0f }, { "trebleGain", 15.0f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<glommet::NimbralBassAudioProcessor>(); }, options);
}
