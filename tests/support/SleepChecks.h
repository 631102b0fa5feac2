#pragma once

// Whether a processor that sleeps through silence sounds, once it wakes, as if it had never
// slept.

#include "tests/support/TailChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace nimbral::test
{
/** One render of sound, silence and sound again. */
struct SleepCase
{
    const char* name = "defaults";
    /** Set before the render. */
    PlainSettings settings;
    /** Done to both processors half way through the asleep stretch (a parameter moved, a
        state loaded), on the test's thread. */
    std::function<void (juce::AudioProcessor&)> whileAsleep;
};

struct SleepCheckOptions
{
    std::vector<SleepCase> cases;
    double rate = 48000.0;
    /** Not a power of two, so that a silence of whole blocks ends elsewhere in the engines'
        periods than where it began. */
    int blockSize = 96;
    /** Stereo noise before and after the silence. */
    double soundSeconds = 0.5;
    /** How long the sleeping processor sleeps before the sound returns. */
    double asleepSeconds = 0.5;
    /** Silence after the sound that woke it, so that what a delay or a reverb makes of that
        sound is heard too. */
    double decaySeconds = 1.0;
    /** How far below the render's level the two renders may differ, in dB. */
    double differenceBelowLevel = 100.0;
};

/** For each case, two new processors of the product (prepared in stereo, rendering offline so
    that what their loaders build lands in the same block of both) play the same noise, then
    silence until the first has slept for options.asleepSeconds, then noise again and the
    silence of options.decaySeconds; the second is not allowed to sleep (it renders after the
    first, so that it takes the same instance phase). The first must fall asleep within four
    tails and a few seconds, play exact zeros while it sleeps, and wake in the first block of
    sound; over the whole render, the RMS level of the two renders' difference must lie
    options.differenceBelowLevel under that of the render that never slept. The processor
    must derive from NimbralLegacyUpdatedProcessor. */
void expectWakingSoundsAsIfItNeverSlept (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                         const SleepCheckOptions& options);

/** The cases of every product: its defaults, every section on, and every section on with
    `movedWhileAsleep` set half way through its sleep. */
std::vector<SleepCase> defaultsAndEverySectionOn (const PlainSettings& everySectionOn, const PlainSettings& movedWhileAsleep);

/** A processor of the product, prepared at 48 kHz in stereo, played silence until it sleeps
    (true) or for at most `limitSeconds` of blocks of `blockSize` (false). */
bool playSilenceUntilAsleep (juce::AudioProcessor& processor, double limitSeconds = 30.0, int blockSize = 128);

/** Whether the processor's last block slept (see TailWatch); false for a processor that is
    not one of the family's. */
bool isAsleep (const juce::AudioProcessor& processor);

/** Whether the message thread has worked out the tail of the processor's current settings,
    which a real-time block needs before its instance may sleep (see TailWatch); true for a
    processor that is not one of the family's. Any thread. */
bool knowsTheTailOfItsSettings (const juce::AudioProcessor& processor);
}
