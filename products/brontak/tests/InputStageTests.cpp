/*
 * Feeds generated signals to the input stage one block at a time and compares the result with the
 * scaled input, with silence or with a pitch shifter run separately. InputRig binds a stage to its
 * own parameter tree; tests set values on the tree, call initialiseFromParameters and then pass
 * consecutive blocks through run, which hands back a processed copy. The stage carries state from
 * block to block: its gain fades in once and its shifters remember what they heard. So the order
 * of the calls matters, and comparisons either start after the first block or set lastInputGainDb
 * to skip the fade.
 */
#include <gtest/gtest.h>

#include "products/brontak/BrontakInputProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/Signals.h"

using namespace brontak;

namespace
{
constexpr int block = 512;

struct InputRig
{
    // Must stay ahead of the stage: members are built in declaration order, and the stage is
    // constructed from this host's tree.
    test::ParameterTreeHost host;
    BrontakInputProcessor stage { host.tree };

    explicit InputRig (double rate = 48000.0) { stage.prepareProcessor (test::specFor (rate, block)); }

    /** Processes one block of the signal starting at `start`; returns the output. */
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& signal, int start)
    {
        // Works on a copy, because process writes in place and the tests compare the result with
        // the untouched signal afterwards. The signal must hold at least start + 512 samples.
        juce::AudioBuffer<float> b (signal.getNumChannels(), block);
        for (int c = 0; c < signal.getNumChannels(); ++c)
            b.copyFrom (c, 0, signal, c, start, block);
        stage.process (b);
        return b;
    }
};

/** An octave-down voice of the same signal, from the same shifter the stage uses at that rate. */
template <typename Shifter>
juce::AudioBuffer<float> shifted (const juce::AudioBuffer<float>& signal, double rate)
{
    Shifter shifter;
    shifter.prepare (test::specFor (rate, block, signal.getNumChannels()));
    // Every step takes a full sub-block, so the signal's length must be a multiple of 512.
    auto out = signal;
    for (int start = 0; start < out.getNumSamples(); start += block)
    {
        auto sub = juce::dsp::AudioBlock<float> (out).getSubBlock ((size_t) start, (size_t) block);
        shifter.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }
    return out;
}

float maxDifference (const juce::AudioBuffer<float>& a, int startA, const juce::AudioBuffer<float>& b, int startB, int n)
{
    // Largest absolute difference over a's channels, so b needs at least as many channels and both
    // ranges must lie inside their buffers.
    float d = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            d = juce::jmax (d, std::abs (a.getSample (c, startA + i) - b.getSample (c, startB + i)));
    return d;
}
}

TEST (BrontakInput, GainFadesInOnceThenAmountsAtZeroLeaveTheSignalAlone)
{
    InputRig rig;
    rig.host.set (ParameterIDs::inputGain, 6.0f);
    rig.stage.initialiseFromParameters();
    const auto signal = nimbral::test::makePluck (2, block * 4, 48000.0, 55.0);

    // The first block after construction ramps up from silence.
    const auto first = rig.run (signal, 0);
    EXPECT_EQ (first.getSample (0, 0), 0.0f);

    // 6 dB as a factor: 10^(6/20) = 10^0.3, about 1.995.
    const float gain = std::pow (10.0f, 0.3f);
    // Block 0 holds the fade-in. From block 1 on the gain is constant, and with both octave
    // amounts at their default of 0 the output is the input times that factor.
    for (int b = 1; b < 4; ++b)
    {
        const auto out = rig.run (signal, b * block);
        for (int i = 0; i < block; ++i)
            ASSERT_FLOAT_EQ (out.getSample (1, i), signal.getSample (1, b * block + i) * gain);
    }
}

TEST (BrontakInput, OctaveDownAtFullAmountBlendsHalfAndHalf)
{
    InputRig rig;
    rig.host.set (ParameterIDs::octaverLowAmount, 100.0f);
    rig.stage.initialiseFromParameters();
    rig.stage.lastInputGainDb = 0.0f; // no fade-in, so the shifter sees the signal itself
    EXPECT_FLOAT_EQ (rig.stage.octaveMix.weights[0], 1.0f);
    EXPECT_FLOAT_EQ (rig.stage.octaveMix.weights[1], 0.0f);

    const auto signal = nimbral::test::makePluck (2, block * 12, 48000.0, 82.4);
    // Order 11 is the shifter the stage uses up to 48 kHz. It gets the same blocks in the same
    // sequence as the stage, so its delay lines up with the stage's voice.
    const auto down = shifted<nimbral::PitchShiftProcessor1<11>> (signal, 48000.0);

    for (int b = 0; b < 12; ++b)
    {
        const auto out = rig.run (signal, b * block);
        if (b < 1)
            continue; // the ramp to the new weights
        // A weight of 1 does not replace the dry signal: dry and voice each come out at one half.
        for (int i = 0; i < block; ++i)
            ASSERT_NEAR (out.getSample (0, i), 0.5f * signal.getSample (0, b * block + i) + 0.5f * down.getSample (0, b * block + i), 1.0e-5f)
                << "block " << b << " sample " << i;
    }
}

TEST (BrontakInput, SwitchesSetAndRestoreWeightsAndBothOffReturnsDryAtOnce)
{
    InputRig rig;
    rig.host.set (ParameterIDs::octaverLowAmount, 60.0f);
    rig.host.set (ParameterIDs::octaverHighAmount, 30.0f);
    rig.stage.initialiseFromParameters();
    const auto signal = nimbral::test::makeNoise (2, block * 8, 0.3f);
    // Two blocks take the gain past its fade-in, which the exact comparison with the dry signal at
    // the end relies on.
    rig.run (signal, 0);
    rig.run (signal, block);

    rig.host.set (ParameterIDs::octaverLowOn, 0.0f);
    rig.run (signal, 2 * block);
    // The switch takes the weight to 0 while the amount stays at 60, which is how 0.6 can return
    // later. process picks the change up itself, with no new call to initialiseFromParameters, and
    // the other voice keeps 30 / 100 = 0.3.
    EXPECT_FLOAT_EQ (rig.stage.octaveMix.weights[0], 0.0f);
    EXPECT_FLOAT_EQ (rig.stage.octaveMix.weights[1], 0.3f);

    rig.host.set (ParameterIDs::octaverLowOn, 1.0f);
    rig.run (signal, 3 * block);
    EXPECT_FLOAT_EQ (rig.stage.octaveMix.weights[0], 0.6f);

    // Both off: the very next block is the dry signal at full level, without a ramp.
    rig.host.set (ParameterIDs::octaverLowOn, 0.0f);
    rig.host.set (ParameterIDs::octaverHighOn, 0.0f);
    const auto out = rig.run (signal, 4 * block);
    EXPECT_EQ (maxDifference (out, 0, signal, 4 * block, block), 0.0f);
}

TEST (BrontakInput, OctaveDownFrameDoublesAbove48k)
{
    // The order-12 shifter is silent for its first 4095 samples, the order-11 one for 2047:
    // between the two, only the order-11 voice is heard.
    for (double rate : { 48000.0, 48001.0 })
    {
        InputRig rig (rate);
        rig.host.set (ParameterIDs::octaverLowAmount, 100.0f);
        rig.stage.initialiseFromParameters();
        const auto signal = nimbral::test::makeSine (1, block * 8, rate, 110.0, 0.5f);

        juce::AudioBuffer<float> out (1, block * 8);
        for (int b = 0; b < 8; ++b)
            out.copyFrom (0, b * block, rig.run (signal, b * block), 0, 0, block);

        // At full amount the mix is half dry and half voice, so subtracting half the dry signal
        // leaves only the voice.
        juce::AudioBuffer<float> halfDry (1, block * 8);
        halfDry.copyFrom (0, 0, signal.getReadPointer (0), block * 8, 0.5f);
        // Samples 2600 to 3999 lie after the 2047 silent samples of order 11 and before the 4095
        // of order 12. A changed order or block size means choosing this window again.
        const float octaveLevel = maxDifference (out, 2600, halfDry, 2600, 1400);
        if (rate <= 48000.0)
            EXPECT_GT (octaveLevel, 0.01f);
        else
            EXPECT_LT (octaveLevel, 1.0e-6f);
    }
}

TEST (BrontakInput, AnOctaveSwitchedBackOnStartsFromSilenceNotFromWhatItLastHeard)
{
    for (auto [amountId, onId] : { std::pair { &ParameterIDs::octaverLowAmount, &ParameterIDs::octaverLowOn },
                                   std::pair { &ParameterIDs::octaverHighAmount, &ParameterIDs::octaverHighOn } })
        for (bool bySwitch : { false, true })
        {
            SCOPED_TRACE (*amountId + (bySwitch ? " switched" : " turned to 0"));
            InputRig rig;
            rig.host.set (*amountId, 100.0f);
            rig.stage.initialiseFromParameters();

            // A loud tone with the voice on, then the voice out of the mix while it goes on.
            const auto tone = nimbral::test::makeSine (2, block * 16, 48000.0, 110.0, 0.8f);
            for (int b = 0; b < 8; ++b)
                rig.run (tone, b * block);
            // Two ways out of the mix: the switch goes off with the amount still at 100, or the
            // amount goes to 0 with the switch still on.
            rig.host.set (bySwitch ? *onId : *amountId, 0.0f);
            for (int b = 8; b < 16; ++b)
                rig.run (tone, b * block);

            // Back in the mix over silence: nothing of the tone may come back.
            rig.host.set (bySwitch ? *onId : *amountId, bySwitch ? 1.0f : 100.0f);
            // Twelve blocks are 6144 samples, well past the 2047 for which the order-11 shifter is
            // silent, so leftover tone would have time to emerge.
            juce::AudioBuffer<float> silence (2, block * 12);
            silence.clear();
            float loudest = 0.0f;
            for (int b = 0; b < 12; ++b)
                loudest = juce::jmax (loudest, nimbral::test::peak (rig.run (silence, b * block)));
            EXPECT_LT (loudest, 1.0e-6f);
        }
}
