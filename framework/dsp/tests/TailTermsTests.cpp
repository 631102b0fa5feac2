/*
 * Checks predicted decay times against arithmetic and against real processing. Feedback loops are
 * compared with hand-worked pass counts. Filters are run on noise that stops, and the oversampler
 * on a single impulse; in both, what sounds after the predicted time must lie below a fixed level.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/NimbralOversampler.h"
#include "framework/dsp/NimbralTailTerms.h"
#include "tests/support/Signals.h"

#include <limits>

TEST (TailTerms, AFeedbackLoopLastsAsManyPassesAsItsFallTakes)
{
    constexpr auto infinite = std::numeric_limits<double>::infinity();
    struct Case
    {
        double period, gain, decibels, seconds;
    };
    // The loop falls by -20 log10 |gain| dB a pass, rounded up to whole passes, plus the first
    // pass. For 0.9 that is 0.915 dB, so 120 dB take 131.1, hence 132 passes, and 0.25 * 133 =
    // 33.25 s.
    const Case cases[] {
        { 0.5, 0.5, 120.0, 0.5 * (1 + 20) },   // 6.02 dB a pass: 20 more passes
        { 0.5, -0.5, 120.0, 0.5 * (1 + 20) },  // the sign does not matter
        { 0.25, 0.9, 120.0, 0.25 * (1 + 132) },
        { 0.5, 0.0, 120.0, 0.5 },              // nothing fed back: the one pass
        { 0.5, 1.0, 120.0, infinite },         // never decays
        { 0.5, 1.2, 120.0, infinite },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (tail::ofFeedbackLoop (c.period, c.gain, c.decibels), c.seconds) << c.period << " s, gain " << c.gain;

    // A level above 0 dB adds to the 120 dB to fall, while one below 0 dB takes nothing off.
    EXPECT_DOUBLE_EQ (tail::fallFrom (-6.0), 120.0);
    EXPECT_DOUBLE_EQ (tail::fallFrom (12.0), 132.0);
}

TEST (TailTerms, AFiltersRingingFallsBelowItsFallFromItsTermOn)
{
    // Each section alone after a second of full-scale noise: what it plays once the input is
    // silent is all ringing.
    namespace F = IIRFilterType;
    struct Case
    {
        int type;
        float hz, gainDb, q;
    };
    const Case cases[] { { F::highPass, 20.0f, 0.0f, 0.7f },  { F::lowPass, 20000.0f, 0.0f, 0.7f },
                         { F::peak, 20.0f, 12.0f, 8.0f },     { F::peak, 1000.0f, -12.0f, 8.0f },
                         { F::lowShelf, 80.0f, 15.0f, 0.7f }, { F::highShelf, 5000.0f, -24.0f, 0.3f } };

    for (double rate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            const auto seconds = tail::ofFilter (c.type, rate, c.hz, c.gainDb, c.q, tail::silenceDecibels);
            // Stops an endless or very long term before it sizes the signal below.
            ASSERT_LT (seconds, 10.0) << c.type << " at " << c.hz << " Hz";

            auto signal = nimbral::test::makeNoise (1, (int) (rate * (1.0 + seconds + 0.5)), 1.0f, 5);
            // Silences the input after its first second. Noise and silence then go through the
            // filter in one call, so its state carries over from one to the other.
            signal.clear (0, (int) rate, signal.getNumSamples() - (int) rate);

            IIRFilterBank filter;
            // The whole signal is a single block, so the block size prepared for has to be its
            // full length.
            prepareIIRFilter (filter, { rate, (juce::uint32) signal.getNumSamples(), 1 });
            setIIRFilterCoefficients (filter, c.type, rate, c.hz, c.gainDb, c.q);
            processIIRFilter (filter, juce::dsp::AudioBlock<float> (signal));

            // Rounded up, so that measuring does not begin before the term has passed. About half
            // a second remains to be measured, and 1e-6 is 120 dB below full scale.
            const int from = (int) rate + (int) std::ceil (seconds * rate);
            EXPECT_LT (signal.getMagnitude (0, from, signal.getNumSamples() - from), 1.0e-6f)
                << c.type << " at " << c.hz << " Hz, " << c.gainDb << " dB, Q " << c.q << ", " << rate << " Hz";
        }

    // A peak or shelf of 0 dB passes its input unchanged: no ringing at all.
    EXPECT_EQ (tail::ofFilter (F::peak, 48000.0, 100.0f, 0.0f, 4.0f, tail::silenceDecibels), 0.0);
    EXPECT_EQ (tail::ofFilter (F::lowShelf, 48000.0, 100.0f, 0.0f, 0.7f, tail::silenceDecibels), 0.0);
}

TEST (TailTerms, TheOversamplersRoundTripFalls180DecibelsWithinItsTerm)
{
    constexpr int blockSize = 64;
    // Orders 1 to 4 are factors of 2 to 16.
    for (size_t order = 1; order <= 4; ++order)
    {
        NimbralOversampler oversampler (1, order);
        oversampler.initProcessing (blockSize);

        juce::AudioBuffer<float> block (1, blockSize);
        float peakAfterTerm = 0.0f;
        // Runs for twice the term: the first half is let pass, the second is measured.
        for (int start = 0; start < 2 * tail::oversamplerRingingSamples; start += blockSize)
        {
            // The round trip writes its result into this block, so without the clear the last
            // output would be fed in again.
            block.clear();
            if (start == 0)
                block.setSample (0, 0, 1.0f);

            juce::dsp::AudioBlock<float> samples (block);
            oversampler.processSamplesUp (samples);
            oversampler.processSamplesDown (samples);

            // The term may end inside a block, so each sample is judged by its distance from the
            // impulse at sample 0.
            for (int i = 0; i < blockSize; ++i)
                if (start + i >= tail::oversamplerRingingSamples)
                    peakAfterTerm = juce::jmax (peakAfterTerm, std::abs (block.getSample (0, i)));
        }

        // 1e-9 is 180 dB below the impulse of 1.
        EXPECT_LT (peakAfterTerm, 1.0e-9f) << (1 << order) << "x";
    }
}
