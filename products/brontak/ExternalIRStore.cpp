#include "products/brontak/ExternalIRStore.h"

namespace brontak
{
ExternalIRStore::ExternalIRStore()
{
    onExternalIRChanged = [] (int) {};
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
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

    buffers.ensureStorageAllocated (slotCount);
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

    std::unique_ptr<juce::AudioFormatWriter> writer (
        wavFormat.createWriterFor (new juce::MemoryOutputStream (destination, false), sampleRate, 1, 16, {}, 0));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
}
