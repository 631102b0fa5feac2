/*
 * Processes audio block by block: ramps and crossfades gains, limits level and slope, shapes a
 * growl signal and copies the input to a treble and a bass path. What must carry over between
 * blocks is kept per channel in the limiters, or in the caller's own variable for the ramps. Both
 * limiters need setSampleRate before process, since it turns rates per second into steps per
 * sample.
 */
#include "products/glommet/GlommetChainStages.h"

#include "framework/dsp/NimbralDspBlocks.h"

#include <cmath>

namespace glommet
{
void rampGainInDecibels (juce::AudioBuffer<float>& buffer, float& previousDecibels, float targetDecibels) noexcept
{
    auto previousGain = decibelsToGainOrSilence (previousDecibels);
    const auto targetGain = decibelsToGainOrSilence (targetDecibels);
    // Stored before the early return, so even an empty block counts as having reached the target
    // and the next ramp starts from there.
    previousDecibels = targetDecibels;

    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    applyBlockGainRamp (block, targetGain, previousGain);

    if (targetGain == 0.0f && previousGain == 0.0f)
        buffer.clear();
}

// The two gains add up to 1 throughout: going from 0.25 to 0.75, a rises over that range while b
// falls from 0.75 to 0.25. An unchanged mix needs no ramp.
void crossfadePair (float mix, float& previousMix, juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& b) noexcept
{
    if (mix == previousMix)
    {
        a.applyGain (mix);
        b.applyGain (1.0f - mix);
        return;
    }

    a.applyGainRamp (0, a.getNumSamples(), previousMix, mix);
    b.applyGainRamp (0, b.getNumSamples(), 1.0f - previousMix, 1.0f - mix);
    previousMix = mix;
}

//==============================================================================
void EnvelopeLimiter::setSampleRate (float sampleRate) noexcept
{
    rise = std::exp (-times.riseConstant / sampleRate);
    fall = std::exp (-times.fallConstant / sampleRate);
}

void EnvelopeLimiter::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels(), (int) envelope.size());
    const int n = buffer.getNumSamples();
    const float t = threshold;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        float e = envelope[(size_t) ch];

        for (int i = 0; i < n; ++i)
        {
            const float magnitude = std::abs (data[i]);
            const float c = magnitude >= e ? rise : fall;
            // The coefficient is the share of the old distance that remains: from 0 towards 1 with
            // 0.9, the envelope moves to 0.1.
            e = (e - magnitude) * c + magnitude;

            // The gain is 1 at the threshold, so the limiter sets in without a jump. An envelope
            // at twice the threshold with an exponent of 0.5 gives about 0.71.
            if (! (t >= e))
                data[i] *= std::pow (e / t, -times.exponent);
        }

        envelope[(size_t) ch] = e;
    }
}

//==============================================================================
namespace
{
/** The slew limiter's steps per second (scaled by 1 / rate per sample). */
constexpr float slewStepsPerSecond = 10000.0f;
}

void SlewLimiter::setSampleRate (float sampleRate) noexcept
{
    const float scale = slewStepsPerSecond / sampleRate;
    // At 48 kHz a sample may rise by about 0.059 and fall by about 0.023.
    rise = scale * std::pow (1.0e-5f, 0.11f);
    fall = scale * std::pow (1.0e-5f, 0.19f);
}

double SlewLimiter::secondsToSilenceFrom (double amplitude) noexcept
{
    // Uses the slower falling slope, about 1122 per second, so full scale needs roughly 0.9 ms. A
    // negative value climbs back faster, which makes this the longer case.
    return std::abs (amplitude) / (slewStepsPerSecond * std::pow (1.0e-5, 0.19));
}

void SlewLimiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), state.size());
    const auto n = block.getNumSamples();

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        float s = state[ch];

        for (size_t i = 0; i < n; ++i)
        {
            const float x = data[i];
            // The clamp to x prevents overshoot: within one step of the input, the output equals
            // it.
            s = x > s ? juce::jmin (s + rise, x) : juce::jmax (s - fall, x);
            data[i] = s;
        }

        state[ch] = s;
    }
}

//==============================================================================
float driveMakeUpGain (int model, float halfT) noexcept
{
    const float common = std::pow (10.0f, 0.15f);

    switch (model)
    {
        // Factors multiply, so their decibels add: with halfT at 12 this is -12 + 3 + 3 = -6 dB,
        // about half. Model 4 ignores halfT and gives a fixed 30 dB.
        case 1:  return decibelsToGainOrSilence (-halfT) * std::pow (10.0f, 0.15f) * common;
        case 2:  return decibelsToGainOrSilence (-halfT) * std::pow (10.0f, 0.25f) * common;
        case 3:  return decibelsToGainOrSilence (-halfT / 2.0f) * common;
        case 4:  return std::pow (10.0f, 1.35f) * common;
        default: return common;
    }
}

void shapeGrowl (juce::AudioBuffer<float>& buffer, int numChannels, float amount) noexcept
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels());
    const double a = amount;

    // No growl (the default) is silence whatever the input: spare the double-precision tanh.
    if (amount == 0.0f)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());
        return;
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double shaped = std::tanh (1.5 * (double) data[i]);
            // Squaring removes the sign, so 0.5 and -0.5 both give about 0.40 times the amount.
            data[i] = (float) (a * shaped * shaped);
        }
    }
}

void splitInputToBands (const juce::AudioBuffer<float>& input, int numInputs, int numOutputs,
                        juce::AudioBuffer<float>& treble, juce::AudioBuffer<float>& bass,
                        juce::AudioBuffer<float>& output) noexcept
{
    const int n = input.getNumSamples();
    const int available = juce::jmin (numInputs, input.getNumChannels(), 2);

    int channels;
    if (numInputs == 1 && numOutputs == 2)
        channels = 2;
    else if (numInputs == 2 && numOutputs == 1)
        channels = 1;
    else
        channels = juce::jlimit (1, 2, numInputs);

    for (auto* b : { &output, &treble, &bass })
    {
        // The last argument lets JUCE reuse memory that is large enough. Old samples may remain in
        // it, so the clear is needed for channels that receive no copy.
        b->setSize (channels, n, false, false, true);
        b->clear();
    }

    if (available == 0)
        return;

    for (auto* path : { &treble, &bass })
    {
        if (numInputs == 1 && numOutputs == 2)
        {
            path->copyFrom (0, 0, input, 0, 0, n);
            path->copyFrom (1, 0, input, 0, 0, n);
        }
        else if (numInputs == 2 && numOutputs == 1)
        {
            path->copyFrom (0, 0, input, 0, 0, n);
            // The sum is not halved: 0.5 on both sides becomes 1.0.
            if (available > 1)
                path->addFrom (0, 0, input, 1, 0, n);
        }
        else
        {
            for (int ch = 0; ch < juce::jmin (channels, available); ++ch)
                path->copyFrom (ch, 0, input, ch, 0, n);
        }
    }
}
}
