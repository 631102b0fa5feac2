// Glommet's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::SleepCheckOptions;

TEST (GlommetSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    const auto& everySectionOn = glommet::test::everySectionOn;
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "outputLevel", -6.0f }, { "iRValue", 2.0f } });
    // The drive models and the blend of the two paths, each of which the slew limiter and the
    // filters reach in its own way.
    options.cases.insert (options.cases.begin() + 1, {
        { "blend at 0", { { "blend", 0.0f } }, {} },
        { "blend at 100", { { "blend", 100.0f } }, {} },
        { "blend at 100, treble mix at 0", { { "blend", 100.0f }, { "trebleMix", 0.0f } }, {} },
        { "drive model 2", { { "driveModel", 2.0f } }, {} },
    });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<glommet::NimbralBassAudioProcessor>(); }, options);
}
