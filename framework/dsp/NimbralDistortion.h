#pragma once

// The framework's drive stage: an impulse-response stage, an oversampled gain and
// waveshaper, and a second impulse-response stage, with the tone of both stages following
// the drive. Product preamps and pedals derive from it and load their own responses.

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/NimbralOversampler.h"
#include "framework/dsp/NimbralShaper.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

/** Oversampled waveshaping distortion between two impulse-response mixing stages.

    Gain structure: the signal enters the shaper (drive + 1) x `preGainScale` times louder
    (200 to 8200 with the defaults, so the shaper works mostly on its rails), and leaves it
    scaled by the make-up gain 1 - `makeUpDepth` tanh(5 drive / `maxDrive`) (1.0 at drive
    0, about 0.2 at full drive). The impulse-response mix rises linearly with the drive,
    clamp(drive / `maxDrive`, 0.01, 0.99), crossfading both stages from start to end.

    Subclasses set the public fields in their constructors and fill the stages' start, mid
    and end responses in `loadImpulseResponses` (then `updateMixedImpulseResponse` and
    `loadImpulseResponse` on each stage). The base holds no responses of its own.

    Options for the products' forms of the class (defaults give the shared form):
    - `gainRamps`: true ramps pre-gain and make-up across each block from their last
      values (no zipper noise); false applies each block's gains as constant factors
      (Tessaro, Glommet, Mr Corvald, Velmar).
    - `makeUpDepth`: Tessaro 0.7, Glommet and Mr Corvald 0.9. `updateMakeUpGain` is
      virtual for other laws (Velmar's preamp).
    - `preStageOn`, `postStageOn`: a stage switched off is neither prepared nor run.
    - `toneFiltersOn` (Mr Corvald's bright switch): a low shelf after the pre stage and a
      high shelf after the post stage, designed from t = drive / `maxDrive` (held to 0..1)
      at configure and on every drive change: 300 + 100 t Hz, -2 - 10 t dB, Q 0.5 and
      1400 - 200 t Hz, 2.5 + 3 t dB, Q 0.45 - 0.3 t.
    - `volumeFilterOn` (Mr Corvald's lead channel): a final high shelf at 1000 Hz, Q 0.5,
      -1 - 8 b dB with b = the value given to `setVolume` / `volumeDivisor`.
    - The constructor's oversampling order: 3 (8x) here, 1 (2x) in Glommet's form.
    - The stages' own `rateCompensationOn` (on in every form but Mr Corvald's unified
      preamp, so that a stage's level does not follow the rate).
    - `mixFollowsDrive`: false leaves the stages' responses alone on drive changes and at
      configure, for stages that hold one fixed response each, written by the subclass
      straight into the stage's `impulseResponse` (Mr Corvald's unified preamp).

    Real time: `process`, `setDrive` and `setImpulseResponseMix` allocate nothing once
    configured. A mix change rebuilds the mixed responses into their existing buffers and
    the stages hand them to their convolutions at the next block (see ConvolutionStage).

    Threads: `configure` where the owner prepares, never during `process`; `process`,
    `setDrive`, `setImpulseResponseMix`, `setVolume` and `reset` on the audio thread,
    between blocks.
*/
class NimbralDistortion : public juce::dsp::ProcessorBase
{
public:
    /** oversamplingOrder: number of cascaded 2x stages (3 gives 8x). */
    explicit NimbralDistortion (int oversamplingOrder = 3);
    ~NimbralDistortion() override;

    /** Empty: set-up goes through `configure`. */
    void prepare (const juce::dsp::ProcessSpec&) override {}

    /** Pre stage, 8x up, pre-gain, shaper, make-up (when `makeUpOn`), down, post stage.
        The block has at most two channels (more are left untouched); a block longer than
        the configured maximum is processed in pieces of that size. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Resets the oversampler and the enabled stages' convolutions; the gain states and
        filters keep their values. */
    void reset() override;

    /** Fills the stages' responses at their `irSampleRate`; empty here. */
    virtual void loadImpulseResponses() {}

    /** k = tanh(5 drive / maxDrive) x makeUpDepth; makeUpGain = 1 - k; returns k. */
    virtual float updateMakeUpGain();

    /** Takes the spec's channels and rate, sizes the oversampler for the maximum block,
        gives the enabled stages the rate, sets the make-up gain and the mix from the drive,
        loads the responses and prepares the enabled stages with them loaded (so the first
        block plays them). Call before the first block and whenever rate or block size
        change. */
    void configure (const juce::dsp::ProcessSpec& spec);

    /** drive = d; make-up gain; mix = clamp(d / maxDrive, 0.01, 0.99) on the enabled
        stages (re-mixed, handed over next block); the tone filters follow. Drives above
        maxDrive keep the mix at 0.99 and raise the pre-gain further. */
    void setDrive (float newDrive);

    /** irMix = m on the enabled stages, which re-mix; no clamping (pass 0.01 to 0.99). */
    void setImpulseResponseMix (float newMix);

    /** Volume shelf of `volumeFilterOn`: b = value / volumeDivisor. */
    void setVolume (float value);

    /** The stages' phase (see WorkPhase): the pre stage takes it, the post stage the next
        stagger. Read by configure. */
    void setWorkPhase (WorkPhase phase) noexcept
    {
        preStage.workPhase = phase;
        postStage.workPhase = phase.withStagger (phase.stagger + 1);
    }

    /** The oversampler's latency in host samples. */
    float getLatencyInSamples() const noexcept;

    /** Where the owner prepares, after configure: the seconds the stage's sound outlasts
        its input, falling by `decibels`: the enabled stages' responses one after the other,
        the oversampler's ringing, and the tone and volume shelves at whichever end of their
        laws rings longer. */
    double tailSeconds (double decibels) const;

    float drive = 1.0f;
    float makeUpGain = 1.0f;
    float maxDrive = 40.0f;
    float makeUpDepth = 0.8f;
    double sampleRate = 44100.0;
    unsigned int numChannels = 2;
    NimbralOversampler oversampler;
    IRMixingConvolutionStage preStage;
    IRMixingConvolutionStage postStage;
    DriveWaveShaper waveshaper { &asymmetricSoftClip };
    juce::WavAudioFormat wavFormat;
    float preGainState = 0.0f;
    float makeUpState = 1.0f;
    bool preStageOn = true;
    bool postStageOn = true;
    float irMix = 0.1f;
    float preGainScale = 200.0f;
    bool makeUpOn = true;

    bool gainRamps = true;
    bool mixFollowsDrive = true;
    bool toneFiltersOn = false;
    bool volumeFilterOn = false;
    float volumeDivisor = 10.0f;
    float volume = 0.0f;
    IIRFilterBank brightLowShelf, brightHighShelf, volumeShelf;

private:
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;
    void designToneFilters() noexcept;
    void designVolumeShelf() noexcept;

    size_t maximumBlockSize = 0;
    bool configured = false;
};
