// Tessaro's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/tests/EverySectionOn.h"

#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

using nimbral::test::SleepCheckOptions;

TEST (TessaroSleep, WakesSoundingAsIfItNeverSleptAtDefaultsEverySectionOnAndAfterChangesWhileAsleep)
{
    // With the flanger, chorus, phaser or octaver on it stays awake; the echoes fall off
    // faster than at the heaviest settings, so that the render falls asleep soon.
    auto everySectionOn = tessaro::test::everySectionOn;
    everySectionOn.push_back ({ "modFXSectionOn", 0.0f });
    everySectionOn.push_back ({ "tessaro", 0.0f });
    everySectionOn.push_back ({ "delayFeedback", 0.5f });
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "outputLevel", -6.0f }, { "delayFeedback", 0.3f } });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<tessaro::NimbralGuitarAudioProcessor>(); }, options);
}
