#include "tests/support/RealTimeChecks.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nimbral::test
{
namespace
{
/** The audio thread's side: fixed buffers, random block lengths, counted blocks. */
class CountedAudioThread
{
public:
    CountedAudioThread (juce::AudioProcessor& p, const RealTimeCheckOptions& o, double rate)
        : processor (p), options (o), random (juce::roundToInt (rate)),
          channels (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels(), 1)),
          source (makePluck (channels, o.maximumBlock * 64, rate, 110.0, 0.4f)),
          work (channels, o.maximumBlock)
    {
        for (auto* parameter : processor.getParameters())
            parameters.push_back (parameter);
        midi.ensureSize (4096);
        failures.ensureStorageAllocated (64);
    }

    /** Blocks whose calls are not checked: the first ones after a prepare. */
    void run (int blocks, bool counted)
    {
        for (int i = 0; i < blocks; ++i)
            processOneBlock (counted, false);
    }

    /** A host's bypass: processBlockBypassed instead of processBlock. */
    void runBypassed (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            processOneBlock (true, true);
    }

    /** Blocks in counted stretches with pauses between them, in which the message thread can
        hand over what the changes before asked for. */
    void runWithPauses (int stretches, int blocksPerStretch)
    {
        for (int s = 0; s < stretches; ++s)
        {
            run (blocksPerStretch, true);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    void setPlain (const juce::String& id, float plain)
    {
        for (auto* parameter : parameters)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
            {
                change (*ranged, ranged->convertTo0to1 (plain));
                return;
            }
        ADD_FAILURE() << "no parameter " << id;
    }

    void setAllToDefaults()
    {
        for (auto* parameter : parameters)
            change (*parameter, parameter->getDefaultValue());
    }

    void scenario (const juce::String& name) { current = name; }

    /** A parameter change as a VST3 host's automation arrives: on the audio thread, through
        setValueNotifyingHost. JUCE's listener lists lock there; nothing else may happen. */
    void change (juce::AudioProcessorParameter& parameter, float value)
    {
        std::size_t calls = 0;
        std::string described;
        {
            ScopedAllocationCounter counter;
            parameter.setValueNotifyingHost (value);
            calls = counter.total() - counter.calls (RealTimeCall::lock);
            if (calls > 0)
                described = counter.describe();
        }

        if (calls > 0)
            fail (current + ", delivering " + parameter.getName (64) + " = " + juce::String (value, 3) + ": " + described);
    }

    /** Random automation: before every block a few parameters jump, some glide, and MIDI
        controllers arrive where the product takes them. */
    void automate (double seconds, double rate)
    {
        const auto end = (juce::int64) (seconds * rate);
        std::vector<float> glide (parameters.size());
        for (size_t i = 0; i < glide.size(); ++i)
            glide[i] = random.nextFloat();

        for (juce::int64 done = 0; done < end;)
        {
            for (size_t i = 0; i < parameters.size(); ++i)
            {
                if (random.nextInt (8) == 0)
                    change (*parameters[i], random.nextFloat());
                else if (random.nextInt (4) == 0)
                {
                    glide[i] = juce::jlimit (0.0f, 1.0f, glide[i] + (random.nextFloat() - 0.5f) * 0.05f);
                    change (*parameters[i], glide[i]);
                }
            }

            if (processor.acceptsMidi())
                for (int m = 0; m < 4; ++m)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), random.nextInt (128), random.nextInt (128)),
                                   random.nextInt (juce::jmax (1, options.maximumBlock / 2)));

            done += processOneBlock (true, false);
            if (random.nextInt (16) == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::StringArray failures;
    int failedBlocks = 0;
    std::vector<juce::AudioProcessorParameter*> parameters;

private:
    int processOneBlock (bool counted, bool bypassed)
    {
        const int length = random.nextInt (4) == 0 ? options.maximumBlock : 1 + random.nextInt (options.maximumBlock);
        for (int ch = 0; ch < channels; ++ch)
            work.copyFrom (ch, 0, source, ch, sourcePosition, length);
        sourcePosition = (sourcePosition + length) % (source.getNumSamples() - options.maximumBlock);
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, length);

        // A learned MIDI controller notifies its parameter's listeners from inside processBlock,
        // as host automation does: JUCE's listener lists lock there. Blocks with MIDI are held
        // to everything else.
        const bool withMidi = ! midi.isEmpty();
        std::size_t calls = 0;
        std::string described;
        {
            ScopedAllocationCounter counter;
            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
            calls = counter.total() - (withMidi ? counter.calls (RealTimeCall::lock) : 0);
            if (calls > 0 && counted)
                described = counter.describe();
        }
        midi.clear();

        if (counted && calls > 0)
            fail (current + ", block of " + juce::String (length) + (withMidi ? " with MIDI" : "") + ": " + described);
        return length;
    }

    void fail (const juce::String& what)
    {
        ++failedBlocks;
        if (failures.size() < 40)
            failures.add (what);
    }

    juce::AudioProcessor& processor;
    const RealTimeCheckOptions& options;
    juce::Random random;
    const int channels;
    juce::AudioBuffer<float> source, work;
    int sourcePosition = 0;
    juce::MidiBuffer midi;
    juce::String current;
};

/** Runs `work` on a thread of its own while this, the message thread, dispatches messages. */
void runOnAudioThread (const std::function<void()>& work)
{
    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        work();
        done = true;
    });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    audio.join();
}
}

void expectProcessBlockIsRealTimeSafe (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                       const RealTimeCheckOptions& options)
{
    auto processor = makeProcessor();
    ASSERT_NE (processor, nullptr);

    for (const auto rate : options.rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        ASSERT_TRUE (prepareWithLayout (*processor, rate, options.maximumBlock, options.inputChannels, options.outputChannels));
        CountedAudioThread audio (*processor, options, rate);

        runOnAudioThread ([&]
        {
            audio.setAllToDefaults();

            // The first blocks after a prepare may settle what the prepare left to them.
            audio.run (8, false);
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
            audio.run (4, false);

            audio.scenario ("defaults");
            audio.runWithPauses (4, 4);

            audio.scenario ("every section on");
            for (const auto& [id, plain] : options.everythingUp)
                audio.setPlain (id, plain);
            audio.runWithPauses (8, 4);
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
            audio.runWithPauses (4, 4);

            // A switch or amount often only acts while its section plays: each parameter moves
            // once from the defaults and once from every section on.
            for (const bool fromEverythingUp : { false, true })
            {
                audio.setAllToDefaults();
                if (fromEverythingUp)
                    for (const auto& [id, plain] : options.everythingUp)
                        audio.setPlain (id, plain);
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
                audio.run (4, true);

                for (auto* parameter : audio.parameters)
                {
                    const auto before = parameter->getValue();
                    for (const float value : { 0.0f, 1.0f })
                    {
                        audio.scenario (parameter->getName (64) + (value == 0.0f ? " at its minimum" : " at its maximum")
                                        + (fromEverythingUp ? ", every section on" : ""));
                        audio.change (*parameter, value);
                        audio.runWithPauses (2, 2);
                    }

                    // As fast as automation can move it: from one end to the other every block.
                    audio.scenario (parameter->getName (64) + " jumping between its ends every block"
                                    + (fromEverythingUp ? ", every section on" : ""));
                    for (int i = 0; i < 8; ++i)
                    {
                        audio.change (*parameter, (float) (i % 2));
                        audio.run (1, true);
                    }
                    audio.change (*parameter, before);
                    audio.run (1, true);
                }
            }

            audio.scenario ("random automation");
            audio.automate (options.automationSeconds, rate);

            audio.scenario ("bypassed by the host");
            audio.runBypassed (8);
        });

        EXPECT_EQ (audio.failedBlocks, 0) << audio.failedBlocks << " blocks or changes called what the audio thread must not:\n"
                                          << audio.failures.joinIntoString ("\n");
    }

    processor->releaseResources();
}
}
