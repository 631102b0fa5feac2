/*
 * Tests the screamer by itself, without the processor around it. A new object is checked for its
 * fixed settings, then configured for a sample rate and given a Murk value, from which the input
 * gain, the make-up gain and the response mix are read back. The embedded response images are
 * opened directly and then again through configure(), which resamples them to the session rate.
 * The last test sends audio through the whole chain block by block and compares the levels of its
 * two channels.
 */
#include <gtest/gtest.h>

#include "products/murkvane/DSScreamer.h"
#include "tests/support/Signals.h"

#include "MurkvaneScreamerResponses.h"

using murkvane::DSScreamer;
using namespace nimbral::test;

namespace
{
juce::dsp::ProcessSpec specFor (double rate, int block = 512)
{
    return { rate, (juce::uint32) block, 2 };
}

}

TEST (MurkvaneDSScreamer, IsALightDriveWithOneResponseStage)
{
    DSScreamer s;
    EXPECT_FLOAT_EQ (s.maxDrive, 24.0f);
    EXPECT_FLOAT_EQ (s.makeUpDepth, 0.4f);
    EXPECT_FLOAT_EQ (s.preGainScale, 7.0f);
    EXPECT_FALSE (s.stage1On);
    EXPECT_FALSE (s.stage2On);
    EXPECT_TRUE (s.stage3On);
    EXPECT_FALSE (s.filtersOn);
    EXPECT_TRUE (s.gainRamps);
    EXPECT_TRUE (s.makeUpOn);
    for (float trim : { s.stage1GainDb, s.stage2GainDb, s.stage3GainDb })
        EXPECT_FLOAT_EQ (trim, 0.0f);
}

TEST (MurkvaneDSScreamer, MurkSetsInputGainMakeUpAndResponseMix)
{
    struct Case { float murk, inputGain, makeUp, mix; };
    // Worked for Murk 12: (12 + 1) * 7 = 91 for the input gain and 12 / 24 = 0.5 for the mix,
    // which ends at 0.01 and 0.99 instead of 0 and 1. The make-up is 1 - 0.4 * tanh (5 * murk /
    // 24), so 24 gives 0.6000363.
    const Case cases[] {
        { 0.0f, 7.0f, 1.0f, 0.01f },
        { 12.0f, 91.0f, 1.0f - 0.4f * std::tanh (2.5f), 0.5f },
        { 24.0f, 175.0f, 0.6000363f, 0.99f },
    };

    DSScreamer s;
    s.configure (specFor (44100.0));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.murk);
        s.setDrive (c.murk);
        EXPECT_FLOAT_EQ ((s.drive + 1.0f) * s.preGainScale, c.inputGain);
        EXPECT_NEAR (s.makeUpGain, c.makeUp, 1.0e-5f);
        EXPECT_FLOAT_EQ (s.stage3.mix, c.mix);
    }
}

TEST (MurkvaneDSScreamer, EmbeddedResponsesAreShortMonoCdRateImages)
{
    namespace res = MurkvaneScreamerResponses;
    const std::pair<const char*, int> images[] { { res::dsscreamer_start_wav, res::dsscreamer_start_wavSize },
                                                 { res::dsscreamer_mid_wav, res::dsscreamer_mid_wavSize },
                                                 { res::dsscreamer_end_wav, res::dsscreamer_end_wavSize } };
    juce::WavAudioFormat wav;
    for (auto [data, size] : images)
    {
        // The memory stream reads the embedded bytes in place, without a copy. The reader takes
        // ownership of the stream, and the final true deletes it if no reader can be made.
        auto reader = std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_DOUBLE_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, 1024);
    }

    // The end response carries a chunk after its data that the reader steps over.
    EXPECT_EQ (res::dsscreamer_end_wavSize, res::dsscreamer_start_wavSize + 16);
}

TEST (MurkvaneDSScreamer, ResponsesAreReadAgainAtEveryRate)
{
    DSScreamer s;
    // The lengths are 1024 * rate / 44100, cut to a whole number: 48000 Hz gives 1114.6, so 1114.
    // Going from 96000 down to 48000 on one object shows that a shorter response replaces the
    // longer one completely.
    for (auto [rate, length] : { std::pair { 44100.0, 1024 }, std::pair { 96000.0, 2229 }, std::pair { 48000.0, 1114 } })
    {
        SCOPED_TRACE (rate);
        s.configure (specFor (rate));
        EXPECT_DOUBLE_EQ (s.stage3.irSampleRate, rate);
        for (auto* r : { &s.stage3.startResponse, &s.stage3.midResponse, &s.stage3.endResponse })
        {
            EXPECT_EQ (r->getNumChannels(), 1);
            EXPECT_EQ (r->getNumSamples(), length);
            EXPECT_GT (r->getMagnitude (0, 0, length), 0.1f);
        }
        float difference = 0.0f;
        for (int i = 0; i < length; ++i)
            difference = juce::jmax (difference, std::abs (s.stage3.startResponse.getSample (0, i)
                                                           - s.stage3.endResponse.getSample (0, i)));
        EXPECT_GT (difference, 0.05f) << "the responses differ";
    }
}

TEST (MurkvaneDSScreamer, CompressesMoreWithMurkAndStaysFinite)
{
    // The left channel carries a quiet tone, the right the same tone 20 dB louder: both pass
    // the same response at every moment, so their level difference is the shaper's alone.
    const double rate = 48000.0;
    auto tones = makeSine (2, 24000, rate, 1000.0, 0.01f);
    tones.applyGain (1, 0, tones.getNumSamples(), 10.0f);

    auto spreadDb = [&] (float murk)
    {
        DSScreamer s;
        s.configure (specFor (rate));
        s.setDrive (murk);
        auto b = tones;
        // Blocks stay within the 512 samples given to configure(); the last one holds the
        // remaining 448.
        for (int start = 0; start < b.getNumSamples(); start += 512)
        {
            auto block = juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start,
                                                                       (size_t) juce::jmin (512, b.getNumSamples() - start));
            s.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        EXPECT_TRUE (allFiniteAndNormal (b)) << murk;
        EXPECT_LT (peak (b), 4.0f) << murk;
        // Only the second half is measured, after the start-up has died away. An unshaped signal
        // would keep the full 20 dB.
        return juce::Decibels::gainToDecibels (b.getRMSLevel (1, 12000, 12000) / b.getRMSLevel (0, 12000, 12000));
    };

    EXPECT_GT (spreadDb (0.0f), 15.0f) << "Murk 0 keeps quiet signals nearly clean";
    EXPECT_LT (spreadDb (24.0f), 6.0f) << "Murk 24 drives both into the shaper's rails";
}
