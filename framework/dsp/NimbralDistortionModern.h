#pragma once

// The newer form of the drive stage: one impulse-response stage before the oversampled
// shaper and two after it, each with an output trim, and optional emphasis filters.

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/NimbralOversampler.h"
#include "framework/dsp/NimbralShaper.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

/** Oversampled waveshaper with three impulse-response mixing stages (stage 1 before the
    shaper, stages 2 and 3 after it) and an optional emphasis / de-emphasis pair of low
    shelves on each side of the shaper (cut by `filterGainDb` twice before, boost by it twice
    after).

    The gain law is that of NimbralDistortion: (drive + 1) x `preGainScale` into the shaper,
    make-up 1 - `makeUpDepth` tanh(5 drive / `maxDrive`), here applied at the host rate after
    down-sampling; the mix clamp(drive / `maxDrive`, 0.01, 0.99) moves every enabled stage.

    Subclasses (Brontak's preamp models, Murkvane's screamer) set the public fields in their
    constructors and fill the stages in `loadImpulseResponses`.

    Options: `gainRamps` (true ramps both gains across each block from their last values;
    false applies constant per-block factors, as in Brontak), the three stage switches and
    trims, `filtersOn` with `filterFrequency`, `filterGainDb` and `filterQ` (read at
    configure).

    Real time and threads: as NimbralDistortion.
*/
class NimbralDistortionModern : public juce::dsp::ProcessorBase
{
public:
    NimbralDistortionModern();
    ~NimbralDistortionModern() override;

    void prepare (const juce::dsp::ProcessSpec&) override {}

    /** Pre filters, stage 1, 8x shaper, make-up, stage 1's trim, stage 2 and its trim,
        stage 3 and its trim, post filters; switched-off parts are skipped. At most two
        channels; long blocks are processed in pieces of the configured maximum. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** The oversampler and the enabled stages' convolutions; filter states stay. */
    void reset() override;

    virtual void loadImpulseResponses() {}

    /** k = tanh(5 drive / maxDrive) x makeUpDepth; makeUpGain = 1 - k; returns k. */
    virtual float updateMakeUpGain();

    /** Channels, rate and oversampler; the four filters when `filtersOn`; the enabled
        stages' rate and channel mode; `setDrive` with the current drive; `loadImpulseResponses`;
        their prepare with the responses loaded (the first block plays them). */
    void configure (const juce::dsp::ProcessSpec& spec);

    /** The stages' phase (see WorkPhase): stage 1 takes it, stages 2 and 3 the next
        staggers. Read by configure. */
    void setWorkPhase (WorkPhase phase) noexcept
    {
        stage1.workPhase = phase;
        stage2.workPhase = phase.withStagger (phase.stagger + 1);
        stage3.workPhase = phase.withStagger (phase.stagger + 2);
    }

    /** drive = d; `updateMakeUpGain`; mix = clamp(d / maxDrive, 0.01, 0.99) on every
        enabled stage, which re-mixes. */
    void setDrive (float newDrive);

    float getLatencyInSamples() const noexcept;

    /** Where the owner prepares, after configure: the seconds the stage's sound outlasts
        its input, falling by `decibels`: the enabled stages' responses one after the other,
        the oversampler's ringing and the emphasis filters. */
    double tailSeconds (double decibels) const;

    float drive = 1.0f;
    float makeUpGain = 1.0f;
    float maxDrive = 40.0f;
    float makeUpDepth = 0.8f;
    float stage1GainDb = 0.0f, stage2GainDb = 0.0f, stage3GainDb = 0.0f;   // output trims; 0 = none
    double sampleRate = 44100.0;
    unsigned int numChannels = 2;
    NimbralOversampler oversampler;
    IRMixingConvolutionStage stage1, stage2, stage3;
    IIRFilterBank preFilter1, preFilter2, postFilter1, postFilter2;
    bool filtersOn = false;
    float filterFrequency = 100.0f;
    float filterGainDb = 0.0f;
    float filterQ = 0.7f;
    DriveWaveShaper waveshaper { &asymmetricSoftClip };
    juce::WavAudioFormat wavFormat;
    float preGainState = 0.0f;
    float makeUpState = 1.0f;
    bool stage1On = true, stage2On = true, stage3On = true;
    float irMix = 0.1f;
    float preGainScale = 200.0f;
    bool makeUpOn = true;

    bool gainRamps = true;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;

    size_t maximumBlockSize = 0;
    bool configured = false;
};
