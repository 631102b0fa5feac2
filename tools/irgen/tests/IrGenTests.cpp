/*
 * Checks generated responses by measurable properties instead of stored reference samples: band
 * energies are compared as ratios, so overall level cancels out, while peaks and channel
 * correlation come straight from the buffers. The WAV case parses the written bytes again with
 * JUCE's own reader.
 */
#include <gtest/gtest.h>

#include "tools/irgen/IrGen.h"

#include <cmath>

using namespace nimbral::irgen;

namespace
{
// Energy of a response above a frequency, by a single DFT bin sweep (coarse but enough to
// tell shapes apart).
double bandEnergy (const Samples& s, double rate, double fromHz, double toHz)
{
    double e = 0.0;
    // Bins lie 10 percent apart, so 800 to 1250 Hz takes five of them. The start must be above 0,
    // or the multiplication would never advance.
    for (double f = fromHz; f < toHz; f *= 1.1)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double w = 2.0 * 3.14159265358979 * f * (double) i / rate;
            re += s[i] * std::cos (w);
            im -= s[i] * std::sin (w);
        }
        e += re * re + im * im;
    }
    return e;
}
}

TEST (IrGen, SameSeedSameSamplesOtherSeedOtherSamples)
{
    CabinetShape shape;
    EXPECT_EQ (cabinet (44100.0, 2048, shape, 7), cabinet (44100.0, 2048, shape, 7));
    EXPECT_NE (cabinet (44100.0, 2048, shape, 7), cabinet (44100.0, 2048, shape, 8));
}

TEST (IrGen, VoicedToneCarriesItsHumpAndIsNormalised)
{
    const auto flat = voicedTone (44100.0, 2048, 80.0, 8000.0, 0.0, 1000.0, 0.8, 0.0);
    const auto hump = voicedTone (44100.0, 2048, 80.0, 8000.0, 0.0, 1000.0, 0.8, 9.0);
    const auto ratio = [] (const Samples& s) { return bandEnergy (s, 44100.0, 800.0, 1250.0) / bandEnergy (s, 44100.0, 150.0, 300.0); };
    // A hump of 9 dB multiplies the energy at 1000 Hz by about 7.9, so a factor of 3 leaves room
    // for the weaker bins beside the centre.
    EXPECT_GT (ratio (hump), 3.0 * ratio (flat));
    EXPECT_NEAR (peakOf (hump), 0.9f, 1.0e-4f);
}

TEST (IrGen, CabinetRollsOffAboveItsHighCut)
{
    CabinetShape shape;
    const auto cab = cabinet (44100.0, 2048, shape, 1);
    EXPECT_GT (bandEnergy (cab, 44100.0, 1000.0, 3000.0), 100.0 * bandEnergy (cab, 44100.0, 9000.0, 15000.0));
    EXPECT_NEAR (peakOf (cab), 0.9f, 1.0e-4f);
}

TEST (IrGen, RoomChannelsAreDecorrelatedAndDecay)
{
    RoomShape shape;
    shape.rt60 = 1.0;
    const auto r = room (44100.0, 44100, 2, shape, 3);
    ASSERT_EQ (r.size(), 2u);

    double cross = 0.0, e0 = 0.0, e1 = 0.0, early = 0.0, late = 0.0;
    // Sample 4410 lies past the early taps and the tail's build-up, which ends at 4321 here, so
    // only the dense tail is compared. The early part covers 0.15 s and the late part 0.75 s.
    for (size_t i = 4410; i < r[0].size(); ++i)
    {
        cross += r[0][i] * r[1][i];
        e0 += r[0][i] * r[0][i];
        e1 += r[1][i] * r[1][i];
        (i < 11025 ? early : late) += r[0][i] * r[0][i];
    }
    EXPECT_LT (std::abs (cross) / std::sqrt (e0 * e1), 0.2);
    EXPECT_GT (early, 10.0 * late / 3.0);
}

TEST (IrGen, WavBytesReadBackAsMono16BitAt44100)
{
    auto s = bandPassTone (44100.0, 1024, 200.0, 3000.0);
    const auto bytes = wavBytes ({ s });
    juce::WavAudioFormat wav;
    // The stream reads bytes without copying them, so bytes must outlive the reader, which owns
    // the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 1024);
}
