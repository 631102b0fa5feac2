#pragma once

#include "framework/dsp/NimbralConvolutionStage.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace murkvane
{
/** The reverb engine of the chain: a main path and a "meat" path, each with its own level,
    and the pre-delay line that the chain runs before everything else.

    This is the engine's pass-through form: the two paths leave unconvolved at their level
    gains (Level and Meat / 10, ramped across each block), so the chain around it can be
    built and measured on its own. The operations that select and shape the impulse responses
    keep the engine's interface and only record the request; the convolution stages are
    prepared by the chain but not run.

    Threads: `prepare` where the owner prepares; `process`, `reset`, the parameter fields and
    the load requests on the audio thread; the timer (250 ms, message thread) carries out a
    requested rebuild. `rebuildPending` is the only signal between the two. */
class SulmereReverb : public juce::dsp::ProcessorBase,
                      private juce::Timer
{
public:
    SulmereReverb();
    ~SulmereReverb() override;

    /** Rate and response length (14 s at the rate); resets and prepares the pre-delay line. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Empty: the chain calls the two-path form. */
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Main path: ramps from `previousLevelGain` to `level` / 10. Meat path: ramps from
        `previousMeatGain` to `meat` / 10. Both buffers are changed in place. */
    void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& meatPath) noexcept;

    /** Clears the pre-delay line and the main convolution; the meat path keeps its state. */
    void reset() override;

    /** The decay envelope follows `decaySeconds`; with scheduleRebuild the timer rebuilds the
        main response. */
    void updateDecayEnvelope (bool scheduleRebuild) noexcept;
    /** The main response follows `darkBright` and `farClose`; with scheduleRebuild the timer
        rebuilds it. */
    void loadMainImpulseResponse (bool scheduleRebuild) noexcept;
    /** The meat response follows `rawSmoked`. */
    void loadMeatImpulseResponse() noexcept;
    /** Shapes the main response by the envelope and hands it to the main convolution. */
    void rebuildMainImpulseResponse() noexcept;

    /** Length of the response buffers; also the product's tail. */
    static constexpr double impulseResponseSeconds = 14.0;
    /** The longest pre-delay the line holds, in samples (200 ms fit up to 960 kHz). */
    static constexpr int maximumPredelaySamples = 192000;

    std::atomic<bool> rebuildPending { false };
    double sampleRate = 44100.0;
    int irLengthSamples = 0;

    float decaySeconds = impulseResponseSeconds;
    float farClose = 0.0f, darkBright = 0.0f, rawSmoked = 0.0f;
    float level = 0.0f, previousLevelGain = 0.0f;
    float meat = 0.0f, previousMeatGain = 0.0f;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> predelayLine { maximumPredelaySamples };
    ConvolutionStage mainConvolution { juce::dsp::Convolution::NonUniform { 4096 } };
    ConvolutionStage meatConvolution { juce::dsp::Convolution::NonUniform { 4096 } };

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SulmereReverb)
};
}
