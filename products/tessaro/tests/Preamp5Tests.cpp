/*
 * Checks a drive stage from three sides: the values its gain settings lead to, the length of its
 * responses at several rates, and the sound it makes. The sound comparisons render one plucked
 * note through a single instance and weigh the share of energy above 3 kHz between renders. That
 * instance is carried from render to render, so the order of reset, settings and response loads
 * matters there.
 */
#include "products/tessaro/processor/Preamp5.h"

#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
using tessaro::Preamp5;

// Energy above 3 kHz relative to the whole, from a crude DFT of a few bins.
float highShare (const juce::AudioBuffer<float>& b, int start, int length, double rate)
{
    juce::dsp::FFT fft (13);
    // The transform works in place and needs twice its 8192 points; a shorter stretch stays
    // zero-padded.
    std::vector<float> data (2 * 8192, 0.0f);
    for (int i = 0; i < juce::jmin (8192, length); ++i)
        data[(size_t) i] = b.getSample (0, start + i);
    fft.performFrequencyOnlyForwardTransform (data.data());
    double high = 0.0, all = 0.0;
    // Starts at 1 to leave out DC, which would swell the total.
    for (int k = 1; k < 4096; ++k)
    {
        const double e = (double) data[(size_t) k] * data[(size_t) k];
        all += e;
        // At 48 kHz bin 512 falls on exactly 3000 Hz and is left out, so counting starts at bin
        // 513.
        if (k * rate / 8192.0 > 3000.0)
            high += e;
    }
    // The floor keeps silence from dividing by zero: it gives 0.
    return (float) (high / juce::jmax (1.0e-12, all));
}

// Takes the signal by value and renders in place, so callers can play the same note again.
juce::AudioBuffer<float> run (Preamp5& p, juce::AudioBuffer<float> signal, int block)
{
    nimbral::test::renderBlocks (signal, block, [&] (juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> ab (b);
        p.process (juce::dsp::ProcessContextReplacing<float> (ab));
    });
    return signal;
}

TEST (Preamp5, IsTheTessaroFormOfTheDriveStage)
{
    Preamp5 p;
    EXPECT_FLOAT_EQ (p.maxDrive, 20.0f);
    EXPECT_FLOAT_EQ (p.preGainScale, 40.0f);
    EXPECT_FLOAT_EQ (p.makeUpDepth, 0.7f);
    EXPECT_FLOAT_EQ (p.irMix, 0.1f);
    EXPECT_FLOAT_EQ (p.drive, 1.0f);
    EXPECT_TRUE (p.makeUpOn);
    EXPECT_FALSE (p.gainRamps);
    EXPECT_TRUE (p.preStage.rateCompensationOn);   // alike at every rate
    EXPECT_TRUE (p.postStage.rateCompensationOn);
    EXPECT_FALSE (p.bright);

    p.setPreampGain (10.0f, 1.0f);
    EXPECT_FLOAT_EQ (p.drive, 20.0f);
    EXPECT_NEAR (p.makeUpGain, 1.0f - 0.7f * std::tanh (5.0f), 1.0e-6f);
    // The mix stops short of both ends: 1 gives 0.99 here, and 0 gives 0.01 below.
    EXPECT_FLOAT_EQ (p.irMix, 0.99f);
    p.setPreampGain (4.0f, 0.4f);
    EXPECT_NEAR (p.drive, 20.0f * 0.16f, 1.0e-4f);   // 0.4^(1/0.5)
    EXPECT_FLOAT_EQ (p.irMix, 0.4f);
    p.setPreampGain (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (p.drive, 0.0f);
    EXPECT_FLOAT_EQ (p.irMix, 0.01f);
}

TEST (Preamp5, ResponsesFollowTheRate)
{
    // Each length is 50 ms at its rate, such as 0.05 x 48000 = 2400.
    for (const auto [rate, length] : { std::pair { 44100.0, 2205 }, { 48000.0, 2400 }, { 96000.0, 4800 } })
    {
        Preamp5 p;
        p.configure ({ rate, 256, 2 });
        EXPECT_EQ (p.getResponseLength(), length) << rate;
        EXPECT_EQ (p.preStage.startResponse.getNumSamples(), length);
        EXPECT_GT (p.postStage.endResponse.getMagnitude (0, length), 0.1f);
    }
}

// More gain gives more distortion; the bright voice has more treble; everything stays
// finite at every rate and block size.
TEST (Preamp5, DistortsAndTheBrightVoiceIsBrighter)
{
    constexpr double rate = 48000.0;
    const auto note = nimbral::test::makePluck (2, 24000, rate, 110.0, 0.3f);

    Preamp5 p;
    p.configure ({ rate, 512, 2 });
    p.setPreampGain (1.0f, 0.1f);
    auto clean = run (p, note, 512);
    p.reset();
    p.setPreampGain (9.0f, 0.9f);
    auto driven = run (p, note, 512);
    // Measures frames 8192 to 16383 of 24000, past the pluck's attack.
    EXPECT_GT (highShare (driven, 8192, 8192, rate), 2.0f * highShare (clean, 8192, 8192, rate));

    // The voice's responses built at once, as a prepare builds them, rather than whenever the
    // convolutions' loader thread gets to them; then the note rings through them alone.
    const juce::dsp::ProcessSpec spec { rate, 512, 2 };
    const auto voice = [&] (bool bright)
    {
        p.setBright (bright);
        p.setPreampGain (9.0f, 0.9f);
        p.preStage.prepareAndLoad (spec);
        p.postStage.prepareAndLoad (spec);
        // This render's output is dropped; only the second is measured.
        run (p, note, 512);
        return run (p, note, 512);
    };
    const auto brightOut = voice (true);
    const auto normalOut = voice (false);
    EXPECT_GT (highShare (brightOut, 8192, 8192, rate), 1.2f * highShare (normalOut, 8192, 8192, rate));

    for (double r : nimbral::test::standardRates)
        for (int block : { 7, 512 })
        {
            Preamp5 q;
            q.configure ({ r, (juce::uint32) block, 2 });
            q.setPreampGain (10.0f, 1.0f);
            // 2048 is 292 blocks of 7 with 4 frames left over, so the length does not divide
            // evenly.
            auto out = run (q, nimbral::test::makeSine (2, 2048, r, 220.0, 0.8f), block);
            EXPECT_TRUE (nimbral::test::allFiniteAndNormal (out)) << r << " " << block;
            EXPECT_LT (nimbral::test::peak (out), 4.0f);
        }
}
}
