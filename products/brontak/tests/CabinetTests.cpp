#include <gtest/gtest.h>

#include "products/brontak/BrontakIRProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"

using namespace brontak;
using namespace nimbral::test;

namespace
{
constexpr double cabinetRate = 44100.0; // the stock responses' own rate: no resampling in the way
constexpr int cabinetBlock = 256;

struct Cabinet
{
    Cabinet() { stage.prepareProcessor (test::specFor (cabinetRate, cabinetBlock)); }

    void process (juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> blockOfB (b);
        stage.process (juce::dsp::ProcessContextReplacing<float> (blockOfB));
    }

    /** Silent blocks with pauses in which JUCE's convolution can build and crossfade to what
        it was handed. Only sleeps: the message loop (and with it the stage's timer) does not
        run. */
    void settle()
    {
        juce::AudioBuffer<float> silence (2, cabinetBlock);
        for (int i = 0; i < 48; ++i)
        {
            silence.clear();
            process (silence);
            if (i < 24)
                juce::Thread::sleep (5);
        }
    }

    /** The response to a unit impulse once `settled` finds what it looks for in it: JUCE's
        convolution builds what it was handed on its own thread and then crossfades to it,
        so this settles and listens again until then, or until the deadline. */
    juce::AudioBuffer<float> settledImpulseResponse (const std::function<bool (const juce::AudioBuffer<float>&)>& settled)
    {
        juce::AudioBuffer<float> out;
        waitUntil ([&]
        {
            settle();
            out = impulseResponse();
            return settled (out);
        });
        return out;
    }

    /** The first samples of the response to a unit impulse. */
    juce::AudioBuffer<float> impulseResponse()
    {
        juce::AudioBuffer<float> b (2, cabinetBlock * 4);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        for (int start = 0; start < b.getNumSamples(); start += cabinetBlock)
        {
            juce::AudioBuffer<float> part (b.getArrayOfWritePointers(), 2, start, cabinetBlock);
            process (part);
        }
        return b;
    }

    test::ParameterTreeHost host;
    BrontakIRProcessor stage { host.tree, 9.0f };
};

/** What the cabinet plays for a response: JUCE normalises it (0.125 over its energy's square
    root), then the stage adds its 9 dB. */
float cabinetPlayedScale (const juce::AudioBuffer<float>& response)
{
    double energy = 0.0;
    for (int i = 0; i < response.getNumSamples(); ++i)
        energy += (double) response.getSample (0, i) * response.getSample (0, i);
    return (float) (0.125 / std::sqrt (energy)) * juce::Decibels::decibelsToGain (9.0f);
}

constexpr float cabinetPlayTolerance = 2.0e-5f;

bool cabinetPlays (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& response)
{
    const float scale = cabinetPlayedScale (response);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < juce::jmin (output.getNumSamples(), response.getNumSamples()); ++i)
            if (std::abs (output.getSample (c, i) - response.getSample (0, i) * scale) > cabinetPlayTolerance)
                return false;
    return true;
}

void expectPlays (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& response)
{
    const float scale = cabinetPlayedScale (response);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < juce::jmin (output.getNumSamples(), response.getNumSamples()); ++i)
            ASSERT_NEAR (output.getSample (c, i), response.getSample (0, i) * scale, cabinetPlayTolerance) << "channel " << c << ", sample " << i;
}

/** The cabinet's response to an impulse once it plays the given response. */
juce::AudioBuffer<float> cabinetSettledOn (Cabinet& cab, const juce::AudioBuffer<float>& response)
{
    return cab.settledImpulseResponse ([&response] (const juce::AudioBuffer<float>& out) { return cabinetPlays (out, response); });
}

juce::AudioBuffer<float> weightedSum (const TessaroIRProcessor& stage, std::array<float, 4> weights)
{
    juce::AudioBuffer<float> sum (1, stage.slotImpulseResponses[0].getNumSamples());
    sum.clear();
    for (size_t k = 0; k < 4; ++k)
        sum.addFrom (0, 0, stage.slotImpulseResponses[k], 0, 0, sum.getNumSamples(), weights[k]);
    return sum;
}
}

TEST (BrontakCabinet, FourStockCabinetsOfTheirOwnShape)
{
    test::ParameterTreeHost host;
    BrontakIRProcessor stage (host.tree, 9.0f);
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (stage.slotImpulseResponses[k].getNumChannels(), 1);
        EXPECT_EQ (stage.slotImpulseResponses[k].getNumSamples(), 918);
        EXPECT_GT (stage.slotImpulseResponses[k].getMagnitude (0, 0, 918), 0.5f);
        if (k > 0)
            EXPECT_GT (std::abs (stage.slotImpulseResponses[k].getSample (0, 40) - stage.slotImpulseResponses[0].getSample (0, 40)), 1.0e-3f);
    }
}

TEST (BrontakCabinet, PadWeightsFallWithDistanceFromEachSlot)
{
    test::ParameterTreeHost host;
    BrontakIRProcessor stage (host.tree, 9.0f);

    // At an edge midpoint: that slot at 1, its neighbours at 1 - 0.71, the far one at 0.
    const auto top = stage.slotWeights (0.5f, 0.0f);
    const float neighbour = 1.0f - std::sqrt (0.5f), sum = 1.0f + 2.0f * neighbour;
    EXPECT_NEAR (top[0], 1.0f / sum, 1.0e-6f);
    EXPECT_NEAR (top[1], neighbour / sum, 1.0e-6f);
    EXPECT_NEAR (top[2], 0.0f, 1.0e-6f);
    EXPECT_NEAR (top[3], neighbour / sum, 1.0e-6f);

    for (float w : stage.slotWeights (0.5f, 0.5f))
        EXPECT_NEAR (w, 0.25f, 1.0e-6f);

    stage.slotEnabled[0] = false;
    EXPECT_EQ (stage.slotWeights (0.5f, 0.0f)[0], 0.0f);
}

TEST (BrontakCabinet, PlaysThePadMixFromPrepareOnWithoutWaitingForTheTimer)
{
    Cabinet cab;
    const auto mix = weightedSum (cab.stage, { 0.25f, 0.25f, 0.25f, 0.25f });
    expectPlays (cabinetSettledOn (cab, mix), mix);
}

TEST (BrontakCabinet, OnlyTheLastPadPositionBeforeATickIsMixed)
{
    Cabinet cab;
    juce::AudioBuffer<float> silence (2, cabinetBlock);
    for (auto [x, y] : { std::pair { 0.1f, 0.2f }, { 0.9f, 0.4f }, { 0.5f, 0.0f } })
    {
        cab.host.set (ParameterIDs::cabX, x);
        cab.host.set (ParameterIDs::cabY, y);
        silence.clear();
        cab.process (silence);
    }

    cab.stage.runPendingHandOver();
    const auto mixed = cab.stage.getMixedImpulseResponse();
    const auto expected = weightedSum (cab.stage, cab.stage.slotWeights (0.5f, 0.0f));
    ASSERT_EQ (mixed.getNumSamples(), expected.getNumSamples());
    for (int i = 0; i < mixed.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (mixed.getSample (0, i), expected.getSample (0, i)) << i;

    expectPlays (cabinetSettledOn (cab, expected), expected);
}

TEST (BrontakCabinet, CustomSwitchPlaysTheUsersResponseFromTheNextTick)
{
    Cabinet cab;
    juce::AudioBuffer<float> user (2, 300);
    for (int i = 0; i < 300; ++i)
    {
        user.setSample (0, i, std::exp (-i / 30.0f) * (i % 2 == 0 ? 1.0f : -0.5f));
        user.setSample (1, i, 0.9f); // only the first channel is the user's response
    }
    cab.stage.setCustomImpulseResponse (user, 44100.0);

    cab.host.set (ParameterIDs::cabCustomIR, 1.0f);
    cab.settle();
    cab.stage.runPendingHandOver();
    expectPlays (cabinetSettledOn (cab, user), user);

    cab.host.set (ParameterIDs::cabCustomIR, 0.0f);
    cab.settle();
    cab.stage.runPendingHandOver();
    const auto mix = weightedSum (cab.stage, { 0.25f, 0.25f, 0.25f, 0.25f });
    expectPlays (cabinetSettledOn (cab, mix), mix);
}

TEST (BrontakCabinet, CustomSwitchWithoutAUserResponseIsSilent)
{
    Cabinet cab;
    cab.host.set (ParameterIDs::cabCustomIR, 1.0f);
    cab.settle();
    cab.stage.runPendingHandOver();
    const auto silent = [] (const juce::AudioBuffer<float>& out) { return peak (out) < 1.0e-6f; };
    EXPECT_TRUE (silent (cab.settledImpulseResponse (silent)));
}

TEST (BrontakCabinet, SwitchedOffPassesTheBlockUntouched)
{
    Cabinet cab;
    cab.settle();
    cab.host.set (ParameterIDs::cabOn, 0.0f);

    auto signal = makeNoise (2, cabinetBlock);
    const auto before = signal;
    cab.process (signal);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < cabinetBlock; ++i)
            ASSERT_EQ (signal.getSample (c, i), before.getSample (c, i));

    // Back on, it starts from silence instead of the input it heard before it was switched off.
    cab.host.set (ParameterIDs::cabOn, 1.0f);
    expectPlays (cab.impulseResponse(), weightedSum (cab.stage, { 0.25f, 0.25f, 0.25f, 0.25f }));
}

TEST (BrontakCabinet, HandsNewResponsesToTheAudioThreadWithoutAllocatingThere)
{
    Cabinet cab;
    cab.settle();

    juce::AudioBuffer<float> user (1, 2000);
    user.clear();
    user.setSample (0, 10, 1.0f);
    cab.stage.setCustomImpulseResponse (user, 96000.0);
    cab.host.set (ParameterIDs::cabCustomIR, 1.0f);

    auto signal = makeNoise (2, cabinetBlock);
    cab.process (signal);           // notes the switch
    cab.stage.runPendingHandOver(); // the timer's work: a copy queued for the audio thread

    ScopedAllocationCounter counter;
    for (int i = 0; i < 8; ++i)
        cab.process (signal);       // takes the queued response and hands it to JUCE
    EXPECT_EQ (counter.count(), 0u);
}
