#pragma once

// Tessaro's time and modulation effects: the DSP objects (delay lines, reverbs, choruses,
// flangers and phasers, one per channel where the chain needs it) and the updaters that turn
// their parameters and the host tempo into settings.
//
// Threads: the updaters run on the audio thread (from setHostTempo and
// applyRequestedUpdates, inside the block) or in the prepare step before audio starts. Other
// threads (the editor) never touch the DSP objects: they call requestUpdate, which the audio
// thread serves at the start of its next block. Nothing here allocates after prepare.

#include "framework/dsp/NimbralModulation.h"
#include "framework/dsp/NimbralReverb.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace tessaro
{
class TimeAndModulationEffects
{
public:
    /** The longest delay or echo time the controls set, in seconds. The delay lines are
        sized for it at the running rate (twice it for the lines that carry the ping-pong's
        doubled time); longer synced times (very slow tempos) are held at the maximum. */
    static constexpr double longestTimeSeconds = 2.0;

    enum Effect
    {
        algorithmicReverbEffect = 1 << 0,
        delayEffect = 1 << 1,
        echoEffect = 1 << 2,
        phaserEffect = 1 << 3,
        chorusEffect = 1 << 4,
        flangerEffect = 1 << 5,
        allEffects = (1 << 6) - 1
    };

    /** Message thread, once: looks up the parameters' raw values. */
    void connect (juce::AudioProcessorValueTreeState& parameters);

    /** Prepare thread: sizes and prepares every object for the spec; the echo's room gets
        its fixed levels (wet 0.2, dry 0.8). Run updateAll afterwards. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Audio thread: takes the host tempo; when its whole part changed, the echo, delay,
        flanger, chorus and phaser settings follow it. Returns true when they did. */
    bool setHostTempo (double beatsPerMinute) noexcept;
    int getCachedTempo() const noexcept { return cachedTempo; }

    void updateAlgorithmicReverb() noexcept;
    void updateDelay() noexcept;
    void updateEcho() noexcept;
    void updatePhaser() noexcept;
    void updateChorus() noexcept;
    void updateFlanger() noexcept;
    /** Echo, delay, reverb, then flanger, chorus and phaser. */
    void updateAll() noexcept;
    /** Prepare thread, after updateAll: the flanger, chorus and phaser start at their
        settings instead of gliding there from JUCE's defaults over the first blocks. */
    void startModulationAtSettings() noexcept;

    /** Audio thread: the flanger, chorus and phaser that are on move on by numSamples of
        silence (see NimbralChorus::skip). */
    void skipModulation (bool flanger, bool chorus, bool phaser, int numSamples) noexcept;
    /** Audio thread: every effect lets go of what it holds of past sound (after a quiet
        tail: far below hearing); the LFOs run on. */
    void clearHeldSound() noexcept;

    /** Any thread: asks the audio thread to run the updaters of the given effects. */
    void requestUpdate (int effects) noexcept   { requestedUpdates.fetch_or (effects); }
    /** Audio thread, at the start of a block. */
    void applyRequestedUpdates() noexcept;

    //==============================================================================
    // Tails, for any thread: the seconds an effect's sound goes on once its input is silent,
    // falling by `decibels` (counted from the loudest the product's output can be), with the
    // effect's settings as they are. Infinite for a feedback of 1.

    /** The flanger, chorus and phaser that are on, one after the other. */
    double modulationTailSeconds (bool flanger, bool chorus, bool phaser, double sampleRate, double decibels) const noexcept;
    /** The delay's echoes (their period as the audio thread last set it; the ping-pong's
        doubled on a one-channel output). */
    double delayTailSeconds (bool oneChannelOutput, double decibels) const noexcept;
    /** The echo's repeats, then its room. */
    double echoTailSeconds (double decibels) const noexcept;
    double algorithmicReverbTailSeconds (double decibels) const noexcept;
    /** How far the delay's or the echo's loop can raise what it is given, in dB. */
    double delayResonanceDecibels (bool echo) const noexcept;

    /** Note-value tables at the cached tempo (index as the note parameters hold it). */
    double noteToSeconds (int index) const noexcept;
    double noteToChorusRate (int index) const noexcept;
    double noteToLfoRate (int index) const noexcept;

    // The DSP objects the block processing runs.
    juce::dsp::DelayLine<float> delayLineLeft, delayLineRight, pingPongDelayLine, echoDelayLine;
    float delayFeedback = 0.0f, echoFeedback = 0.0f;
    NimbralReverb echoReverb, algorithmicReverb;
    NimbralChorus flangerLeft, flangerRight, chorusLeft, chorusRight;
    NimbralPhaser phaserLeft, phaserRight;

private:
    struct Parameters
    {
        std::atomic<float>* algorithmRevSize = nullptr, * algorithmRevWidth = nullptr, * algorithmRevDamping = nullptr,
                          * reverbMix = nullptr;
        std::atomic<float>* delayTimeMode = nullptr, * delayFeedback = nullptr, * delayType = nullptr,
                          * delaySlapbackTime = nullptr, * delayNote = nullptr, * delayTime = nullptr;
        std::atomic<float>* echoTimeMode = nullptr, * echoFeedback = nullptr, * echoNote = nullptr, * echoTime = nullptr,
                          * echoSpace = nullptr;
        std::atomic<float>* phaserCenter = nullptr, * phaserDepth = nullptr, * phaserFeedback = nullptr,
                          * phaserMix = nullptr, * phaserRateMode = nullptr, * phaserRateNote = nullptr,
                          * phaserRate = nullptr;
        std::atomic<float>* chorusTime = nullptr, * chorusDepth = nullptr, * chorusFeedback = nullptr,
                          * chorusMix = nullptr, * chorusRateMode = nullptr, * chorusRateNote = nullptr,
                          * chorusRate = nullptr;
        std::atomic<float>* flangerTime = nullptr, * flangerDepth = nullptr, * flangerFeedback = nullptr,
                          * flangerMix = nullptr, * flangerRateMode = nullptr, * flangerRateNote = nullptr,
                          * flangerRate = nullptr;
    };

    /** The tempo the tables use: a host tempo below 1 BPM is taken as 1, so no table
        divides by zero. */
    double tableTempo() const noexcept { return (double) juce::jmax (1, cachedTempo); }
    double syncedOrFreeSeconds (std::atomic<float>* mode, std::atomic<float>* note, std::atomic<float>* timeMs) const noexcept;
    void setModulation (NimbralChorus& left, NimbralChorus& right, float centreDelayMs,
                        float depth, float rate, float feedback, float mix) noexcept;

    Parameters p;
    double sampleRate = 0.0;
    int cachedTempo = 120;
    /** The delay's and the echo's time as the audio thread last set them, in seconds. */
    std::atomic<double> delayLoopSeconds { 0.0 }, echoLoopSeconds { 0.0 };
    std::atomic<int> requestedUpdates { 0 };
};
}
