#include <gtest/gtest.h>

#include "framework/dsp/NimbralDistortion.h"
#include "framework/dsp/NimbralDistortionModern.h"
#include "framework/dsp/PelmarkScreamer.h"
#include "framework/dsp/tests/DspTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

using nimbral::test::ScopedAllocationCounter;

namespace
{
/** The drive stage with no responses and counting how often it is asked for them. */
struct CountingDistortion : NimbralDistortion
{
    void loadImpulseResponses() override { ++loads; }
    int loads = 0;
};

/** A modern stage whose three stages delay by one sample (the responses of a subclass). */
struct DelayingModern : NimbralDistortionModern
{
    void loadImpulseResponses() override
    {
        for (auto* s : { &stage1, &stage2, &stage3 })
        {
            for (auto* r : { &s->startResponse, &s->midResponse, &s->endResponse })
                *r = dsptest::impulse (64, 1);
            s->updateMixedImpulseResponse();
            s->loadImpulseResponse();
        }
    }
};

juce::AudioBuffer<float> dc (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

/** The level a stage settles to for a small DC input. */
template <typename Stage>
float settledDc (Stage& stage, float input, int samples = 4096, int block = 512)
{
    auto signal = dc (2, samples, input);
    dsptest::renderStage (stage, signal, block);
    return signal.getSample (0, samples - 1);
}
}

TEST (NimbralDistortion, DriveSetsMakeUpGainAndMix)
{
    struct Case { float drive, makeUp, mix; };
    const Case cases[] {
        { 0.0f, 1.0f, 0.01f },
        { 20.0f, 1.0f - 0.8f * std::tanh (2.5f), 0.5f },
        { 40.0f, 1.0f - 0.8f * std::tanh (5.0f), 0.99f },
        { 400.0f, 1.0f - 0.8f * std::tanh (50.0f), 0.99f },
    };

    for (const auto& c : cases)
    {
        NimbralDistortion d;
        d.setDrive (c.drive);
        EXPECT_FLOAT_EQ (d.makeUpGain, c.makeUp) << c.drive;
        EXPECT_FLOAT_EQ (d.irMix, c.mix) << c.drive;
        EXPECT_FLOAT_EQ (d.preStage.mix, c.mix);
        EXPECT_FLOAT_EQ (d.postStage.mix, c.mix);

        NimbralDistortionModern m;
        m.setDrive (c.drive);
        EXPECT_FLOAT_EQ (m.makeUpGain, c.makeUp);
        EXPECT_FLOAT_EQ (m.stage3.mix, c.mix);
    }

    NimbralDistortion d;
    d.setImpulseResponseMix (0.3f);   // no clamping of its own
    EXPECT_FLOAT_EQ (d.postStage.mix, 0.3f);
}

TEST (NimbralDistortion, GainStructureWithStagesOff)
{
    // With both stages off the stage is oversampler, pre-gain, shaper and make-up only, and
    // configure prepares neither stage but still asks for the responses (once, before the
    // stages would be prepared with them).
    struct Case { float drive, scale; bool ramps, makeUp; float input, expected; };
    const float mk = 1.0f - 0.8f * std::tanh (5.0f * 4.0f / 40.0f);
    const Case cases[] {
        { 0.0f, 200.0f, true, true, 0.001f, 0.2f },            // pre-gain 200, make-up 1
        { 4.0f, 200.0f, true, true, 0.0002f, 0.2f * mk },      // (4 + 1) x 200 x 0.0002 = 0.2
        { 4.0f, 200.0f, false, true, 0.0002f, 0.2f * mk },     // constant per-block gains
        { 4.0f, 200.0f, true, false, 0.0002f, 0.2f },          // make-up off
        { 0.0f, 1.0f, true, true, 2.0f, 1.0f },                // on the upper rail
        { 0.0f, 1.0f, true, true, -2.0f, -1.0f },              // on the lower rail
    };

    for (const auto& c : cases)
    {
        CountingDistortion d;
        d.preStageOn = d.postStageOn = false;
        d.preGainScale = c.scale;
        d.gainRamps = c.ramps;
        d.makeUpOn = c.makeUp;
        d.drive = c.drive;
        d.configure (dsptest::spec (48000.0, 512));
        EXPECT_EQ (d.loads, 1);
        EXPECT_FALSE (d.preStage.irPending);
        EXPECT_NEAR (settledDc (d, c.input), c.expected, 2.0e-4f) << c.drive << " " << c.ramps << " " << c.makeUp;
    }
}

TEST (NimbralDistortion, TheFirstBlockAfterConfigurePlaysTheResponsesAtTheDrivesMix)
{
    // Responses that tell the mix apart: start delays by 3 samples, end by 40. A stage
    // whose responses came only later (from the loader thread) or at another mix would
    // sound different in its first block from one that has had time to settle.
    struct TwoTapDistortion : NimbralDistortion
    {
        void loadImpulseResponses() override
        {
            for (auto* s : { &preStage, &postStage })
            {
                s->startResponse = dsptest::impulse (64, 3);
                s->midResponse = dsptest::impulse (64, 3);
                s->endResponse = dsptest::impulse (64, 40);
                s->updateMixedImpulseResponse();
            }
        }
    };

    const auto firstBlock = [] (bool settleFirst)
    {
        TwoTapDistortion d;
        d.preGainScale = 0.01f;   // the shaper stays linear
        d.makeUpOn = false;
        d.gainRamps = false;      // no fade-in of the first block
        d.drive = 18.0f;          // a mix of 0.45
        d.configure (dsptest::spec (48000.0, 256));
        if (settleFirst)
            for (int i = 0; i < 20; ++i)
            {
                auto silence = dc (2, 256, 0.0f);
                dsptest::renderStage (d, silence, 256);
                juce::Thread::sleep (10);
            }
        auto click = dc (2, 256, 0.0f);
        click.setSample (0, 0, 1.0f);
        click.setSample (1, 0, 1.0f);
        dsptest::renderStage (d, click, 256);
        return click;
    };

    const auto first = firstBlock (false), settled = firstBlock (true);
    EXPECT_GT (settled.getMagnitude (0, 0, 256), 1.0e-3f);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (first.getSample (0, i), settled.getSample (0, i), 1.0e-5f) << i;
}

TEST (NimbralDistortion, FirstBlockFadesInAndGainChangesRamp)
{
    auto makeStage = [] (bool ramps)
    {
        auto d = std::make_unique<CountingDistortion>();
        d->preStageOn = d->postStageOn = false;
        d->makeUpOn = false;
        d->preGainScale = 1.0f;
        d->drive = 0.0f;
        d->gainRamps = ramps;
        d->configure (dsptest::spec (44100.0, 4096));
        return d;
    };

    // The pre-gain starts at 0 after construction: the first block rises from silence.
    auto ramped = makeStage (true);
    auto first = dc (1, 4096, 0.5f);
    dsptest::renderStage (*ramped, first, 4096);
    EXPECT_LT (std::abs (first.getSample (0, 100)), 0.05f);
    EXPECT_NEAR (first.getSample (0, 4095), 0.5f, 0.01f);

    // A drive change moves across the next block instead of jumping; constant gains jump.
    for (bool ramps : { true, false })
    {
        auto d = makeStage (ramps);
        auto warm = dc (1, 4096, 0.1f);
        dsptest::renderStage (*d, warm, 4096);
        d->drive = 3.0f;   // pre-gain 1 -> 4
        auto next = dc (1, 4096, 0.1f);
        dsptest::renderStage (*d, next, 4096);
        const auto mid = next.getSample (0, 2048);
        if (ramps)
            EXPECT_NEAR (mid, 0.25f, 0.01f);
        else
            EXPECT_NEAR (mid, 0.4f, 0.01f);
    }
}

TEST (NimbralDistortionModern, EmphasisFiltersCancelAndTrimsFollowTheirStages)
{
    // In the shaper's linear range, cut twice and boost twice by 6 dB gives back the input.
    DelayingModern m;
    m.stage1On = m.stage2On = m.stage3On = false;
    m.filtersOn = true;
    m.filterGainDb = 6.0f;
    m.preGainScale = 1.0f;
    m.drive = 0.0f;
    m.makeUpOn = false;
    m.configure (dsptest::spec (48000.0, 512));
    EXPECT_NEAR (settledDc (m, 0.1f, 24000), 0.1f, 1.0e-3f);

    // Stage trims: 6 dB on stage 2 doubles the level; a trim on a stage that is off is skipped.
    auto level = [] (bool stage2On, float trim2, float trim3)
    {
        DelayingModern s;
        s.stage1On = false;
        s.stage2On = stage2On;
        s.stage3On = true;
        s.stage2GainDb = trim2;
        s.stage3GainDb = trim3;
        s.preGainScale = 1.0f;
        s.drive = 0.0f;
        s.configure (dsptest::spec (44100.0, 512));
        return std::abs (settledDc (s, 0.1f));
    };
    const auto plain = level (true, 0.0f, 0.0f);
    EXPECT_GT (plain, 0.0f);
    EXPECT_NEAR (level (true, 6.0206f, 0.0f) / plain, 2.0f, 1.0e-3f);
    EXPECT_NEAR (level (false, 6.0206f, 0.0f) / (plain / 0.125f), 1.0f, 1.0e-3f);
}

TEST (PelmarkScreamer, ConfigureSetsTheToneAndReset)
{
    PelmarkScreamer s;
    s.toneQ = 60.0f;
    s.toneFrequency = 500.0f;
    s.toneGain = 8.0f;
    s.overdrive.drive = 0.0f;
    s.configure (dsptest::spec (48000.0, 256));

    IIRFilterBank reference;
    setIIRFilterCoefficients (reference, IIRFilterType::peak, 48000.0, 3000.0f, -5.0f, 0.5f);
    EXPECT_EQ (s.tonePeak.state->coefficients, reference.state->coefficients);
    EXPECT_EQ (s.toneGain, 0.0f);

    // The older form keeps the owner's tone.
    PelmarkScreamer kept;
    kept.resetToneOnConfigure = false;
    kept.toneFrequency = 500.0f;
    kept.configure (dsptest::spec (48000.0, 256));
    setIIRFilterCoefficients (reference, IIRFilterType::peak, 48000.0, 3500.0f, -5.0f, 0.5f);
    EXPECT_EQ (kept.tonePeak.state->coefficients, reference.state->coefficients);

    // A drive change through the overdrive's make-up update keeps the mix configure set.
    s.overdrive.drive = 20.0f;
    s.overdrive.updateMakeUpGain();
    EXPECT_FLOAT_EQ (s.overdrive.irMix, 0.01f);
    EXPECT_FLOAT_EQ (s.overdrive.postStage.mix, 0.01f);
    EXPECT_EQ (s.overdrive.preGainScale, 100.0f);
    EXPECT_FALSE (s.overdrive.makeUpOn);

    // reset clears the overdrive but not the filters: their tails still ring.
    auto noise = nimbral::test::makeNoise (2, 2048);
    dsptest::renderStage (s, noise, 256);
    s.reset();
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    dsptest::renderStage (s, silence, 256);
    EXPECT_GT (silence.getMagnitude (0, 256), 0.0f);

    // Switched off (Mr Corvald's form), the block passes untouched.
    s.enabled = false;
    auto copy = noise;
    dsptest::renderStage (s, noise, 256);
    EXPECT_EQ (noise.getMagnitude (0, 2048), copy.getMagnitude (0, 2048));
}

TEST (OverdriveResponses, EmbeddedAndResampledToTheRunningRate)
{
    for (double rate : nimbral::test::standardRates)
    {
        PelmarkOverdrive o;
        o.configure (dsptest::spec (rate, 256));
        const auto expected = (int) (2205.0 / (44100.0 / rate));

        for (auto* r : { &o.preStage.startResponse, &o.preStage.endResponse, &o.postStage.startResponse,
                         &o.postStage.midResponse, &o.postStage.endResponse })
        {
            EXPECT_EQ (r->getNumChannels(), 1);
            EXPECT_EQ (r->getNumSamples(), expected) << rate;
            EXPECT_GT (r->getMagnitude (0, 0, r->getNumSamples()), 0.1f);
        }
    }
}

TEST (DriveStages, RatesBlocksSilenceAndExtremeDrive)
{
    // Every drive stage of this library, in its shared and its older forms, configured and
    // re-configured over the standard rates, block sizes and one or two channels: silence in
    // gives exact silence out, and an absurd drive on loud noise stays finite, normal and
    // bounded.
    struct Subject
    {
        const char* name;
        std::function<std::unique_ptr<juce::dsp::ProcessorBase>()> make;
        std::function<void (juce::dsp::ProcessorBase&, const juce::dsp::ProcessSpec&, float drive)> configure;
        float bound;
    };

    auto distortion = [] (juce::dsp::ProcessorBase& p, const juce::dsp::ProcessSpec& spec, float drive)
    {
        auto& d = dynamic_cast<NimbralDistortion&> (p);
        d.setDrive (drive);
        d.configure (spec);
    };

    const Subject subjects[] {
        { "overdrive", [] { return std::make_unique<PelmarkOverdrive>(); }, distortion, 4.0f },
        { "constant-gain form with tone filters", []
          {
              auto o = std::make_unique<PelmarkOverdrive>();
              o->gainRamps = false;
              o->toneFiltersOn = o->volumeFilterOn = true;
              o->maxDrive = 10.0f;
              o->setVolume (5.0f);
              return o;
          }, distortion, 8.0f },
        { "modern with emphasis", []
          {
              auto m = std::make_unique<DelayingModern>();
              m->filtersOn = true;
              m->filterGainDb = 9.0f;
              return m;
          }, [] (juce::dsp::ProcessorBase& p, const juce::dsp::ProcessSpec& spec, float drive)
          {
              auto& m = dynamic_cast<DelayingModern&> (p);
              m.drive = drive;
              m.configure (spec);
          }, 4.0f },
        { "screamer", [] { return std::make_unique<PelmarkScreamer>(); },
          [] (juce::dsp::ProcessorBase& p, const juce::dsp::ProcessSpec& spec, float drive)
          {
              auto& s = dynamic_cast<PelmarkScreamer&> (p);
              s.configure (spec);
              s.overdrive.drive = drive;
              s.overdrive.updateMakeUpGain();
          }, 16.0f },
    };

    for (const auto& subject : subjects)
    {
        auto quiet = subject.make();
        auto loud = subject.make();

        for (auto rate : nimbral::test::standardRates)
            for (auto block : nimbral::test::standardBlocks)
                for (int channels : { 1, 2 })
                {
                    const auto spec = dsptest::spec (rate, block, channels);
                    // Tiny blocks make the convolutions work sample by sample: keep them short.
                    const auto samples = block == 1 ? 128 : block < 64 ? 512 : (int) (rate * 0.1);
                    SCOPED_TRACE (std::string (subject.name) + " rate " + std::to_string (rate)
                                  + " block " + std::to_string (block) + " channels " + std::to_string (channels));

                    quiet->reset();
                    subject.configure (*quiet, spec, 10.0f);
                    juce::AudioBuffer<float> silence (channels, samples);
                    silence.clear();
                    dsptest::render (silence, block, [&] (auto& b) { quiet->process (juce::dsp::ProcessContextReplacing<float> (b)); });
                    ASSERT_EQ (silence.getMagnitude (0, samples), 0.0f);

                    subject.configure (*loud, spec, 1.0e5f);
                    auto noise = nimbral::test::makeNoise (channels, samples, 4.0f, 5);
                    dsptest::render (noise, block, [&] (auto& b) { loud->process (juce::dsp::ProcessContextReplacing<float> (b)); });
                    ASSERT_TRUE (nimbral::test::allFiniteAndNormal (noise));
                    ASSERT_LT (noise.getMagnitude (0, samples), subject.bound);
                    ASSERT_GT (noise.getMagnitude (0, samples), 0.0f);
                }
    }
}

TEST (DriveStages, DriveChangesAndLongBlocksDoNotAllocate)
{
    PelmarkOverdrive overdrive;
    overdrive.toneFiltersOn = true;
    overdrive.configure (dsptest::spec (48000.0, 256));
    DelayingModern modern;
    modern.filtersOn = true;
    modern.configure (dsptest::spec (48000.0, 256));
    PelmarkScreamer screamer;
    screamer.configure (dsptest::spec (48000.0, 256));

    auto signal = nimbral::test::makeNoise (2, 256);
    juce::AudioBuffer<float> work (2, 256);
    auto run = [&] (auto& stage) { work.makeCopyOf (signal, true); dsptest::renderStage (stage, work, 256); };
    run (overdrive);
    run (modern);
    run (screamer);

    ScopedAllocationCounter counter;

    for (int i = 0; i < 30; ++i)
    {
        overdrive.setDrive ((float) i);
        modern.setDrive ((float) i);
        screamer.overdrive.drive = (float) i;
        screamer.overdrive.updateMakeUpGain();
        screamer.toneGain = (float) i * 0.1f;
        screamer.updateTonePeak();
        run (overdrive);
        run (modern);
        run (screamer);
    }

    EXPECT_EQ (counter.count(), 0u);

    // A block four times longer than prepared is processed in pieces.
    auto longBlock = nimbral::test::makeNoise (2, 1024, 0.1f);
    dsptest::renderStage (overdrive, longBlock, 1024);
    EXPECT_TRUE (nimbral::test::allFiniteAndNormal (longBlock));
    EXPECT_GT (longBlock.getMagnitude (0, 1024), 0.0f);
}
