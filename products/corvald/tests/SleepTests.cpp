// Mr Corvald's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/corvald/processor/PelmarkAudioProcessor.h"
#include "products/corvald/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::SleepCheckOptions;

TEST (CorvaldSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    // The echoes fall off faster than at the heaviest settings, so that the render falls
    // asleep soon.
    auto everySectionOn = corvaldtest::everySectionOn;
    everySectionOn.push_back ({ "fx-delay-feedback", 0.5f });
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "output-gain", -6.0f }, { "fx-delay-feedback", 0.3f } });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<pelmark::PelmarkAudioProcessor>(); }, options);
}
