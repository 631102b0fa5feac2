/*
 * Turns WAV images in memory into float buffers and writes one channel back out as an image.
 * Reading checks the header against the byte count and the limits before allocating from it,
 * decodes into a scratch buffer and only then touches the destination, so a refused image changes
 * nothing there. The rate change runs one channel at a time. No state is kept between calls.
 */
#include "framework/dsp/NimbralEmbeddedWav.h"

#include <cmath>
#include <memory>
#include <vector>

void readEmbeddedWav (const void* data, size_t sizeInBytes, juce::AudioBuffer<float>& destination,
                      double targetSampleRate, juce::AudioFormat& format)
{
    if (data == nullptr || sizeInBytes == 0)
        return;

    // The reader owns the stream, and with `true` the format deletes it when no reader can be
    // made, so neither path deletes it here.
    auto* stream = new juce::MemoryInputStream (data, sizeInBytes, true);
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));

    if (reader == nullptr)
        return;

    const auto channels = (int) reader->numChannels;
    const auto length = reader->lengthInSamples;
    // At least one byte per sample, so a depth below 8 bits cannot make the size check pass with a
    // product of zero. For example, 2 channels of 1000 16-bit samples need 4000 bytes, and an
    // image of 3000 is refused.
    const auto bytesPerSample = juce::jmax (1, (int) reader->bitsPerSample / 8);

    // A header may claim far more audio than the image holds; trusting it would allocate
    // whatever it says.
    if (channels <= 0 || channels > maximumEmbeddedWavChannels || length < 0
        || length > maximumEmbeddedWavSamples
        || length * channels * bytesPerSample > (juce::int64) sizeInBytes)
        return;

    const auto ratio = reader->sampleRate / targetSampleRate;

    // Limits the resampled length too, which keeps the cast to int in resampleBuffer in range.
    if (! std::isfinite (ratio) || ratio <= 0.0 || (double) length / ratio > (double) maximumEmbeddedWavSamples)
        return;

    juce::AudioBuffer<float> file (channels, (int) length);
    file.clear();

    if (length > 0 && ! reader->read (&file, 0, (int) length, 0, true, true))
        return;

    destination.clear();

    // Equal rates divide to exactly 1.0, so the comparison needs no tolerance and the samples are
    // copied unchanged.
    if (ratio == 1.0)
        destination.makeCopyOf (file);
    else
        resampleBuffer (file, destination, ratio);
}

void resampleBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, double ratio)
{
    destination.clear();

    if (! std::isfinite (ratio) || ratio <= 0.0)
        return;

    const auto channels = source.getNumChannels();
    const auto newLength = (int) ((double) source.getNumSamples() / ratio);

    if (destination.getNumSamples() != newLength || destination.getNumChannels() != channels)
        destination.setSize (channels, newLength, false, true, false);

    if (newLength == 0)
        return;

    juce::LagrangeInterpolator interpolator;

    for (int ch = 0; ch < channels; ++ch)
    {
        // Without this, the last samples of one channel would colour the start of the next.
        interpolator.reset();
        // The bounded form reads zeros past the source's end instead of beyond it.
        interpolator.process (ratio, source.getReadPointer (ch), destination.getWritePointer (ch),
                              newLength, source.getNumSamples(), 0);
    }
}

juce::MemoryBlock writeMonoWavImage (const float* samples, int numSamples, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;

    if (samples == nullptr || numSamples <= 0 || (bitsPerSample != 16 && bitsPerSample != 32))
        return bytes;

    {
        // The writer completes the header and its stream trims `bytes` when they are destroyed, so
        // both must go out of scope before `bytes` is returned.
        juce::WavAudioFormat format;
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, sampleRate, 1, bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            // Unlike the reader, a refused writer leaves the stream with the caller.
            delete stream;
            return {};
        }

        bool written;
        if (bitsPerSample == 32)
        {
            const float* channels[] { samples };
            written = writer->writeFromFloatArrays (channels, 1, numSamples);
        }
        else
        {
            std::vector<int> steps ((size_t) numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = std::isfinite (samples[i]) ? (double) samples[i] : 0.0;
                // The writer takes 32-bit integers with the sample in the top bits: 0.5 becomes
                // 16384, then 1073741824. Full scale 1.0 would be 32768 and is held at 32767.
                steps[(size_t) i] = (int) ((juce::int64) juce::jlimit (-32768, 32767, juce::roundToInt (x * 32768.0)) * 65536);
            }
            const int* channels[] { steps.data(), nullptr };
            written = writer->write (channels, numSamples);
        }

        if (! written)
            return {};
    }

    return bytes;
}
