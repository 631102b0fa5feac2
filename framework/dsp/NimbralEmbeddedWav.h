#pragma once

// Reading impulse responses that are compiled into the deliverable as WAV images, at the
// rate the stage runs at.

#include <juce_audio_formats/juce_audio_formats.h>

/** Largest WAV image `readEmbeddedWav` accepts, in samples per channel (before and after
    resampling) and in channels. Larger or inconsistent headers are refused. */
constexpr juce::int64 maximumEmbeddedWavSamples = juce::int64 (1) << 24;
constexpr int maximumEmbeddedWavChannels = 8;

/** Reads a WAV image held in memory into `destination` at `targetSampleRate`.

    The destination takes the file's channel count and, at the file's own rate, its exact
    length and samples; at any other rate the audio is resampled with `resampleBuffer` by
    the ratio file rate / target rate (2205 samples at 44100 Hz become 2400 at 48000 Hz).

    Unreadable, truncated or oversized data (no reader, a header whose sizes the bytes
    cannot hold, more than `maximumEmbeddedWavChannels` or `maximumEmbeddedWavSamples`)
    leave the destination exactly as it was. The bytes are copied first, so they need not
    outlive the call.

    Threads: allocates and creates a reader, so its cost lands on the calling thread; call
    it where the stage is prepared, not in the block loop.
*/
void readEmbeddedWav (const void* data, size_t sizeInBytes, juce::AudioBuffer<float>& destination,
                      double targetSampleRate, juce::AudioFormat& format);

/** One channel as a WAV image: 16-bit PCM, rounded to the 16-bit step JUCE's reader divides
    by (JUCE's own float path scales by 2^31 - 1 and truncates, which moves a value read back
    from such an image one step down at every save), or 32-bit float as it is. Empty for
    other bit depths, a rate JUCE's writer refuses or no samples. */
juce::MemoryBlock writeMonoWavImage (const float* samples, int numSamples, double sampleRate, int bitsPerSample = 16);

/** Resamples every channel of `source` into `destination` with one five-point Lagrange
    interpolator, reset per channel (so each channel starts from silence), reading `ratio`
    source samples per output sample (ratio = source rate / target rate). The destination
    gets the source's channel count and floor(source length / ratio) samples, resized
    without keeping content when that differs, and is cleared first. A ratio that is not
    positive and finite leaves it cleared at its old size. */
void resampleBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, double ratio);
