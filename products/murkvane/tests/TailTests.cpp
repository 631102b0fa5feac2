// How long Murkvane's sound outlasts its input: hosts are told the reverb's full length (see
// ProcessorTests); the product's own tail follows its settings.

#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/tests/EverySectionOn.h"

#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

using namespace nimbral::test;

namespace
{
double ownTail (juce::AudioProcessor& processor)
{
    return static_cast<murkvane::BrackwellProcessor&> (processor).tailWatch.getTailSeconds();
}
}

TEST (MurkvaneTail, OutputEndsWithinItsOwnTailAtDefaultsAndEverySectionOn)
{
    TailCheckOptions options;
    options.everySectionOn = murkvane::test::everySectionOn;
    options.noiseSeconds = 0.25;
    options.marginSeconds = 0.5;
    options.tailOf = ownTail;
    expectOutputEndsWithinItsTail ([] { return std::make_unique<murkvane::BrackwellProcessor>(); }, options);
}

TEST (MurkvaneTail, OwnTailFollowsDecayAndPredelay)
{
    murkvane::BrackwellProcessor processor;

    // The decay envelope ends the main response at Decay; the pre-delay comes first.
    const auto full = tailAfter (processor, {}, ownTail);
    const auto shortDecay = tailAfter (processor, { { "Decay", 2.0f } }, ownTail);
    EXPECT_NEAR (full - shortDecay, 12.0, 0.01);
    EXPECT_NEAR (tailAfter (processor, { { "Predelay", 200.0f } }, ownTail) - shortDecay, 0.2, 0.001);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 14.0);
}
