/*
 * Loads impulse response files into buffers owned elsewhere, keeps each slot's name, folder and
 * rate beside them, and encodes a buffer as WAV. The buffer pointers must be added from outside
 * before a load can succeed. A load decodes into a temporary first, then stores audio and details
 * and notifies the listener, all under one lock.
 */
#include "products/brontak/ExternalIRStore.h"

namespace brontak
{
ExternalIRStore::ExternalIRStore()
{
    // Calling an empty std::function throws, so a do-nothing callback stands here until an owner
    // assigns one.
    onExternalIRChanged = [] (int) {};
    formatManager.registerBasicFormats();
    initialiseSlots();
}

void ExternalIRStore::initialiseSlots()
{
    names.clear();
    folders.clear();
    sampleRates.clear();

    for (int slot = 0; slot < slotCount; ++slot)
    {
        names.add ({});
        folders.add ({});
        sampleRates.add (44100.0);
    }

    // Reserves room only: the array stays empty, and loads are refused until a pointer is added.
    buffers.ensureStorageAllocated (slotCount);
}

bool ExternalIRStore::loadExternalIRFile (int slot, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (slot, slotCount) || slot >= buffers.size() || buffers[slot] == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    // Written as a negated comparison so that a NaN rate is refused as well.
    if (reader == nullptr || reader->numChannels == 0 || ! (reader->sampleRate > 0.0))
        return false;

    const auto rate = reader->sampleRate;
    const auto channels = (int) reader->numChannels;
    // The minimum is taken in 64 bits before narrowing, so a very long file cannot overflow int.
    // At 96 kHz, 20000 samples become 8192.
    const auto samples = (int) juce::jmin (reader->lengthInSamples, (juce::int64) maximumSamplesAt (rate));
    if (samples <= 0)
        return false;

    // Decoding into a local buffer keeps the slot's old response intact if the read fails, and
    // keeps file access outside the lock.
    juce::AudioBuffer<float> audio (channels, samples);
    audio.clear();
    if (! reader->read (&audio, 0, samples, 0, true, true))
        return false;

    const juce::ScopedLock sl (lock);
    *buffers[slot] = std::move (audio);
    // Recorded before the callback, which hands the response to the cabinet at this rate.
    setExternalIRInfo (slot, rate, file.getFileNameWithoutExtension(), file.getParentDirectory().getFullPathName());
    // Runs with the lock still held; the lock is re-entrant, so the callback may take it again on
    // this thread.
    onExternalIRChanged (slot);
    return true;
}

void ExternalIRStore::setExternalIRInfo (int slot, double sampleRate, const juce::String& name, const juce::String& folder)
{
    if (slot < 0)
        return; // no such slot: nothing to record

    while (names.size() <= slot)
        names.add ({});
    while (folders.size() <= slot)
        folders.add ({});

    names.set (slot, name);
    folders.set (slot, folder);

    if (slot < sampleRates.size())
        sampleRates.set (slot, sampleRate);
    else
        sampleRates.add (sampleRate);
}

void ExternalIRStore::writeSlotAsWav (const juce::AudioBuffer<float>& buffer, juce::MemoryBlock& destination,
                                      double sampleRate)
{
    if (buffer.getNumSamples() < 1 || buffer.getNumChannels() < 1 || ! (sampleRate > 0.0))
        return;

    // The stream replaces the block's former contents, and the writer owns it, so the image is
    // complete only once the writer is destroyed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wavFormat.createWriterFor (new juce::MemoryOutputStream (destination, false), sampleRate, 1, 16, {}, 0));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
}
