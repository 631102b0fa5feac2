// Murkvane's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::SleepCheckOptions;

TEST (MurkvaneSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    const auto& everySectionOn = murkvane::test::everySectionOn;
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "Out", -6.0f }, { "Decay", 2.0f } });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<murkvane::BrackwellProcessor>(); }, options);
}
