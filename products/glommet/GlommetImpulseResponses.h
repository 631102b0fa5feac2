#pragma once

// Glommet's cabinet responses: the eight embedded ones, which preset or name selects which,
// and the reading and writing of the user's response as a WAV file, as WAV data inside a
// state or preset, and as base-64 text.
//
// Everything here allocates and may touch the disk: message thread or prepare only.

#include <juce_audio_formats/juce_audio_formats.h>

namespace glommet
{
/** Where the cabinet's current response came from. */
enum class CabinetSource
{
    none,
    stock610,
    stock412,
    stock810,
    godzilla,
    lambskin,
    piriPiri,
    dangle,
    grind,
    user
};

/** The embedded WAV data of a stock or preset response (nullptr and 0 for none and user). */
struct EmbeddedResponse
{
    const void* data = nullptr;
    size_t size = 0;
};
EmbeddedResponse embeddedResponseFor (CabinetSource source) noexcept;

/** Stock response 1 to 3 (the "610", "412" and "810" buttons); none otherwise. */
CabinetSource stockResponse (int number) noexcept;

/** The response that belongs to a factory preset: 2 "Godzilla", 3 "Lambskin", 5 "Piri Piri",
    11 "Dangle", 12 "Grind"; none for every other item ID. */
CabinetSource presetResponse (int presetId) noexcept;

/** The response a picked name stands for: "Godzilla", "Lambskin", "Piri Piri", "Dangle" or
    "Grind", compared exactly; none for any other text. */
CabinetSource pickedResponse (const juce::String& name) noexcept;

//==============================================================================
/** Largest user response accepted, as a file or as decoded WAV data in a state or preset. */
inline constexpr juce::int64 maximumImpulseResponseBytes = juce::int64 (64) << 20;

/** A WAV image in memory read into `destination` at `targetSampleRate`, or at the file's own
    rate when that is 0. `destinationRate` takes the rate of the samples. False (both left
    untouched) for data no WAV reader accepts, a header the bytes cannot hold, a rate outside
    1 kHz to 768 kHz, or no samples. */
bool readWavImage (const void* data, size_t sizeInBytes, juce::AudioBuffer<float>& destination,
                   double& destinationRate, double targetSampleRate, juce::AudioFormat& wavFormat);

/** The same for a file on disk. Only a regular file of at most maximumImpulseResponseBytes
    is opened (never a folder, pipe or device, whatever its name), and only as WAV. */
bool readWavFile (const juce::File& file, juce::AudioBuffer<float>& destination, double& destinationRate,
                  double targetSampleRate, juce::AudioFormat& wavFormat);

/** True for an existing regular file (symbolic links followed). */
bool isRegularFile (const juce::File& file);

/** A file URL's local file; any other URL gives no file (a stored location never names
    anything but a file on this machine). */
juce::File localFileOf (const juce::URL& url);

//==============================================================================
/** Channel 0 of the buffer as a mono 16-bit PCM WAV image with `sampleRate` in its header,
    in JUCE's base-64 form (MemoryBlock::toBase64Encoding). Samples are rounded to the
    16-bit values JUCE's reader gives back exactly, so what was read from such an image is
    written again unchanged. Empty text for an empty buffer. */
juce::String wavAsBase64 (const juce::AudioBuffer<float>& buffer, double sampleRate);
}
