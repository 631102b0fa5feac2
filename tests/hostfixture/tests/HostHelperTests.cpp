/*
 * Loads the gain plug-in through the host helper in each built format and checks it from the
 * outside. The first two tests cover the parameter, the audio, the state and the channel layouts.
 * The last one compares allocation counts from four runs, with and without the plug-in allocating
 * and with and without the filter that leaves out the host's own calls. Each test prepares the
 * host before it processes anything.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/HostedFormats.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"

#include <memory>

using namespace nimbral::test;

namespace
{
class HostHelper : public EveryFormatHost {};
}

NIMBRAL_FOR_EVERY_BUILT_FORMAT (HostHelper);

TEST_P (HostHelper, LoadsBundleListsParametersProcessesAndRoundTripsState)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));

    auto* gain = host.findParameter ("gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getName (64), "Gain");
    // Hosts see normalised values: the default gain 1.0 in the range 0 to 2 is 0.5.
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.5f);
    EXPECT_EQ (host.numOwnParameters(), 1);

    gain->setValueNotifyingHost (0.25f); // gain 0.5
    auto signal = makeSine (2, 1024, 48000.0, 440.0, 0.5f);
    host.render (signal, 256);
    // The sine's peak 0.5 times the gain 0.5 gives 0.25.
    EXPECT_NEAR (peak (signal), 0.25f, 1.0e-3f);

    const auto state = host.saveState();
    // Moves the parameter away first, so that only the restored state can bring 0.25 back.
    gain->setValueNotifyingHost (1.0f);
    host.restoreState (state);
    EXPECT_NEAR (gain->getValue(), 0.25f, 1.0e-6f);
}

// A VST3 bundle offers every layout the processor takes; an LV2 bundle has the ports of its
// default layout only.
TEST_P (HostHelper, TakesTheMonoLayoutWhereTheFormatOffersIt)
{
    const auto mono = format() == PluginFormat::vst3;
    EXPECT_EQ (host.supportsLayout (1, 1), mono);
    EXPECT_EQ (host.prepare (44100.0, 64, 1, 1), mono);
    EXPECT_TRUE (host.prepare (44100.0, 64, 2, 2));
}

TEST_P (HostHelper, CallsMadeInsideTheLoadedBundleAreCountedAndTheHostsOwnCanBeLeftOut)
{
    ASSERT_TRUE (host.prepare (48000.0, 256));

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    constexpr int blocks = 8;
    const auto allocationsIn = [&] (std::string& described, bool plugInsOnly)
    {
        host.process (block, midi);   // the first block after a change may settle what it set up
        // Made before the counter, so that this allocation is not counted itself.
        std::unique_ptr<ScopedLoadedCodeCallsOnly> filter (plugInsOnly ? new ScopedLoadedCodeCallsOnly() : nullptr);
        ScopedAllocationCounter counter;
        for (int i = 0; i < blocks; ++i)
        {
            host.process (block, midi);
            // The host's own allocation, made here in the test executable.
            auto hostsOwn = std::make_unique<float[]> (64);
            hostsOwn[0] = 1.0f;
        }
        // Read before describe, whose string may allocate while the counter still lives.
        const auto allocations = counter.count();
        described = counter.describe();
        return allocations;
    };

    std::string plainCalls, filteredPlainCalls, allocatingCalls, filteredCalls;
    const auto plain = allocationsIn (plainCalls, false);
    const auto filteredPlain = allocationsIn (filteredPlainCalls, true);

    // A state that switches the bundle's processBlock to allocating a buffer every block.
    juce::XmlElement state ("PARAMETERS");
    state.setAttribute ("allocatesInProcessBlock", 1);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    host.restoreState (host.hostStateHolding (blob));
    const auto allocating = allocationsIn (allocatingCalls, false);
    const auto filtered = allocationsIn (filteredCalls, true);

    EXPECT_GE (plain, (std::size_t) blocks) << plainCalls;
    EXPECT_GE (allocating, plain + blocks) << "without: " << plainCalls << "\nwith: " << allocatingCalls;
    // The filter must drop at least the host's eight allocations: if plain is 10, filteredPlain
    // may be 2 at most.
    EXPECT_LE (filteredPlain + blocks, plain) << "all: " << plainCalls << "\nthe plug-in's: " << filteredPlainCalls;
    EXPECT_GE (filtered, filteredPlain + blocks) << "without: " << filteredPlainCalls << "\nwith: " << filteredCalls;
    if (ScopedAllocationCounter::namesEachAllocator())
    {
        EXPECT_NE (allocatingCalls.find ("operator new[]"), std::string::npos) << allocatingCalls;
        EXPECT_NE (filteredCalls.find ("operator new[]"), std::string::npos) << filteredCalls;
    }
}
