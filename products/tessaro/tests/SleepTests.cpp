// Tessaro's sleep through silence: once it wakes it sounds as if it had never slept.

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/tests/EverySectionOn.h"

#include "tests/support/ProcessorHarness.h"
#include "tests/support/SleepChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using nimbral::test::applyPlainSettings;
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

TEST (TessaroSleep, StaysAwakeWhileAnLfoOrTheOctaverRunsAndSleepsOnceTheyStop)
{
    // JUCE's flanger, chorus and phaser LFOs cannot be moved on without running them, and a
    // skip matches the octaver's phases only roughly: with one of them on it never sleeps.
    for (const auto* id : { "flangerOn", "chorusOn", "phaserOn", "tessaro" })
    {
        SCOPED_TRACE (id);
        tessaro::NimbralGuitarAudioProcessor processor;
        applyPlainSettings (processor, { { "modFXSectionOn", 1.0f }, { id, juce::String (id) == "tessaro" ? 100.0f : 1.0f } });
        processor.setNonRealtime (true);
        ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.0, 128, 2, 2));
        const auto limit = processor.tailWatch.getTailSeconds() + 2.0;
        ASSERT_TRUE (std::isfinite (limit));
        EXPECT_FALSE (nimbral::test::playSilenceUntilAsleep (processor, limit));

        applyPlainSettings (processor, { { id, 0.0f } });
        EXPECT_TRUE (nimbral::test::playSilenceUntilAsleep (processor, processor.tailWatch.getTailSeconds() + 2.0));
    }
}
