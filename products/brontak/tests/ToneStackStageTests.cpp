/*
 * Checks how knob values become the gains and Qs of each model's filters, and that the stage's
 * output is exactly what the selected stack would give. A rig joins a parameter tree to a prepared
 * stage: a test sets parameters, lets the stage take them over by an update or by processing, then
 * reads a stack's values or compares audio. Comparisons of audio are mostly bit for bit, so a
 * change in the order of the filter arithmetic can fail them.
 */
#include <gtest/gtest.h>

#include "products/brontak/BrontakToneStackProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/Signals.h"

using namespace brontak;

namespace
{
namespace id = ParameterIDs;

// The host is declared first because the stage is built from its tree and must be destroyed before
// it.
struct ToneStackRig
{
    test::ParameterTreeHost host;
    BrontakToneStackProcessor stage { host.tree };

    ToneStackRig() { stage.prepareProcessor (test::specFor (48000.0, 512, 1)); }

    // Stacks lie in pairs, drive form first: model 1 drive is index 2 and model 1 clean is index
    // 3, up to index 5 for model 2 clean.
    nimbral::NimbralToneStack& stack (int model, bool clean) { return *stage.stacks[(size_t) (2 * model + (clean ? 1 : 0))]; }

    // Takes the parameters over without running any audio, for tests that only read gains and Qs.
    void update() { stage.updateFromParameters(); }
};
}

TEST (BrontakToneStack, VoicingsTurnKnobValuesIntoBandGainsAndQs)
{
    struct Case
    {
        int model;
        float value, lowGainDb, lowQ;
    };
    // Boost and cut scale differently. Model 0 turns +12 into 3 dB, a quarter, but -12 into -9 dB,
    // three quarters. Model 1 passes the value on unchanged. Model 2 boosts one to one, cuts one
    // and a half times as deep, and its Q climbs from 0.9 at +6 to 1.0 at +12.
    const Case cases[] {
        { 0, 12.0f, 3.0f, 0.85f },  { 0, -12.0f, -9.0f, 0.85f }, { 0, 6.0f, 1.5f, 0.85f },
        { 1, 12.0f, 12.0f, 1.0f },  { 1, -7.5f, -7.5f, 1.0f },
        { 2, -12.0f, -18.0f, 0.7f }, { 2, 12.0f, 12.0f, 1.0f },  { 2, 6.0f, 6.0f, 0.9f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("model ") + juce::String (c.model) + " value " + juce::String (c.value));
        ToneStackRig rig;
        rig.host.set (id::preampModel, (float) c.model);
        rig.host.set (id::toneStackLow, c.value);
        rig.update();
        // One update has to set both forms of the model, whichever of them is selected.
        for (bool clean : { false, true })
        {
            EXPECT_NEAR (rig.stack (c.model, clean).lowGain, c.lowGainDb, 1.0e-4f);
            EXPECT_NEAR (rig.stack (c.model, clean).lowQ, c.lowQ, 1.0e-4f);
        }
    }

    // The other bands follow their own depths and slopes: model 2's low-mid boosts with a
    // Q slope of 0.5, model 0's high band boosts by 9 dB at most.
    ToneStackRig rig;
    rig.host.set (id::preampModel, 2.0f);
    rig.host.set (id::toneStackLowMid, 12.0f);
    rig.update();
    EXPECT_NEAR (rig.stack (2, true).lowMidQ, 1.0f, 1.0e-4f);
    rig.host.set (id::preampModel, 0.0f);
    rig.host.set (id::toneStackHigh, 12.0f);
    rig.update();
    EXPECT_NEAR (rig.stack (0, false).highGain, 9.0f, 1.0e-4f);
}

TEST (BrontakToneStack, OnlyTheCurrentModelFollowsAndSelectingAModelReappliesItsBands)
{
    ToneStackRig rig; // "Preamp 2" at start
    rig.host.set (id::toneStackHighMid, 4.0f);
    rig.update();
    EXPECT_FLOAT_EQ (rig.stack (1, false).highMidGain, 4.0f);
    // Model 2 is not selected yet, so its band still sits at 0 although the knob has moved.
    EXPECT_FLOAT_EQ (rig.stack (2, false).highMidGain, 0.0f);

    // The knob is not touched again: choosing the model must by itself bring in the 4 dB set
    // earlier.
    rig.host.set (id::preampModel, 2.0f);
    rig.update();
    EXPECT_NEAR (rig.stack (2, false).highMidGain, 4.0f, 1.0e-4f);
    EXPECT_NEAR (rig.stack (2, true).highMidGain, 4.0f, 1.0e-4f);
}

TEST (BrontakToneStack, SwitchedOffPassesTheBlockButKeepsFollowing)
{
    ToneStackRig rig;
    rig.host.set (id::toneStackOn, 0.0f);
    rig.host.set (id::toneStackLow, -10.0f);

    auto noise = nimbral::test::makeNoise (1, 2048);
    auto copy = noise;
    // There is no explicit update in this test, so the -10 dB read below shows that running blocks
    // follows the knobs even while the stage is off.
    test::processInBlocks (rig.stage, copy, 256);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (copy.getSample (0, i), noise.getSample (0, i));
    EXPECT_FLOAT_EQ (rig.stack (1, true).lowGain, -10.0f);

    // Switched on, the chosen form's stack filters: model 1's low shelf at 220 Hz.
    rig.host.set (id::toneStackOn, 1.0f);
    // 30 Hz lies far below the shelf's 220 Hz, so the tone gets nearly the full -10 dB. The half
    // decibel of slack covers the rest.
    EXPECT_NEAR (test::sineGainDb (rig.stage, 48000.0, 30.0), -10.0f, 0.5f);
}

TEST (BrontakToneStack, TheFormOfTheCurrentModelFilters)
{
    // The stage's output against each stack of a second stage set up alike.
    const auto noise = nimbral::test::makeNoise (1, 4096);

    for (int model = 0; model < 3; ++model)
        for (bool clean : { false, true })
        {
            SCOPED_TRACE (juce::String ("model ") + juce::String (model) + (clean ? " clean" : " drive"));
            // The reference's stage never processes audio. It only sets up its stacks, which are
            // then run one at a time.
            ToneStackRig rig, reference;
            for (auto* r : { &rig, &reference })
            {
                r->host.set (id::preampModel, (float) model);
                r->host.set (id::preampClean, clean ? 1.0f : 0.0f);
                r->host.set (id::toneStackLow, -9.0f);
                r->host.set (id::toneStackHigh, 7.0f);
                r->update();
            }

            auto out = noise;
            test::processInBlocks (rig.stage, out, 512);

            for (bool otherForm : { false, true })
            {
                auto& stack = reference.stack (model, otherForm ? ! clean : clean);
                // Empties the filter memory, so the stack starts from silence like the freshly
                // prepared stage.
                stack.reset();
                auto expected = noise;
                test::processInBlocks (stack, expected, 512);

                float difference = 0.0f;
                for (int i = 0; i < 4096; ++i)
                    difference = juce::jmax (difference, std::abs (out.getSample (0, i) - expected.getSample (0, i)));
                // Only model 0 voices its two forms apart.
                if (! otherForm || model != 0)
                    EXPECT_EQ (difference, 0.0f);
                else
                    EXPECT_GT (difference, 0.01f);
            }
        }
}

// The stage runs each stack's bands as one cascade; it must filter exactly as the stack's own
// filters do, through knob and model changes, in mono and in stereo.
TEST (BrontakToneStack, CascadeFiltersExactlyAsTheStacksOwnFilters)
{
    for (int channels : { 1, 2 })
    {
        test::ParameterTreeHost host;
        BrontakToneStackProcessor stage (host.tree);
        stage.prepareProcessor (test::specFor (48000.0, 256, channels));

        auto signal = nimbral::test::makeSweep (channels, 256 * 24, 48000.0, 0.7f);
        auto expected = signal;
        // The changes fall on block borders, at samples 1536, 2560 and 3840, while the sweep keeps
        // running. Filter memory therefore carries over each change and has to match as well.
        for (int b = 0; b < 24; ++b)
        {
            if (b == 6)
                host.set (id::toneStackLow, 9.0f);
            if (b == 10)
                host.set (id::preampModel, 2.0f);
            if (b == 15)
            {
                host.set (id::toneStackHighMid, -7.3f);
                host.set (id::preampClean, 0.0f);
            }

            auto ours = juce::dsp::AudioBlock<float> (signal).getSubBlock ((size_t) b * 256, 256);
            // The stage goes first because its call designs the stack's filters from the
            // parameters just set. The other way round, block 6 would pass the reference with the
            // old low band.
            stage.process (juce::dsp::ProcessContextReplacing<float> (ours));

            // The same block through the selected stack's own filters, designed by now.
            const int model = juce::roundToInt (host.raw (id::preampModel));
            const bool clean = host.raw (id::preampClean) > 0.5f;
            auto theirs = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) b * 256, 256);
            stage.stacks[(size_t) (2 * model + (clean ? 1 : 0))]->process (juce::dsp::ProcessContextReplacing<float> (theirs));
        }

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (signal.getSample (c, i), expected.getSample (c, i)) << channels << " channels, sample " << i;
    }
}
