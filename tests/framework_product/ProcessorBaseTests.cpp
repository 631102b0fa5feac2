/*
 * Exercises the processor base class through a complete test product and through two small
 * subclasses that leave parts of it out. The first three tests build the full product and read its
 * tree, buses and preparation results from its members. The last one checks that a part left out
 * shows up as false or a null pointer, and that calls which would use it still return. The product
 * name given to a constructor is also a folder name on disk, which the last test relies on when it
 * looks for files.
 */
#include <gtest/gtest.h>

#include "FrameworkTestProduct.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHome.h"

#include <thread>

using namespace frameworkproduct;

TEST (ProcessorBase, BuildsTheParameterTreeFromTheProductLayout)
{
    FrameworkTestProcessor processor ("Tree Product");

    ASSERT_TRUE (processor.hasParameterTree());
    auto& tree = processor.getParameterTree();
    EXPECT_EQ (tree.state.getType().toString(), "PARAMETERS");
    EXPECT_EQ (processor.getName(), "Tree Product");

    for (const auto& id : getAllParameterIDs())
    {
        // The assertion ends the test on a null parameter, before the version hint is read through
        // the pointer.
        auto* p = tree.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->getVersionHint(), 1) << id;
    }

    EXPECT_EQ (tree.getParameter (gainId)->getName (64), "Output Gain");
    EXPECT_EQ (tree.getParameter (diodeTubeId)->getName (64), "Diode | Tube");
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (boostId)), nullptr);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (tunerPitchId)->load(), 440.0f);

    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // prepareToPlay has not been called yet, so these are the values that construction leaves
    // behind. The tuner buffer's 2048 samples are half of the 4096 that fill the tuner FIFO,
    // because every second sample is handed over.
    EXPECT_EQ (processor.processSpec.sampleRate, 44100.0);
    EXPECT_EQ (processor.processSpec.maximumBlockSize, 128u);
    EXPECT_EQ (processor.processSpec.numChannels, 2u);
    EXPECT_EQ (processor.tunerBuffer.getNumChannels(), 1);
    EXPECT_EQ (processor.tunerBuffer.getNumSamples(), 2048);
}

TEST (ProcessorBase, AcceptsAtMostTwoChannelsOnEitherSide)
{
    FrameworkTestProcessor processor ("Bus Product");

    // Of the 16 pairs tried, the 9 with at most two channels on both sides must be accepted. That
    // includes 0 in and 0 out, and unequal pairs such as 1 in and 2 out.
    for (int in = 0; in <= 3; ++in)
        for (int out = 0; out <= 3; ++out)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (in));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (out));
            EXPECT_EQ (processor.checkBusesLayoutSupported (layout), in <= 2 && out <= 2)
                << in << " in, " << out << " out";
        }

    EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.0, 256, 2, 1));
    EXPECT_FALSE (nimbral::test::prepareWithLayout (processor, 48000.0, 256, 3, 2));
}

TEST (ProcessorBase, PrepareSetsSpecTunerRateAndMonoAvailability)
{
    FrameworkTestProcessor processor ("Prepare Product");
    int monoCallbacks = 0;
    processor.onMonoAvailabilityChanged = [&] { ++monoCallbacks; };

    // The odd rate shows that the detector's rate is truncated: 48000.7 becomes 48000, where
    // rounding would give 48001.
    ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 48000.7, 512, 2, 2));
    EXPECT_TRUE (processor.monoAvailable.load());
    EXPECT_EQ (processor.pitchDetector.sampleRate.load(), 48000.0f);
    EXPECT_EQ (processor.processSpec.maximumBlockSize, 512u);
    EXPECT_EQ (processor.processSpec.numChannels, 2u);
    EXPECT_EQ (monoCallbacks, 1);

    ASSERT_TRUE (nimbral::test::prepareWithLayout (processor, 44100.0, 64, 1, 2));
    EXPECT_FALSE (processor.monoAvailable.load());
    // One input with two outputs still gives a two-channel spec, so the spec cannot simply follow
    // the input count, while mono availability does drop.
    EXPECT_EQ (processor.processSpec.numChannels, 2u);
    EXPECT_EQ (monoCallbacks, 2);

    // From another thread the callback is handed to the message thread.
    bool ranOnMessageThread = false;
    processor.onMonoAvailabilityChanged = [&] { ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };
    // Joining first makes sure setMonoAvailable has returned before the flag is read. Had the
    // callback been used up on the worker thread, the flag would stay false and the check after
    // deliverPendingEditorEvents would fail.
    std::thread ([&] { processor.setMonoAvailable (true); }).join();
    EXPECT_FALSE (ranOnMessageThread);
    processor.deliverPendingEditorEvents();
    EXPECT_TRUE (ranOnMessageThread);

    processor.detachEditor();
    processor.setMonoAvailable (false);   // the no-op again
    EXPECT_FALSE (processor.learnController.load());
}

namespace
{
struct BusesOnlyProcessor : NimbralLegacyUpdatedProcessor
{
    BusesOnlyProcessor() : NimbralLegacyUpdatedProcessor (Form::busesOnly ("Buses Only Product")) {}
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { collectTunerSamples (b); }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

// Has parameters and a preset store but no MIDI manager. Its processBlock still passes MIDI to
// handleMidiLearnMessages, so the base has to cope with the absent manager.
struct NoMidiProcessor : NimbralLegacyUpdatedProcessor
{
    NoMidiProcessor()
        : NimbralLegacyUpdatedProcessor (Form::withoutMidi ("No Midi Product", createParameterLayout, getAllParameterIDs,
                                                            Form::store<PluginStateAndPresetManager>())) {}
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override { handleMidiLearnMessages (midi); }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};
}

TEST (ProcessorBase, ReducedFormsCarryOnlyWhatTheyAskFor)
{
    BusesOnlyProcessor busesOnly;
    EXPECT_FALSE (busesOnly.hasParameterTree());
    EXPECT_EQ (busesOnly.getStateAndPresetManager(), nullptr);
    EXPECT_EQ (busesOnly.getMidiManager(), nullptr);
    EXPECT_EQ (busesOnly.getName(), "Buses Only Product");
    EXPECT_EQ (busesOnly.getTotalNumInputChannels(), 2);

    juce::MemoryBlock state;
    busesOnly.getStateInformation (state);
    EXPECT_TRUE (state.isEmpty());
    // There is no expectation here: the test passes this step if restoring seven meaningless bytes
    // returns normally with neither a tree nor a state manager present.
    busesOnly.setStateInformation ("garbage", 7);

    NoMidiProcessor noMidi;
    EXPECT_TRUE (noMidi.hasParameterTree());
    EXPECT_NE (noMidi.getStateAndPresetManager(), nullptr);
    EXPECT_EQ (noMidi.getMidiManager(), nullptr);
    // The two paths are checked as a pair: the preset folder shows that the store did set up this
    // product's directory, so the absent map file comes from the form without MIDI.
    EXPECT_FALSE (nimbral::test::testDocuments().getChildFile ("Nimbral DSP/No Midi Product/MidiMap.xml").exists());
    EXPECT_TRUE (nimbral::test::testDocuments().getChildFile ("Nimbral DSP/No Midi Product/Presets").isDirectory());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    noMidi.processBlock (buffer, midi);   // no map: nothing to dispatch, nothing fails
}
