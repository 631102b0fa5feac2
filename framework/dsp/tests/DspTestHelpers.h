#pragma once

// Small fixtures shared by the DSP tests: WAV images in memory, impulse responses and a
// helper that runs a stage block by block.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <memory>

namespace dsptest
{
/** The bytes of a PCM WAV file holding `audio`. */
inline juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double rate, int bits = 16)
{
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat format;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream, rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));

        if (writer == nullptr)
        {
            delete stream;
            return {};
        }

        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return block;
}

inline juce::AudioBuffer<float> sine (int channels, int samples, double rate, double hz, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));

    return b;
}

/** A unit impulse, optionally delayed. */
inline juce::AudioBuffer<float> impulse (int samples, int at = 0)
{
    juce::AudioBuffer<float> b (1, samples);
    b.clear();
    b.setSample (0, at, 1.0f);
    return b;
}

/** Renders `signal` in place through `process` in blocks of `blockSize`. */
inline void render (juce::AudioBuffer<float>& signal, int blockSize,
                    const std::function<void (juce::dsp::AudioBlock<float>&)>& process)
{
    juce::dsp::AudioBlock<float> all (signal);

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        auto block = all.getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, signal.getNumSamples() - start));
        process (block);
    }
}

template <typename Stage>
void renderStage (Stage& stage, juce::AudioBuffer<float>& signal, int blockSize)
{
    render (signal, blockSize, [&] (juce::dsp::AudioBlock<float>& b)
    {
        stage.process (juce::dsp::ProcessContextReplacing<float> (b));
    });
}

inline juce::dsp::ProcessSpec spec (double rate, int block, int channels = 2)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}
}
