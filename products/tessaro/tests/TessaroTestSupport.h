#pragma once

// Helpers shared by Tessaro's processor tests.

#include "framework/ui/state/StateBlob.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "tests/support/TestHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace tessaro::test
{
inline void set (NimbralGuitarAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline float get (NimbralGuitarAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

/** The XML inside a state blob; null when the blob does not read. */
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    return nimbral::StateBlob::read (blob.getData(), blob.getSize());
}

/** A mono WAV file of decaying noise in the test home. */
inline juce::File writeResponseFile (const juce::String& name, int samples, double rate, int seed, int bits = 24)
{
    auto file = nimbral::test::testHome().getChildFile ("irs").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> b (1, samples);
    juce::Random random (seed);
    for (int i = 0; i < samples; ++i)
        b.setSample (0, i, (random.nextFloat() * 1.6f - 0.8f) * std::exp (-5.0f * (float) i / (float) samples));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, bits, {}, 0));
    writer->writeFromAudioSampleBuffer (b, 0, samples);
    return file;
}

/** Processes silent blocks and lets the message thread run until the condition holds or
    the deadline passes (handed-over responses are built and installed meanwhile); returns
    the condition. */
inline bool settleUntil (NimbralGuitarAudioProcessor& p, int blockSize, const std::function<bool()>& condition)
{
    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> b (channels, blockSize);
    juce::MidiBuffer midi;
    return nimbral::test::pumpMessagesUntil ([&]
    {
        if (condition())
            return true;
        b.clear();
        p.processBlock (b, midi);
        return false;
    });
}

/** Processes silent blocks and lets the message thread run, so that handed-over responses
    are built and installed. */
inline void settle (NimbralGuitarAudioProcessor& p, int blockSize, int rounds = 20)
{
    const int channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> b (channels, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < rounds; ++i)
    {
        nimbral::test::pumpMessages (5);
        b.clear();
        p.processBlock (b, midi);
    }
}
}
