/*
 * Checks the three-band splitter and the tone filters, each bound to a parameter tree without the
 * rest of the product. The splitter is tested for its crossover settings, its band separation,
 * sample-exact agreement with a reference made of JUCE filters, and a flat sum of bass and mid.
 * The filter stage is measured by the gain of steady sines while its parameters change. Filter
 * state carries over between blocks, so levels are taken from the second half of a signal, after
 * the start has died away.
 */
#include <gtest/gtest.h>

#include "products/brontak/BrontakFiltersProcessor.h"
#include "products/brontak/BrontakSplitterProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/Signals.h"

using namespace brontak;

namespace
{
// Splits half a second of sine and returns one band's level relative to the input, in dB with a
// floor of -200. Only channel 1 is measured, and only its second half, so neither the filters'
// start nor what an earlier call left in them counts.
float bandLevelDb (BrontakSplitterProcessor& stage, double rate, double frequency, int band)
{
    auto input = nimbral::test::makeSine (2, (int) rate / 2, rate, frequency, 0.25f);
    juce::AudioBuffer<float> bands[3];
    stage.bandSplitter.split (input, bands[0], bands[1], bands[2]);
    const int n = input.getNumSamples();
    return juce::Decibels::gainToDecibels (bands[band].getRMSLevel (1, n / 2, n / 2) / input.getRMSLevel (1, n / 2, n / 2), -200.0f);
}
}

TEST (BrontakSplitter, TakesCrossoversFromParametersAndSeparatesBands)
{
    test::ParameterTreeHost host;
    BrontakSplitterProcessor stage (host.tree);
    stage.prepareProcessor (test::specFor (48000.0));
    EXPECT_FLOAT_EQ (stage.bandSplitter.cutoffs[0], 200.0f);
    // The cutoffs follow the five filter groups in the order JuceSplitter lists them: indices 0
    // and 2 hold the low crossover, 1, 3 and 4 the high one.
    EXPECT_FLOAT_EQ (stage.bypassSplitter.cutoffs[4], 1000.0f);

    // Linkwitz-Riley slopes fall by 24 dB per octave, so these bounds are loose: 40 Hz is a fifth
    // of 200 Hz, which puts the mid band near -56 dB.
    EXPECT_GT (bandLevelDb (stage, 48000.0, 40.0, 0), -0.5f);
    EXPECT_LT (bandLevelDb (stage, 48000.0, 40.0, 1), -20.0f);
    EXPECT_LT (bandLevelDb (stage, 48000.0, 40.0, 2), -60.0f);
    EXPECT_GT (bandLevelDb (stage, 48000.0, 8000.0, 2), -0.5f);
    EXPECT_LT (bandLevelDb (stage, 48000.0, 8000.0, 0), -60.0f);

    host.set (ParameterIDs::bassMidSplitFreq, 120.0f);
    host.set (ParameterIDs::midTrebleSplitFreq, 1500.0f);
    stage.updateFromParameters();
    // A new crossover has to reach both splitters and both sides of the split; a lowpass and
    // highpass left at different cutoffs would no longer add up flat.
    EXPECT_FLOAT_EQ (stage.bandSplitter.cutoffs[2], 120.0f);
    EXPECT_FLOAT_EQ (stage.bypassSplitter.cutoffs[0], 120.0f);
    EXPECT_FLOAT_EQ (stage.bandSplitter.cutoffs[3], 1500.0f);
}

namespace
{
/** The splitter as JUCE's own filters build it: one LinkwitzRileyFilter per group and channel. */
struct JuceSplitter
{
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;
    using Type = juce::dsp::LinkwitzRileyFilterType;

    JuceSplitter (double rate, float low, float high)
    {
        // Groups 0 and 1 make the bass, 2 and 3 the mid, 4 the treble. The allpass gives the bass
        // the phase shift that the high crossover gives the other bands; without it the bands
        // would not sum flat.
        const Type types[] { Type::lowpass, Type::allpass, Type::highpass, Type::lowpass, Type::highpass };
        const float cutoffs[] { low, high, low, high, high };
        for (int g = 0; g < 5; ++g)
            for (int c = 0; c < 2; ++c)
            {
                // Each group and channel has its own filter, at group * 2 + channel, because the
                // filters hold state: group 3, channel 1 is filter 7.
                auto& f = filters[(size_t) (g * 2 + c)];
                f.setType (types[g]);
                f.prepare ({ rate, 4096, 1 });
                f.setCutoffFrequency (cutoffs[g]);
            }
    }

    void run (int group, juce::AudioBuffer<float>& b, int channel)
    {
        auto block = juce::dsp::AudioBlock<float> (b).getSingleChannelBlock ((size_t) channel);
        filters[(size_t) (group * 2 + channel)].process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    std::array<Filter, 10> filters;
};

// Compares for exact equality, with no tolerance. A failed assertion leaves only this helper, so
// the caller goes on to its next band or block.
void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const char* what)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels()) << what;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << what << ", channel " << c << ", sample " << i;
}
}

// The splitter runs its filters side by side; every band must still be exactly what JUCE's
// Linkwitz-Riley filters give, also when blocks switch between one and two channels.
TEST (BrontakSplitter, BandsAreJucesLinkwitzRileyFiltersSampleForSample)
{
    for (double rate : { 44100.0, 96000.0 })
        for (int block : { 1, 7, 256 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            NimbralSplitter ours, bypass;
            for (auto* s : { &ours, &bypass })
            {
                s->prepareFilters (test::specFor (rate, block));
                s->setLowCrossover (180.0f);
                s->setHighCrossover (1200.0f);
            }
            // The bypass split needs a reference of its own: running groups 0 and 2 twice per
            // block on shared filters would advance their state twice.
            JuceSplitter reference (rate, 180.0f, 1200.0f), bypassReference (rate, 180.0f, 1200.0f);

            auto signal = nimbral::test::makeSweep (2, 6000, rate, 0.8f);
            // Only whole blocks are used: at 256, 23 blocks cover 5888 of the 6000 samples and the
            // rest is left out.
            for (int start = 0, k = 0; start + block <= signal.getNumSamples(); start += block, ++k)
            {
                // Blocks 0 to 9 are stereo, 10 to 14 mono, then the pattern repeats. In mono
                // blocks the reference does not run its channel 1 filters, so the splitter must
                // also hold that channel's state until stereo returns.
                const int channels = (k / 5) % 3 == 2 ? 1 : 2;
                juce::AudioBuffer<float> input (channels, block);
                for (int c = 0; c < channels; ++c)
                    input.copyFrom (c, 0, signal, c, start, block);

                juce::AudioBuffer<float> bands[3], expected[3], low, high;
                ours.split (input, bands[0], bands[1], bands[2]);
                bypass.splitAtLowCrossover (input, low, high);

                for (auto& e : expected)
                    e.makeCopyOf (input);
                auto expectedLow = input, expectedHigh = input;
                for (int c = 0; c < channels; ++c)
                {
                    // Groups run in series within a band, each taking up the previous one's output
                    // in place: lowpass then allpass for bass, highpass then lowpass for mid.
                    reference.run (0, expected[0], c);
                    reference.run (1, expected[0], c);
                    reference.run (2, expected[1], c);
                    reference.run (3, expected[1], c);
                    reference.run (4, expected[2], c);
                    bypassReference.run (0, expectedLow, c);
                    bypassReference.run (2, expectedHigh, c);
                }

                expectSameSamples (bands[0], expected[0], "bass");
                expectSameSamples (bands[1], expected[1], "mid");
                expectSameSamples (bands[2], expected[2], "treble");
                expectSameSamples (low, expectedLow, "bypass low");
                expectSameSamples (high, expectedHigh, "bypass high");
            }
        }
}

TEST (BrontakSplitter, BassAndMidSumFlatBelowTheHighCrossover)
{
    test::ParameterTreeHost host;
    BrontakSplitterProcessor stage (host.tree);
    stage.prepareProcessor (test::specFor (44100.0));

    // The treble is left out of the sum, so the frequencies stay well below 1000 Hz. At 400 Hz the
    // mid's lowpass still passes 1 / (1 + 0.4^4), about 0.975, which fits the tolerance of 0.05.
    for (double f : { 60.0, 200.0, 400.0 })
    {
        auto input = nimbral::test::makeSine (1, 22050, 44100.0, f, 0.25f);
        juce::AudioBuffer<float> bass, mid, treble;
        stage.bandSplitter.split (input, bass, mid, treble);
        bass.addFrom (0, 0, mid, 0, 0, 22050);
        EXPECT_NEAR (bass.getRMSLevel (0, 11025, 11025) / input.getRMSLevel (0, 11025, 11025), 1.0f, 0.05f) << f;
    }
}

TEST (BrontakFilters, CharacterFiltersFollowAmountAndShelvesFollowSwitches)
{
    test::ParameterTreeHost host;
    BrontakFiltersProcessor stage (host.tree);
    stage.prepareProcessor (test::specFor (48000.0, 512, 1));

    // Amount 0: nothing runs, the signal passes bit for bit.
    auto noise = nimbral::test::makeNoise (1, 2048);
    auto copy = noise;
    test::processInBlocks (stage, copy, 256);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (copy.getSample (0, i), noise.getSample (0, i));

    // Amount 0.1: the 500 Hz peak already cuts 3.1 dB (the 2 kHz shelf adds almost nothing there).
    host.set (ParameterIDs::brontakAmount, 0.1f);
    EXPECT_NEAR (test::sineGainDb (stage, 48000.0, 500.0), -3.1f, 0.1f);

    // The amount goes back to 0 first so that the shelves are measured without the character
    // filters.
    host.set (ParameterIDs::brontakAmount, 0.0f);
    host.set (ParameterIDs::gentle, 1.0f);
    EXPECT_NEAR (test::sineGainDb (stage, 48000.0, 12000.0), -10.0f, 0.3f);
    // Gentle is still on here: its 10 dB cut and the 10 dB boost of bright cancel out. Turning
    // gentle off afterwards leaves the boost alone.
    host.set (ParameterIDs::bright, 1.0f);
    EXPECT_NEAR (test::sineGainDb (stage, 48000.0, 12000.0), 0.0f, 0.5f);
    host.set (ParameterIDs::gentle, 0.0f);
    EXPECT_NEAR (test::sineGainDb (stage, 48000.0, 15000.0), 10.0f, 0.3f);
    EXPECT_NEAR (test::sineGainDb (stage, 48000.0, 100.0), 0.0f, 0.1f);
}
