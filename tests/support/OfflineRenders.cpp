/*
 * Renders the same noise through fresh processors and compares the results bit for bit. One
 * throwaway processor supplies the saved state; each render then gets a processor of its own, so
 * nothing built in one render can leak into the next. The order of offline switch, prepare and
 * load is the variable under test, and pumping messages after the first blocks is what separates
 * the paced render from the fast one.
 */
#include "tests/support/OfflineRenders.h"

#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace nimbral::test
{
namespace
{
enum class Order
{
    loadAfterOfflinePrepare,
    loadOnAHostThreadAfterOfflinePrepare,
    loadBeforePrepareThenOffline
};

juce::MemoryBlock stateHolding (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                const PlainSettings& settings)
{
    // The settings go into a separate donor, so a rendering processor can get them from the state
    // load alone.
    auto donor = makeProcessor();
    applyPlainSettings (*donor, settings);
    juce::MemoryBlock state;
    donor->getStateInformation (state);
    return state;
}

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor, const juce::MemoryBlock* state, Order order,
                                        bool paced, const OfflineRenderOptions& options)
{
    const auto load = [&]
    {
        // A null state skips the load but keeps the other steps in the same order, which gives the
        // reference render without it.
        if (state != nullptr)
            processor.setStateInformation (state->getData(), (int) state->getSize());
    };

    if (order == Order::loadAfterOfflinePrepare)
    {
        processor.setNonRealtime (true);
        prepareWithLayout (processor, options.rate, options.blockSize, 2, 2);
        load();
    }
    else if (order == Order::loadOnAHostThreadAfterOfflinePrepare)
    {
        processor.setNonRealtime (true);
        prepareWithLayout (processor, options.rate, options.blockSize, 2, 2);
        std::thread host (load);
        // The join comes before the first block, so setStateInformation has returned by then; this
        // thread runs no messages while it waits.
        host.join();
    }
    else
    {
        // The prepare here still runs in real-time mode, as the offline flag is set after it.
        load();
        prepareWithLayout (processor, options.rate, options.blockSize, 2, 2);
        processor.setNonRealtime (true);
    }

    auto signal = makeNoise (2, (int) (options.seconds * options.rate), 0.25f, 5);
    juce::MidiBuffer midi;
    for (int start = 0, k = 0; start < signal.getNumSamples(); start += options.blockSize, ++k)
    {
        // The block refers to the signal's own memory, so processBlock replaces the noise with the
        // output in place. With the default options there are 14400 samples: 28 blocks of 512 and
        // a last one of 64.
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (options.blockSize, signal.getNumSamples() - start));
        processor.processBlock (block, midi);
        if (paced && k < options.pacedBlocks)
            pumpMessages (options.pauseMs);
    }
    return signal;
}
}

void expectOfflineRendersAreTheSame (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                     const OfflineRenderOptions& options)
{
    const auto state = stateHolding (makeProcessor, options.state);

    const std::pair<const char*, Order> orders[] {
        { "loaded after an offline prepare", Order::loadAfterOfflinePrepare },
        { "loaded on a thread of the host's after an offline prepare", Order::loadOnAHostThreadAfterOfflinePrepare },
        { "loaded before the prepare", Order::loadBeforePrepareThenOffline }
    };
    for (const auto& [name, order] : orders)
    {
        SCOPED_TRACE (name);
        // The init-capture copies `order` because C++17 lambdas cannot capture a structured
        // binding.
        const auto render = [&, order = order] (bool load, bool paced)
        {
            auto processor = makeProcessor();
            return renderOffline (*processor, load ? &state : nullptr, order, paced, options);
        };

        const auto fast = render (true, false);
        const auto paced = render (true, true);
        // Two silent renders would also be equal to the bit, so the render must first be audible.
        EXPECT_GT (peak (fast), 1.0e-3f);
        EXPECT_TRUE (sameBits (fast, paced)) << "the paced render differs";
        EXPECT_FALSE (sameBits (fast, render (false, false))) << "the load is not heard";
    }
}
}
