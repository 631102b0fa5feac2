/*
 * Decodes each embedded preamp response as a WAV file and checks its format, length, peak and
 * faded tail, and that no two resources hold the same bytes.
 */
#include <gtest/gtest.h>

#include <BrontakPreampResponses.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <set>

TEST (BrontakPreampResponses, TwentyOneShortMonoResponsesAtCdRate)
{
    namespace res = BrontakPreampResponses;
    ASSERT_EQ (res::namedResourceListSize, 21);

    juce::WavAudioFormat wav;
    std::set<juce::String> distinctContents;

    for (int i = 0; i < res::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (res::originalFilenames[i]);
        int size = 0;
        const auto* data = res::getNamedResource (res::namedResourceList[i], size);
        ASSERT_NE (data, nullptr);

        // The stream reads the embedded bytes without copying them. The reader takes over the
        // stream, and the final true deletes it if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        ASSERT_EQ (reader->lengthInSamples, 1024);

        juce::AudioBuffer<float> samples (1, 1024);
        reader->read (&samples, 0, 1024, 0, true, false);
        EXPECT_GT (samples.getMagnitude (0, 0, 1024), 0.5f);
        // Faded out, so the convolution adds no click at the response's end.
        EXPECT_LT (samples.getMagnitude (0, 1014, 10), 0.01f);

        // The set drops repeats, so two identical files would leave fewer than 21 entries.
        distinctContents.insert (juce::String::toHexString (data, size, 0));
    }

    EXPECT_EQ (distinctContents.size(), 21u);
}
