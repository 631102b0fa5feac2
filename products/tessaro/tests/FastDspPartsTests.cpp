// The processor's fast replacements give what the JUCE classes they stand in for give.

#include "products/tessaro/processor/BiquadCascade.h"
#include "products/tessaro/processor/FastTanh.h"
#include "products/tessaro/processor/PolyphaseOversampler.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

TEST (PolyphaseOversampler, MatchesJuceMaximumQualityPolyphaseIir)
{
    for (int order : { 2, 4 })
        for (int channels : { 1, 2 })
        {
            tessaro::PolyphaseOversampler ours (channels, order);
            juce::dsp::Oversampling<float> theirs ((size_t) channels, (size_t) order,
                                                   juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            ours.initProcessing (256);
            theirs.initProcessing (256);
            ASSERT_EQ (ours.getOversamplingFactor(), theirs.getOversamplingFactor());

            auto a = nimbral::test::makeNoise (channels, 256 * 20, 0.5f, 3);
            auto b = a;
            float largestDifference = 0.0f;
            for (int start = 0; start < a.getNumSamples(); start += 100)   // uneven blocks
            {
                const int n = juce::jmin (100, a.getNumSamples() - start);
                auto blockA = juce::dsp::AudioBlock<float> (a).getSubBlock ((size_t) start, (size_t) n);
                auto blockB = juce::dsp::AudioBlock<float> (b).getSubBlock ((size_t) start, (size_t) n);
                auto upA = ours.processSamplesUp (blockA);
                auto upB = theirs.processSamplesUp (blockB);
                ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());
                for (size_t ch = 0; ch < upA.getNumChannels(); ++ch)
                    for (size_t i = 0; i < upA.getNumSamples(); ++i)
                    {
                        largestDifference = juce::jmax (largestDifference, std::abs (upA.getSample ((int) ch, (int) i)
                                                                                     - upB.getSample ((int) ch, (int) i)));
                        // The same shaping on both.
                        upA.setSample ((int) ch, (int) i, std::tanh (3.0f * upA.getSample ((int) ch, (int) i)));
                        upB.setSample ((int) ch, (int) i, std::tanh (3.0f * upB.getSample ((int) ch, (int) i)));
                    }
                ours.processSamplesDown (blockA);
                theirs.processSamplesDown (blockB);
            }
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    largestDifference = juce::jmax (largestDifference, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
            EXPECT_LT (largestDifference, 1.0e-5f) << "order " << order << ", " << channels << " channels";
        }
}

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
    std::array<tessaro::Biquad, 3> ours;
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
            tessaro::processBiquads (blockA, { &ours[0], &ours[1], &ours[2] });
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
