#pragma once

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace glommet::test
{
/** Sets a parameter by its plain value, as the editor or a host would. */
inline void setParameter (NimbralBassAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Renders a signal through a prepared processor in blocks (in place). */
inline void render (NimbralBassAudioProcessor& p, juce::AudioBuffer<float>& signal, int block)
{
    nimbral::test::renderProcessor (p, signal, block);
}

/** The largest difference between two buffers over their first channels and samples. */
inline float maxDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                            int channelB, int start = 0)
{
    float worst = 0.0f;
    for (int i = start; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        worst = juce::jmax (worst, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return worst;
}

/** The bytes of a WAV file holding the buffer (16-bit PCM unless told otherwise). */
inline juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& buffer, double rate, int bits = 16)
{
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), rate, (unsigned int) buffer.getNumChannels(),
                                 bits, {}, 0));
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return bytes;
}

/** Writes the buffer as a WAV file under the test's temporary home. */
inline juce::File writeWavFile (const juce::String& name, const juce::AudioBuffer<float>& buffer, double rate)
{
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    const auto bytes = wavBytes (buffer, rate);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** A short decaying noise burst: a stand-in for a user's impulse response. */
inline juce::AudioBuffer<float> testResponse (int channels, int samples, juce::int64 seed = 7)
{
    auto b = nimbral::test::makeNoise (channels, samples, 0.8f, seed);
    for (int ch = 0; ch < channels; ++ch)
        b.applyGainRamp (ch, 0, samples, 1.0f, 0.0f);
    return b;
}

/** A processor prepared with a layout at a rate and block size. */
struct PreparedProcessor
{
    PreparedProcessor (double rate, int block, int inputs = 2, int outputs = 2)
    {
        EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, rate, block, inputs, outputs));
    }

    NimbralBassAudioProcessor processor;
};
}
