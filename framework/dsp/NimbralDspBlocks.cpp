/*
 * Provides the per-block tools the audio stages share: change detection for parameters, gain
 * ramps, buffer copying and adding, and a compressor or gate. The mixer and the gain ramp keep the
 * last gain used, so a ramp starts where the one before ended. In the dynamics, each setter
 * refreshes the coefficients through `update`; `process` then loads the envelope state, `run`
 * follows the levels and applies the gains piece by piece, and the state is stored for the next
 * block.
 */
#include "framework/dsp/NimbralDspBlocks.h"

#include <cstring>
#include <immintrin.h>

void ConnectedParameter::connect (const juce::String& id, std::atomic<float>* rawValue)
{
    parameterID = id;
    value = rawValue;

    // The current value counts as seen, so `hasChanged` stays false until the parameter moves; a
    // stage must read its first value through `get`.
    if (value != nullptr)
        lastValue = value->load (std::memory_order_relaxed);
}

bool ConnectedParameter::hasChanged() noexcept
{
    if (value == nullptr)
        return false;

    // One load serves both the comparison and the store. Reading twice could record a value
    // written in between that was not the one compared.
    const auto now = value->load (std::memory_order_relaxed);

    if (now == lastValue)
        return false;

    lastValue = now;
    return true;
}

//==============================================================================
void DryWetMixer::setMixWithoutRamp (float newMix) noexcept
{
    mix = newMix;
    lastWetGain = newMix;
    lastDryGain = 1.0f - newMix;
}

void DryWetMixer::process (juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet) noexcept
{
    if (mix == 0.0f)
        return;

    // The ramp changes the wet buffer in place, so the caller gets it back scaled. With the mix
    // going from 0.2 to 0.6, wet climbs from 0.2 to 0.6 while dry falls from 0.8 to 0.4.
    wet.applyGainRamp (0, wet.getNumSamples(), lastWetGain, mix);
    lastWetGain = mix;

    const auto dryTarget = 1.0f - mix;
    dry.applyGainRamp (0, dry.getNumSamples(), lastDryGain, dryTarget);
    lastDryGain = dryTarget;

    const auto n = juce::jmin (dry.getNumSamples(), wet.getNumSamples());
    const auto channels = juce::jmin (2, dry.getNumChannels(), wet.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
        dry.addFrom (ch, 0, wet, ch, 0, n);
}

//==============================================================================
void applyBlockGainRamp (const juce::dsp::AudioBlock<float>& block, float targetGain, float& storedGain) noexcept
{
    const auto g0 = storedGain;
    const auto n = block.getNumSamples();
    // Stored before the early return, so an empty block also moves to the target and the next
    // block does not ramp towards it.
    storedGain = targetGain;

    if (targetGain != g0)
    {
        if (n == 0)
            return;

        // From 1.0 to 0.5 over 4 samples the step is -0.125 and the factors are 1.0, 0.875, 0.75
        // and 0.625; the next block opens at 0.5.
        const auto step = (targetGain - g0) / (float) n;

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* d = block.getChannelPointer (ch);

            for (size_t k = 0; k < n; ++k)
                d[k] *= g0 + (float) k * step;
        }
    }
    else if (g0 != 1.0f)
    {
        block.multiplyBy (g0);
    }
}

void applyBlockGainDecibels (const juce::dsp::AudioBlock<float>& block, float gainDecibels) noexcept
{
    const auto gain = decibelsToGainOrSilence (gainDecibels);

    if (gain == 0.0f)
        block.clear();
    else if (gain != 1.0f)
        block.multiplyBy (gain);
}

//==============================================================================
void resizeAndClearBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples, false, false, true);

    buffer.clear();
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // Comparing bits means 0.0 and -0.0 count as different, while NaNs with the same bits count as
    // equal.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), (size_t) a.getNumSamples() * sizeof (float)) != 0)
            return false;

    return true;
}

void copyFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const auto length = destination.getNumSamples();
    const auto channels = juce::jmin (2, destination.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
    {
        // A mono source leaves channel 1 silent; it is not copied to both sides.
        if (source.hasBeenCleared() || ch >= source.getNumChannels())
        {
            destination.clear (ch, 0, length);
            continue;
        }

        const auto n = juce::jmin (length, source.getNumSamples());
        destination.copyFrom (ch, 0, source, ch, 0, n);

        if (n < length)
            destination.clear (ch, n, length - n);
    }
}

void addFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const auto n = juce::jmin (destination.getNumSamples(), source.getNumSamples());
    const auto channels = juce::jmin (2, destination.getNumChannels(), source.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
        destination.addFrom (ch, 0, source, ch, 0, n);
}

//==============================================================================
namespace
{
/** juce::dsp::BallisticsFilter's smoothing coefficient for a time, computed as it does. */
float ballisticsCoefficient (double expFactor, float timeMs) noexcept
{
    // A time this short gives 0, which makes the follower jump straight to the level and avoids
    // dividing by zero. At 48 kHz `expFactor` is about -0.131, so 1 ms gives about 0.877.
    return timeMs < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / timeMs);
}

/** One step of the ballistics filter on an already rectified level. */
inline float followLevel (float& y, float level, float attack, float release) noexcept
{
    // The coefficient is the share of the old distance that remains: from y = 0 towards level 1
    // with 0.877, y becomes 0.123.
    const auto c = level > y ? attack : release;
    y = level + c * (y - level);
    return y;
}

// Both channels' envelopes in lanes 0 and 1 of one vector (lanes 2 and 3 idle); every lane
// rounds as the float steps above do.
typedef float DynamicsLanes __attribute__ ((vector_size (16)));
typedef int DynamicsLaneBits __attribute__ ((vector_size (16)));

inline DynamicsLanes followLevels (DynamicsLanes& y, DynamicsLanes level, DynamicsLanes attack, DynamicsLanes release) noexcept
{
    // The choice is made lane by lane, so one channel can be in attack while the other is in
    // release.
    const auto c = level > y ? attack : release;
    y = level + c * (y - level);
    return y;
}

/** |x| of every lane, as std::abs gives it (the sign bit cleared). */
inline DynamicsLanes magnitudes (DynamicsLanes x) noexcept
{
    return (DynamicsLanes) ((DynamicsLaneBits) x & 0x7fffffff);
}

/** Samples per piece whose levels the dynamics stages keep on the stack. */
constexpr size_t dynamicsPiece = 64;
}

EnvelopeDynamics::EnvelopeDynamics (Law l)
    : law (l),
      thresholdDecibels (l == Law::peakCompressor ? 0.0f : -100.0f),
      ratio (l == Law::peakCompressor ? 1.0f : 10.0f)
{
    update();
}

void EnvelopeDynamics::setThreshold (float decibels)
{
    thresholdDecibels = decibels;
    update();
}

void EnvelopeDynamics::setRatio (float newRatio)
{
    jassert (newRatio >= 1.0f);
    ratio = newRatio;
    update();
}

void EnvelopeDynamics::setAttack (float milliseconds)
{
    attackTime = milliseconds;
    update();
}

void EnvelopeDynamics::setRelease (float milliseconds)
{
    releaseTime = milliseconds;
    update();
}

void EnvelopeDynamics::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0);
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
    update();
    reset();
}

void EnvelopeDynamics::reset() noexcept
{
    rms.fill (0.0f);
    envelope.fill (0.0f);
}

void EnvelopeDynamics::update()
{
    // The same values, computed in the same types, as JUCE's classes and their ballistics
    // filters.
    threshold = juce::Decibels::decibelsToGain (thresholdDecibels, -200.0f);
    // The -200 dB floor above keeps the gate's starting threshold of -100 dB at 0.00001; JUCE's
    // default floor would make it 0 and this inverse infinite.
    thresholdInverse = 1.0f / threshold;
    // A compressor ratio of 4 gives -0.75, so with the envelope at twice the threshold the sample
    // is scaled by about 0.59. A gate ratio of 10 gives 9, so at half the threshold it is scaled
    // by about 0.002. Ratio 1 gives 0, which is a gain of 1.
    exponent = law == Law::peakCompressor ? 1.0f / ratio - 1.0f : ratio - 1.0f;
    attackCoefficient = ballisticsCoefficient (expFactor, attackTime);
    releaseCoefficient = ballisticsCoefficient (expFactor, releaseTime);
    rmsReleaseCoefficient = ballisticsCoefficient (expFactor, 50.0f);
}

template <typename Follow, typename FollowBoth>
void EnvelopeDynamics::run (float* x0, float* x1, size_t n, Follow&& follow, FollowBoth&& followBoth) noexcept
{
    // Envelopes in pieces that fit on the stack, then the gains of the piece. The
    // compressor acts where the envelope is not below the threshold, the gate where it is
    // not above it.
    float e0[dynamicsPiece], e1[dynamicsPiece];
    const auto compressor = law == Law::peakCompressor;

    // The negated tests also let a NaN envelope through to the power function, where a plain >= or
    // <= would skip it.
    const auto applyGains = [this, compressor] (float* x, const float* e, size_t count) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            if (compressor ? ! (e[i] < threshold) : ! (e[i] > threshold))
                x[i] *= std::pow (e[i] * thresholdInverse, exponent);
    };

    // 150 samples go as 64, 64 and 22. The envelopes carry on from piece to piece, so the cuts do
    // not change the result.
    for (size_t start = 0; start < n; start += dynamicsPiece)
    {
        const auto count = juce::jmin (dynamicsPiece, n - start);
        auto* a = x0 + start;

        if (x1 != nullptr)
        {
            auto* b = x1 + start;
            for (size_t i = 0; i < count; ++i)
            {
                const auto e = followBoth (DynamicsLanes { a[i], b[i], 0.0f, 0.0f });
                e0[i] = e[0];
                e1[i] = e[1];
            }
            applyGains (b, e1, count);
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
                e0[i] = follow (0, a[i]);
        }

        applyGains (a, e0, count);
    }
}

void EnvelopeDynamics::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto channels = juce::jmin (block.getNumChannels(), maxChannels);
    const auto n = block.getNumSamples();

    if (channels == 0 || n == 0)
        return;

    float* x0 = block.getChannelPointer (0);
    float* x1 = channels > 1 ? block.getChannelPointer (1) : nullptr;
    const auto at = attackCoefficient, rl = releaseCoefficient, rmsRl = rmsReleaseCoefficient;
    auto r = rms, y = envelope;   // locals for the loops; written back below
    DynamicsLanes rBoth { r[0], r[1], 0.0f, 0.0f }, yBoth { y[0], y[1], 0.0f, 0.0f };
    // Taking a zero vector from a scalar spreads the scalar over all four lanes.
    const DynamicsLanes atBoth = at - DynamicsLanes {}, rlBoth = rl - DynamicsLanes {}, rmsRlBoth = rmsRl - DynamicsLanes {};

    if (law == Law::peakCompressor)
        run (x0, x1, n, [&] (size_t c, float x) noexcept { return followLevel (y[c], std::abs (x), at, rl); },
             [&] (DynamicsLanes x) noexcept { return followLevels (yBoth, magnitudes (x), atBoth, rlBoth); });
    else
        run (x0, x1, n, [&] (size_t c, float x) noexcept
        {
            // Attack 0 makes the mean square jump to a louder x * x at once, and it falls at the
            // fixed release. The root turns it back into a level: a sudden 0.5 gives 0.25 and then
            // 0.5.
            const auto level = std::sqrt (followLevel (r[c], x * x, 0.0f, rmsRl));
            return followLevel (y[c], std::abs (level), at, rl);
        },
        [&] (DynamicsLanes x) noexcept
        {
            const auto level = (DynamicsLanes) _mm_sqrt_ps ((__m128) followLevels (rBoth, x * x, DynamicsLanes {}, rmsRlBoth));
            return followLevels (yBoth, magnitudes (level), atBoth, rlBoth);
        });

    // With one channel the scalar followers updated r and y directly and the vectors still hold
    // the starting values, so copying them back would undo the block's envelope.
    if (x1 != nullptr)
    {
        r = { rBoth[0], rBoth[1] };
        y = { yBoth[0], yBoth[1] };
    }

    rms = r;
    envelope = y;
}
