// The equaliser's bands: a setting plays its own design, and a new one glides in.

#include "products/tessaro/processor/EqualiserBands.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace
{
namespace F = IIRFilterType;

struct BandSetting
{
    int type;
    float hz, gainDb, q;
};

using Settings = std::array<BandSetting, tessaro::EqualiserBands::numBands>;

void setBands (tessaro::EqualiserBands& bands, const Settings& settings)
{
    for (size_t k = 0; k < settings.size(); ++k)
        bands.setBand (k, settings[k].type, settings[k].hz, settings[k].gainDb, settings[k].q);
}

/** The four bands as still sections that follow their designs, each set at once. */
struct StillBands
{
    StillBands (const Settings& settings, double rate)
    {
        for (size_t k = 0; k < settings.size(); ++k)
        {
            prepareIIRFilter (designs[k], { rate, 512, 2 });
            setIIRFilterCoefficients (designs[k], settings[k].type, rate, settings[k].hz, settings[k].gainDb, settings[k].q);
            sections[k].follow (designs[k]);
        }
    }

    void process (const juce::dsp::AudioBlock<float>& block) { tessaro::StateVariableSection::processSeries (sections, block); }

    std::array<IIRFilterBank, tessaro::EqualiserBands::numBands> designs;
    std::array<tessaro::StateVariableSection, tessaro::EqualiserBands::numBands> sections;
};
}

TEST (EqualiserBands, ABandAtItsSettingPlaysThatSettingsOwnDesign)
{
    constexpr double rate = 48000.0;
    const Settings first {{ { F::lowShelf, 80.0f, 2.0f, 1.0f }, { F::peak, 250.0f, -4.0f, 1.0f },
                            { F::peak, 1500.0f, 0.0f, 1.0f }, { F::highShelf, 8000.0f, 0.0f, 1.0f } }};
    const Settings second {{ { F::highPass, 300.0f, 0.0f, 2.0f }, { F::peak, 2000.0f, 9.0f, 0.5f },
                             { F::lowPass, 6000.0f, 0.0f, 0.7f }, { F::highShelf, 500.0f, -6.0f, 1.5f } }};

    // A band's first setting plays at once: the still bands' bits, in blocks of any length.
    tessaro::EqualiserBands bands;
    bands.prepare (rate);
    setBands (bands, first);
    StillBands still (first, rate);
    auto ours = nimbral::test::makeNoise (2, 4800, 0.5f, 3), theirs = ours;
    for (int start = 0, length = 1; start < 4800; start += length, length = length % 300 + 7)
    {
        const auto n = (size_t) juce::jmin (length, 4800 - start);
        bands.process (juce::dsp::AudioBlock<float> (ours).getSubBlock ((size_t) start, n));
        still.process (juce::dsp::AudioBlock<float> (theirs).getSubBlock ((size_t) start, n));
    }
    EXPECT_TRUE (nimbral::test::sameBits (ours, theirs));

    // Every band moves (two to another type) and glides there while noise plays. Once their
    // states have died away in silence (to a residue near 1e-38 that flushing denormals
    // leaves, below the last bit of the samples compared), the bands answer an impulse as
    // the new settings' own designs do, to the bit.
    setBands (bands, second);
    auto noise = nimbral::test::makeNoise (2, 4800, 0.5f, 4);
    bands.process (juce::dsp::AudioBlock<float> (noise));
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    {
        juce::ScopedNoDenormals noDenormals;
        bands.process (juce::dsp::AudioBlock<float> (silence));
    }
    ASSERT_LT (silence.getMagnitude (0, 47000, 1000), 1.0e-37f);

    StillBands settled (second, rate);
    juce::AudioBuffer<float> impulse (2, 512);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    impulse.setSample (1, 0, -0.25f);
    auto response = impulse;
    bands.process (juce::dsp::AudioBlock<float> (response));
    settled.process (juce::dsp::AudioBlock<float> (impulse));
    EXPECT_TRUE (nimbral::test::sameBits (response, impulse));
}

TEST (EqualiserBands, ANewSettingGlidesInOverTheGlideTimeWithoutAClick)
{
    // A 1 kHz tone through band 1 (the others flat) while its gain, its type or its
    // frequency jumps: the tone's level moves from the old setting's to the new one's over
    // the glide time, and no sample steps further than the loudest tone itself slopes.
    struct Case
    {
        const char* what;
        BandSetting from, to;
    };
    const Case cases[] {
        { "gain", { F::peak, 1000.0f, -12.0f, 1.0f }, { F::peak, 1000.0f, 12.0f, 1.0f } },
        { "type", { F::peak, 1000.0f, 12.0f, 1.0f }, { F::highPass, 4000.0f, 0.0f, 1.0f } },
        { "frequency", { F::peak, 250.0f, 12.0f, 1.0f }, { F::peak, 1000.0f, 12.0f, 1.0f } },
    };

    constexpr double rate = 48000.0;
    // The tone's level through a setting held still.
    const auto levelThrough = [rate] (const BandSetting& s)
    {
        const auto design = designIIRCoefficients (s.type, rate, s.hz, s.gainDb, s.q);
        const juce::dsp::IIR::Coefficients<float> coefficients (*design);
        return (float) juce::Decibels::gainToDecibels (coefficients.getMagnitudeForFrequency (1000.0, rate));
    };
    constexpr float amplitude = 0.25f;
    constexpr int change = 2432, window = 48;   // the jump near a crest of the tone; levels over 1 ms
    const int glide = (int) (tessaro::EqualiserBands::glideSeconds * rate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tessaro::EqualiserBands bands;
        bands.prepare (rate);
        for (size_t k = 1; k < tessaro::EqualiserBands::numBands; ++k)
            bands.setBand (k, F::peak, 1000.0f, 0.0f, 1.0f);
        bands.setBand (0, c.from.type, c.from.hz, c.from.gainDb, c.from.q);

        juce::AudioBuffer<float> tone (1, change + 3 * glide);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));

        // In blocks of 32, as a host plays it; the setting jumps between two blocks.
        for (int start = 0; start < tone.getNumSamples(); start += 32)
        {
            if (start == change)
                bands.setBand (0, c.to.type, c.to.hz, c.to.gainDb, c.to.q);
            bands.process (juce::dsp::AudioBlock<float> (tone).getSubBlock ((size_t) start, 32));
        }

        const auto levelAt = [&] (int start)
        {
            return juce::Decibels::gainToDecibels (tone.getMagnitude (0, start, window) / amplitude, -100.0f);
        };
        const float fromDb = levelThrough (c.from), toDb = levelThrough (c.to);
        EXPECT_NEAR (levelAt (change - window), fromDb, 0.5f);
        const float halfway = levelAt (change + glide / 2 - window / 2);
        EXPECT_GT (halfway, juce::jmin (fromDb, toDb) + 2.0f);
        EXPECT_LT (halfway, juce::jmax (fromDb, toDb) - 2.0f);
        EXPECT_NEAR (levelAt (change + 2 * glide), toDb, 0.5f);

        const float loudest = tone.getMagnitude (0, 0, tone.getNumSamples());
        const float steepest = loudest * (float) (juce::MathConstants<double>::twoPi * 1000.0 / rate);
        float worstStep = 0.0f;
        for (int i = 1; i < tone.getNumSamples(); ++i)
            worstStep = juce::jmax (worstStep, std::abs (tone.getSample (0, i) - tone.getSample (0, i - 1)));
        EXPECT_LT (worstStep, 1.2f * steepest);
    }
}
