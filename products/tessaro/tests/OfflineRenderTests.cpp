// Tessaro renders the same audio every time a host renders offline.

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

#include "tests/support/OfflineRenders.h"

#include <gtest/gtest.h>

TEST (TessaroOffline, RendersTheSameEveryTimeAfterAStateLoadThatChangesItsResponses)
{
    // The preamp's gain responses, the fuzz's bright one, the cabinet's pad mix and the
    // reverb's response all follow the load.
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "preampGain", 8.0f }, { "fuzzOn", 1.0f }, { "fuzzBrightOn", 1.0f }, { "irXValue", 0.7f },
                      { "irYValue", 0.3f }, { "reverbOn", 1.0f }, { "reverbMode", 1.0f }, { "reverbMix", 50.0f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<tessaro::NimbralGuitarAudioProcessor>(); },
                                                   options);
}
