// The processor's fast replacements give what the JUCE classes they stand in for give.

#include "framework/dsp/NimbralBiquadCascade.h"
#include "products/tessaro/processor/DriveShapers.h"
#include "products/tessaro/processor/FastTanh.h"
#include "products/tessaro/processor/StateVariableSection.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST (FastTanh, WithinFloatPrecisionOfTanh)
{
    float worst = 0.0f;
    for (int i = -200000; i <= 200000; ++i)
    {
        const float x = (float) i * 1.0e-4f;   // -20 .. 20
        worst = juce::jmax (worst, std::abs (tessaro::fastTanh (x) - std::tanh (x)));
    }
    EXPECT_LT (worst, 5.0e-7f);

    // The vector loop and its scalar tail agree with the scalar function.
    std::vector<float> v (103);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = (float) i * 0.07f - 3.5f;
    auto expected = v;
    tessaro::tanhInPlace (v.data(), v.size(), 1.7f);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR (v[i], std::tanh (1.7f * expected[i]), 5.0e-7f);
}

TEST (FastTanh, EveryLoopGivesTheScalarBits)
{
    // The eight- and four-sample loops and the scalar tail, at lengths and offsets that end
    // in each, against the scalar function: the same bits for every finite or infinite input.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> input { 0.0f, -0.0f, 0.0004f, -0.0004f, 0.00039999998f, 7.9053111f, -7.9053111f, 8.0f, 1.0e-40f,
                               1.0e30f, -1.0e30f, inf, -inf };
    for (int i = -4000; i <= 4000; ++i)
        input.push_back ((float) i * 2.3e-3f);

    for (const float gain : { 1.0f, 3.7f, 96.0f })
        for (const size_t offset : { (size_t) 0, (size_t) 3 })
            for (const size_t n : { (size_t) 3, (size_t) 4, (size_t) 11, (size_t) 12, (size_t) 13, input.size() - 3 })
            {
                auto shaped = input;
                tessaro::tanhInPlace (shaped.data() + offset, n, gain);
                for (size_t k = 0; k < input.size(); ++k)
                {
                    const float scalar = k >= offset && k < offset + n ? tessaro::fastTanh (gain * input[k]) : input[k];
                    ASSERT_EQ (std::memcmp (&shaped[k], &scalar, sizeof (float)), 0) << gain << " " << n << " " << input[k];
                }
            }
}

TEST (Model3Shaper, VectorLoopsGiveTheScalarBits)
{
    // Every knee, both clamps, signed zeros, NaN, infinities and subnormals, then a dense
    // sweep; at lengths and offsets that end in each of the eight-, four- and one-sample
    // loops. The reference is the scalar form, and the four-lane compiler vector form the
    // processor ran before.
    typedef float Lanes __attribute__ ((vector_size (16)));
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> input { 0.0f, -0.0f, -1.7f, -1.7000001f, -1.6999999f, -0.3f, -0.29999998f, 0.9f, 0.90000004f,
                               1.1f, 1.1000001f, 1.0e-40f, -1.0e-40f, 1.0e30f, -1.0e30f, inf, -inf,
                               std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() };
    for (int i = -3000; i <= 3000; ++i)
        input.push_back ((float) i * 7.3e-4f);

    for (const float drive : { 1.0f, 30.0f, 45.0f * 21.0f, 0.37f })
        for (const size_t offset : { (size_t) 0, (size_t) 1, (size_t) 3, (size_t) 5 })
            for (const size_t n : { (size_t) 0, (size_t) 1, (size_t) 4, (size_t) 7, (size_t) 8, (size_t) 12, (size_t) 13,
                                    input.size() - 5 })
            {
                auto shaped = input;
                tessaro::model3ShapeInPlace (shaped.data() + offset, n, drive);
                auto old = input;
                size_t i = offset;
                for (; i + 4 <= offset + n; i += 4)
                {
                    Lanes v;
                    std::memcpy (&v, old.data() + i, sizeof (v));
                    v = tessaro::model3Shaper (v * drive);
                    std::memcpy (old.data() + i, &v, sizeof (v));
                }
                for (; i < offset + n; ++i)
                    old[i] = tessaro::model3Shaper (drive * old[i]);

                for (size_t k = 0; k < input.size(); ++k)
                {
                    const float scalar = k >= offset && k < offset + n ? tessaro::model3Shaper (drive * input[k]) : input[k];
                    ASSERT_EQ (std::memcmp (&shaped[k], &scalar, sizeof (float)), 0) << drive << " " << n << " " << input[k];
                    ASSERT_EQ (std::memcmp (&shaped[k], &old[k], sizeof (float)), 0) << drive << " " << n << " " << input[k];
                }
            }
}

TEST (BiquadCascade, MatchesJuceFiltersInSeries)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 512, 2 };
    std::array<Biquad, 3> ours;
    std::array<IIRFilterBank, 3> theirs;
    const int types[] = { IIRFilterType::highPass, IIRFilterType::peak, IIRFilterType::highShelf };
    for (size_t k = 0; k < 3; ++k)
    {
        prepareIIRFilter (ours[k].bank, spec);
        prepareIIRFilter (theirs[k], spec);
        setIIRFilterCoefficients (ours[k].bank, types[k], 48000.0, 200.0f * (float) (k + 1), 6.0f, 0.8f);
        setIIRFilterCoefficients (theirs[k], types[k], 48000.0, 200.0f * (float) (k + 1), 6.0f, 0.8f);
    }

    for (int channels : { 1, 2 })
    {
        auto a = nimbral::test::makeNoise (channels, 4000, 0.5f, 11);
        auto b = a;
        for (int start = 0; start < 4000; start += 500)
        {
            auto blockA = juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, 500);
            auto blockB = juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, 500);
            processBiquads (blockA, { &ours[0], &ours[1], &ours[2] });
            for (auto& f : theirs)
                processIIRFilter (f, blockB);
        }
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 4000; ++i)
                ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1.0e-5f);
        for (auto& f : ours)
            f.reset();
        for (auto& f : theirs)
            f.reset();
    }
}

TEST (StateVariableSection, PlaysEverySteadyDesignAsTheDirectFormDoes)
{
    // Against the design's own difference equation in double precision (the float direct
    // form rounds most near 0 Hz and near Nyquist).
    struct Case { int type; double rate; float hz, gainDb, q; };
    namespace F = IIRFilterType;
    const Case cases[] {
        { F::peak, 48000.0, 1000.0f, 12.0f, 8.0f },    { F::peak, 48000.0, 20.0f, -12.0f, 0.2f },
        { F::peak, 44100.0, 22040.0f, 6.0f, 1.0f },    { F::lowShelf, 48000.0, 80.0f, 9.0f, 0.7f },
        { F::highShelf, 96000.0, 8000.0f, -12.0f, 2.0f }, { F::highPass, 48000.0, 20.0f, 0.0f, 8.0f },
        { F::highPass, 44100.0, 15000.0f, 0.0f, 0.2f }, { F::lowPass, 96000.0, 40.0f, 0.0f, 0.5f },
        { F::lowPass, 48000.0, 23990.0f, 0.0f, 8.0f },
    };

    for (const auto& c : cases)
    {
        IIRFilterBank design;
        prepareIIRFilter (design, { c.rate, 512, 2 });
        setIIRFilterCoefficients (design, c.type, c.rate, c.hz, c.gainDb, c.q);
        const auto& k = design.state->coefficients;
        tessaro::StateVariableSection section;
        section.follow (design);

        const auto input = nimbral::test::makeNoise (2, 8000, 0.5f, 3);
        auto ours = input, direct = input;
        for (int start = 0; start < 8000; start += 400)
        {
            section.process (juce::dsp::AudioBlock<float> (ours).getSubBlock ((size_t) start, 400));
            processIIRFilter (design, juce::dsp::AudioBlock<float> (direct).getSubBlock ((size_t) start, 400));
        }

        double worstOurs = 0.0, worstDirect = 0.0, scale = 1.0e-3;
        for (int ch = 0; ch < 2; ++ch)
        {
            double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
            for (int i = 0; i < 8000; ++i)
            {
                const double x = input.getSample (ch, i);
                const double y = k[0] * x + k[1] * x1 + k[2] * x2 - k[3] * y1 - k[4] * y2;
                x2 = x1; x1 = x; y2 = y1; y1 = y;
                scale = std::max (scale, std::abs (y));
                worstOurs = std::max (worstOurs, std::abs (ours.getSample (ch, i) - y));
                worstDirect = std::max (worstDirect, std::abs (direct.getSample (ch, i) - y));
            }
        }
        // Within -80 dB of the exact output, and no further from it than the float direct form.
        EXPECT_LT (worstOurs, juce::jmax (1.0e-4 * scale, worstDirect)) << c.type << " " << c.rate << " " << c.hz << " " << c.q;
    }
}

TEST (StateVariableSection, StaysBoundedWhileTheDesignJumpsOverTheWholeRange)
{
    // A band that a host automates as fast as it can: type, frequency, gain and Q jump to
    // random values every `block` samples while noise of +-0.5 plays. No design gains more
    // than about 20 dB, so the output stays within some 30 dB of the input.
    for (const int block : { 1, 17, 256 })
    {
        IIRFilterBank design;
        prepareIIRFilter (design, { 48000.0, 512, 2 });
        tessaro::StateVariableSection section;
        juce::Random random (7);

        auto signal = nimbral::test::makeNoise (2, 24000, 0.5f, 9);
        for (int start = 0; start < signal.getNumSamples(); start += block)
        {
            setIIRFilterCoefficients (design, random.nextInt (5), 48000.0, 20.0f * std::pow (1000.0f, random.nextFloat()),
                                      random.nextFloat() * 24.0f - 12.0f, 0.2f + 7.8f * random.nextFloat());
            section.follow (design);
            const auto length = juce::jmin (block, signal.getNumSamples() - start);
            section.process (juce::dsp::AudioBlock<float> (signal).getSubBlock ((size_t) start, (size_t) length));
        }
        EXPECT_LT (nimbral::test::peakDecibels (signal), 24.0f) << block;
    }
}

TEST (StateVariableSection, SeriesPassGivesTheBitsOfEachSectionInTurn)
{
    // Four bands run together over one and two channels in blocks of every length (shorter
    // than the four-section pipeline too), the designs jumping between blocks: exactly the
    // bits each band's own pass gives.
    namespace F = IIRFilterType;
    juce::Random random (5);

    for (int channels : { 1, 2 })
        for (int blockLength : { 1, 2, 3, 4, 5, 64, 256 })
        {
            std::array<IIRFilterBank, 4> designs;
            for (auto& d : designs)
                prepareIIRFilter (d, { 48000.0, 512, 2 });
            std::array<tessaro::StateVariableSection, 4> together, alone;

            auto a = nimbral::test::makeNoise (channels, 4096, 0.5f, 13);
            auto b = a;
            for (int start = 0; start < 4096; start += blockLength)
            {
                const auto length = (size_t) juce::jmin (blockLength, 4096 - start);
                const int types[] { F::lowShelf, F::peak, F::peak, F::highShelf };
                for (size_t k = 0; k < 4; ++k)
                {
                    setIIRFilterCoefficients (designs[k], types[k], 48000.0, 40.0f * std::pow (400.0f, random.nextFloat()),
                                              random.nextFloat() * 24.0f - 12.0f, 0.3f + 3.0f * random.nextFloat());
                    together[k].follow (designs[k]);
                    alone[k].follow (designs[k]);
                }
                tessaro::StateVariableSection::processSeries (together, juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, length));
                for (auto& section : alone)
                    section.process (juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, length));
            }

            for (int ch = 0; ch < channels; ++ch)
                ASSERT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * 4096), 0)
                    << channels << " channels, blocks of " << blockLength << ", channel " << ch;
        }
}
