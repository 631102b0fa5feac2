#pragma once

#include "framework/dsp/NimbralConvolutionEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace murkvane
{
/** The reverb: two convolutions over responses compiled into the plug-in, and the pre-delay
    line that the chain runs before everything else.

    The main response is one of six long stereo recordings (DarkBright, FarClose) shaped by
    the decay envelope (1 - t / Decay)^8; the meat response is one of two short ones
    (RawSmoked), unshaped. Each path has its level: main +9 dB and Level / 10, meat +6 dB and
    Meat / 10, ramped across the block.

    Where the work happens. `prepare` and `prepareResponses` build both responses at once, on
    the preparing thread. During playback the audio thread only records what it wants: a
    change of Decay, DarkBright or FarClose marks the main response for a rebuild, which the
    250 ms timer (message thread) passes to the response builder; a change of RawSmoked asks
    the builder for the new meat response directly. The builder (a background thread of this
    object) decodes the recording at the processing rate (resampled once, when that rate is
    not 44100 Hz), computes the envelope, shapes the response, makes the convolution engine
    and hands it to the audio thread through the convolution's lock-free queue; the audio
    thread crossfades to it over 50 ms. The response buffers below belong to the builder: the
    audio thread never touches them in real time. Offline (see NimbralRenderMode.h) `process`
    passes the requests on and runs the builder's pass itself, waiting for the builder where
    it is busy, so that the block that asks for a response starts the crossfade to it in
    every render.

    Threads: `prepare`, `prepareResponses` where the owner prepares (no block running);
    `process`, `reset`, the fields up to `previousMeatGain` and the two schedule calls on the
    audio thread; the timer on the message thread; the builder on its own thread. */
class SulmereReverb : public juce::dsp::ProcessorBase,
                      private juce::Timer
{
public:
    /** Its two convolutions take `phase`, a step apart (see WorkPhase). */
    explicit SulmereReverb (WorkPhase phase = {});
    ~SulmereReverb() override;

    /** Rate and response length (14 s at the rate), buffer sizes, the convolutions' spec,
        the pre-delay line. The builder is held off until `prepareResponses` has run. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** After prepare and once the fields hold the parameters: builds the envelope, the main
        and the meat response from `decaySeconds`, `darkBright`, `farClose` and `rawSmoked`
        and installs both engines, so the next block sounds with them. Clears any request. */
    void prepareResponses();

    /** Empty: the chain calls the two-path form. */
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    /** Main path: convolved when Level is above 0, +9 dB, then ramped from
        `previousLevelGain` to Level / 10. Meat path: convolved when Meat is above 0, +6 dB,
        ramped from `previousMeatGain` to Meat / 10. Both in place. */
    void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& meatPath) noexcept;

    /** Clears the pre-delay line and the main convolution; the meat path keeps its state. */
    void reset() override;

    /** Audio thread, after `decaySeconds`, `darkBright` or `farClose` changed: the next timer
        tick has the main response rebuilt with the values as they are then. */
    void scheduleMainRebuild() noexcept;
    /** Audio thread, after `rawSmoked` changed: the builder loads the meat response now. */
    void scheduleMeatLoad() noexcept;

    //==============================================================================
    // The builder's steps, on the preparing thread or the builder thread only.

    /** `decayEnvelope`[i] = (1 - i / n)^8 for i < n = trunc (decay x rate), 0 after. */
    void updateDecayEnvelope (float decay);
    /** `rawMainImpulseResponse` = the chosen recording at the rate, cut or padded to 14 s. */
    void loadMainImpulseResponse (int recording);
    /** `shapedMainImpulseResponse` = raw x envelope; returns its engine. */
    std::unique_ptr<PartitionedConvolutionEngine> rebuildMainImpulseResponse();
    /** `meatImpulseResponse` = the chosen recording at the rate (its own length); returns
        its engine. */
    std::unique_ptr<PartitionedConvolutionEngine> loadMeatImpulseResponse (int recording);

    /** Which main recording the switches choose (0 to 5): DarkBright exactly 0, exactly 1 or
        other, then FarClose exactly 0 or other. */
    static int mainRecordingFor (float darkBright, float farClose) noexcept;
    /** Which meat recording: 0 below 0.5, else 1. */
    static int meatRecordingFor (float rawSmoked) noexcept;

    /** The embedded recordings: WAV bytes by recording number (null when out of range). */
    static const void* mainRecording (int recording, size_t& size) noexcept;
    static const void* meatRecording (int recording, size_t& size) noexcept;

    /** Length of the response buffers; also the product's tail. */
    static constexpr double impulseResponseSeconds = 14.0;
    /** The longest pre-delay the line holds, in samples (200 ms fit up to 960 kHz). */
    static constexpr int maximumPredelaySamples = 192000;
    static constexpr int timerIntervalMs = 250;

    //==============================================================================
    /** Set by the audio thread's main requests, cleared by the timer that passes them on. */
    std::atomic<bool> rebuildPending { false };
    double sampleRate = 44100.0;
    int irLengthSamples = 0;

    // Audio thread (and the preparing thread before prepareResponses).
    float decaySeconds = (float) impulseResponseSeconds;
    float farClose = 0.0f, darkBright = 0.0f, rawSmoked = 0.0f;
    float level = 0.0f, previousLevelGain = 0.0f;
    float meat = 0.0f, previousMeatGain = 0.0f;

    // The builder's (preparing or builder thread, under its lock).
    juce::AudioBuffer<float> decayEnvelope, rawMainImpulseResponse, shapedMainImpulseResponse, meatImpulseResponse;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> predelayLine { maximumPredelaySamples };
    CrossfadingConvolution mainConvolution, meatConvolution;

    /** Responses built by the builder thread since construction (not at prepare). */
    std::atomic<int> mainRebuilds { 0 }, meatLoads { 0 };
    /** Passes the builder thread has finished. */
    std::atomic<int> builderPasses { 0 };

private:
    class Builder;

    void timerCallback() override;
    /** The timer's part: the main requests since the last tick become the builder's pending
        rebuild; true when there were any. */
    bool passMainRequestOn();
    /** Offline, on the audio thread: what the timer and the builder would do, now. */
    void buildRequestedResponsesNow();
    /** After a failed build the buffers may be half written: the next build starts afresh. */
    void forgetCachedResponses() noexcept;
    /** One pass of the builder thread: frees retired engines, builds what was asked for and
        hands finished engines over. */
    void runBuilderPass();

    static juce::uint64 packMainRequest (float decay, int recording) noexcept;
    /** What a main or meat engine was made from (recording, Decay, rate). */
    juce::uint64 mainResponseTag (float decay, int recording) const noexcept;
    juce::uint64 meatResponseTag (int recording) const noexcept;

    // Requests. The audio thread writes `requestedMain` and `requestedMeat`; the timer copies
    // `requestedMain` into `pendingMain` under requestLock, where the builder takes it.
    std::atomic<juce::uint64> requestedMain { 0 };
    std::atomic<juce::uint32> requestedMeat { 0 };
    juce::CriticalSection requestLock;
    juce::uint64 pendingMain = 0;
    bool mainIsPending = false;

    // The builder's state, under buildLock (which prepare holds too).
    juce::CriticalSection buildLock;
    juce::WavAudioFormat wavFormat;
    float envelopeDecay = -1.0f;     // what decayEnvelope holds (-1: nothing yet)
    double envelopeRate = 0.0;
    int rawRecording = -1;           // what rawMainImpulseResponse holds
    double rawRate = 0.0;
    juce::uint32 loadedMeat = 0;     // the meat request last served
    std::unique_ptr<PartitionedConvolutionEngine> waitingMain, waitingMeat;   // queue was full

    std::unique_ptr<Builder> builder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SulmereReverb)
};
}
