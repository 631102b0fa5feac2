// Velmar's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/velmar/VelmarAudioProcessor.h"
#include "products/velmar/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::SleepCheckOptions;

TEST (VelmarSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    const auto& everySectionOn = velmar::test::everySectionOn;
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "eq-1k", -12.0f }, { "out-level", -6.0f } });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<VelmarAudioProcessor>(); }, options);
}
