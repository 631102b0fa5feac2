#pragma once

// The small per-sample laws of Glommet's signal chain: decibel gain ramps, the two-buffer
// crossfade, the envelope limiters, the slew limiter, the growl shaper and the band split.
// All run on the audio thread and allocate nothing; buffers hold one or two channels.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace glommet
{
/** Ramps the whole buffer from the gain of `previousDecibels` to that of `targetDecibels`
    (linear in gain, first sample at the previous gain, steps of (target - previous) / n) and
    stores the target; an unchanged gain is applied as a constant factor. -100 dB and below
    is silence. */
void rampGainInDecibels (juce::AudioBuffer<float>& buffer, float& previousDecibels, float targetDecibels) noexcept;

/** Weights `a` by `mix` and `b` by 1 - `mix` (both 0 to 1). A changed mix is ramped from
    `previousMix` over the block; `previousMix` then takes it. The buffers stay apart: the
    caller sums them. */
void crossfadePair (float mix, float& previousMix, juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& b) noexcept;

//==============================================================================
/** The time constants of an envelope limiter: the envelope follows a rising level with
    exp(-riseConstant / rate) and a falling one with exp(-fallConstant / rate); above the
    threshold the sample is scaled by (envelope / threshold)^-exponent. */
struct EnvelopeLimiterTimes
{
    float riseConstant, fallConstant, exponent;
};

/** The treble path's limiter: 60 ms rise, 150 ms fall, ratio 80. */
inline constexpr EnvelopeLimiterTimes trebleLimiterTimes { 104.71976f, 41.887905f, 0.9875f };
/** The bass path's limiter: 50 ms rise, 250 ms fall, ratio 70. */
inline constexpr EnvelopeLimiterTimes bassLimiterTimes { 125.66371f, 25.132742f, 0.98571426f };
/** The "slam" output limiter: 1 ms rise, 250 ms fall, ratio 200. */
inline constexpr EnvelopeLimiterTimes outputLimiterTimes { 6283.1855f, 25.132742f, 0.995f };

/** A peak-envelope limiter with one envelope per channel (channels 0 and 1), kept from
    block to block. */
struct EnvelopeLimiter
{
    explicit EnvelopeLimiter (EnvelopeLimiterTimes timesToUse) noexcept : times (timesToUse) {}

    /** Recomputes the rise and fall coefficients for the rate (Hz). */
    void setSampleRate (float sampleRate) noexcept;
    void reset() noexcept { envelope = {}; }

    /** Limits channels 0 to numChannels - 1 (at most two, and no more than the buffer has)
        against `threshold`, a linear gain. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    EnvelopeLimiterTimes times;
    float threshold = 1.0f;
    float rise = 0.0f, fall = 0.0f;
    std::array<float, 2> envelope {};
};

//==============================================================================
/** Limits how fast the signal may move: each sample moves at most `rise` up or `fall` down
    from the last output. Oversampled, the same steps apply per oversampled sample. */
struct SlewLimiter
{
    /** rise = (10000 / rate) x (10^-5)^0.11, fall = (10000 / rate) x (10^-5)^0.19. */
    void setSampleRate (float sampleRate) noexcept;
    void reset() noexcept { state = {}; }

    /** Channels 0 and 1 of the block (those it has). */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Seconds the output takes to come back to silence from `amplitude` once its input is
        silent, at any rate when not oversampled (longer than when it is): the fall, the
        slower of its two steps. */
    static double secondsToSilenceFrom (double amplitude) noexcept;

    float rise = 0.0f, fall = 0.0f;
    std::array<float, 2> state {};
};

/** The treble drive t = 1.9 x "trebleGain" (computed in double, kept as float). */
inline float trebleDrive (float trebleGain) noexcept
{
    return (float) ((double) trebleGain * 1.9);
}

/** The slew limiter runs except for drive model 1 at a treble drive t (1.9 x "trebleGain")
    of 10 or less. */
inline bool slewLimiterRuns (int model, float t) noexcept
{
    return ! (model == 1 && t <= 10.0f);
}

/** The treble make-up after the drive model, as one linear factor: by model 1: dB(-t/2) and
    +3 dB, 2: dB(-t/2) and +5 dB, 3: dB(-t/4), 4: +27 dB, others nothing; then +3 dB for every
    model. halfT is t / 2. */
float driveMakeUpGain (int model, float halfT) noexcept;

/** The growl side signal: every sample x of channels 0 to numChannels - 1 becomes
    amount x tanh(1.5 x)^2 (in double precision). */
void shapeGrowl (juce::AudioBuffer<float>& buffer, int numChannels, float amount) noexcept;

/** Clears and sizes `output`, `treble` and `bass` to the input's length and C channels and
    fills both path buffers from the input: one input into two outputs gives C = 2 with
    input 0 in both channels; two inputs into one output gives C = 1 with their sum (not
    halved); otherwise C = numInputs, channel by channel. Reads no channel the input lacks.
    The three buffers must have been given room for two channels of this length. */
void splitInputToBands (const juce::AudioBuffer<float>& input, int numInputs, int numOutputs,
                        juce::AudioBuffer<float>& treble, juce::AudioBuffer<float>& bass,
                        juce::AudioBuffer<float>& output) noexcept;
}
