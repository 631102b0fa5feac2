#include "tests/support/RealTimeChecks.h"

#include "framework/processor/MidiLearnDispatch.h"
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"
#include "tests/support/SleepChecks.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace nimbral::test
{
namespace
{
/** Set on the audio thread while it runs processBlock. */
thread_local bool insideProcessBlock = false;

/** JUCE's own listener locks on the road of a delivered parameter change: each parameter's
    listener list (locked by sendValueChangedMessageToListeners, beginChangeGesture and
    endChangeGesture) and, for a parameter of the tree, the tree's list of that parameter's
    listeners (locked while they hear a change). Each is the one mutex that JUCE's own
    registration of a listener there locks. Sorted, for a ScopedLockAllowance. */
std::vector<const void*> juceParameterListenerLocks (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState* tree)
{
    struct Probe final : juce::AudioProcessorParameter::Listener, juce::AudioProcessorValueTreeState::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool) override {}
        void parameterChanged (const juce::String&, float) override {}
    } probe;

    std::vector<const void*> locks;
    const auto recordOne = [&locks] (const juce::String& list, const std::function<void()>& registration)
    {
        std::vector<const void*> taken;
        {
            ScopedLockRecorder recorder;
            registration();
            taken = recorder.mutexes();
        }
        if (taken.size() == 1)
            locks.push_back (taken.front());
        else
            ADD_FAILURE() << "registering a listener of " << list << " locked " << taken.size()
                          << " mutexes, not JUCE 7.0.5's one listener lock";
    };

    for (auto* parameter : processor.getParameters())
    {
        recordOne (parameter->getName (64), [&] { parameter->addListener (&probe); parameter->removeListener (&probe); });

        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); tree != nullptr && ranged != nullptr
                                                                                    && tree->getParameter (ranged->paramID) == ranged)
            recordOne ("the tree's " + ranged->paramID, [&]
            {
                tree->addParameterListener (ranged->paramID, &probe);
                tree->removeParameterListener (ranged->paramID, &probe);
            });
    }

    std::sort (locks.begin(), locks.end());
    locks.erase (std::unique (locks.begin(), locks.end()), locks.end());
    return locks;
}

/** Hears, without locking, the parameter changes and gestures made from inside processBlock,
    as a learned MIDI controller or program change makes them. Listens while it lives. */
struct ChangesFromProcessBlock final : juce::AudioProcessorListener
{
    explicit ChangesFromProcessBlock (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ChangesFromProcessBlock() override { processor.removeListener (this); }

    void reset() noexcept { changes = gesturesBegun = gesturesEnded = 0; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (insideProcessBlock)
            ++changes;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        if (insideProcessBlock)
            ++gesturesBegun;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
    {
        if (insideProcessBlock)
            ++gesturesEnded;
    }

    juce::AudioProcessor& processor;
    // Written on the audio thread only, read once it has been joined.
    int changes = 0, gesturesBegun = 0, gesturesEnded = 0;
};

/** Parameters learned in the processor's MIDI map, if it has one: each parameter without a
    key gets a free controller while they last, except the first switches, which get a program
    change. On destruction the learned keys are cleared and the map file is put back as it was,
    so that later tests in the process find the map they would have found. Message thread. */
class LearnedMidi
{
public:
    explicit LearnedMidi (juce::AudioProcessor& processor)
    {
        auto* dispatch = dynamic_cast<MidiLearnDispatch*> (&processor);
        manager = processor.acceptsMidi() && dispatch != nullptr ? dispatch->getMidiManager() : nullptr;
        if (manager == nullptr)
            return;

        mapFile = manager->getMapFile();
        mapFileExisted = mapFile.existsAsFile() && mapFile.loadFileAsData (mapFileBefore);

        int controller = 0, program = 0;
        const auto nextFree = [this] (int& n, bool isController)
        {
            while (n < 128 && ((isController && (n == 120 || n == 123))
                               || manager->getTargetForKey (isController ? MidiManager::controllerKey (n) : MidiManager::programKey (n)).isNotEmpty()))
                ++n;
            return n < 128;
        };

        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr || manager->getKeyForTarget (ranged->paramID).isNotEmpty())
                continue;

            const bool bySwitch = dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr && programs.size() < 4;
            if (bySwitch && nextFree (program, false))
            {
                manager->learnKey (ranged->paramID, MidiManager::programKey (program));
                programs.push_back (program++);
                targets.add (ranged->paramID);
            }
            else if (! bySwitch && nextFree (controller, true))
            {
                manager->learnKey (ranged->paramID, MidiManager::controllerKey (controller));
                controllers.push_back (controller++);
                targets.add (ranged->paramID);
            }
        }
    }

    ~LearnedMidi()
    {
        if (manager == nullptr)
            return;

        for (const auto& target : targets)
            manager->clearMapping (target);

        if (mapFileExisted)
            mapFile.replaceWithData (mapFileBefore.getData(), mapFileBefore.getSize());
        else
            mapFile.deleteFile();
    }

    bool learnedAny() const noexcept { return ! targets.isEmpty(); }

    std::vector<int> controllers, programs;

private:
    MidiManager* manager = nullptr;
    juce::StringArray targets;
    juce::File mapFile;
    juce::MemoryBlock mapFileBefore;
    bool mapFileExisted = false;

    JUCE_DECLARE_NON_COPYABLE (LearnedMidi)
};

/** The audio thread's side: fixed buffers, random block lengths, counted blocks. */
class CountedAudioThread
{
public:
    CountedAudioThread (juce::AudioProcessor& p, const RealTimeCheckOptions& o, double rate,
                        const std::vector<const void*>& juceListenerLocks, const LearnedMidi& learnedMidi)
        : processor (p), options (o), listenerLocks (juceListenerLocks), learned (learnedMidi),
          random (juce::roundToInt (rate)),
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

    /** Silence, counted, until the processor sleeps (at most `limitSeconds`), a few asleep
        blocks, then the sound again: the block that wakes it and a few after. Whether it
        slept. A real-time block sleeps only once the message thread has worked out the tail
        of the settings, and a loaded machine may hold that thread back for longer than the
        silence takes to play: while the tail is not known the next block waits for it, for
        at most one deadline over the whole silence. */
    bool sleepAndWake (double limitSeconds, double rate)
    {
        silent = true;
        bool slept = false;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + eventDeadlineMs;
        const auto tailKnown = [this] { return knowsTheTailOfItsSettings (processor); };
        for (juce::int64 done = 0; done < (juce::int64) (limitSeconds * rate) && ! slept;)
        {
            if (! tailKnown() && ! waitUntil (tailKnown, (int) (deadline - juce::Time::getMillisecondCounterHiRes())))
                break;
            done += processOneBlock (true, false);
            slept = isAsleep (processor);
        }
        run (8, true);
        silent = false;
        run (8, true);
        return slept;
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
            const ScopedLockAllowance juceListenerLocks (listenerLocks);
            ScopedAllocationCounter counter;
            parameter.setValueNotifyingHost (value);
            calls = counter.total();
            if (calls > 0)
                described = counter.describe();
        }

        if (calls > 0)
            fail (current + ", delivering " + parameter.getName (64) + " = " + juce::String (value, 3) + ": " + described);
    }

    /** Random automation: before every block a few parameters jump, some glide, and MIDI
        controllers (half of them learned ones) and now and then a program change arrive where
        the product takes them. */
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
            {
                const auto someLearned = [this] (const std::vector<int>& numbers)
                {
                    return numbers.empty() ? random.nextInt (128) : numbers[(size_t) random.nextInt ((int) numbers.size())];
                };
                const auto at = [this] { return random.nextInt (juce::jmax (1, options.maximumBlock / 2)); };

                for (int m = 0; m < 4; ++m)
                {
                    const int number = m < 2 ? someLearned (learned.controllers) : random.nextInt (128);
                    midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (16), number, random.nextInt (128)), at());
                }

                if (random.nextInt (8) == 0)
                    midi.addEvent (juce::MidiMessage::programChange (1 + random.nextInt (16), someLearned (learned.programs)), at());
            }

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
        {
            if (silent)
                work.clear (ch, 0, length);
            else
                work.copyFrom (ch, 0, source, ch, sourcePosition, length);
        }
        sourcePosition = (sourcePosition + length) % (source.getNumSamples() - options.maximumBlock);
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, length);

        // A learned MIDI controller notifies its parameter's listeners from inside processBlock,
        // as host automation does: JUCE's listener lists lock there, and only in blocks with MIDI.
        const bool withMidi = ! midi.isEmpty();
        std::size_t calls = 0;
        std::string described;
        {
            const ScopedLockAllowance juceListenerLocks (withMidi ? listenerLocks : noLocks);
            ScopedAllocationCounter counter;
            insideProcessBlock = true;
            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
            insideProcessBlock = false;
            calls = counter.total();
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
    const std::vector<const void*>& listenerLocks;
    const std::vector<const void*> noLocks;
    const LearnedMidi& learned;
    juce::Random random;
    const int channels;
    juce::AudioBuffer<float> source, work;
    int sourcePosition = 0;
    bool silent = false;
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

    const auto listenerLocks = juceParameterListenerLocks (*processor, options.parameterTree ? options.parameterTree (*processor) : nullptr);
    const LearnedMidi learned (*processor);
    ChangesFromProcessBlock changesFromProcessBlock (*processor);

    for (const auto rate : options.rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        ASSERT_TRUE (prepareWithLayout (*processor, rate, options.maximumBlock, options.inputChannels, options.outputChannels));
        CountedAudioThread audio (*processor, options, rate, listenerLocks, learned);
        changesFromProcessBlock.reset();
        bool sleptAtDefaults = false;

        runOnAudioThread ([&]
        {
            audio.setAllToDefaults();

            // The first blocks after a prepare may settle what the prepare left to them.
            audio.run (8, false);
            std::this_thread::sleep_for (std::chrono::milliseconds (150));
            audio.run (4, false);

            audio.scenario ("defaults");
            audio.runWithPauses (4, 4);

            audio.scenario ("falling asleep in silence at the defaults, asleep, and waking");
            sleptAtDefaults = audio.sleepAndWake (30.0, rate);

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

        if (dynamic_cast<NimbralLegacyUpdatedProcessor*> (processor.get()) != nullptr)
            EXPECT_TRUE (sleptAtDefaults) << "it did not fall asleep in 30 s of silence at the defaults";
        EXPECT_EQ (audio.failedBlocks, 0) << audio.failedBlocks << " blocks or changes called what the audio thread must not:\n"
                                          << audio.failures.joinIntoString ("\n");

        if (learned.learnedAny())
        {
            EXPECT_GT (changesFromProcessBlock.changes, 0) << "the learned MIDI moved no parameter from inside processBlock";
            EXPECT_GT (changesFromProcessBlock.gesturesBegun, 0) << "the learned MIDI's changes came without gestures";
            EXPECT_EQ (changesFromProcessBlock.gesturesBegun, changesFromProcessBlock.gesturesEnded);
        }
    }

    processor->releaseResources();
}
}
