/*
 * Checks that WAV images held in memory decode into audio buffers at a requested rate, and that
 * mono images can be written back. Images come from dsptest::wavBytes, from writeMonoWavImage or
 * from deliberately damaged bytes, and pass through read, which hands back the destination buffer
 * for comparison. A refused image therefore shows up as the buffer that went in. resampleBuffer is
 * also tested directly for its output lengths.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/tests/DspTestHelpers.h"

namespace
{
// The destination is taken by value, so a caller's own buffer stays as it was and can serve as the
// reference afterwards.
juce::AudioBuffer<float> read (const juce::MemoryBlock& bytes, double rate, juce::AudioBuffer<float> destination = {})
{
    juce::WavAudioFormat format;
    readEmbeddedWav (bytes.getData(), bytes.getSize(), destination, rate, format);
    return destination;
}
}

TEST (EmbeddedWav, AtTheFileRateIsAnExactCopy)
{
    auto stereo = dsptest::sine (2, 300, 44100.0, 440.0);
    // Halving the second channel makes the two differ, so swapped or duplicated channels fail the
    // comparison.
    stereo.applyGain (1, 0, 300, 0.5f);
    const auto bytes = dsptest::wavBytes (stereo, 44100.0, 24);

    // The destination starts with the wrong channel count and length, which forces the read to
    // resize it both ways.
    const auto out = read (bytes, 44100.0, juce::AudioBuffer<float> (1, 1024));
    ASSERT_EQ (out.getNumChannels(), 2);
    ASSERT_EQ (out.getNumSamples(), 300);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            ASSERT_NEAR (out.getSample (ch, i), stereo.getSample (ch, i), 1.0e-6f);
}

TEST (EmbeddedWav, ResamplesTo48And96kHz)
{
    const double hz = 441.0;
    const auto bytes = dsptest::wavBytes (dsptest::sine (1, 2205, 44100.0, hz), 44100.0, 16);

    // Expected lengths are 2205 * rate / 44100, truncated: 22050 Hz gives 1102.5, hence 1102.
    for (auto [rate, length] : { std::pair (48000.0, 2400), std::pair (96000.0, 4800), std::pair (22050.0, 1102) })
    {
        const auto out = read (bytes, rate);
        ASSERT_EQ (out.getNumChannels(), 1);
        ASSERT_EQ (out.getNumSamples(), length) << rate;

        // Same tone at the new rate, delayed by the interpolator's two input samples.
        const double ratio = 44100.0 / rate;
        double worst = 0.0;
        // The first outputs still draw on the silence before the tone, so both ends are left out.
        for (int i = 20; i < length - 20; ++i)
        {
            // Output index to source time: at 96 kHz the ratio is 0.459375, so sample 100 sits at
            // 45.9375 - 2 = 43.9375 source samples.
            const double t = (i * ratio - 2.0) / 44100.0;
            worst = std::max (worst, std::abs (out.getSample (0, i) - 0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * t)));
        }
        EXPECT_LT (worst, 2.0e-3) << rate;
    }
}

TEST (EmbeddedWav, UnreadableDataLeavesTheDestinationUntouched)
{
    auto good = dsptest::wavBytes (dsptest::sine (1, 1000, 44100.0, 100.0), 44100.0, 16);

    auto truncatedHeader = good;
    // Twenty bytes hold the 12-byte RIFF header and one 8-byte chunk header, but no chunk
    // contents.
    truncatedHeader.setSize (20);

    // A data chunk claiming gigabytes the image does not hold.
    auto liar = good;
    auto* bytes = static_cast<char*> (liar.getData());
    // The scan starts after the RIFF header, and its bound keeps both the four-byte id and the
    // size behind it inside the image.
    for (size_t i = 12; i + 8 <= liar.getSize(); ++i)
        if (std::memcmp (bytes + i, "data", 4) == 0)
        {
            const juce::uint32 huge = 0x7ffffff0u;
            std::memcpy (bytes + i + 4, &huge, 4);
            break;
        }

    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 37 + 11);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", {} }, { "garbage", garbage }, { "truncated header", truncatedHeader }, { "lying size", liar },
    };

    for (const auto& [name, data] : cases)
    {
        // A non-zero tone is used so that a cleared destination would fail as surely as an
        // overwritten one.
        auto before = dsptest::sine (1, 1024, 44100.0, 50.0);
        const auto after = read (data, 48000.0, before);
        ASSERT_EQ (after.getNumSamples(), 1024) << name;
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (after.getSample (0, i), before.getSample (0, i)) << name;
    }

    // A null pointer and an impossible target rate are refused the same way.
    juce::WavAudioFormat format;
    auto dest = dsptest::impulse (16, 3);
    readEmbeddedWav (nullptr, 100, dest, 48000.0, format);
    // The image itself is good here, so the zero rate is the sole reason to refuse it.
    readEmbeddedWav (good.getData(), good.getSize(), dest, 0.0, format);
    EXPECT_EQ (dest.getNumSamples(), 16);
    EXPECT_EQ (dest.getSample (0, 3), 1.0f);
}

TEST (ResampleBuffer, LengthsAndEmptyResult)
{
    juce::AudioBuffer<float> source (2, 100), dest (1, 7);
    source.clear();

    // The ratio counts source samples per output sample: 100 / 2.0 = 50. The same dest serves all
    // three calls, so each must resize it.
    resampleBuffer (source, dest, 2.0);
    EXPECT_EQ (dest.getNumChannels(), 2);
    EXPECT_EQ (dest.getNumSamples(), 50);

    resampleBuffer (source, dest, 1000.0);   // 100 / 1000 truncates to nothing
    EXPECT_EQ (dest.getNumSamples(), 0);

    juce::AudioBuffer<float> one (1, 3);
    one.clear();
    // The impulse sits on the last source sample, right where reads run past the end; 3 / 0.25
    // gives 12 outputs.
    one.setSample (0, 2, 1.0f);
    resampleBuffer (one, dest, 0.25);        // reading past the source's end gives silence, not garbage
    EXPECT_EQ (dest.getNumSamples(), 12);
    EXPECT_TRUE (std::isfinite (dest.getMagnitude (0, 12)));
}

TEST (EmbeddedWav, MonoImagesReadBackAndSixteenBitValuesSaveUnchanged)
{
    const auto signal = dsptest::sine (1, 500, 48000.0, 1000.0);
    juce::WavAudioFormat format;

    // 16 bits: what was read from an image is written again exactly, however often.
    auto once = read (writeMonoWavImage (signal.getReadPointer (0), 500, 48000.0), 48000.0);
    ASSERT_EQ (once.getNumSamples(), 500);
    const auto twice = read (writeMonoWavImage (once.getReadPointer (0), 500, 48000.0), 48000.0);
    for (int i = 0; i < 500; ++i)
    {
        ASSERT_EQ (twice.getSample (0, i), once.getSample (0, i)) << i;
        // The first write may round by up to one 16-bit step; after that the values lie on the
        // 16-bit grid, so the second pass must match exactly.
        ASSERT_NEAR (once.getSample (0, i), signal.getSample (0, i), 1.0f / 32768.0f) << i;
    }

    // 32-bit float keeps values far above 1.
    const float loud[] { 40.0f, -3.5f, 0.25f };
    const auto floats = read (writeMonoWavImage (loud, 3, 44100.0, 32), 44100.0);
    ASSERT_EQ (floats.getNumSamples(), 3);
    EXPECT_EQ (floats.getSample (0, 0), 40.0f);

    // An unsupported depth, like a length of zero below, yields an empty block.
    EXPECT_EQ (writeMonoWavImage (loud, 3, 44100.0, 24).getSize(), 0u);
    EXPECT_EQ (writeMonoWavImage (loud, 0, 44100.0).getSize(), 0u);
    juce::ignoreUnused (format);
}
