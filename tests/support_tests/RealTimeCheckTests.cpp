// The real-time check fails where a processBlock, or a listener of its parameters, does what
// the audio thread must not, and lets JUCE's own listener locks pass only where they are
// JUCE's.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "framework/processor/MidiLearnDispatch.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParameterTreeHost.h"
#include "tests/support/RealTimeChecks.h"

#include <cstdio>
#include <mutex>
#include <vector>

using namespace nimbral::test;

namespace
{
enum class Fault
{
    none,
    allocates,         // processBlock allocates and frees
    locks,             // processBlock locks a mutex of its own
    writesFile,        // processBlock appends to a file
    listenerLocks,     // the processor's listener of its gain locks a mutex of its own
    midiListenerLocks, // the same, only for changes made from inside processBlock (by the MIDI map)
    ignoresMidi        // processBlock never hands its MIDI to the MIDI map
};

/** A gain and a switch in a parameter tree, a MIDI map that the check learns them in, and a
    processBlock (or gain listener) with the fault asked for. */
class FaultyProcessor final : public ParameterTreeHost,
                              public MidiLearnDispatch,
                              private juce::AudioProcessorValueTreeState::Listener
{
public:
    FaultyProcessor (Fault f, const juce::File& scratchFile)
        : ParameterTreeHost ({ std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                            juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f),
                               std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "on", 1 }, "On", true) }),
          MidiLearnDispatch (MidiMapSetup { "Real Time Check", {} }),
          fault (f),
          scratchPath (scratchFile.getFullPathName().toStdString())
    {
        gain = tree.getRawParameterValue ("gain");
        tree.addParameterListener ("gain", this);
        attachMidiTargets (&tree, nullptr);
    }

    ~FaultyProcessor() override
    {
        attachMidiTargets (nullptr, nullptr);
        tree.removeParameterListener ("gain", this);
    }

    bool acceptsMidi() const override { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        insideProcessBlock = true;
        if (fault != Fault::ignoresMidi)
            handleMidiLearnMessages (midi);
        insideProcessBlock = false;

        if (fault == Fault::allocates)
        {
            std::vector<float> fresh ((size_t) buffer.getNumSamples());
            scratch.swap (fresh);
        }
        else if (fault == Fault::locks)
        {
            const std::lock_guard<std::mutex> lock (mutex);
        }
        else if (fault == Fault::writesFile)
        {
            if (auto* file = std::fopen (scratchPath.c_str(), "a"))
            {
                std::fputc ('x', file);
                std::fclose (file);
            }
        }

        buffer.applyGain (gain->load());
    }

private:
    void parameterChanged (const juce::String&, float) override
    {
        if (fault == Fault::listenerLocks || (fault == Fault::midiListenerLocks && insideProcessBlock))
        {
            const std::lock_guard<std::mutex> lock (mutex);
        }
    }

    const Fault fault;
    const std::string scratchPath;
    std::atomic<float>* gain = nullptr;
    std::vector<float> scratch;
    std::mutex mutex;
    bool insideProcessBlock = false;   // audio thread only
};

/** Every GoogleTest failure the check reports, one message a line. */
std::string failuresOfTheCheck (Fault fault, bool treeNamed, const juce::File& scratchFile)
{
    RealTimeCheckOptions options;
    options.rates = { 48000.0 };
    options.maximumBlock = 256;
    options.automationSeconds = 0.25;
    if (treeNamed)
        options.parameterTree = [] (juce::AudioProcessor& p) { return &static_cast<FaultyProcessor&> (p).tree; };

    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter (testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        expectProcessBlockIsRealTimeSafe ([&] { return std::make_unique<FaultyProcessor> (fault, scratchFile); }, options);
    }

    std::string text;
    for (int i = 0; i < results.size(); ++i)
        text += std::string (results.GetTestPartResult (i).message()) + "\n";
    return text;
}
}

TEST (RealTimeCheck, FailsOnWhatProcessBlockOrAListenerMustNotDoAndPassesJuceAlone)
{
    const auto scratchFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("written by processBlock");
    const auto allocation = ScopedAllocationCounter::namesEachAllocator() ? "operator new" : "heap allocation";

    struct Case
    {
        const char* what;
        Fault fault;
        bool treeNamed;
        std::vector<std::string> reported;   // each must be in the failures; none: no failure
    };
    const std::vector<Case> cases {
        { "JUCE's own listener locks only", Fault::none, true, {} },
        { "allocating", Fault::allocates, true, { "block of", allocation } },
        { "locking", Fault::locks, true, { "block of", "pthread_mutex_lock" } },
        { "writing a file", Fault::writesFile, true, { "block of", "fopen", "fclose" } },
        // A listener's lock where changes are delivered: by the host, and by the learned MIDI.
        { "a listener that locks", Fault::listenerLocks, true, { "delivering Gain", "pthread_mutex_lock" } },
        { "a listener that locks for the MIDI map", Fault::midiListenerLocks, true, { "with MIDI: pthread_mutex_lock" } },
        // The tree's lock is let pass as the tree's, not as any lock: unnamed, it counts.
        { "JUCE's tree lock, the tree unnamed", Fault::none, false, { "delivering Gain", "pthread_mutex_lock" } },
        { "MIDI that reaches no learned parameter", Fault::ignoresMidi, true, { "the learned MIDI moved no parameter" } },
    };

    for (const auto& c : cases)
    {
        const auto failures = failuresOfTheCheck (c.fault, c.treeNamed, scratchFile);
        if (c.reported.empty())
            EXPECT_EQ (failures, "") << c.what;
        for (const auto& expected : c.reported)
            EXPECT_NE (failures.find (expected), std::string::npos) << c.what << ": no \"" << expected << "\" in\n" << failures;
    }

    scratchFile.deleteFile();
}
