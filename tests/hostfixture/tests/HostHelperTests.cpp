#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/PluginHost.h"
#include "tests/support/Signals.h"

using namespace nimbral::test;

TEST (HostHelper, LoadsBundleListsParametersProcessesAndRoundTripsState)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 256));

    auto* gain = host.findParameter ("gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getName (64), "Gain");
    EXPECT_FLOAT_EQ (gain->getDefaultValue(), 0.5f);

    gain->setValueNotifyingHost (0.25f); // gain 0.5
    auto signal = makeSine (2, 1024, 48000.0, 440.0, 0.5f);
    host.render (signal, 256);
    EXPECT_NEAR (peak (signal), 0.25f, 1.0e-3f);

    const auto state = host.saveState();
    gain->setValueNotifyingHost (1.0f);
    host.restoreState (state);
    EXPECT_NEAR (gain->getValue(), 0.25f, 1.0e-6f);
}

TEST (HostHelper, MonoLayoutIsAccepted)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    EXPECT_TRUE (host.prepare (44100.0, 64, 1, 1));
}

TEST (HostHelper, CallsMadeInsideTheLoadedBundleAreCounted)
{
    HostedPlugin host (NIMBRAL_VST3_PATH);
    ASSERT_TRUE (host.isLoaded()) << host.error();
    ASSERT_TRUE (host.prepare (48000.0, 256));

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    constexpr int blocks = 8;
    const auto allocationsIn = [&] (std::string& described)
    {
        host.process (block, midi);   // the first block after a change may settle what it set up
        ScopedAllocationCounter counter;
        for (int i = 0; i < blocks; ++i)
            host.process (block, midi);
        const auto allocations = counter.count();
        described = counter.describe();
        return allocations;
    };

    std::string plainCalls, allocatingCalls;
    const auto plain = allocationsIn (plainCalls);

    // A state that switches the bundle's processBlock to allocating a buffer every block.
    juce::XmlElement state ("PARAMETERS");
    state.setAttribute ("allocatesInProcessBlock", 1);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    host.restoreState (hostStateHolding (blob));
    const auto allocating = allocationsIn (allocatingCalls);

    EXPECT_GE (allocating, plain + blocks) << "without: " << plainCalls << "\nwith: " << allocatingCalls;
    if (ScopedAllocationCounter::namesEachAllocator())
        EXPECT_NE (allocatingCalls.find ("operator new[]"), std::string::npos) << allocatingCalls;
}
