// Filters whose settings glide (the equaliser's bands and the direct-form sections of
// GlidingBiquads): a setting plays its own design, a new one glides in without a click, and
// settings that jump every sample play no louder than the settings themselves.

#include "products/tessaro/processor/EqualiserBands.h"
#include "products/tessaro/processor/SectionGlides.h"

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

/** Band 1 of the equaliser, the other three flat. */
struct EqualiserBandUnderTest
{
    static constexpr bool blendsTypes = true;

    explicit EqualiserBandUnderTest (double rate)
    {
        bands.prepare (rate);
        for (size_t k = 1; k < tessaro::EqualiserBands::numBands; ++k)
            bands.setBand (k, F::peak, 1000.0f, 0.0f, 1.0f);
    }

    void set (const BandSetting& s)                             { bands.setBand (0, s.type, s.hz, s.gainDb, s.q); }
    void process (const juce::dsp::AudioBlock<float>& block)    { bands.process (block); }

    tessaro::EqualiserBands bands;
};

/** One direct-form section. */
struct BiquadUnderTest
{
    static constexpr bool blendsTypes = false;

    explicit BiquadUnderTest (double rate)                      { section.prepare (rate); }
    void set (const BandSetting& s)                             { section.setSection (0, s.type, s.hz, s.gainDb, s.q); }
    void process (const juce::dsp::AudioBlock<float>& block)    { section.process (block); }

    tessaro::GlidingBiquads<1> section;
};

/** Still Biquads, designed as the processor designs them, run by processBiquads. */
struct StillBiquads
{
    StillBiquads (const std::vector<BandSetting>& settings, double rate) : filters (settings.size())
    {
        for (size_t k = 0; k < settings.size(); ++k)
        {
            prepareIIRFilter (filters[k].bank, { rate, 512, 2 });
            setIIRFilterCoefficients (filters[k].bank, settings[k].type, rate, settings[k].hz, settings[k].gainDb, settings[k].q);
        }
    }

    void process (const juce::dsp::AudioBlock<float>& block, size_t count)
    {
        std::vector<Biquad*> chain;
        for (size_t k = 0; k < count; ++k)
            chain.push_back (&filters[k]);
        processBiquads (block, chain.data(), (int) chain.size());
    }

    std::vector<Biquad> filters;
};

/** Plays noise through filters just given new settings, while they glide, then silence
    until their states have died away (to a residue near 1e-38 that flushing denormals
    leaves, below the last bit of the samples compared): they must then answer an impulse
    as `settled` (the new settings held still) does, to the bit. */
template <typename Filters, typename Settled>
void expectNewDesignsOnceSettled (Filters& filters, Settled&& settled)
{
    auto noise = nimbral::test::makeNoise (2, 4800, 0.5f, 4);
    filters.process (juce::dsp::AudioBlock<float> (noise));
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    {
        juce::ScopedNoDenormals noDenormals;
        filters.process (juce::dsp::AudioBlock<float> (silence));
    }
    ASSERT_LT (silence.getMagnitude (0, 47000, 1000), 1.0e-37f);

    juce::AudioBuffer<float> impulse (2, 512);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    impulse.setSample (1, 0, -0.25f);
    auto response = impulse;
    filters.process (juce::dsp::AudioBlock<float> (response));
    settled (juce::dsp::AudioBlock<float> (impulse));
    EXPECT_TRUE (nimbral::test::sameBits (response, impulse));
}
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

    // Every band moves (two to another type) and glides there while noise plays; once
    // settled, the bands play the new settings' own designs.
    setBands (bands, second);
    StillBands settled (second, rate);
    expectNewDesignsOnceSettled (bands, [&settled] (const juce::dsp::AudioBlock<float>& b) { settled.process (b); });
}

namespace
{
/** A 1 kHz tone through the form's section while its gain, its type (where the form blends
    types) or its frequency jumps: the tone's level moves from the old setting's to the new
    one's over the glide time, and no sample steps further than the loudest tone itself
    slopes. */
template <typename Form>
void expectGlidesInWithoutAClick()
{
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
    const int glide = (int) (tessaro::SectionGlide::glideSeconds * rate);

    for (const auto& c : cases)
    {
        if (c.from.type != c.to.type && ! Form::blendsTypes)
            continue;
        SCOPED_TRACE (c.what);
        Form form (rate);
        form.set (c.from);

        juce::AudioBuffer<float> tone (1, change + 3 * glide);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));

        // In blocks of 32, as a host plays it; the setting jumps between two blocks.
        for (int start = 0; start < tone.getNumSamples(); start += 32)
        {
            if (start == change)
                form.set (c.to);
            form.process (juce::dsp::AudioBlock<float> (tone).getSubBlock ((size_t) start, 32));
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
}

TEST (GlidingSections, ANewSettingGlidesInOverTheGlideTimeWithoutAClick)
{
    {
        SCOPED_TRACE ("equaliser band");
        expectGlidesInWithoutAClick<EqualiserBandUnderTest>();
    }
    {
        SCOPED_TRACE ("direct-form section");
        expectGlidesInWithoutAClick<BiquadUnderTest>();
    }
}

namespace
{
void setSections (tessaro::GlidingBiquads<3>& sections, const std::vector<BandSetting>& settings)
{
    for (size_t k = 0; k < settings.size(); ++k)
        sections.setSection (k, settings[k].type, settings[k].hz, settings[k].gainDb, settings[k].q);
}
}

TEST (GlidingBiquads, ASectionAtItsSettingPlaysTheBitsOfAStillBiquad)
{
    constexpr double rate = 48000.0;
    const std::vector<BandSetting> first { { F::highPass, 80.0f, 0.0f, 1.0f }, { F::lowPass, 18000.0f, 0.0f, 1.0f },
                                           { F::peak, 700.0f, 9.0f, 0.6f } };
    const std::vector<BandSetting> second { { F::highPass, 300.0f, 0.0f, 1.0f }, { F::lowPass, 1000.0f, 0.0f, 1.0f },
                                            { F::peak, 700.0f, -12.0f, 0.6f } };

    // The first settings play at once: the bits of still Biquads, in blocks of any length,
    // and running the first one, two or all three sections in turn (the others wait).
    tessaro::GlidingBiquads<3> sections;
    sections.prepare (rate);
    setSections (sections, first);
    StillBiquads still (first, rate);
    auto ours = nimbral::test::makeNoise (2, 4800, 0.5f, 3), theirs = ours;
    for (int start = 0, length = 1, block = 0; start < 4800; start += length, length = length % 300 + 7, ++block)
    {
        const auto n = (size_t) juce::jmin (length, 4800 - start);
        const auto count = (size_t) (block % 3 + 1);
        sections.process (juce::dsp::AudioBlock<float> (ours).getSubBlock ((size_t) start, n), count);
        still.process (juce::dsp::AudioBlock<float> (theirs).getSubBlock ((size_t) start, n), count);
    }
    EXPECT_TRUE (nimbral::test::sameBits (ours, theirs));

    // Every section moves and glides there while noise plays; once settled, the sections
    // play the new settings' still Biquads.
    setSections (sections, second);
    StillBiquads settled (second, rate);
    expectNewDesignsOnceSettled (sections, [&] (const juce::dsp::AudioBlock<float>& b) { settled.process (b, second.size()); });
}

TEST (GlidingBiquads, SettingsJumpingEverySamplePlayNoLouderThanTheSettingsHeldStill)
{
    // A section whose setting jumps to a random one before every sample, for a second at
    // 44.1 kHz. Designed anew at each jump, the low-pass (between 1 and 20 kHz) grows by
    // about 100 dB, and the shelf's jumps (between -12 and +12 dB) click more than 3 dB
    // above the loudest the shelf makes of a dark signal.
    struct Case
    {
        const char* what;
        int type;
        float lowestHz, highestHz, lowestDb, highestDb, q;
        bool dark;
    };
    const Case cases[] {
        { "low-pass frequency, noise", F::lowPass, 1000.0f, 20000.0f, 0.0f, 0.0f, 1.0f, false },
        { "high shelf gain, dark noise", F::highShelf, 500.0f, 500.0f, -12.0f, 12.0f, 0.8f, true },
    };

    constexpr double rate = 44100.0;
    constexpr int length = 44100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto input = nimbral::test::makeNoise (1, length, 0.5f, 11);
        if (c.dark)
        {
            // Through a one-pole low-pass at 100 Hz, back to a peak of 0.5.
            const float k = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * 100.0 / rate));
            float y = 0.0f;
            for (int i = 0; i < length; ++i)
                input.setSample (0, i, y += k * (input.getSample (0, i) - y));
            input.applyGain (0.5f / input.getMagnitude (0, 0, length));
        }

        // A setting from two numbers in 0..1: the frequency across its range in octaves, the gain in dB.
        const auto setting = [&c] (float u, float v)
        {
            return BandSetting { c.type, c.lowestHz * std::pow (c.highestHz / c.lowestHz, u),
                                 c.lowestDb + (c.highestDb - c.lowestDb) * v, c.q };
        };

        float loudestStill = 0.0f;
        for (int u = 0; u <= 8; ++u)
            for (int v = 0; v <= 4; ++v)
            {
                BiquadUnderTest still (rate);
                still.set (setting ((float) u / 8.0f, (float) v / 4.0f));
                auto output = input;
                still.process (juce::dsp::AudioBlock<float> (output));
                loudestStill = juce::jmax (loudestStill, output.getMagnitude (0, 0, length));
            }

        BiquadUnderTest jumping (rate);
        juce::Random random (5);
        auto output = input;
        for (int i = 0; i < length; ++i)
        {
            jumping.set (setting (random.nextFloat(), random.nextFloat()));
            jumping.process (juce::dsp::AudioBlock<float> (output).getSubBlock ((size_t) i, 1));
        }
        EXPECT_LT (juce::Decibels::gainToDecibels (output.getMagnitude (0, 0, length)),
                   juce::Decibels::gainToDecibels (loudestStill) + 1.0f);
    }
}
