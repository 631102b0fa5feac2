// Glommet's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::applyPlainSettings;
using nimbral::test::SleepCheckOptions;

TEST (GlommetSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    const auto& everySectionOn = glommet::test::everySectionOn;
    SleepCheckOptions options;
    options.cases = {
        { "defaults", {}, {} },
        { "blend0", { { "blend", 0.0f } }, {} },
        { "blend100", { { "blend", 100.0f } }, {} },
        { "blend100 mix0", { { "blend", 100.0f }, { "trebleMix", 0.0f } }, {} },
        { "model2", { { "driveModel", 2.0f } }, {} },
        { "every section on", everySectionOn, {} },
        { "every section on, settings moved while asleep", everySectionOn,
          [] (juce::AudioProcessor& p) { applyPlainSettings (p, { { "outputLevel", -6.0f }, { "iRValue", 2.0f } }); } },
    };
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<glommet::NimbralBassAudioProcessor>(); }, options);
}
