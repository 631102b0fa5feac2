#pragma once

// Impulse-response stages over the framework's convolution engine: one response
// (ConvolutionStage), or three responses crossfaded by one mix value
// (IRMixingConvolutionStage), which the drive stages move with their drive so the tone
// follows the amount of distortion.

#include "framework/dsp/NimbralBufferHandOver.h"
#include "framework/dsp/NimbralConvolutionEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

/** One impulse response convolved in place with no latency, with the level correction of
    responses that were resampled away from 44100 Hz and an optional extra output gain.

    What it plays: the response's first channel (and its second when `stereo`), resampled
    from `irSampleRate` to the processing rate, scaled to 0.125 over the square root of the
    larger channel energy (the level law of JUCE's convolution, whose results it keeps), then
    the gains below. Until a response is handed over it plays a single sample of 44100 / rate.

    Owners write the public fields directly. After changing `impulseResponse` they call
    `loadImpulseResponse` or set `irPending`; a pending response is handed over at the start
    of the next `process`. A process-wide loader thread ("Nimbral convolution loader") builds
    the engine, and the next blocks crossfade to it over 50 ms without blocking `process`.
    `prepare` builds the engine of the last response at once, so the stage plays from its
    first block.

    Real time: a hand-over inside `process` moves a spare buffer, allocated beforehand by a
    background thread, into the loader's queue, so the audio thread does not allocate; engines
    it is done with go back to the loader to be freed. Should no spare be ready, the response
    waits for the next block. Offline (see NimbralRenderMode.h) `process` builds the engine
    of what it hands over itself, allocating where it must, so the crossfade to it starts in
    that very block, the same in every render.

    Threads: `prepare`/`prepareAndLoad` where the owner prepares, never during `process`;
    `process`, `reset`, `getCurrentIRSize` and owner changes between blocks on the audio
    thread; `submitImpulseResponse` on one other thread (for example a message-thread timer).
*/
class ConvolutionStage
{
public:
    /** The head size is the owners' hint from earlier designs: the engine chooses its
        partitions from the block size and the response length itself. */
    explicit ConvolutionStage (juce::dsp::Convolution::NonUniform headSize);
    ~ConvolutionStage();

    /** Takes the spec's channels (stereo when more than one) and rate, sets the rate
        compensation when the rate is not 44100 Hz, builds the engine of the last response
        handed over for the new spec, and marks `impulseResponse` for hand-over at the next
        block. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** As `prepare`, but the engine is built from `impulseResponse` at once (so the first
        block plays it). */
    void prepareAndLoad (const juce::dsp::ProcessSpec& spec);

    /** Hands a copy of `impulseResponse` (at `irSampleRate`, stereo as `stereo` says,
        normalised) to the loader and clears `irPending`. The copy is a spare buffer when one
        is ready; otherwise it is allocated on the calling thread. An empty response is
        handed over as one silent sample. The same response as the one handed over last
        (same samples, rate and channel mode) is not handed over again: that would only
        rebuild the engine on the loader thread and crossfade to it, blocks later, at a
        moment that depends on how the threads are scheduled. */
    void loadImpulseResponse();

    /** How many responses this stage has given its convolution (hand-overs and
        submissions). */
    int getResponsesLoaded() const noexcept   { return responsesLoaded; }

    /** Does nothing while disabled. Otherwise: hands over a pending or submitted response,
        convolves (once prepared), then applies the rate compensation (rates other than
        44100 Hz, when `rateCompensationOn`) and the extra gain (when `extraGainOn`). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** From one non-audio thread: queues a finished response (at `responseSampleRate`) for
        the next `process`, which hands it to the loader without allocating. It does not
        change `impulseResponse`, which a later prepare hands over again (`prepareAndLoad`
        drops submissions not yet taken). On success `response` is swapped for an empty
        buffer (or one the loader finished with, freed with it); false when the queue is
        full, the buffer untouched. */
    bool submitImpulseResponse (juce::AudioBuffer<float>& response, double responseSampleRate) noexcept;

    /** Clears the convolution's input history and ends a crossfade at once. */
    void reset() noexcept;

    /** Length in samples (at the processing rate) of the response in use; 0 before prepare. */
    int getCurrentIRSize() const noexcept;

    /** Of those, the samples that its engine convolves: up to the last that is not zero. */
    int getCurrentHeardIRSize() const noexcept;

    /** Level correction in dB for a rate: 0.5 x max(-100, 20 log10 (44100 / rate)). */
    static float rateCompensationFor (double sampleRate) noexcept;

    bool enabled = true;                 // process does nothing when false
    bool irPending = false;              // impulseResponse goes to the convolution before the next block
    bool extraGainOn = false;
    float extraGainDb = 1.0f;            // extra output gain after the convolution
    float rateCompensationDb = 1.0f;     // set by the prepare operations (rates other than 44100 Hz)
    bool stereo = false;                 // the response is handed over as stereo
    double sampleRate = 44100.0;         // the rate the stage was prepared for
    double irSampleRate = 44100.0;       // the rate of the samples in impulseResponse
    juce::AudioBuffer<float> impulseResponse { 1, 1024 };

    /** Where the engine's periodic work falls (see WorkPhase): the owner's, with a stagger
        of its own when the owner has several stages. Read by the prepare operations. */
    WorkPhase workPhase;

    /** Option: apply the rate compensation. Mr Corvald's unified preamp and mid switch
        leave it off. */
    bool rateCompensationOn = true;

protected:
    ConvolutionStage();

private:
    struct Submission
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 44100.0;
    };

    struct Request
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 44100.0;
        bool stereo = false, normalise = true;
    };

    class Loader;
    struct Core;

    void storeSpec (const juce::dsp::ProcessSpec& spec);
    bool handOver (bool mayAllocate) noexcept;
    bool isHandedOverAlready() const noexcept;
    void rememberHandedOver (bool mayAllocate) noexcept;
    void processChunk (const juce::dsp::AudioBlock<float>& block) noexcept;

    size_t maximumBlockSize = 0, preparedChannels = 0;
    SpareBufferPool spares { 4 };
    HandOverQueue<Submission> submissions { 2 };
    Submission incoming;
    Request outgoing;
    bool incomingWaiting = false;
    std::unique_ptr<Core> core;
    std::shared_ptr<Loader> loader;

    // What the last hand-over gave the convolution (unknown after a submission). The copy
    // grows only where allocating is allowed; the audio thread copies within its capacity.
    juce::AudioBuffer<float> handedOver;
    int handedOverCapacityChannels = 0, handedOverCapacitySamples = 0;
    int handedOverChannels = 0, handedOverSamples = 0;
    double handedOverRate = 0.0;
    bool handedOverKnown = false, handedOverSilent = false, handedOverStereo = false;
    int responsesLoaded = 0;

    JUCE_DECLARE_NON_COPYABLE (ConvolutionStage)
};

//==============================================================================
/** A ConvolutionStage whose response is a crossfade of three responses, start, mid and
    end, by `mix` (0.01 to 0.99 in practice; see `mixImpulseResponses`).

    Owners fill the three responses (usually with `readEmbeddedWav` at the running rate,
    with `irSampleRate` set to that rate), set `mix` and call `updateMixedImpulseResponse`.

    Real time: re-mixing writes into the stage's own response buffer, which keeps its
    memory, so a mix change on the audio thread allocates nothing once the stage has been
    prepared with responses of the same size.
*/
class IRMixingConvolutionStage : public ConvolutionStage
{
public:
    IRMixingConvolutionStage();

    /** `impulseResponse` = the crossfade of start, mid and end by `mix`; marks it pending
        so the next block hands it over (owners that must hear it at once call
        `loadImpulseResponse` right after). */
    void updateMixedImpulseResponse() noexcept;

    /** Two-input form (Mr Corvald's cabinet): `impulseResponse` = a x (1 - x) + b x x over
        a's length and channels (b counts as silence past its end and in channels it
        lacks); marks it pending. */
    void updateMixedImpulseResponse (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                     float x) noexcept;

    juce::AudioBuffer<float> startResponse { 1, 1024 }, midResponse { 1, 1024 }, endResponse { 1, 1024 };
    float mix = 0.1f;
};

//==============================================================================
/** The three gains of a crossfade at mix m (d = 2m): start max(0.01, 1 - d), mid
    clamp(1 - |d - 1|, 0.01, 0.98), end max(0.01, d - 1). No gain reaches zero, so every
    response always contributes a little; at m = 0.5 they are 0.01, 0.98 and 0.01. */
struct ImpulseResponseMixGains
{
    float start, mid, end;
};
ImpulseResponseMixGains impulseResponseMixGains (float mix) noexcept;

/** Writes the crossfade into `destination`: the scaled start response (its channels and
    length) with the first n samples of channel 0 of the scaled mid and end responses added
    into channel 0, n being the shortest of the three lengths. A response marked clear adds
    nothing. Reuses the destination's memory when it is large enough. */
void mixImpulseResponsesInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& start,
                              const juce::AudioBuffer<float>& mid, const juce::AudioBuffer<float>& end,
                              float mix) noexcept;

/** The same crossfade as a new buffer (allocates). */
juce::AudioBuffer<float> mixImpulseResponses (const juce::AudioBuffer<float>& start, const juce::AudioBuffer<float>& mid,
                                              const juce::AudioBuffer<float>& end, float mix);
