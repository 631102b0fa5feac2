#include <gtest/gtest.h>

#include "products/murkvane/tests/MurkvaneFixture.h"

using namespace murkvane::test;
using namespace nimbral::test;
using murkvane::BrackwellMainProcessor;

namespace
{
/** RMS of channel 0 over the second half of a rendered buffer (filters settled). */
float settledRms (const juce::AudioBuffer<float>& b)
{
    const int half = b.getNumSamples() / 2;
    return rmsOf (b, 0, half, half);
}

juce::AudioBuffer<float> section (const juce::AudioBuffer<float>& b, int start, int length)
{
    juce::AudioBuffer<float> s (b.getNumChannels(), length);
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        s.copyFrom (ch, 0, b, ch, start, length);
    return s;
}

/** Energy above `hz` of channel 0: the output through eight high-pass sections. */
float rmsAbove (const juce::AudioBuffer<float>& b, double rate, double hz)
{
    juce::AudioBuffer<float> c (1, b.getNumSamples());
    c.copyFrom (0, 0, b, 0, 0, b.getNumSamples());
    for (int s = 0; s < 8; ++s)
    {
        juce::dsp::IIR::Filter<float> f (juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, hz, 0.7071));
        for (int i = 0; i < c.getNumSamples(); ++i)
            c.setSample (0, i, f.processSample (c.getSample (0, i)));
    }
    return settledRms (c);
}
}

TEST (MurkvaneChain, PredelayIsTheSetNumberOfSamplesAndNeverBelowOne)
{
    struct Case { double rate; float ms; int samples; };
    const Case cases[] { { 44100.0, 0.0f, 1 }, { 48000.0, 200.0f, 9600 }, { 44100.0, 200.0f, 8820 },
                         { 96000.0, 3.0f, 288 }, { 44100.0, 1.0f, 44 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.ms) + " ms");
        EXPECT_EQ (BrackwellMainProcessor::predelaySamplesFor (c.ms, c.rate), c.samples);

        Murkvane m (c.rate, 512);
        m.makeTransparent();
        m.settle ({ { &id::predelay, c.ms } });
        const auto out = m.render (impulse (2, c.samples + 600, 0));
        EXPECT_EQ (firstAbove (out, 0), c.samples);
        EXPECT_EQ (firstAbove (out, 1), c.samples);
    }
}

TEST (MurkvaneChain, MurkCrossfadesTheScreamerBranchIntoTheReverbInput)
{
    // With the pedal switched off, the branch is its three 95 Hz high-passes alone, so a 30 Hz
    // tone measures how much of the clean signal the crossfade keeps.
    const double rate = 44100.0;
    const auto tone = makeSine (2, 44100, rate, 30.0, 0.25f);

    auto levelAt = [&] (float murk)
    {
        Murkvane m (rate, 512);
        m.processor.mainProcessor.pelmarkScreamer.enabled = false;
        m.makeTransparent();
        m.settle ({ { &id::murk, murk }, { &id::preamp, 1.0f } });
        EXPECT_FLOAT_EQ (m.processor.mainProcessor.screamerMixer.mix, BrackwellMainProcessor::screamerMixFor (murk));
        return settledRms (m.render (tone));
    };

    const auto clean = levelAt (0.0f);
    EXPECT_GT (clean, 0.1f);
    EXPECT_NEAR (levelAt (1.5f) / clean, 0.75f, 0.02f);
    EXPECT_NEAR (levelAt (3.0f) / clean, 0.5f, 0.02f);
    EXPECT_LT (levelAt (6.0f) / clean, 0.01f) << "from Murk 6 on only the screamed signal is heard";
    EXPECT_LT (levelAt (24.0f) / clean, 0.01f);

    for (auto [murk, mix] : { std::pair { 0.0f, 0.0f }, std::pair { 3.0f, 0.5f }, std::pair { 6.0f, 1.0f },
                              std::pair { 24.0f, 1.0f } })
        EXPECT_FLOAT_EQ (BrackwellMainProcessor::screamerMixFor (murk), mix);
}

TEST (MurkvaneChain, ScreamerBranchRunsOnlyWithMurkAndLevelAndRampsFromItsLastGains)
{
    Murkvane m (44100.0, 256);
    m.settle ({ { &id::murk, 0.0f } });
    auto& mixer = m.processor.mainProcessor.screamerMixer;
    const auto signal = makeNoise (2, 256, 0.3f, 2);

    // Level 0: Murk moves the target, but the branch does not run and the gains stay.
    m.set ({ { &id::level, 0.0f }, { &id::murk, 12.0f } });
    m.render (signal);
    EXPECT_FLOAT_EQ (mixer.mix, 1.0f);
    EXPECT_FLOAT_EQ (mixer.lastWetGain, 0.0f);
    EXPECT_FLOAT_EQ (mixer.lastDryGain, 1.0f);

    // With Level back, the first block ramps from those gains.
    m.set (id::level, 5.0f);
    m.render (signal);
    EXPECT_FLOAT_EQ (mixer.lastWetGain, 1.0f);
    EXPECT_FLOAT_EQ (mixer.lastDryGain, 0.0f);

    // Murk 0 stops the branch again; its gains stay where they were.
    m.set (id::murk, 0.0f);
    m.render (signal);
    EXPECT_FLOAT_EQ (mixer.mix, 0.0f);
    EXPECT_FLOAT_EQ (mixer.lastWetGain, 1.0f);
}

TEST (MurkvaneChain, BothScreamersShapeTheBranchAndFollowMurk)
{
    const double rate = 48000.0;
    const auto note = makePluck (2, 24000, rate, 110.0, 0.5f);

    auto renderWith = [&] (float preamp, float murk)
    {
        Murkvane m (rate, 512);
        m.makeTransparent();
        m.settle ({ { &id::preamp, preamp }, { &id::murk, murk } });
        m.settleConvolutions();
        auto out = m.render (note);
        EXPECT_TRUE (allFiniteAndNormal (out));
        return out;
    };

    const auto clean = renderWith (1.0f, 0.0f);
    const auto pelmark = renderWith (1.0f, 12.0f);
    const auto ds = renderWith (0.0f, 12.0f);
    const auto dsHarder = renderWith (0.0f, 24.0f);

    EXPECT_GT (maxDifference (pelmark, clean), 0.05f);
    EXPECT_GT (maxDifference (ds, clean), 0.05f);
    EXPECT_GT (maxDifference (pelmark, ds), 0.05f) << "the Preamp switch chooses the screamer";
    EXPECT_GT (maxDifference (dsHarder, ds), 0.01f);
}

TEST (MurkvaneChain, LevelAndMeatSetTheTwoPathsAndLevelZeroLeavesOnlyTheMeat)
{
    const auto signal = makeNoise (2, 4096, 0.3f, 9);

    Murkvane mainOnly (44100.0, 512);
    mainOnly.makeTransparent();
    const auto viaMain = mainOnly.render (signal);

    // Level 0 with Murk up: the branch does not run, the meat path (taken before it) sounds.
    Murkvane meatOnly (44100.0, 512);
    meatOnly.makeTransparent();
    meatOnly.settle ({ { &id::level, 0.0f }, { &id::meat, 10.0f }, { &id::murk, 12.0f } });
    EXPECT_LT (maxDifference (meatOnly.render (signal), viaMain), 1.0e-6f);

    // Level 0 fades the main path out across one block, then it is silent.
    Murkvane fading (44100.0, 512);
    fading.makeTransparent();
    fading.render (section (signal, 0, 512));
    fading.set (id::level, 0.0f);
    auto tail = fading.render (section (signal, 512, 1024));
    for (int i = 0; i < 512; i += 7)
        ASSERT_NEAR (tail.getSample (0, i), viaMain.getSample (0, 512 + i) * (1.0f - (float) i / 512.0f), 1.0e-6f) << i;
    EXPECT_LT (peak (juce::AudioBuffer<float> (tail.getArrayOfWritePointers(), 2, 512, 512)), 1.0e-9f);

    // Both paths together add.
    Murkvane both (44100.0, 512);
    both.makeTransparent();
    both.settle ({ { &id::level, 4.0f }, { &id::meat, 6.0f } });
    EXPECT_LT (maxDifference (both.render (signal), viaMain), 1.0e-5f);
}

TEST (MurkvaneChain, MixBlendsTheUntouchedInputWithTheWetSignal)
{
    // Level and Meat 0 make the wet signal silent, so the output is the dry share alone;
    // the dry signal never passes the cut filters, wherever they sit.
    const auto signal = makeNoise (2, 2048, 0.3f, 4);
    struct Case { float mix, out, prePost, murk; float gain; };
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f, 12.0f, 1.0f },
        { 0.0f, -24.0f, 1.0f, 0.0f, std::pow (10.0f, -1.2f) },
        { 0.0f, 24.0f, 0.0f, 0.0f, std::pow (10.0f, 1.2f) },
        { 50.0f, 0.0f, 0.0f, 0.0f, 0.5f },
        { 25.0f, 0.0f, 1.0f, 0.0f, 0.75f },
        { 100.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("Mix " + juce::String (c.mix) + ", Out " + juce::String (c.out));
        Murkvane m (44100.0, 512);
        m.settle ({ { &id::mix, c.mix }, { &id::out, c.out }, { &id::prePostFilter, c.prePost }, { &id::murk, c.murk },
                    { &id::lowCutFreq, 300.0f }, { &id::highCutFreq, 3.0f } });
        if (c.mix > 0.0f)
            m.settle ({ { &id::level, 0.0f }, { &id::meat, 0.0f } });

        const auto out = m.render (signal);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 2048; i += 13)
                ASSERT_NEAR (out.getSample (ch, i), signal.getSample (ch, i) * c.gain, 1.0e-5f) << ch << ", " << i;
    }

    // Mix 0 leaves the block bit for bit as it came in.
    Murkvane m (44100.0, 512);
    m.settle ({ { &id::mix, 0.0f }, { &id::out, 0.0f }, { &id::murk, 12.0f } });
    EXPECT_EQ (maxDifference (m.render (signal), signal), 0.0f);
}

TEST (MurkvaneChain, OutputGainRampsLinearlyAcrossOneBlock)
{
    Murkvane m (44100.0, 400);
    m.settle ({ { &id::mix, 0.0f }, { &id::out, 0.0f } });
    m.render (constant (2, 400, 1.0f));

    m.set (id::out, -24.0f);
    const auto out = m.render (constant (2, 800, 1.0f));
    const auto g1 = std::pow (10.0f, -1.2f);
    for (int i : { 0, 1, 100, 200, 399 })
        EXPECT_NEAR (out.getSample (0, i), 1.0f + (float) i * (g1 - 1.0f) / 400.0f, 1.0e-5f) << i;
    for (int i : { 400, 600, 799 })
        EXPECT_NEAR (out.getSample (1, i), g1, 1.0e-6f) << i;
}

TEST (MurkvaneChain, CutFiltersBeforeTheReverbShapeWhatTheScreamerHears)
{
    // A 1 kHz tone driven hard: filtered before the screamer, its harmonics above the 3 kHz
    // high cut survive; filtered after the reverb sum, they are cut.
    const double rate = 44100.0;
    const auto tone = makeSine (2, 44100, rate, 1000.0, 0.3f);

    auto highEnd = [&] (float prePost)
    {
        Murkvane m (rate, 512);
        m.makeTransparent();
        m.settle ({ { &id::murk, 24.0f }, { &id::preamp, 1.0f }, { &id::highCutFreq, 3.0f },
                    { &id::prePostFilter, prePost } });
        m.settleConvolutions();
        return rmsAbove (m.render (tone), rate, 7000.0);
    };

    const auto before = highEnd (0.0f), after = highEnd (1.0f);
    EXPECT_GT (juce::Decibels::gainToDecibels (before / after), 20.0f) << before << " / " << after;
}

TEST (MurkvaneChain, CutFiltersFollowTheirFrequenciesDuringPlayback)
{
    const double rate = 48000.0;
    Murkvane m (rate, 512);
    m.makeTransparent();

    auto levelOf = [&] (double hz)
    {
        const auto out = m.render (makeSine (2, 24000, rate, hz, 0.25f));
        return juce::Decibels::gainToDecibels (settledRms (out) / (0.25f / std::sqrt (2.0f)));
    };

    EXPECT_NEAR (levelOf (60.0), 0.0f, 0.5f);
    EXPECT_NEAR (levelOf (12000.0), 0.0f, 1.5f);

    // Both cells move in one block: one redesign covers both.
    m.set ({ { &id::lowCutFreq, 300.0f }, { &id::highCutFreq, 3.0f } });
    EXPECT_LT (levelOf (60.0), -40.0f);
    EXPECT_LT (levelOf (12000.0), -40.0f);
    EXPECT_NEAR (levelOf (1000.0), 0.0f, 1.5f);
}

TEST (MurkvaneChain, HighCutIsHeldJustBelowHalfTheRate)
{
    // 20 kHz at 32 kHz would be a low-pass at exactly half the rate, whose single-precision
    // design amplifies the top of the band; the chain holds it at 0.499 of the rate instead.
    Murkvane m (32000.0, 512);
    m.makeTransparent();
    m.settle ({ { &id::highCutFreq, 20.0f } });

    const auto expected = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (32000.0, 15968.0f, 0.7f);
    const auto* actual = m.processor.mainProcessor.highCutFilters[1].state->getRawCoefficients();
    EXPECT_FLOAT_EQ (actual[0], expected[0] / expected[3]);
    EXPECT_FLOAT_EQ (actual[3], expected[4] / expected[3]);

    // White noise passes at its level: the cut sits at the very top of the band.
    const auto noise = makeNoise (2, 32000 * 2, 0.5f, 8);
    const auto out = m.render (noise);
    EXPECT_TRUE (allFiniteAndNormal (out));
    EXPECT_NEAR (settledRms (out) / settledRms (noise), 1.0f, 0.03f);

    // At 48 kHz and above, 20 kHz is used as it is.
    Murkvane at48 (48000.0, 512);
    at48.settle ({ { &id::highCutFreq, 20.0f } });
    const auto design = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (48000.0, 20000.0f, 0.7f);
    EXPECT_FLOAT_EQ (at48.processor.mainProcessor.highCutFilters[0].state->getRawCoefficients()[0], design[0] / design[3]);
}

TEST (MurkvaneChain, ResponseSelectorsAndDecayReachTheReverb)
{
    Murkvane m (44100.0, 256);
    auto& reverb = m.processor.mainProcessor.reverb;
    EXPECT_FALSE (reverb.rebuildPending.load()) << "prepare builds the response at once";
    EXPECT_FLOAT_EQ (reverb.decaySeconds, 14.0f);
    EXPECT_FLOAT_EQ (reverb.darkBright, 2.0f);
    EXPECT_FLOAT_EQ (reverb.farClose, 1.0f);
    EXPECT_EQ (reverb.irLengthSamples, 617400);

    struct Case { const juce::String* parameterID; float value; float* field; bool rebuilds; };
    const Case cases[] {
        { &id::decay, 0.15f, &reverb.decaySeconds, true },
        { &id::darkBright, 0.0f, &reverb.darkBright, true },
        { &id::farClose, 0.0f, &reverb.farClose, true },
        { &id::rawSmoked, 1.0f, &reverb.rawSmoked, false },
        { &id::level, 3.0f, &reverb.level, false },
        { &id::meat, 9.0f, &reverb.meat, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (*c.parameterID);
        reverb.rebuildPending = false;
        m.set (*c.parameterID, c.value);
        m.render (makeNoise (2, 256, 0.1f, 1));
        EXPECT_FLOAT_EQ (*c.field, c.value);
        EXPECT_EQ (reverb.rebuildPending.load(), c.rebuilds);
    }
}
