/*
 * Checks the store's slots for a user's responses: names, folders and sample rates kept in
 * parallel lists, and audio written as a WAV image in memory. The second test writes a response
 * and reads it back through the store's own WAV format, so it checks what a reader would get.
 */
#include <gtest/gtest.h>

#include "products/brontak/ExternalIRStore.h"

using namespace brontak;

TEST (ExternalIRStore, StartsWithOneEmptySlotAndRecordsFileInfo)
{
    ExternalIRStore store;
    EXPECT_EQ (store.names, juce::StringArray ({ "" }));
    EXPECT_EQ (store.folders, juce::StringArray ({ "" }));
    ASSERT_EQ (store.sampleRates.size(), 1);
    EXPECT_EQ (store.sampleRates[0], 44100.0);

    store.setExternalIRInfo (0, 48000.0, "bass cab.dark", "/irs");
    EXPECT_EQ (store.names[0], "bass cab.dark");
    EXPECT_EQ (store.folders[0], "/irs");
    EXPECT_EQ (store.sampleRates[0], 48000.0);

    // Slot 2 is set while only slot 0 exists, so the lists must grow to three, with slot 1 filled
    // in between.
    store.setExternalIRInfo (2, 96000.0, "far", "/f");
    EXPECT_EQ (store.names.size(), 3);
    EXPECT_EQ (store.names[2], "far");
    EXPECT_EQ (store.sampleRates.getLast(), 96000.0);

    store.setExternalIRInfo (-1, 22050.0, "ignored", "ignored");
    EXPECT_FALSE (store.names.contains ("ignored"));
}

TEST (ExternalIRStore, SlotAudioIsWrittenAsMono16BitWavAtItsRate)
{
    ExternalIRStore store;
    juce::AudioBuffer<float> ir (2, 300);
    for (int i = 0; i < 300; ++i)
    {
        ir.setSample (0, i, 0.5f * std::exp (-i / 40.0f));
        // The second channel is a constant -1, so averaging the two would turn the first sample
        // into -0.25. Reading back 0.5 shows that the first channel alone is written.
        ir.setSample (1, i, -1.0f);
    }

    juce::MemoryBlock wav;
    store.writeSlotAsWav (ir, wav, 48000.0);
    std::unique_ptr<juce::AudioFormatReader> reader (
        store.wavFormat.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    ASSERT_EQ (reader->lengthInSamples, 300);

    juce::AudioBuffer<float> back (1, 300);
    reader->read (&back, 0, 300, 0, true, false);
    EXPECT_NEAR (back.getSample (0, 0), 0.5f, 1.0e-4f);
    EXPECT_NEAR (back.getSample (0, 100), ir.getSample (0, 100), 1.0e-4f);

    // Nothing to write: no samples, or no rate a file could carry.
    juce::MemoryBlock none;
    store.writeSlotAsWav (juce::AudioBuffer<float>(), none, 44100.0);
    store.writeSlotAsWav (ir, none, 0.0);
    EXPECT_EQ (none.getSize(), 0u);
}
