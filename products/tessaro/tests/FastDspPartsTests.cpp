// The processor's fast replacements give what the JUCE classes they stand in for give.

#include "framework/dsp/NimbralBiquadCascade.h"
#include "products/tessaro/processor/FastTanh.h"
#include "products/tessaro/processor/StateVariableSection.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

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
    // Four bands run together over one and two channels, the designs jumping between
    // blocks: exactly what each band's own pass gives.
    namespace F = IIRFilterType;
    juce::Random random (5);

    for (int channels : { 1, 2 })
    {
        std::array<IIRFilterBank, 4> designs;
        for (auto& d : designs)
            prepareIIRFilter (d, { 48000.0, 512, 2 });
        std::array<tessaro::StateVariableSection, 4> together, alone;

        auto a = nimbral::test::makeNoise (channels, 4096, 0.5f, 13);
        auto b = a;
        for (int start = 0; start < 4096; start += 256)
        {
            const int types[] { F::lowShelf, F::peak, F::peak, F::highShelf };
            for (size_t k = 0; k < 4; ++k)
            {
                setIIRFilterCoefficients (designs[k], types[k], 48000.0, 40.0f * std::pow (400.0f, random.nextFloat()),
                                          random.nextFloat() * 24.0f - 12.0f, 0.3f + 3.0f * random.nextFloat());
                together[k].follow (designs[k]);
                alone[k].follow (designs[k]);
            }
            tessaro::StateVariableSection::processSeries (together, juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, 256));
            for (auto& section : alone)
                section.process (juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, 256));
        }

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << channels << " " << ch << " " << i;
    }
}
