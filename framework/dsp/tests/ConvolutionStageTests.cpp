#include <gtest/gtest.h>

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralRenderMode.h"
#include "framework/dsp/tests/DspTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

using nimbral::test::ScopedAllocationCounter;

namespace
{
juce::AudioBuffer<float> constant (int samples, float value)
{
    juce::AudioBuffer<float> b (1, samples);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), value, samples);
    return b;
}

/** Renders noise through a freshly loaded stage and returns the output. */
juce::AudioBuffer<float> renderNoise (ConvolutionStage& stage, int samples = 4096, int block = 256)
{
    auto signal = nimbral::test::makeNoise (2, samples, 0.5f, 7);
    dsptest::renderStage (stage, signal, block);
    return signal;
}

/** What the stage plays for a unit click, once it plays what `settled` looks for: silent
    blocks with short pauses let the convolution's loader thread build every response handed
    over and the crossfades finish; each try ends with a click, whose tail the next try's
    silence clears. Gives up at the deadline, returning the last click. */
juce::AudioBuffer<float> settledClickResponse (ConvolutionStage& stage,
                                               const std::function<bool (const juce::AudioBuffer<float>&)>& settled,
                                               int block = 128)
{
    juce::AudioBuffer<float> silence (2, block), click (2, block);
    auto clickResponse = [&]
    {
        for (int i = 0; i < 44100 / 10 / block; ++i)
        {
            silence.clear();
            dsptest::renderStage (stage, silence, block);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        click.clear();
        click.setSample (0, 0, 1.0f);
        dsptest::renderStage (stage, click, block);
        return settled (click);
    };
    nimbral::test::waitUntil (clickResponse);
    return click;
}
}

TEST (ImpulseResponseMix, GainLaws)
{
    struct Case { float mix, start, mid, end; };
    const Case cases[] {
        { 0.01f, 0.98f, 0.02f, 0.01f }, { 0.5f, 0.01f, 0.98f, 0.01f }, { 0.99f, 0.01f, 0.02f, 0.98f },
        { 0.25f, 0.5f, 0.5f, 0.01f }, { -1.0f, 3.0f, 0.01f, 0.01f }, { 2.0f, 0.01f, 0.01f, 3.0f },
    };

    for (const auto& c : cases)
    {
        const auto g = impulseResponseMixGains (c.mix);
        EXPECT_NEAR (g.start, c.start, 1.0e-6f) << c.mix;
        EXPECT_NEAR (g.mid, c.mid, 1.0e-6f) << c.mix;
        EXPECT_NEAR (g.end, c.end, 1.0e-6f) << c.mix;
    }
}

TEST (ImpulseResponseMix, ShortestLengthChannelZeroAndClearedInputs)
{
    auto start = constant (8, 1.0f);
    start.setSize (2, 8, true, true);
    juce::FloatVectorOperations::fill (start.getWritePointer (1), 1.0f, 8);
    const auto mid = constant (5, 1.0f);
    const auto end = constant (6, 1.0f);

    const auto m = mixImpulseResponses (start, mid, end, 0.5f);   // gains 0.01, 0.98, 0.01
    ASSERT_EQ (m.getNumChannels(), 2);
    ASSERT_EQ (m.getNumSamples(), 8);
    EXPECT_NEAR (m.getSample (0, 4), 0.01f + 0.98f + 0.01f, 1.0e-6f);
    EXPECT_NEAR (m.getSample (0, 5), 0.01f, 1.0e-6f);                 // past the shortest: start alone
    EXPECT_NEAR (m.getSample (1, 4), 0.01f, 1.0e-6f);                 // other channels: start alone

    juce::AudioBuffer<float> cleared (1, 8);
    cleared.clear();
    const auto c = mixImpulseResponses (start, cleared, end, 0.99f);
    EXPECT_NEAR (c.getSample (0, 0), 0.01f + 0.98f, 1.0e-6f);

    // Re-mixing into a buffer of the same size reuses its memory.
    auto into = m;
    ScopedAllocationCounter counter;
    mixImpulseResponsesInto (into, start, mid, end, 0.2f);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (ImpulseResponseMix, TwoInputFormBlendsOverTheFirstLength)
{
    IRMixingConvolutionStage stage;
    stage.irPending = false;
    stage.updateMixedImpulseResponse (constant (6, 1.0f), constant (4, 2.0f), 0.25f);
    EXPECT_TRUE (stage.irPending);
    ASSERT_EQ (stage.impulseResponse.getNumSamples(), 6);
    EXPECT_FLOAT_EQ (stage.impulseResponse.getSample (0, 3), 0.75f + 0.5f);
    EXPECT_FLOAT_EQ (stage.impulseResponse.getSample (0, 4), 0.75f);
}

TEST (ConvolutionStage, RateCompensationAndGains)
{
    EXPECT_NEAR (ConvolutionStage::rateCompensationFor (48000.0), -0.368f, 1.0e-3f);
    EXPECT_NEAR (ConvolutionStage::rateCompensationFor (88200.0), -3.0103f, 1.0e-3f);

    // Two stages with the same response; only one applies the correction.
    auto levelRatio = [] (double rate, auto&& configure)
    {
        ConvolutionStage a (juce::dsp::Convolution::NonUniform { 256 }), b (juce::dsp::Convolution::NonUniform { 256 });
        for (auto* s : { &a, &b })
        {
            s->impulseResponse = dsptest::impulse (64, 3);
            s->irSampleRate = rate;
            configure (*s);
            s->prepareAndLoad (dsptest::spec (rate, 256));
        }
        b.rateCompensationOn = false;
        b.extraGainOn = false;
        return nimbral::test::rms (renderNoise (a)) / nimbral::test::rms (renderNoise (b));
    };

    auto none = [] (ConvolutionStage&) {};
    EXPECT_NEAR (levelRatio (44100.0, none), 1.0f, 1.0e-5f);
    EXPECT_NEAR (levelRatio (48000.0, none), juce::Decibels::decibelsToGain (-0.368f), 1.0e-3f);
    EXPECT_NEAR (levelRatio (88200.0, none), 0.7071f, 1.0e-3f);
    EXPECT_NEAR (levelRatio (44100.0, [] (ConvolutionStage& s) { s.extraGainOn = true; s.extraGainDb = 6.0f; }),
                 1.9953f, 1.0e-3f);

    // Back at 44100 Hz the old correction is kept but no longer applied.
    ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 256 });
    stage.prepare (dsptest::spec (48000.0, 256));
    stage.prepare (dsptest::spec (44100.0, 256));
    EXPECT_NEAR (stage.rateCompensationDb, -0.368f, 1.0e-3f);

    // A disabled stage leaves the block alone, extra gain or not.
    stage.enabled = false;
    stage.extraGainOn = true;
    stage.extraGainDb = 12.0f;
    auto signal = nimbral::test::makeNoise (2, 512);
    const auto copy = signal;
    dsptest::renderStage (stage, signal, 128);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (signal.getSample (1, i), copy.getSample (1, i));
}

TEST (ConvolutionStage, ConvolvesMonoAndStereoAndLongBlocks)
{
    // A response delaying by 5 samples; prepared for blocks of 64, then fed blocks of 1000.
    for (int channels : { 1, 2 })
    {
        ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 64 });
        stage.impulseResponse = dsptest::impulse (32, 5);
        stage.prepareAndLoad (dsptest::spec (44100.0, 64, channels));
        EXPECT_EQ (stage.stereo, channels > 1);

        auto signal = nimbral::test::makeNoise (channels, 3000, 0.5f, 3);
        const auto dry = signal;
        dsptest::renderStage (stage, signal, 1000);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 5; i < 3000; ++i)
                ASSERT_NEAR (signal.getSample (ch, i), 0.125f * dry.getSample (ch, i - 5), 1.0e-4f) << ch << " " << i;
    }
}

TEST (ConvolutionStage, TheZerosAfterAResponsesSoundTakeNoPartitionsAndChangeNoSample)
{
    // A drive stage's response of 365 samples in a buffer of 2400 (the rest exact zeros)
    // plays as the 365 alone, to the bit, and its engine holds only those: the zeros would be
    // read in every block for nothing. Stereo, the longer channel counts.
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto sound = nimbral::test::makeNoise (channels, 365, 0.5f, 9);
        if (channels == 2)
            sound.clear (0, 300, 65);
        juce::AudioBuffer<float> padded (channels, 2400);
        padded.clear();
        for (int ch = 0; ch < channels; ++ch)
            padded.copyFrom (ch, 0, sound, ch, 0, 365);

        ConvolutionStage withZeros (juce::dsp::Convolution::NonUniform { 64 }), without (juce::dsp::Convolution::NonUniform { 64 });
        withZeros.impulseResponse = padded;
        without.impulseResponse = sound;
        for (auto* stage : { &withZeros, &without })
        {
            stage->stereo = channels == 2;
            stage->prepareAndLoad (dsptest::spec (44100.0, 64, 2));
        }
        EXPECT_EQ (withZeros.getCurrentIRSize(), 2400);
        EXPECT_EQ (withZeros.getCurrentHeardIRSize(), 365);
        EXPECT_EQ (without.getCurrentHeardIRSize(), 365);

        const auto a = renderNoise (withZeros, 4096, 64), b = renderNoise (without, 4096, 64);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), 4096 * sizeof (float)), 0) << ch;
    }
}

TEST (IRMixingConvolutionStage, MixChangesReachTheConvolutionWithoutAllocating)
{
    IRMixingConvolutionStage stage;
    stage.startResponse = dsptest::impulse (400, 1);
    stage.midResponse = dsptest::impulse (400, 2);
    stage.endResponse = dsptest::impulse (400, 3);
    stage.mix = 0.01f;
    stage.updateMixedImpulseResponse();
    stage.prepare (dsptest::spec (44100.0, 128));

    juce::AudioBuffer<float> block (2, 128);
    {
        ScopedAllocationCounter counter;

        for (int i = 0; i < 40; ++i)
        {
            stage.mix = 0.01f + 0.98f * (float) i / 39.0f;
            stage.updateMixedImpulseResponse();
            block.clear();
            dsptest::renderStage (stage, block, 128);
        }

        EXPECT_EQ (counter.count(), 0u);
    }

    // The last mix (0.99: mostly the end response, a 3-sample delay) is what plays.
    const auto endResponsePlays = [] (const juce::AudioBuffer<float>& click)
    {
        return std::abs (click.getSample (0, 3)) > 20.0f * std::abs (click.getSample (0, 1));
    };
    EXPECT_TRUE (endResponsePlays (settledClickResponse (stage, endResponsePlays)));
}

TEST (ConvolutionStage, SubmittedResponseFromAnotherThreadIsHeard)
{
    ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 128 });
    stage.impulseResponse = dsptest::impulse (64, 0);
    stage.prepareAndLoad (dsptest::spec (44100.0, 128));

    std::thread producer ([&]
    {
        auto r = dsptest::impulse (64, 9);
        EXPECT_TRUE (stage.submitImpulseResponse (r, 44100.0));
        EXPECT_EQ (r.getNumSamples(), 0);
    });
    producer.join();

    {
        juce::AudioBuffer<float> block (2, 128);
        block.clear();
        ScopedAllocationCounter counter;
        dsptest::renderStage (stage, block, 128);
        EXPECT_EQ (counter.count(), 0u);
    }

    const auto click = settledClickResponse (stage, [] (const juce::AudioBuffer<float>& c)
    {
        return std::abs (c.getSample (0, 9) - 0.125f) < 1.0e-4f && std::abs (c.getSample (0, 0)) < 1.0e-4f;
    });
    EXPECT_NEAR (click.getSample (0, 9), 0.125f, 1.0e-4f);
    EXPECT_NEAR (click.getSample (0, 0), 0.0f, 1.0e-4f);
}

TEST (ConvolutionStage, AResponseLongerThanThePreparedOneIsHandedOverWithoutAllocating)
{
    // The spares were sized at the prepare for 64 samples; a response of 3000 set on the
    // audio thread waits for the refiller's larger spares instead of enlarging one there.
    ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 128 });
    stage.impulseResponse = dsptest::impulse (64, 0);
    stage.prepareAndLoad (dsptest::spec (44100.0, 128));
    const int before = stage.getResponsesLoaded();

    stage.impulseResponse = dsptest::impulse (3000, 2500);
    stage.irPending = true;

    juce::AudioBuffer<float> block (2, 128);
    std::size_t calls = 0;
    std::string described;
    const bool handedOver = nimbral::test::waitUntil ([&]
    {
        block.clear();
        {
            ScopedAllocationCounter counter;
            dsptest::renderStage (stage, block, 128);
            calls += counter.total();
            if (counter.total() > 0)
                described = counter.describe();
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return stage.getResponsesLoaded() > before;
    });
    ASSERT_TRUE (handedOver);
    EXPECT_EQ (calls, 0u) << described;

    const auto click = settledClickResponse (stage, [] (const juce::AudioBuffer<float>& c)
    {
        return std::abs (c.getSample (0, 0)) < 1.0e-4f;
    }, 4096);
    EXPECT_GT (std::abs (click.getSample (0, 2500)), 0.05f);
}

// Offline, what a block hands over (a response set on the audio thread, larger than the
// spares, or one submitted from another thread) is built in that block: a render that gives
// the loader thread time between its blocks comes out the same to the bit as one that does
// not, and the new response plays once the crossfade is over.
TEST (ConvolutionStage, OfflineTheBlockThatTakesAResponseStartsItsCrossfade)
{
    constexpr int block = 128, clickEvery = 1024, samples = 8 * clickEvery;

    for (const bool submitted : { false, true })
    {
        SCOPED_TRACE (submitted ? "submitted" : "set on the audio thread");
        std::array<juce::AudioBuffer<float>, 2> renders;

        for (int paced = 0; paced < 2; ++paced)
        {
            ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 128 });
            stage.impulseResponse = dsptest::impulse (64, 0);
            stage.prepareAndLoad (dsptest::spec (44100.0, block));

            auto response = dsptest::impulse (3000, 9);
            if (submitted)
            {
                ASSERT_TRUE (stage.submitImpulseResponse (response, 44100.0));
            }
            else
            {
                stage.impulseResponse = response;
                stage.irPending = true;
            }

            auto& out = renders[(size_t) paced];
            out.setSize (2, samples);
            out.clear();
            for (int i = 0; i < samples; i += clickEvery)
                out.setSample (0, i, 1.0f);

            const nimbral::ScopedRenderMode offline (true);
            juce::dsp::AudioBlock<float> all (out);
            for (int start = 0; start < samples; start += block)
            {
                auto part = all.getSubBlock ((size_t) start, (size_t) block);
                stage.process (juce::dsp::ProcessContextReplacing<float> (part));
                if (paced == 1 && start < 16 * block)
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        EXPECT_TRUE (nimbral::test::sameBits (renders[0], renders[1]));
        const int lastClick = samples - clickEvery;
        EXPECT_NEAR (renders[0].getSample (0, lastClick + 9), 0.125f, 1.0e-4f);
        EXPECT_NEAR (renders[0].getSample (0, lastClick), 0.0f, 1.0e-4f);
    }
}

TEST (ConvolutionStage, HandsTheSameResponseOverOnlyOnce)
{
    // Handing the same response over again would only have the loader thread build an equal
    // engine and crossfade to it whenever it is done.
    ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 128 });
    stage.impulseResponse = dsptest::impulse (64, 3);
    stage.prepareAndLoad (dsptest::spec (44100.0, 128));
    ASSERT_EQ (stage.getResponsesLoaded(), 1);

    // Pending on the audio thread with nothing changed: cleared without a load.
    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    stage.irPending = true;
    dsptest::renderStage (stage, block, 128);
    EXPECT_FALSE (stage.irPending);
    EXPECT_EQ (stage.getResponsesLoaded(), 1);

    struct Case
    {
        const char* change;
        std::function<void (ConvolutionStage&)> apply;
        bool loads;
    };
    const Case cases[] {
        { "a copy of the same samples", [] (ConvolutionStage& s) { s.impulseResponse = dsptest::impulse (64, 3); }, false },
        { "one sample", [] (ConvolutionStage& s) { s.impulseResponse.setSample (0, 10, 0.25f); }, true },
        { "the length", [] (ConvolutionStage& s) { s.impulseResponse.setSize (1, 65, true, true); }, true },
        { "the rate", [] (ConvolutionStage& s) { s.irSampleRate = 48000.0; }, true },
        { "the channel mode", [] (ConvolutionStage& s) { s.stereo = false; }, true },
        { "silence", [] (ConvolutionStage& s) { s.impulseResponse.clear(); }, true },
        { "nothing after silence", [] (ConvolutionStage&) {}, false },
    };
    for (const auto& c : cases)
    {
        const int before = stage.getResponsesLoaded();
        c.apply (stage);
        stage.loadImpulseResponse();
        EXPECT_EQ (stage.getResponsesLoaded() - before, c.loads ? 1 : 0) << c.change;
    }

    // A submission replaces what the stage handed over: handing that over again loads it.
    // The audio thread passes the submission on once the loader's queue has room (the
    // loader may still be building the responses above), so blocks run until it has.
    const int before = stage.getResponsesLoaded();
    auto submitted = dsptest::impulse (64, 9);
    ASSERT_TRUE (stage.submitImpulseResponse (submitted, 44100.0));
    ASSERT_TRUE (nimbral::test::waitUntil ([&]
    {
        block.clear();
        dsptest::renderStage (stage, block, 128);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return stage.getResponsesLoaded() > before;
    }));
    EXPECT_EQ (stage.getResponsesLoaded() - before, 1);
    stage.loadImpulseResponse();
    EXPECT_EQ (stage.getResponsesLoaded() - before, 2);
}

TEST (ConvolutionStage, PlaysWhatJucesConvolutionPlaysForTheSameResponse)
{
    // The stage's result is JUCE's normalised, resampled convolution followed by the rate
    // compensation, to within FFT rounding: mono and stereo responses, at the response's
    // rate and away from it, from the first block after prepare.
    struct Case { double rate, responseRate; int channels, responseChannels, block; };
    const Case cases[] { { 44100.0, 44100.0, 2, 1, 256 }, { 48000.0, 44100.0, 2, 2, 256 },
                         { 96000.0, 48000.0, 1, 1, 64 }, { 48000.0, 48000.0, 2, 2, 100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " " << c.responseRate << " " << c.channels << " " << c.block);
        juce::AudioBuffer<float> response (c.responseChannels, 6000);
        juce::Random random (5);
        for (int ch = 0; ch < c.responseChannels; ++ch)
            for (int i = 0; i < 6000; ++i)
                response.setSample (ch, i, (random.nextFloat() - 0.5f) * std::exp (-4.0f * (float) i / 6000.0f));

        const auto spec = dsptest::spec (c.rate, c.block, c.channels);
        ConvolutionStage stage (juce::dsp::Convolution::NonUniform { 512 });
        stage.impulseResponse = response;
        stage.irSampleRate = c.responseRate;
        stage.prepareAndLoad (spec);

        juce::dsp::Convolution reference;
        reference.loadImpulseResponse (juce::AudioBuffer<float> (response), c.responseRate,
                                       c.channels > 1 ? juce::dsp::Convolution::Stereo::yes : juce::dsp::Convolution::Stereo::no,
                                       juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
        reference.prepare (spec);

        const int length = 40 * c.block;
        auto ours = nimbral::test::makeNoise (c.channels, length, 0.5f, 3);
        auto theirs = ours;
        dsptest::renderStage (stage, ours, c.block);
        for (int pos = 0; pos < length; pos += c.block)
        {
            juce::dsp::AudioBlock<float> block (theirs);
            auto sub = block.getSubBlock ((size_t) pos, (size_t) c.block);
            reference.process (juce::dsp::ProcessContextReplacing<float> (sub));
        }
        theirs.applyGain (juce::Decibels::decibelsToGain (ConvolutionStage::rateCompensationFor (c.rate), -1000.0f));

        const float level = nimbral::test::peak (theirs);
        ASSERT_GT (level, 0.05f);
        float worst = 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < length; ++i)
                worst = juce::jmax (worst, std::abs (ours.getSample (ch, i) - theirs.getSample (ch, i)));
        EXPECT_LT (worst, 2.0e-6f * level);
    }
}
