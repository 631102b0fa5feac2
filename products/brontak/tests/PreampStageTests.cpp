/*
 * Compares the preamp stage's output with the dry signal, with a second stage set up differently,
 * or with single models run by hand; the last test reads the models' settings directly. PreampRig
 * applies its settings, prepares the stage and settles it on silence, because outputs are only
 * comparable once the convolutions have settled. Models carry state between blocks, so rigs that
 * are compared must hear matching input in the same sequence. After a change of model or form a
 * rig has to be settled again before it is measured.
 */
#include <gtest/gtest.h>

#include "products/brontak/BrontakPreampProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/Signals.h"

using namespace brontak;

namespace
{
constexpr double rate = 48000.0;
constexpr int preampBlock = 480;

struct PreampRig
{
    test::ParameterTreeHost host;
    BrontakPreampProcessor stage { host.tree };

    explicit PreampRig (std::initializer_list<std::pair<const juce::String*, float>> settings = {})
    {
        // Settings go in before prepareProcessor, so the stage is prepared and settled with them
        // already in place. An empty list leaves the defaults: the second model in its clean form.
        for (auto [id, value] : settings)
            host.set (*id, value);
        stage.prepareProcessor (test::specFor (rate, preampBlock));
        settle();
    }

    void settle()
    {
        juce::AudioBuffer<float> silence (2, preampBlock);
        test::settleConvolutions ([&]
        {
            // Cleared on every round, as process writes its output into the same buffer and would
            // otherwise be fed that output again.
            silence.clear();
            stage.process (silence);
        });
    }

    // Takes the signal by value, so the caller's buffer stays dry for comparison and the processed
    // copy is returned.
    juce::AudioBuffer<float> run (juce::AudioBuffer<float> signal)
    {
        // Only whole blocks are processed. A remainder would come back dry, so signals should be
        // multiples of 480 samples long.
        for (int start = 0; start + preampBlock <= signal.getNumSamples(); start += preampBlock)
        {
            // Refers to the signal's own memory instead of copying, so processing the part changes
            // the signal in place.
            juce::AudioBuffer<float> part (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, preampBlock);
            stage.process (part);
        }
        return signal;
    }
};

// Two stages built alike agree to far better than this once settled; a wrong model, gain or
// filter differs by orders of magnitude more.
constexpr float sameOutput = 1.0e-3f;

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    // Samples before `from` are ignored; passing preampBlock leaves out the first block, where a
    // ramp may still be running.
    float d = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
            d = juce::jmax (d, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return d;
}

namespace id = ParameterIDs;
}

TEST (BrontakPreamp, OffLeavesTheBufferUntouched)
{
    PreampRig rig ({ { &id::preampOn, 0.0f } });
    const auto signal = nimbral::test::makePluck (2, preampBlock * 4, rate, 41.2);
    EXPECT_EQ (maxDifference (rig.run (signal), signal), 0.0f);
}

TEST (BrontakPreamp, MixAtZeroGivesTheDrySignalWhileTheModelKeepsRunning)
{
    const auto signal = nimbral::test::makePluck (2, preampBlock * 20, rate, 55.0);

    PreampRig always ({ { &id::preampClean, 0.0f } });
    PreampRig later ({ { &id::preampClean, 0.0f }, { &id::preampMix, 0.0f } });

    juce::AudioBuffer<float> first (2, preampBlock * 10), second (2, preampBlock * 10);
    for (int c = 0; c < 2; ++c)
    {
        first.copyFrom (c, 0, signal, c, 0, preampBlock * 10);
        second.copyFrom (c, 0, signal, c, preampBlock * 10, preampBlock * 10);
    }

    // The output is not needed: the call moves this rig's model through the same ten blocks that
    // the other rig hears with its mix at 0.
    always.run (first);
    EXPECT_EQ (maxDifference (later.run (first), first), 0.0f);

    // Back at 100 % the model picks up where it would have been, had it been heard all along
    // (after the one block in which the dry signal ramps out).
    later.host.set (id::preampMix, 100.0f);
    const auto a = always.run (second);
    const auto b = later.run (second);
    EXPECT_LT (maxDifference (a, b, preampBlock), sameOutput);
    // Shows that the model really alters the signal; otherwise two dry outputs would also pass the
    // comparison above.
    EXPECT_GT (maxDifference (a, second), 0.01f);
}

TEST (BrontakPreamp, HotDriveRaisesTheInputTwelveTimesInBothForms)
{
    // Each case selects a model and form not heard before, so both rigs start it fresh.
    PreampRig hot ({ { &id::preampHotDrive, 1.0f } });
    PreampRig plain;
    // The hot rig gets this signal and the plain one gets it 12 times larger. Equal outputs mean
    // the factor acts ahead of the model, since a distorting model would not give the same result
    // with its output scaled instead.
    const auto signal = nimbral::test::makePluck (2, preampBlock * 10, rate, 55.0, 0.05f);
    auto louder = signal;
    louder.applyGain (12.0f);

    for (auto [model, clean] : { std::pair { 0.0f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 0.0f } })
    {
        // The default pair, model 1 clean, is not among the cases: both rigs already ran it while
        // settling in their constructors.
        SCOPED_TRACE (juce::String ("model ") + juce::String (model) + (clean > 0.5f ? " clean" : " drive"));
        for (auto* rig : { &hot, &plain })
        {
            rig->host.set (id::preampModel, model);
            rig->host.set (id::preampClean, clean);
            rig->settle();
        }
        EXPECT_LT (maxDifference (hot.run (signal), plain.run (louder), preampBlock), sameOutput);
    }
}

TEST (BrontakPreamp, ModelAndFormSelectTheirDriveStageAndOnlyPreamp2DriveIsHighPassed)
{
    // The stage at full mix against the bare model (and, for model 2's drive form, the
    // 120 Hz high-pass in front of it) of a second stage, on the same input. Each case
    // selects a model and form not heard before, so both start it fresh.
    const auto signal = nimbral::test::makePluck (2, preampBlock * 10, rate, 41.2, 0.3f);
    PreampRig rig;
    // Lends its models and high-pass filter, which are called directly below, so the stage's own
    // selection and mix play no part in the expected signal.
    PreampRig reference;

    for (int model = 0; model < 3; ++model)
        for (bool clean : { false, true })
        {
            SCOPED_TRACE (juce::String ("model ") + juce::String (model) + (clean ? " clean" : " drive"));
            rig.host.set (id::preampModel, (float) model);
            rig.host.set (id::preampClean, clean ? 1.0f : 0.0f);
            rig.settle();

            // Models are stored in pairs, drive form first: index 1 drive is 2 * 1 + 0 = 2, and
            // index 2 clean is 2 * 2 + 1 = 5.
            auto& bare = *reference.stage.models[(size_t) (2 * model + (clean ? 1 : 0))];
            // Indices start at 0, so model 1 here is the one named Preamp 2.
            const bool highPass = model == 1 && ! clean;
            juce::AudioBuffer<float> silence (2, preampBlock);
            test::settleConvolutions ([&]
            {
                silence.clear();
                juce::dsp::AudioBlock<float> s (silence);
                bare.process (juce::dsp::ProcessContextReplacing<float> (s));
            });

            auto expected = signal;
            for (int start = 0; start < expected.getNumSamples(); start += preampBlock)
            {
                auto sub = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, (size_t) preampBlock);
                // The filter must run before the model, as filtering ahead of distortion sounds
                // different from filtering after it. It keeps its state from one sub-block to the
                // next.
                if (highPass)
                    processIIRFilter (reference.stage.preamp2HighPass, sub);
                bare.process (juce::dsp::ProcessContextReplacing<float> (sub));
            }

            // Compared from the first sample, since both sides were settled on silence in this
            // same form and nothing is left to ramp.
            EXPECT_LT (maxDifference (rig.run (signal), expected), sameOutput);
        }
}

TEST (BrontakPreamp, ModelsTakeTheirSetUp)
{
    test::ParameterTreeHost host;
    // prepareProcessor is not called: the values checked below must be in place once the
    // constructor returns.
    BrontakPreampProcessor stage (host.tree);

    const char* names[] { "Preamp1Dist", "Preamp1CL", "Preamp2Dist", "Preamp2CL", "Preamp3Dist", "Preamp3CL" };
    const float preGain[] { 30.0f, 0.5f, 100.0f, 5.0f, 40.0f, 2.5f };
    const bool stage3[] { true, true, true, false, false, false };
    // The tables follow the models' storage order, drive then clean for each preamp, so reordering
    // the models means reordering all three.
    for (size_t i = 0; i < 6; ++i)
    {
        const auto& m = *stage.models[i];
        EXPECT_STREQ (m.setup.name, names[i]);
        EXPECT_FLOAT_EQ (m.preGainScale, preGain[i]);
        EXPECT_FLOAT_EQ (m.maxDrive, 20.0f);
        EXPECT_TRUE (m.filtersOn);
        EXPECT_FALSE (m.stage2On);
        EXPECT_EQ (m.stage3On, stage3[i]);
        EXPECT_FALSE (m.gainRamps);
    }
    // Index 1 is Preamp 1's clean form and index 4 is Preamp 3's drive form.
    EXPECT_FLOAT_EQ (stage.models[1]->stage3GainDb, 21.0f);
    EXPECT_FLOAT_EQ (stage.models[4]->stage1GainDb, -15.0f);
}

