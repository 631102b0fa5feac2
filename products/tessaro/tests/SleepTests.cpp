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
    // The echoes fall off faster than at the heaviest settings, so that the render falls
    // asleep soon.
    auto everySectionOn = tessaro::test::everySectionOn;
    everySectionOn.push_back ({ "delayFeedback", 0.5f });
    SleepCheckOptions options;
    options.cases = nimbral::test::defaultsAndEverySectionOn (everySectionOn, { { "outputLevel", -6.0f }, { "delayFeedback", 0.3f } });
    // An LFO that is off stands still awake, so it must stand still asleep too: it is heard
    // once it comes on.
    options.cases.push_back ({ "the chorus alone, the flanger and the phaser on while asleep",
                               { { "modFXSectionOn", 1.0f }, { "chorusOn", 1.0f } },
                               [] (juce::AudioProcessor& p) { applyPlainSettings (p, { { "flangerOn", 1.0f }, { "phaserOn", 1.0f } }); } });
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<tessaro::NimbralGuitarAudioProcessor>(); }, options);
}

TEST (TessaroSleep, TheOctaverWakesFromALongSleepOnThePhasesItWouldHaveTurnedTo)
{
    // Its phases turn frame by frame through silence: half a minute of frames, asleep or
    // kept awake, must land on the same ones.
    SleepCheckOptions options;
    options.cases = { { "the octaver alone", { { "tessaro", 100.0f } }, {} } };
    options.asleepSeconds = 30.0;
    nimbral::test::expectWakingSoundsAsIfItNeverSlept ([] { return std::make_unique<tessaro::NimbralGuitarAudioProcessor>(); }, options);
}

TEST (TessaroSleep, SleepsWithEachLfoOrTheOctaverOnAlone)
{
    for (const auto* id : { "flangerOn", "chorusOn", "phaserOn", "tessaro" })
    {
        SCOPED_TRACE (id);
        tessaro::NimbralGuitarAudioProcessor processor;
        applyPlainSettings (processor, { { "modFXSectionOn", 1.0f }, { id, juce::String (id) == "tessaro" ? 100.0f : 1.0f } });
        processor.setNonRealtime (true);
        ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.0, 128, 2, 2));
        const auto limit = processor.tailWatch.getTailSeconds() + 2.0;
        ASSERT_TRUE (std::isfinite (limit));
        EXPECT_TRUE (nimbral::test::playSilenceUntilAsleep (processor, limit));
    }
}
