// Brontak's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::SleepCheckOptions;

TEST (BrontakSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    // With a cabinet to hear: the user's response, of which there is none, is silence.
    auto everySectionOn = brontak::test::everySectionOn;
    everySectionOn.push_back ({ "CabCustomIR", 0.0f });
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "outputLevel", -6.0f }, { "CabX", 0.2f } });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<brontak::BrontakProcessor>(); }, options);
}
