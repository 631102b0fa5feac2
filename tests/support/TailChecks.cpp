/*
 * Plays noise and then silence through a processor and checks that nothing audible is left once
 * its reported tail has passed. The tail is asked for after the noise, and the silence is rendered
 * block by block to the tail's end and a margin beyond, with only samples past the tail being
 * judged. Applying plain settings and asking for the tail after a change of settings are separate
 * functions, which other tests can use on their own.
 */
#include "tests/support/TailChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nimbral::test
{
namespace
{
constexpr float silence = 1.0e-6f;   // -120 dBFS
constexpr double longestTailChecked = 600.0;

double askTail (juce::AudioProcessor& processor, const std::function<double (juce::AudioProcessor&)>& tailOf)
{
    return tailOf ? tailOf (processor) : processor.getTailLengthSeconds();
}

void renderSilence (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
{
    // Cleared on every call, because processBlock leaves its output in the same buffer and would
    // otherwise be fed with it.
    block.clear();
    processor.processBlock (block, midi);
}
}

void applyPlainSettings (juce::AudioProcessor& processor, const PlainSettings& settings)
{
    for (const auto& [id, plain] : settings)
    {
        bool found = false;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
            {
                // Hosts and setValueNotifyingHost work in 0..1, so a plain 5 in a linear range of
                // 0 to 10 is sent as 0.5.
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
                found = true;
            }
        // ADD_FAILURE does not return, so the settings after an unknown ID are still applied.
        if (! found)
            ADD_FAILURE() << "no parameter " << id;
    }
}

void expectOutputEndsWithinItsTail (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                    const TailCheckOptions& options)
{
    const std::pair<const char*, const PlainSettings*> cases[] { { "defaults", nullptr },
                                                                 { "every section on", &options.everySectionOn } };

    for (const auto& [name, settings] : cases)
        for (const auto rate : options.rates)
        {
            SCOPED_TRACE (testing::Message() << name << " at " << rate << " Hz");

            auto processor = makeProcessor();
            if (settings != nullptr)
                applyPlainSettings (*processor, *settings);
            ASSERT_TRUE (prepareWithLayout (*processor, rate, options.blockSize, 2, 2));

            juce::AudioBuffer<float> block (2, options.blockSize);
            juce::MidiBuffer midi;
            // Seeded anew for each case and rate, so each run starts from the same noise sequence.
            juce::Random random (11);
            // Rounded up to whole blocks: 0.5 s at 48 kHz is 24000 samples, played as 24 blocks of
            // 1024.
            const auto noiseBlocks = (int) std::ceil (options.noiseSeconds * rate / options.blockSize);
            for (int b = 0; b < noiseBlocks; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < options.blockSize; ++i)
                        block.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
                processor->processBlock (block, midi);
            }

            const auto tail = askTail (*processor, options.tailOf);
            // Infinity fails the upper limit and NaN fails both comparisons, so the conversions to
            // sample counts below get a finite, bounded number.
            ASSERT_TRUE (tail >= 0.0 && tail <= longestTailChecked) << "reported tail " << tail << " s";

            // Silence up to the tail, then the checked stretch past it.
            const auto tailSamples = (juce::int64) std::ceil (tail * rate);
            const auto end = tailSamples + (juce::int64) std::ceil (options.marginSeconds * rate);
            float loudest = 0.0f;
            juce::int64 loudestAt = 0;
            // A tail of 1 s at 48 kHz ends at sample 48000, inside the block that starts at 47104,
            // so checking begins at its sample 896. With a margin of 2.5 s the end is 168000; the
            // last block runs past it and is checked whole.
            for (juce::int64 start = 0; start < end; start += options.blockSize)
            {
                renderSilence (*processor, block, midi);
                for (int i = 0; i < options.blockSize; ++i)
                    if (start + i >= tailSamples)
                        for (int ch = 0; ch < 2; ++ch)
                            if (const auto a = std::abs (block.getSample (ch, i)); ! (a <= loudest))
                            {
                                loudest = a;
                                loudestAt = start + i;
                            }
            }

            EXPECT_LT (loudest, silence) << "reported tail " << tail << " s; "
                                         << juce::Decibels::gainToDecibels (loudest) << " dBFS "
                                         << (double) loudestAt / rate << " s after the noise";
        }
}

double tailAfter (juce::AudioProcessor& processor, const PlainSettings& settings,
                  const std::function<double (juce::AudioProcessor&)>& tailOf)
{
    constexpr int blockSize = 256;
    // A processor that is already prepared keeps its own sample rate and state; 48 kHz applies
    // only to one that is not.
    if (processor.getSampleRate() <= 0.0)
        prepareWithLayout (processor, 48000.0, blockSize, 2, 2);

    applyPlainSettings (processor, settings);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // The settings reach the stages while a block runs, so asking for the tail before this could
    // give that of the previous settings.
    renderSilence (processor, block, midi);
    return askTail (processor, tailOf);
}
}
