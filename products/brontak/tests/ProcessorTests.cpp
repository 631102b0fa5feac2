#include <gtest/gtest.h>

#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

using namespace brontak;
using namespace nimbral::test;

namespace
{
void set (BrontakProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameterTree().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Two different tones, so that a lost or doubled channel shows. */
juce::AudioBuffer<float> stereoTones (int samples, double rate)
{
    auto left = makeSine (1, samples, rate, 110.0, 0.2f);
    auto right = makeSine (1, samples, rate, 330.0, 0.1f);
    juce::AudioBuffer<float> b (2, samples);
    b.copyFrom (0, 0, left, 0, 0, samples);
    b.copyFrom (1, 0, right, 0, 0, samples);
    return b;
}

juce::AudioBuffer<float> render (int inputs, int outputs, juce::AudioBuffer<float> signal,
                                 const std::function<void (BrontakProcessor&)>& configure = {})
{
    BrontakProcessor p;
    if (configure)
        configure (p);
    EXPECT_TRUE (prepareWithLayout (p, 48000.0, 256, inputs, outputs));

    juce::AudioBuffer<float> silence (2, 256);
    juce::MidiBuffer midi;
    brontak::test::settleConvolutions ([&]
    {
        silence.clear();
        p.processBlock (silence, midi);
    });

    renderProcessor (p, signal, 256);
    return signal;
}

// Processors built alike agree to far better than this once settled (their convolutions
// crossfade in on their own time); a lost or doubled channel differs by the signal itself.
constexpr float outputTolerance = 1.0e-3f;

void expectSameChannel (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB,
                        float tolerance = outputTolerance)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_NEAR (a.getSample (channelA, i), b.getSample (channelB, i), tolerance) << "sample " << i;
}
}

TEST (BrontakProcessor, StereoInputIntoMonoOutputCarriesBothChannels)
{
    const auto tones = stereoTones (9600, 48000.0);
    const auto stereo = render (2, 2, tones);
    const auto mono = render (2, 1, tones);

    auto sum = stereo;
    sum.addFrom (0, 0, stereo, 1, 0, sum.getNumSamples());
    expectSameChannel (mono, 0, sum, 0);
    EXPECT_GT (rms (mono, 0), 0.01f);
}

TEST (BrontakProcessor, MonoSwitchFoldsTwoInputsAtMinusSixDecibels)
{
    const auto tones = stereoTones (9600, 48000.0);
    const auto folded = render (2, 2, tones, [] (BrontakProcessor& p) { set (p, ParameterIDs::mono, 1.0f); });

    // The same chain fed one channel of (L + R) x 10^-0.3.
    auto summed = tones;
    summed.addFrom (0, 0, tones, 1, 0, tones.getNumSamples());
    summed.applyGain (0, 0, summed.getNumSamples(), std::pow (10.0f, -0.3f));
    summed.clear (1, 0, summed.getNumSamples());
    const auto reference = render (1, 2, summed);

    expectSameChannel (folded, 0, reference, 0);
    expectSameChannel (folded, 1, folded, 0, 0.0f);

    // With a single input channel the switch has nothing to fold.
    auto single = tones;
    single.clear (1, 0, single.getNumSamples());
    const auto monoOn = render (1, 2, single, [] (BrontakProcessor& p) { set (p, ParameterIDs::mono, 1.0f); });
    const auto monoOff = render (1, 2, single);
    expectSameChannel (monoOn, 0, monoOff, 0, 0.0f);
}

TEST (BrontakProcessor, RendersTheSameHoweverItsThreadsAreScheduled)
{
    // Every response is built by the prepare: blocks run back to back, or with pauses in
    // which loader threads finish and the cabinet's timer ticks, give the same samples.
    auto signal = stereoTones (4800, 48000.0);
    auto renderAfter = [&signal] (int blocks, int pauseMs)
    {
        BrontakProcessor p;
        EXPECT_TRUE (prepareWithLayout (p, 48000.0, 256, 2, 2));
        juce::AudioBuffer<float> silence (2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            silence.clear();
            p.processBlock (silence, midi);
            if (pauseMs > 0)
                pumpMessages (pauseMs);
        }
        auto out = signal;
        renderProcessor (p, out, 256);
        return out;
    };

    const auto paused = renderAfter (20, 10);
    const auto direct = renderAfter (20, 0);
    EXPECT_GT (rms (paused, 0), 0.01f);
    expectSameChannel (direct, 0, paused, 0, 0.0f);
    expectSameChannel (direct, 1, paused, 1, 0.0f);
}

TEST (BrontakProcessor, BlockWithoutInputChannelsIsLeftUntouched)
{
    BrontakProcessor p;
    ASSERT_TRUE (prepareWithLayout (p, 44100.0, 64, 0, 2));

    auto buffer = makeNoise (2, 64);
    const auto before = buffer;
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    expectSameChannel (buffer, 0, before, 0, 0.0f);
    expectSameChannel (buffer, 1, before, 1, 0.0f);
}

TEST (BrontakProcessor, ProcessesWithoutAllocatingOnceFirstBlocksHaveRun)
{
    for (bool heavy : { false, true })
    {
        BrontakProcessor p;
        if (heavy)
            for (auto [id, value] : { std::pair { &ParameterIDs::bassPreampBypass, 1.0f }, { &ParameterIDs::octaverLowAmount, 80.0f },
                                      { &ParameterIDs::octaverHighAmount, 50.0f }, { &ParameterIDs::preampClean, 0.0f },
                                      { &ParameterIDs::preampMix, 60.0f }, { &ParameterIDs::brontakAmount, 4.0f },
                                      { &ParameterIDs::gentle, 1.0f }, { &ParameterIDs::bright, 1.0f },
                                      { &ParameterIDs::bassGrowl, 6.0f }, { &ParameterIDs::midGrowl, 4.0f },
                                      { &ParameterIDs::bassMaximizer, 7.0f }, { &ParameterIDs::midMaximizer, 5.0f },
                                      { &ParameterIDs::outputLimiterThreshold, -12.0f } })
                set (p, *id, value);
        ASSERT_TRUE (prepareWithLayout (p, 48000.0, 512, 2, 2));

        auto signal = makePluck (2, 512, 48000.0, 55.0);
        juce::MidiBuffer midi;
        for (int i = 0; i < 4; ++i)
        {
            auto block = signal;
            p.processBlock (block, midi);
        }

        // At the defaults the growl rests; turned up now, it catches up within the blocks below.
        if (! heavy)
            set (p, ParameterIDs::bassGrowl, 5.0f);

        auto block = signal;
        ScopedAllocationCounter counter;
        for (int i = 0; i < 8; ++i)
            p.processBlock (block, midi);
        EXPECT_EQ (counter.count(), 0u) << (heavy ? "heaviest settings" : "default settings");
        EXPECT_FALSE (p.bassStage.growl.isResting());
    }
}

TEST (BrontakProcessor, BassBypassWithPreampOffSumsTheSplitBackToFullLevel)
{
    auto tone = makeSine (2, 24000, 48000.0, 200.0, 0.2f);
    auto configure = [] (bool bypass)
    {
        return [bypass] (BrontakProcessor& p)
        {
            set (p, ParameterIDs::preampOn, 0.0f);
            set (p, ParameterIDs::bassPreampBypass, bypass ? 1.0f : 0.0f);
        };
    };
    const auto split = render (2, 2, tone, configure (true));
    const auto plain = render (2, 2, tone, configure (false));

    // At the crossover itself the two Linkwitz-Riley halves add back to an all-pass.
    const int half = tone.getNumSamples() / 2;
    EXPECT_NEAR (split.getRMSLevel (0, half, half) / plain.getRMSLevel (0, half, half), 1.0f, 0.02f);
}

TEST (BrontakProcessor, BandWeightsShareTheBandsAndASwitchedOffBandKeepsItsShare)
{
    // 80 Hz lies deep in the bass band (crossovers 200 and 1000 Hz); the preamp, tone stack
    // and cabinet are out of the way so the band section alone sets the level.
    auto tone = makeSine (2, 24000, 48000.0, 80.0, 0.1f);
    auto levelWith = [&tone] (std::function<void (BrontakProcessor&)> more)
    {
        auto out = render (2, 2, tone, [&more] (BrontakProcessor& p)
        {
            set (p, ParameterIDs::preampOn, 0.0f);
            set (p, ParameterIDs::toneStackOn, 0.0f);
            set (p, ParameterIDs::cabOn, 0.0f);
            if (more)
                more (p);
        });
        return out.getRMSLevel (0, 12000, 12000);
    };

    const float allBands = levelWith ({});
    const float noMix = levelWith ([] (BrontakProcessor& p)
    {
        for (auto* id : { &ParameterIDs::bassAmount, &ParameterIDs::midAmount, &ParameterIDs::trebleAmount })
            set (p, *id, 0.0f);
    });
    const float bassAlone = levelWith ([] (BrontakProcessor& p)
    {
        p.midBandEnabled = false;
        p.trebleBandEnabled = false;
    });
    const float bassOff = levelWith ([] (BrontakProcessor& p) { p.bassBandEnabled = false; });

    // All weights 0: the mix is skipped and the signal passes at full level; 100/100/100: each
    // band at a third; the other bands off: the bass keeps its third; bass off: nearly silent.
    EXPECT_NEAR (noMix / allBands, 3.0f, 0.15f);
    EXPECT_NEAR (bassAlone / allBands, 1.0f, 0.05f);
    EXPECT_LT (bassOff / allBands, 0.3f);
}

TEST (BrontakProcessor, MappedMidiReachesParametersThroughTheBase)
{
    BrontakProcessor p;
    ASSERT_TRUE (prepareWithLayout (p, 48000.0, 128, 2, 2));
    auto* manager = p.getMidiManager();
    ASSERT_NE (manager, nullptr);
    manager->learnKey (ParameterIDs::bassAmount, "C7");
    manager->learnKey (ParameterIDs::bright, "P3");

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 10);
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    p.processBlock (block, midi);

    // 64 / 127 of the 0 to 150 % range, on the parameter's 1 % steps.
    EXPECT_FLOAT_EQ (p.getParameterTree().getRawParameterValue (ParameterIDs::bassAmount)->load(), 76.0f);
    EXPECT_GT (p.getParameterTree().getRawParameterValue (ParameterIDs::bright)->load(), 0.5f);

    manager->clearMapping (ParameterIDs::bassAmount);
    manager->clearMapping (ParameterIDs::bright);
}

TEST (BrontakProcessor, TunerFeedCollectsTheInputAndItsMuteSilencesTheOutput)
{
    BrontakProcessor p;
    ASSERT_TRUE (prepareWithLayout (p, 48000.0, 128, 2, 2));
    p.tunerVisible = true;
    p.tunerMuted = true;

    auto tone = makeSine (2, 128 * 33, 48000.0, 82.4, 0.3f);
    renderProcessor (p, tone, 128);

    // 32 blocks of 128 fill the 4096-sample feed once.
    EXPECT_TRUE (p.tunerBlockReady.load());
    EXPECT_EQ (peak (tone), 0.0f);
}
