#pragma once

#include "products/brontak/BrontakFramework.h"

#include <array>
#include <atomic>

namespace brontak
{
/** The cabinet: a convolution with four stock responses (44100 Hz material) that sit on the
    edge midpoints of an XY pad and are blended by the pad position, or with the user's
    response instead while the custom switch is on; then a fixed output gain.

    Threads and hand-over:
    - Audio thread: process and updateFromParameters only note what changed (pad position,
      custom switch) in atomics; in real time they never build or copy a response.
    - Message thread: a 100 ms timer rebuilds the pad mix when the pad moved, picks the
      selected source and submits a copy of it to the convolution with
      ConvolutionStage::submitImpulseResponse, which the next block takes without locking
      or allocating. A pad move or a switch of the source is therefore heard from the next
      tick on (JUCE's convolution then builds and crossfades in the new response on its own
      thread). Offline process does the tick's work itself first, waiting for the lock and
      allocating there, so that a render hears a change from the same block every time.
    - The responses themselves (pad mix, user response) are written under `sourceLock`, in
      real time only by non-audio threads: the timer, setCustomImpulseResponse (state
      loads, file loads) and prepareProcessor.

    A response that is empty (the user's, before one is loaded) makes the cabinet silent. */
class TessaroIRProcessor : public ParameterConnectedProcessor, private juce::Timer
{
public:
    static constexpr int numSlots = 4;

    TessaroIRProcessor (juce::AudioProcessorValueTreeState& tree, float outputGainDb);
    ~TessaroIRProcessor() override;

    /** Fills slotImpulseResponses with the stock responses at 44100 Hz. */
    virtual void loadImpulseResponses() = 0;

    /** Prepare thread: hands the selected source to the convolution at once (building the
        pad mix first when none has been built yet), prepares it, re-reads the parameters and
        asks the next tick for a full rebuild. */
    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    /** The convolution's phase (see WorkPhase); read by prepare. */
    void setWorkPhase (WorkPhase phase) noexcept   { convolution.workPhase = phase; }
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    /** Audio thread. With "CabOn" off the block passes untouched (no convolution, no gain);
        turning it on again starts the convolution from silence rather than from the input
        it last heard. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Any thread but the audio thread: the user's response (its first channel) at its own
        sample rate. Heard from the next tick while the custom switch is on. A rate that is
        not positive and finite counts as 44100 Hz. */
    void setCustomImpulseResponse (const juce::AudioBuffer<float>& response, double sampleRate);

    /** Message thread, or the audio thread of an offline render: the timer's work (rebuild
        a pending mix, submit a changed source). Tests call it to skip the wait. */
    void runPendingHandOver();

    /** The normalised pad weights of the enabled slots at (x, y): max (0, 1 - distance),
        divided by their sum (all 0 when no enabled slot is within reach). */
    std::array<float, numSlots> slotWeights (float x, float y) const noexcept;

    /** Any thread: the length in seconds of the response the current switches select (the
        longest stock response, or the user's), 0 while "CabOn" is off. */
    double responseSeconds() const noexcept;

    /** Message-side copies, for tests and the editor: what the next submission would use. */
    juce::AudioBuffer<float> getMixedImpulseResponse() const;
    juce::AudioBuffer<float> getCustomImpulseResponse() const;

    std::array<juce::Point<float>, numSlots> slotPositions { { { 0.5f, 0.0f }, { 1.0f, 0.5f },
                                                               { 0.5f, 1.0f }, { 0.0f, 0.5f } } };
    std::array<bool, numSlots> slotEnabled { { true, true, true, true } };
    std::array<juce::AudioBuffer<float>, numSlots> slotImpulseResponses;

    ConvolutionStage convolution { juce::dsp::Convolution::NonUniform { 0 } };
    /** Called on the thread that hands the convolution a new response, once it has. */
    std::function<void()> onHandedOver = [] {};
    const float outputGainDb;
    juce::WavAudioFormat wavFormat;

protected:
    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<float>* cabOn = nullptr;
    std::atomic<float>* cabX = nullptr;
    std::atomic<float>* cabY = nullptr;
    std::atomic<float>* cabCustomIR = nullptr;

private:
    void timerCallback() override { runPendingHandOver(); }

    bool anySlotEnabled() const noexcept;
    /** Under sourceLock. */
    void rebuildMix (float x, float y);
    /** Under sourceLock: a copy of the selected source, or one silent sample for an empty one. */
    void copySelectedSource (bool custom, juce::AudioBuffer<float>& destination, double& rate) const;

    // Audio thread.
    float lastX = 0.5f, lastY = 0.5f;
    bool lastCustom = false;
    bool wasOn = true;

    // Audio thread to message thread.
    std::atomic<float> padX { 0.5f }, padY { 0.5f };
    std::atomic<bool> customSelected { false };
    std::atomic<bool> mixPending { false };
    std::atomic<bool> sourceChanged { false };

    // Non-audio threads, under sourceLock.
    juce::CriticalSection sourceLock;
    juce::AudioBuffer<float> mixedImpulseResponse, customImpulseResponse;
    double customSampleRate = 44100.0;
    /** The user response's length, for any thread. */
    std::atomic<double> customSeconds { 0.0 };
    bool mixBuilt = false;
    bool submissionWanted = false;
    juce::AudioBuffer<float> submission;

    // The source the convolution was given last (by prepare or a submission). A tick that
    // finds the same source again submits nothing: a new engine for the same response
    // would only be built and crossfaded in at a moment that depends on scheduling.
    juce::AudioBuffer<float> handedOver;
    double handedOverRate = 0.0;
};

/** Brontak's cabinet: the four generated bass cabinets, and 9 dB of output gain. */
class BrontakIRProcessor : public TessaroIRProcessor
{
public:
    BrontakIRProcessor (juce::AudioProcessorValueTreeState& tree, float outputGainDb);

    void loadImpulseResponses() override;
    void connectParameters() override;
};
}
