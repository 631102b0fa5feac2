#pragma once

// A Mr Corvald processor prepared with a layout, with the helpers the processor tests share.

#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include "tests/support/ProcessorHarness.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvaldtest
{
struct CorvaldRig
{
    explicit CorvaldRig (double rate = 48000.0, int block = 256, int inputs = 2, int outputs = 2)
    {
        prepare (rate, block, inputs, outputs);
    }

    void prepare (double sampleRate, int block, int numInputs = 2, int numOutputs = 2)
    {
        rate = sampleRate;
        blockSize = block;
        inputs = numInputs;
        outputs = numOutputs;
        EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, rate, block, inputs, outputs));
    }

    /** Sets a parameter by its plain value, as the editor or a host does. */
    void set (const juce::String& id, float plainValue)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    /** One block of silence: what was posted reaches the stages. */
    void runBlock (int numSamples = -1)
    {
        const auto n = numSamples > 0 ? numSamples : blockSize;
        juce::AudioBuffer<float> b (juce::jmax (2, channels()), n);
        b.clear();
        juce::MidiBuffer midi;
        processor.processBlock (b, midi);
    }

    void send (juce::MidiBuffer& midi, int numSamples = -1)
    {
        juce::AudioBuffer<float> b (juce::jmax (2, channels()), numSamples > 0 ? numSamples : blockSize);
        b.clear();
        processor.processBlock (b, midi);
    }

    int channels() const
    {
        return juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    /** Waits until the cabinet's timer has loaded both slots and, when `mixIsDone` is given,
        built the mix it asks for (the timer takes changes every 200 ms on the message thread,
        which a loaded machine may hold back for long), then lets the convolution's loader
        swap the mixed response in. */
    void waitForCabinet (const std::function<bool (const juce::AudioBuffer<float>& mix)>& mixIsDone = {})
    {
        ASSERT_TRUE (nimbral::test::pumpMessagesUntil ([&]
        {
            return processor.cab.areBothLoaded() && (mixIsDone == nullptr || mixIsDone (processor.cab.getMixedImpulseResponse()));
        })) << "the cabinet had not " << (mixIsDone == nullptr ? "loaded both slots" : "built the mix asked for")
            << " within " << nimbral::test::eventDeadlineMs / 1000 << " s";
        settle();
    }

    /** Lets the cabinet's timer load both slots, then prepares again, as a host does before
        it plays: the mixed response is then built at once rather than whenever the
        convolution's loader thread gets to it, so the cabinet plays it from the first block.
        Then runs blocks and the message loop for a while. */
    void prepareWithCabinetLoaded()
    {
        ASSERT_TRUE (nimbral::test::pumpMessagesUntil ([this] { return processor.cab.areBothLoaded(); }));
        prepare (rate, blockSize, inputs, outputs);
        settle();
    }

    /** Runs blocks and the message loop for a while, so that queued responses are handed
        over and built. */
    void settle (int milliseconds = 300)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
        {
            runBlock();
            nimbral::test::pumpMessages (20);
        }
    }

    juce::AudioBuffer<float> render (juce::AudioBuffer<float> signal)
    {
        nimbral::test::renderProcessor (processor, signal, blockSize);
        return signal;
    }

    pelmark::PelmarkAudioProcessor processor;
    double rate = 48000.0;
    int blockSize = 256, inputs = 2, outputs = 2;
};
}
