// Mr Corvald renders the same audio every time a host renders offline.

#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include "tests/support/OfflineRenders.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

TEST (CorvaldOffline, RendersTheSameEveryTimeAfterAStateLoadThatChangesTheCabinet)
{
    // Another microphone (a new grid), another position and mix of the two slots.
    nimbral::test::OfflineRenderOptions options;
    options.state = { { "cab-1-mic", 1.0f }, { "cab-1-x", 0.2f }, { "cab-mix", 0.6f } };
    nimbral::test::expectOfflineRendersAreTheSame ([] { return std::make_unique<pelmark::PelmarkAudioProcessor>(); }, options);
}

namespace
{
/** A fresh Mr Corvald prepared offline at 96 kHz (where a 50 ms crossfade spans most of
    twelve blocks), after `beforePrepare`: `silentBlocks` blocks of silence and then the riff,
    in blocks of 512, `beforeBlock` called before each with its index. */
juce::AudioBuffer<float> renderCorvaldOffline (const std::function<void (pelmark::PelmarkAudioProcessor&)>& beforePrepare,
                                               const std::function<void (pelmark::PelmarkAudioProcessor&, int)>& beforeBlock,
                                               int silentBlocks)
{
    constexpr double rate = 96000.0;
    constexpr int blockSize = 512;

    pelmark::PelmarkAudioProcessor processor;
    beforePrepare (processor);
    processor.setNonRealtime (true);
    EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, rate, blockSize, 2, 2));

    const auto signal = nimbral::test::makeRiff (rate);
    const auto silence = silentBlocks * blockSize;
    juce::AudioBuffer<float> whole (2, silence + signal.getNumSamples());
    whole.clear();
    for (int ch = 0; ch < 2; ++ch)
        whole.copyFrom (ch, silence, signal, ch, 0, signal.getNumSamples());

    juce::MidiBuffer midi;
    for (int start = 0, k = 0; start < whole.getNumSamples(); start += blockSize, ++k)
    {
        beforeBlock (processor, k);
        juce::AudioBuffer<float> block (whole.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (blockSize, whole.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return whole;
}
}

TEST (CorvaldOffline, RendersTheSameWhenTheMessageThreadReadsTheSameGridsAgainLate)
{
    // The message thread reads the grids again with the settings unchanged (a request posted
    // before the prepare, which read them itself), after one of the silent blocks a host plays
    // before the sound: the mix is the same, and the render must be too, whenever that thread
    // ran.
    constexpr int silentBlocks = 12;
    const auto nothing = [] (pelmark::PelmarkAudioProcessor&) {};
    const auto plain = renderCorvaldOffline (nothing, [] (pelmark::PelmarkAudioProcessor&, int) {}, silentBlocks);
    EXPECT_GT (nimbral::test::peak (plain), 1.0e-3f);

    for (const int late : { 1, 3, 10 })
    {
        SCOPED_TRACE ("before block " + juce::String (late));
        const auto reread = renderCorvaldOffline (nothing, [late] (pelmark::PelmarkAudioProcessor& p, int k)
        {
            if (k == late)
                for (int slot = 0; slot < 2; ++slot)
                    p.loadStockImpulseResponses (slot);
        }, silentBlocks);
        EXPECT_TRUE (nimbral::test::sameBits (plain, reread));
    }
}

TEST (CorvaldOffline, PlaysAGridAskedOfTheMessageThreadFromTheFirstBlock)
{
    // A host thread moves slot 1's microphone before the prepare; the message thread has not
    // read the new grid yet. The render, sounding from its first block, is the one of a
    // processor that had it read at once.
    const auto mic = [] (pelmark::PelmarkAudioProcessor& p)
    {
        auto* parameter = p.getParameterTree().getParameter ("cab-1-mic");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f));
    };
    const auto nothing = [] (pelmark::PelmarkAudioProcessor&, int) {};
    const auto readAtOnce = renderCorvaldOffline (mic, nothing, 0);
    const auto asked = renderCorvaldOffline ([&] (pelmark::PelmarkAudioProcessor& p)
                                             {
                                                 std::thread host ([&] { mic (p); });
                                                 host.join();
                                             },
                                             nothing, 0);
    EXPECT_TRUE (nimbral::test::sameBits (readAtOnce, asked));
}
