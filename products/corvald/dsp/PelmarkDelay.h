#pragma once

// The effects section's time effects: a ping-pong delay in milliseconds or in note values at
// the host's tempo, and an algorithmic reverb with pre-delay and a tone-shaping chain.

#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/NimbralReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace pelmark
{
/** Dry and wet gains reached by one linear ramp per block from the previous block's gains
    (both 0 at construction, so the first block fades in from silence). The result is the
    ramped dry block plus the ramped wet buffer, channel by channel. */
struct DryWetRamp
{
    /** mix 0..1: wet = mix, dry = 1 - mix. */
    void setMix (float mix) noexcept;
    void process (juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet) noexcept;

    float wetGain = 0.5f, dryGain = 0.5f;
    float previousWetGain = 0.0f, previousDryGain = 0.0f;
};

/** Ping-pong delay ("fx-delay-*"). With two channels the input enters the left line as a
    mono sum; each echo crosses to the other side scaled by the feedback, so the first echo
    is on the left and the next on the right. The echoes pass a high-pass and a low-pass.

    Delay time: the millisecond time, or k / tempo seconds for the note value (k from the
    note table: 10 sixteenth triplet, 15 sixteenth, 22.5 dotted sixteenth, 20 eighth
    triplet, 30 eighth, 45 dotted eighth, 40 quarter triplet, 60 quarter, 90 dotted quarter,
    120 half). Whichever of the two was set last is heard: a time change applies the
    millisecond time even while synced, a note change the note time even while not; the
    sync switch, a tempo change and prepare pick by the switch. Delays are held to
    96000 samples (1 s at 96 kHz).

    Threads: `prepareDelay` on the prepare thread; `processBuffer`, `reset` and the setters
    on the audio thread between blocks, or while no block runs. */
class PelmarkDelay : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    /** Clears the delay line. */
    void reset() override { delayLine.reset(); }

    /** Stores the rate, designs both filters, resets and prepares the delay line and
        applies the time the sync switch selects. */
    void prepareDelay (const juce::dsp::ProcessSpec& spec);

    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    void setEnabled (bool on) noexcept { enabled = on; }
    /** Percent 0..100. */
    void setMix (float percent) noexcept;
    void setFeedback (float value) noexcept { feedback = value; }
    void setTimeMs (float milliseconds) noexcept;
    /** The whole part of the value indexes the note table. */
    void setNote (float value) noexcept;
    void setSync (bool on) noexcept;
    /** Whole beats per minute; the owner then calls `applyTime`. */
    void setTempo (int beatsPerMinute) noexcept { tempo = beatsPerMinute; }
    void setHighPass (float hz);
    void setLowPass (float hz);

    /** The note time when synced, else the millisecond time. */
    void applyTime() noexcept { sync ? applyNoteTime() : applyMillisecondTime(); }

    /** Seconds of a note-table index at a tempo; 0 for indices outside the table. */
    static double noteSeconds (int noteIndex, int beatsPerMinute) noexcept;

    /** Any thread: the delay the line runs at, in samples. */
    int getDelayInSamples() const noexcept { return delaySamples.load (std::memory_order_relaxed); }

    /** How far above its input the loop can raise the echoes, in dB: its input takes both
        channels, and each pass adds to what is still circling. 0 at a feedback of 1 and
        above (which never decays anyway). */
    static double resonanceDecibels (float feedbackAmount) noexcept;

    /** Seconds the echoes go on once the input is silent, falling by `decibels` (counted
        from the loudest the echoes can be, resonance included), then through the high- and
        low-pass at the rate. Infinite at a feedback of 1. */
    static double tailSeconds (double delaySeconds, float feedbackAmount, float highPassHz, float lowPassHz,
                               double rate, double decibels) noexcept;

    static constexpr int maximumDelaySamples = 96000;
    static constexpr float filterQ = 0.7f;

    double sampleRate = 44100.0;
    float highPassFrequency = 20.0f, lowPassFrequency = 20000.0f;
    float feedback = 0.25f;
    float timeMs = 500.0f;
    int noteIndex = 2;
    int tempo = 120;
    bool sync = false;
    bool enabled = false;
    DryWetRamp mix;

    IIRFilterBank highPass, lowPass;

private:
    void applyMillisecondTime() noexcept;
    void applyNoteTime() noexcept;
    void setDelaySamples (double samples) noexcept;

    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> delayLine { maximumDelaySamples };
    juce::AudioBuffer<float> wet;
    std::atomic<int> delaySamples { 0 };
};

/** Reverb ("fx-reverb-*"): the wet copy is pre-delayed, shaped (the user's high- and
    low-pass, three 120 Hz high-passes, -5 dB at 350 Hz, -3 dB at 750 Hz, +3 dB shelf from
    2 kHz) and run through the FreeVerb reverb (room size from the size knob, damping 0.5, wet 1.0,
    dry 0.4, the width knob), then mixed with the dry block as the delay does.

    Threads: as the delay. */
class PelmarkReverb : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Stores the rate, designs the eight filters, prepares the pre-delay and the reverb. */
    void prepareReverb (const juce::dsp::ProcessSpec& spec);

    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    void setEnabled (bool on) noexcept { enabled = on; }
    /** 0..10: room size = value / 10. */
    void setSize (float value) noexcept;
    void setPreDelay (float milliseconds) noexcept;
    void setMix (float percent) noexcept { mix.setMix (percent / 100.0f); }
    void setWidth (float value) noexcept;
    void setHighPass (float hz);
    void setLowPass (float hz);

    int getPreDelayInSamples() const noexcept { return preDelaySamples; }

    /** Seconds the reverb's sound goes on once its input is silent, falling by `decibels`:
        the pre-delay, the eight filters and the room at a "fx-reverb-size" value (0..10). */
    static double tailSeconds (float sizeValue, float preDelayMs, float highPassHz, float lowPassHz, double rate,
                               double decibels) noexcept;
    const NimbralReverb::Parameters& getReverbParameters() const noexcept { return parameters; }

    static constexpr int maximumPreDelaySamples = 96000;

    double sampleRate = 44100.0;
    float highPassFrequency = 20.0f, lowPassFrequency = 20000.0f;
    float preDelayMs = 10.0f;
    float size = 0.5f, width = 0.5f;
    bool enabled = false;
    DryWetRamp mix;

    /** User high-pass, user low-pass, then the six fixed tone filters. */
    std::array<IIRFilterBank, 8> filters;

private:
    void designUserFilters() noexcept;
    void updateReverbParameters() noexcept;

    NimbralReverb reverb;
    NimbralReverb::Parameters parameters;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> preDelay { maximumPreDelaySamples };
    juce::AudioBuffer<float> wet;
    int preDelaySamples = 0;
};
}
