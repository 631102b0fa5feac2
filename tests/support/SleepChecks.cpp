/*
 * Renders noise, silence and noise through two new processors, one allowed to sleep and one not,
 * and compares their output sample by sample. The sleeping render goes first because it finds out
 * how long the silence must last and in which silent block the case's change falls. The second
 * render replays those two numbers, so both hear the same input in the same blocks. Each render
 * gathers its samples and sleep counts in a SleepRender, which the assertions then read. The
 * remaining functions build the usual cases and ask a processor about its sleep.
 */
#include "tests/support/SleepChecks.h"

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nimbral::test
{
namespace
{
// Null for a processor outside the family. The pointer leads into the processor itself, so it is
// valid only while that processor lives.
TailWatch* watchOf (juce::AudioProcessor& processor)
{
    auto* family = dynamic_cast<NimbralLegacyUpdatedProcessor*> (&processor);
    return family != nullptr ? &family->tailWatch : nullptr;
}

/** One render of sound, silence and sound, and what its processor did. */
struct SleepRender
{
    // Output from the first noise block to the end of the decay, without gaps, so index / rate is
    // the time within the render.
    std::vector<float> channels[2];
    // blocksAsleep runs over the whole render, while blocksAsleepInSilence is its value when the
    // middle silence ends; sleep during the final decay shows only in the former.
    int silentBlocks = 0, blocksAsleep = 0, blocksAsleepInSilence = 0, blocksAsleepInSound = 0;
    // Stays true when no block slept, so it means something only together with the counts.
    bool zerosWhileAsleep = true;
    double tail = 0.0;
};

/** The render of a new processor, allowed to sleep or not. With silentBlocks at 0 the
    silence lasts until the processor has slept for asleepBlocks (at most limitSeconds past
    its tail), and the case's change comes once it has slept for half of them; otherwise the
    silence lasts silentBlocks, the change at changeBlock. */
SleepRender render (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor, const SleepCase& c,
                    const SleepCheckOptions& options, bool sleepAllowed, int silentBlocks, int changeBlock, int& changedAt)
{
    // changedAt must come in negative: the change is made only while it is, and the silent block's
    // number is then stored there.
    SleepRender result;
    auto processor = makeProcessor();
    auto* watch = watchOf (*processor);
    // The empty result has a finite tail of 0 but no blocks asleep, so the caller's assertion on
    // the sleep count ends the check.
    if (watch == nullptr)
    {
        ADD_FAILURE() << "not a processor of the family";
        return result;
    }

    watch->setSleepAllowed (sleepAllowed);
    applyPlainSettings (*processor, c.settings);
    processor->setNonRealtime (true);
    if (! prepareWithLayout (*processor, options.rate, options.blockSize, 2, 2))
    {
        ADD_FAILURE() << "prepare failed";
        return result;
    }

    juce::AudioBuffer<float> block (2, options.blockSize);
    juce::MidiBuffer midi;
    bool inSound = true;
    const auto play = [&] (const juce::AudioBuffer<float>* signal, int position)
    {
        // A signal that ends inside a block is padded with zeros: 22050 samples in blocks of 96
        // take 230 blocks, and the last holds 66 samples of sound and 30 zeros.
        const int n = block.getNumSamples();
        block.clear();
        if (signal != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, *signal, ch, position, juce::jmin (n, signal->getNumSamples() - position));

        processor->processBlock (block, midi);
        // Asked after processBlock, since the answer is about the block just played.
        if (isAsleep (*processor))
        {
            ++result.blocksAsleep;
            result.blocksAsleepInSound += inSound ? 1 : 0;
            result.zerosWhileAsleep = result.zerosWhileAsleep && peak (block) == 0.0f;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                result.channels[ch].push_back (block.getSample (ch, i));
    };
    const auto playSignal = [&] (const juce::AudioBuffer<float>& signal)
    {
        inSound = true;
        for (int position = 0; position < signal.getNumSamples(); position += options.blockSize)
            play (&signal, position);
    };

    const auto soundSamples = (int) (options.soundSeconds * options.rate);
    // The fixed seed gives both renders the same noise; the second burst uses another seed, so it
    // differs from this one.
    playSignal (makeNoise (2, soundSamples, 0.25f, 3));

    // Cleared before the first silent block, or sleeping there would count as sleeping in sound.
    inSound = false;
    result.tail = watch->getTailSeconds();
    const auto asleepBlocks = (int) std::ceil (options.asleepSeconds * options.rate / options.blockSize);
    // With a tail of 2 s at 48 kHz and blocks of 96, this is 11 s or 5500 blocks, plus the
    // settling time and the 250 blocks to be slept. A tail that is not finite gives 0, as it could
    // not be converted to int; the loop then plays nothing and the caller fails on the tail.
    const auto limitBlocks = std::isfinite (result.tail)
                                 ? (int) std::ceil ((4.0 * result.tail + TailWatch::settleSeconds + 3.0) * options.rate
                                                    / options.blockSize) + asleepBlocks
                                 : 0;
    const auto change = [&] (int b)
    {
        // The first render changes when half the wanted blocks have slept (125 of 250), the second
        // at the block number the first recorded. If the change wakes the processor, the count
        // stays at 125 for further blocks, and the test on changedAt keeps the change from being
        // repeated.
        if (c.whileAsleep && changedAt < 0 && (silentBlocks > 0 ? b == changeBlock : result.blocksAsleep == asleepBlocks / 2))
        {
            changedAt = b;
            c.whileAsleep (*processor);
        }
    };
    // silentBlocks of 0 selects the searching render, which stops as soon as enough blocks have
    // slept, in one stretch or several.
    for (int b = 0; silentBlocks > 0 ? b < silentBlocks : (b < limitBlocks && result.blocksAsleep < asleepBlocks); ++b)
    {
        play (nullptr, 0);
        // Made after the block has played, so in both renders block b + 1 is the first to see the
        // change.
        change (b);
        result.silentBlocks = b + 1;
    }
    result.blocksAsleepInSilence = result.blocksAsleep;

    playSignal (makeNoise (2, soundSamples, 0.25f, 4));

    inSound = false;
    for (int b = 0; b < (int) std::ceil (options.decaySeconds * options.rate / options.blockSize); ++b)
        play (nullptr, 0);
    return result;
}
}

std::vector<SleepCase> defaultsAndEverySectionOn (const PlainSettings& everySectionOn, const PlainSettings& movedWhileAsleep)
{
    // An empty whileAsleep means no change. The lambda holds its own copy of the settings, so the
    // cases may outlive the arguments.
    return { { "defaults", {}, {} },
             { "every section on", everySectionOn, {} },
             { "every section on, settings moved while asleep", everySectionOn,
               [movedWhileAsleep] (juce::AudioProcessor& p) { applyPlainSettings (p, movedWhileAsleep); } } };
}

bool isAsleep (const juce::AudioProcessor& processor)
{
    auto* family = dynamic_cast<const NimbralLegacyUpdatedProcessor*> (&processor);
    return family != nullptr && family->tailWatch.isAsleep();
}

bool knowsTheTailOfItsSettings (const juce::AudioProcessor& processor)
{
    auto* family = dynamic_cast<const NimbralLegacyUpdatedProcessor*> (&processor);
    return family == nullptr || family->tailWatch.knowsTheTailOfTheSettings();
}

bool playSilenceUntilAsleep (juce::AudioProcessor& processor, double limitSeconds, int blockSize)
{
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // 30 s at 48 kHz in blocks of 128 are 11250 blocks. An unprepared processor has a sample rate
    // of 0, which gives no blocks and false.
    const auto blocks = (int) std::ceil (limitSeconds * processor.getSampleRate() / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        processor.processBlock (block, midi);
        if (isAsleep (processor))
            return true;
    }
    return false;
}

void expectWakingSoundsAsIfItNeverSlept (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                         const SleepCheckOptions& options)
{
    for (const auto& c : options.cases)
    {
        SCOPED_TRACE (c.name);

        // One after the other, so that both take the same instance phase.
        int changedAt = -1;
        const auto sleeping = render (makeProcessor, c, options, true, 0, 0, changedAt);
        // The same formula as in render, whose search stops exactly at this count; a smaller count
        // means the limit came first.
        const auto asleepBlocks = (int) std::ceil (options.asleepSeconds * options.rate / options.blockSize);
        // A failed ASSERT leaves the function, so the cases after this one are not run.
        ASSERT_TRUE (std::isfinite (sleeping.tail)) << "no finite tail to sleep after";
        ASSERT_EQ (sleeping.blocksAsleepInSilence, asleepBlocks) << "it did not sleep for " << options.asleepSeconds
                                                        << " s within four tails (" << sleeping.tail << " s) and more";
        EXPECT_TRUE (sleeping.zerosWhileAsleep) << "a block that slept was not exact zeros";
        EXPECT_EQ (sleeping.blocksAsleepInSound, 0) << "asleep in a block of sound";

        int awakeChangedAt = -1;
        // In a case without a change, changedAt is still -1 here, matches no block, and both
        // values stay -1.
        const auto awake = render (makeProcessor, c, options, false, sleeping.silentBlocks, changedAt, awakeChangedAt);
        // The reference must have rendered every block, or the comparison would prove nothing
        // about sleep.
        ASSERT_EQ (awake.blocksAsleep, 0);
        ASSERT_EQ (awakeChangedAt, changedAt);

        double levelSum = 0.0, differenceSum = 0.0, loudestDifference = 0.0;
        size_t loudestAt = 0;
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ (sleeping.channels[ch].size(), awake.channels[ch].size());
            const auto total = awake.channels[ch].size();
            for (size_t i = 0; i < total; ++i)
            {
                const double reference = awake.channels[ch][i];
                const auto d = (double) sleeping.channels[ch][i] - reference;
                differenceSum += d * d;
                levelSum += reference * reference;
                if (std::abs (d) > loudestDifference)
                {
                    loudestDifference = std::abs (d);
                    loudestAt = i;
                }
            }
        }

        // The floor of 1e-30 turns a difference of zero into -300 dB instead of minus infinity.
        const auto decibels = [] (double power) { return 10.0 * std::log10 (juce::jmax (1.0e-30, power)); };
        const auto samples = (double) (2 * awake.channels[0].size());
        const auto level = decibels (levelSum / samples);
        const auto difference = decibels (differenceSum / samples);
        // For a render at -20 dB RMS and a margin of 100 dB, the difference may reach -120 dB. A
        // silent reference cannot pass at that margin: its level of -300 dB asks for -400 dB,
        // below the floor.
        EXPECT_LE (difference, level - options.differenceBelowLevel)
            << "the renders differ by " << difference << " dB RMS (at most " << decibels (loudestDifference * loudestDifference)
            << " dB, at " << (double) loudestAt / options.rate << " s; the silence ran from " << options.soundSeconds
            << " s for " << sleeping.silentBlocks * options.blockSize / options.rate << " s, the tail "
            << sleeping.tail << " s); the render is at "
            << level << " dB RMS";
    }
}
}
