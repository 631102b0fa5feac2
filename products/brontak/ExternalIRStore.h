#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <functional>

namespace brontak
{
/** The user's impulse responses, one entry per slot (this product has one): the file's name
    and folder, the sample rate of the stored audio and a pointer to the processor's buffer
    that holds it. The editor's file loaders and the state hooks write it under `lock`; the
    audio path never reads it. */
struct ExternalIRStore
{
    ExternalIRStore();

    /** One empty entry per slot: no name or folder, 44100 Hz. */
    void initialiseSlots();

    /** Message thread: reads the first samples of every channel of an audio file of a basic
        format (maximumSamplesAt its own rate, which it keeps) into the slot's buffer, records
        the file's name (without its extension), its folder and its rate, then calls
        onExternalIRChanged. A file no reader opens, or a slot outside the store, changes
        nothing. Returns whether the slot took the file. */
    bool loadExternalIRFile (int slot, const juce::File& file);

    /** Records a slot's file and rate, growing the arrays as needed; a negative slot is ignored. */
    void setExternalIRInfo (int slot, double sampleRate, const juce::String& name, const juce::String& folder);

    /** Writes the buffer's first channel as a mono 16-bit PCM WAV image at the given rate.
        Nothing is written for an empty buffer or a rate that is not positive (no valid file
        has one). */
    void writeSlotAsWav (const juce::AudioBuffer<float>& buffer, juce::MemoryBlock& destination, double sampleRate);

    /** The most samples a slot keeps of a response at this rate: 8192 above 48 kHz, else 4096. */
    static int maximumSamplesAt (double sampleRate) noexcept { return sampleRate > 48000.0 ? 8192 : 4096; }

    /** Called after a slot's response, rate, name and folder have been stored (under `lock`). */
    std::function<void (int slot)> onExternalIRChanged;
    int slotCount = 1;
    juce::StringArray names;
    juce::StringArray folders;
    juce::Array<double> sampleRates;
    juce::Array<juce::AudioBuffer<float>*> buffers;
    juce::WavAudioFormat wavFormat;
    juce::AudioFormatManager formatManager;

    /** Held by whoever writes or reads the slots (file loaders and state hooks run on the
        message thread or the host's state thread), never by the audio thread. */
    juce::CriticalSection lock;
};
}
