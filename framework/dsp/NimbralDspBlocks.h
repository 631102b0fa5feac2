#pragma once

// Small building blocks shared by the drive stages, the impulse-response stages and the
// products' chains: a per-block parameter binding, a dry/wet crossfader, block gains and a
// few buffer routines. Everything here runs on the audio thread without allocating unless
// a comment says otherwise.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

/** Gain factor of a level in dB: 10^(dB x 0.05); -100 dB and below is silence (0). */
inline float decibelsToGainOrSilence (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

/** Whether all of the block's first `numChannels` channels hold exact zeros (of either
    sign; a NaN is not). */
inline bool holdsExactZeros (const juce::dsp::AudioBlock<const float>& block, size_t numChannels) noexcept
{
    std::uint32_t any = 0;
    for (size_t ch = 0; ch < juce::jmin (numChannels, block.getNumChannels()); ++ch)
    {
        const auto* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof (bits));
            any |= bits & 0x7fffffffu;
        }
    }
    return any == 0;
}

//==============================================================================
/** Binds one stage to one parameter of the parameter tree. The stage keeps one per
    parameter it uses and asks `hasChanged` once at the start of each block, recomputing
    only what depends on a parameter that moved.

    Threads: `connect` on the message thread while the processor is built; everything else
    on the audio thread. The raw value is the tree's atomic, written by host and editor.
*/
struct ConnectedParameter
{
    /** The parameter's raw value, owned by the parameter tree (null until connected or
        when the ID is unknown, in which case the binding never reports a change). */
    std::atomic<float>* value = nullptr;
    /** The value seen at the last comparison. */
    float lastValue = 0.0f;
    juce::String parameterID;

    /** Stores the ID and the pointer and takes the current value as the last one seen. */
    void connect (const juce::String& id, std::atomic<float>* rawValue);

    /** True when the raw value differs from the last one seen, which then becomes it. */
    bool hasChanged() noexcept;

    /** The last value seen (as of the last `connect` or `hasChanged`). */
    float get() const noexcept { return lastValue; }
};

//==============================================================================
/** Crossfades a wet signal into a dry one with one linear ramp per block, so moving the
    mix never clicks. The result is left in the dry buffer.

    `mix` is the wet share, 0 to 1. At 0 nothing happens at all (and the last gains stay),
    so a later non-zero mix ramps from the gains used before. When the owner first reads
    its parameters it calls `setMixWithoutRamp` so the first block does not ramp.
*/
struct DryWetMixer
{
    float mix = 0.0f;
    float lastWetGain = 0.0f;
    float lastDryGain = 1.0f;

    /** Sets `mix` and both last gains to their targets (wet = mix, dry = 1 - mix). */
    void setMixWithoutRamp (float newMix) noexcept;

    /** Ramps the wet buffer from `lastWetGain` to `mix` and the dry buffer from
        `lastDryGain` to 1 - `mix`, then adds wet channel 0 (and 1 when both buffers have it)
        into the dry buffer over the dry buffer's length (limited to the wet buffer's). */
    void process (juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet) noexcept;
};

//==============================================================================
/** Ramps the block's gain linearly from `storedGain` to `targetGain`: sample k of n is
    multiplied by g0 + k (g1 - g0) / n on every channel, so the next block starts exactly at
    the target. An unchanged gain multiplies the block by it (and leaves it untouched at
    1.0). The target becomes the stored gain. */
void applyBlockGainRamp (const juce::dsp::AudioBlock<float>& block, float targetGain, float& storedGain) noexcept;

/** Multiplies every channel by 10^(dB / 20), or clears it at -100 dB and below. */
void applyBlockGainDecibels (const juce::dsp::AudioBlock<float>& block, float gainDecibels) noexcept;

//==============================================================================
/** Gives the buffer the size without keeping its content and clears it. Memory is only
    grown, never shrunk, so once the largest size has been seen nothing is allocated. */
void resizeAndClearBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);

/** Whether the two buffers have the same channels and length and the same bits in every
    sample (whatever either's clear mark says). */
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept;

/** Copies source channel 0, and channel 1 when the destination has two or more channels,
    over the destination's length. A source buffer marked clear clears the destination
    channels instead; a channel or samples the source lacks are cleared. */
void copyFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept;

/** Adds source channel 0, and channel 1 when the destination has two or more channels, at
    gain 1.0 over the destination's length (as far as the source reaches). */
void addFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept;

//==============================================================================
/** Calls `fn` on consecutive sub-blocks of at most `maximumSamples` samples. Stages whose
    buffers are sized at prepare use it so a host block longer than promised is processed
    in pieces instead of overrunning those buffers. */
template <typename Fn>
void forEachSubBlock (const juce::dsp::AudioBlock<float>& block, size_t maximumSamples, Fn&& fn)
{
    const auto total = block.getNumSamples();

    if (total <= maximumSamples || maximumSamples == 0)
    {
        fn (block);
        return;
    }

    for (size_t start = 0; start < total; start += maximumSamples)
        fn (block.getSubBlock (start, juce::jmin (maximumSamples, total - start)));
}

/** The same over an input and an output block (which may be the same memory), cut alike:
    `fn (input piece, output piece)` over the length of the shorter. */
template <typename Fn>
void forEachSubBlock (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output,
                      size_t maximumSamples, Fn&& fn)
{
    const auto total = juce::jmin (input.getNumSamples(), output.getNumSamples());

    if (total <= maximumSamples || maximumSamples == 0)
    {
        fn (input, output);
        return;
    }

    for (size_t start = 0; start < total; start += maximumSamples)
    {
        const auto count = juce::jmin (maximumSamples, total - start);
        fn (input.getSubBlock (start, count), output.getSubBlock (start, count));
    }
}

//==============================================================================
/** JUCE's envelope dynamics, sample for sample the same, for one or two channels, with the
    law chosen at construction:
    - `peakCompressor` (juce::dsp::Compressor): a ballistics envelope of |x|, and the gain
      (envelope / threshold)^(1 / ratio - 1) where the envelope is not below the threshold;
      starts at 0 dB, ratio 1.
    - `rmsNoiseGate` (juce::dsp::NoiseGate): an RMS follower (no attack, 50 ms release), a
      ballistics envelope of that, and the gain (envelope / threshold)^(ratio - 1) where the
      envelope is not above the threshold; starts at -100 dB, ratio 10.
    Faster than JUCE's: the envelopes of both channels are followed in one pass, where their
    recursions overlap, and the gains (a power function each) in another that waits on
    nothing.

    Real time: `prepare` stores the rate; nothing here allocates. Blocks have at most two
    channels (further ones are left untouched).
    Threads: the setters, `prepare`, `reset` and `process` on the audio thread between
    blocks, or while no block runs. */
class EnvelopeDynamics
{
public:
    enum class Law
    {
        peakCompressor,
        rmsNoiseGate
    };

    static constexpr size_t maxChannels = 2;

    explicit EnvelopeDynamics (Law law);

    void setThreshold (float decibels);
    /** At least 1. */
    void setRatio (float ratio);
    void setAttack (float milliseconds);
    void setRelease (float milliseconds);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    const Law law;

private:
    void update();
    template <typename Follow, typename FollowBoth>
    void run (float* x0, float* x1, size_t n, Follow&& follow, FollowBoth&& followBoth) noexcept;

    float thresholdDecibels, ratio, attackTime = 1.0f, releaseTime = 100.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, exponent = 0.0f;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, rmsReleaseCoefficient = 0.0f;
    double expFactor = -0.142;
    std::array<float, maxChannels> rms {}, envelope {};
};

/** juce::dsp::Compressor's form of EnvelopeDynamics. */
struct PeakCompressor : EnvelopeDynamics
{
    PeakCompressor() : EnvelopeDynamics (Law::peakCompressor) {}
};

/** juce::dsp::NoiseGate's form of EnvelopeDynamics. */
struct RmsNoiseGate : EnvelopeDynamics
{
    RmsNoiseGate() : EnvelopeDynamics (Law::rmsNoiseGate) {}
};
