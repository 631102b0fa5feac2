#pragma once

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/PelmarkScreamer.h"
#include "framework/processor/ParameterConnectedProcessor.h"
#include "products/murkvane/DSScreamer.h"
#include "products/murkvane/SulmereReverb.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace murkvane
{
/** The reverb's whole signal chain: pre-delay, low and high cut (before the reverb, or after
    it with Pre/PostFilter on), a screamer branch crossfaded into the reverb's main input by
    Murk, the reverb's main and meat paths summed, a dry/wet mix against the untouched input
    and a ramped output gain.

    Parameters are read through the tree's raw values once per block; a change is applied at
    the start of the block in which it is seen, with gain changes ramped across that block.
    A change of Decay or of a response selector only asks the reverb for a new response,
    which it builds off the audio thread and crossfades to when ready (the main response
    after its 250 ms timer, the meat response at once).

    Threads: construction, `prepareProcessor` and destruction where the processor is built
    and prepared; `process` and `reset` on the audio thread. Once prepared for a maximum
    block size, blocks up to that size allocate nothing. */
class BrackwellMainProcessor : public ParameterConnectedProcessor
{
public:
    /** Binds the chain to the tree at once. */
    /** The reverb takes `phase` (see WorkPhase). */
    BrackwellMainProcessor (juce::AudioProcessorValueTreeState& parameterTree, WorkPhase phase = {});
    ~BrackwellMainProcessor() override;

    /** Rebuilds everything that depends on the rate, block size or channel count:
        screamers, reverb and its responses, filters and the scratch buffers. */
    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    /** Applies every parameter without ramps. */
    void initialiseFromParameters() override;
    /** Applies the parameters that changed since the last block. */
    void updateFromParameters() override;

    /** Any thread: the longest the chain's output can go on sounding after its input falls
        silent, at a rate, with the parameters as they are: the pre-delay, the main response
        (which the decay envelope ends at Decay) or the meat response, whichever is longer,
        and the screamers' and filters' ringing. */
    double tailSeconds (double rate) const noexcept;
    /** Any thread: the input peak below which the output stays below -120 dBFS at the
        current settings (see TailWatch). */
    double inaudibleInputLevel() const noexcept;

    /** The chain, in place, on a buffer of one or two channels. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The reverb only: its pre-delay line and main tail are cleared; screamers, filters,
        mixers and the meat tail keep their state. */
    void reset() override;

    /** Empty: the owner calls prepareProcessor and the buffer form of process. */
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Low cut (two high-pass sections at LowCutFreq Hz) and high cut (two low-pass sections
        at HighCutFreq kHz, held just below half the rate), both Q 0.7. No change below
        1000 Hz. */
    void updateCutFilters() noexcept;

    /** The screamer branch's crossfade for a Murk value: min (Murk / 6, 1). */
    static float screamerMixFor (float murk) noexcept { return juce::jmin (murk / 6.0f, 1.0f); }

    /** The pre-delay in samples for a Predelay value in ms: never below one sample. */
    static int predelaySamplesFor (float milliseconds, double rate) noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    double sampleRate = 44100.0;

    PelmarkScreamer pelmarkScreamer;
    DSScreamer dsScreamer;
    SulmereReverb reverb;
    DryWetMixer outputMixer;
    DryWetMixer screamerMixer;
    std::array<IIRFilterBank, 3> screamerHighPasses;
    std::array<IIRFilterBank, 2> lowCutFilters;
    std::array<IIRFilterBank, 2> highCutFilters;
    juce::AudioBuffer<float> mainBuffer, screamerBuffer, meatBuffer;

    ConnectedParameter decay, murk, preamp, predelay, level, meat, mix, out,
                       farClose, darkBright, rawSmoked, prePostFilter, lowCutFreq, highCutFreq;

    float lastOutputGainDb = -100.0f;

private:
    void setPredelay (float milliseconds) noexcept;
    void runCutFilters (juce::AudioBuffer<float>& buffer) noexcept;
    void runPredelay (juce::AudioBuffer<float>& buffer) noexcept;
    void runScreamerBranch() noexcept;

    size_t preparedChannels = 0;
    /** Measured by prepareProcessor for the tail: the longer screamer's sound past its input
        with its high-passes, and the longer meat recording. */
    std::atomic<double> screamerTailSeconds { 0.0 }, meatSeconds { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackwellMainProcessor)
};
}
