// Real-time factors of the shared drive stages and impulse-response stages.

#include "bench/Bench.h"

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralDistortion.h"
#include "framework/dsp/NimbralDistortionModern.h"
#include "framework/dsp/PelmarkScreamer.h"

#include <memory>

namespace
{
using nimbral::bench::makeSubject;

// Times drive and convolution stages, mostly through driveCase, which applies a row's setup,
// configures the stage and then processes each block in place. The screamer and the plain
// convolution stage build their subjects directly because they need other steps around
// configuring. Responses are made of seeded noise at the running rate, so no response files are
// needed and each run gets the same samples. A stage is shared by its prepare and process lambdas,
// so what the first sets up is what the second times.
juce::dsp::ProcessSpec specOf (double rate, int channels, int block)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

template <typename Stage>
void processStage (Stage& stage, juce::AudioBuffer<float>& b)
{
    // The block only refers to the buffer's samples, so the replacing context writes the result
    // back into the caller's buffer.
    juce::dsp::AudioBlock<float> block (b);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}

/** Three 50 ms responses at the running rate, as a product's drive stage loads them. */
struct ToneResponses : NimbralDistortionModern
{
    void loadImpulseResponses() override
    {
        // The length follows the sample rate: at 48 kHz, 0.05 * 48000 gives 2400 samples.
        const auto length = (int) (0.05 * sampleRate);
        // A fixed seed repeats the same noise every run. The one generator carries on through all
        // nine responses, so they differ from one another.
        juce::Random random (3);

        for (auto* s : { &stage1, &stage2, &stage3 })
        {
            for (auto* r : { &s->startResponse, &s->midResponse, &s->endResponse })
            {
                r->setSize (1, length);
                // Noise between -0.5 and 0.5 under a decay whose time constant is an eighth of the
                // length: with 2400 samples that is 300, so the tail ends near e^-8.
                for (int i = 0; i < length; ++i)
                    r->setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-(float) i / (float) (length / 8)));
            }
            // The order matters: the mixed response has to be renewed from the three just filled
            // before it is loaded.
            s->updateMixedImpulseResponse();
            s->loadImpulseResponse();
        }
    }
};

/** A drive stage that sweeps its drive every block: the worst case for the mixed responses. */
template <typename Stage, typename Setup>
nimbral::bench::SubjectFactory driveCase (Setup setup, bool sweepDrive)
{
    return [setup, sweepDrive]
    {
        auto stage = std::make_shared<Stage>();
        // The block counter is shared because a lambda that is not mutable cannot change its own
        // captured copy.
        auto blocks = std::make_shared<int> (0);
        return makeSubject ([stage, setup] (double rate, int channels, int block)
                            {
                                // Setup comes before configure, so configure already finds the
                                // row's switches and gains in place.
                                setup (*stage);
                                stage->configure (specOf (rate, channels, block));
                            },
                            [stage, blocks, sweepDrive] (juce::AudioBuffer<float>& b)
                            {
                                // The count gives 0.1 on the first block, 39.9 on the 399th and 0
                                // on the 400th, then climbs again. This is an ordinary if, so
                                // every Stage must have a setDrive that takes a float, even in
                                // rows with a steady drive.
                                if (sweepDrive)
                                    stage->setDrive ((float) (++*blocks % 400) * 0.1f);
                                processStage (*stage, b);
                            });
    };
}
}

NIMBRAL_BENCH ("dsp1: NimbralDistortion, stages off, constant gains (Velmar preamp)",
               driveCase<NimbralDistortion> ([] (NimbralDistortion& d)
               {
                   d.preStageOn = d.postStageOn = false;
                   d.gainRamps = false;
                   d.preGainScale = 1.0f;
                   d.maxDrive = 20.0f;
                   d.setDrive (2.0f);
               }, false));

NIMBRAL_BENCH ("dsp1: NimbralDistortion, stages off, ramps",
               driveCase<NimbralDistortion> ([] (NimbralDistortion& d)
               {
                   d.preStageOn = d.postStageOn = false;
                   d.setDrive (10.0f);
               }, false));

NIMBRAL_BENCH ("dsp1: PelmarkOverdrive, steady drive",
               driveCase<PelmarkOverdrive> ([] (PelmarkOverdrive& o) { o.setDrive (12.0f); }, false));

// The setup is empty because the sweep sets the drive before the first block is processed.
NIMBRAL_BENCH ("dsp1: PelmarkOverdrive, drive moving every block",
               driveCase<PelmarkOverdrive> ([] (PelmarkOverdrive&) {}, true));

NIMBRAL_BENCH ("dsp1: NimbralDistortionModern, three 50 ms stages and emphasis",
               driveCase<ToneResponses> ([] (ToneResponses& m)
               {
                   m.filtersOn = true;
                   m.filterGainDb = 6.0f;
                   m.drive = 10.0f;
               }, false));

NIMBRAL_BENCH ("dsp1: PelmarkScreamer", []
{
    auto s = std::make_shared<PelmarkScreamer>();
    return makeSubject ([s] (double rate, int channels, int block)
                        {
                            s->configure (specOf (rate, channels, block));
                            // The drive is written straight to the field, so the make-up gain has
                            // to be updated by hand afterwards.
                            s->overdrive.drive = 12.0f;
                            s->overdrive.updateMakeUpGain();
                        },
                        [s] (juce::AudioBuffer<float>& b) { processStage (*s, b); });
});

NIMBRAL_BENCH ("dsp1: ConvolutionStage, 50 ms response", []
{
    auto s = std::make_shared<ConvolutionStage> (juce::dsp::Convolution::NonUniform { 256 });
    return makeSubject ([s] (double rate, int channels, int block)
                        {
                            const auto length = (int) (0.05 * rate);
                            s->impulseResponse.setSize (1, length);
                            juce::Random random (5);
                            for (int i = 0; i < length; ++i)
                                s->impulseResponse.setSample (0, i, random.nextFloat() - 0.5f);
                            // The noise was made for the running rate, so that rate is stored with
                            // it. Both must be in place before prepareAndLoad.
                            s->irSampleRate = rate;
                            s->prepareAndLoad (specOf (rate, channels, block));
                        },
                        [s] (juce::AudioBuffer<float>& b) { processStage (*s, b); });
});
