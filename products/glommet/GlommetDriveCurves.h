#pragma once

// The per-sample curves of Glommet's first three drive models. Each maps one sample of a
// band; the test x > 0 is strict, so 0 takes the other branch. The constant factors 0.47,
// 0.85, 0.9 and 0.95 are applied in double precision and the result kept as float; tanh is
// the single-precision function. d is the drive gain dB(u) and e the half drive gain
// dB(u / 2), u being 1.9 x "trebleGain" plus 20 dB with "hotDrive".

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace glommet
{
inline float scaled (double factor, float x) noexcept { return (float) (factor * (double) x); }

//==============================================================================
// Model 1: three bands, the low and high ones shaped on their positive half only.

/** Band 0 (below 350 Hz): positive half-waves scaled by e / 4. */
inline float threeBandLow (float x, float e) noexcept        { return x > 0.0f ? x * e / 4.0f : x; }
/** Band 1 (400 to 1500 Hz): 0.9 tanh(k x) above 0 (k = d / 2, or d / 6 without brute),
    x e / 4 below. */
inline float threeBandMid (float x, float k, float e) noexcept
{
    return x > 0.0f ? scaled (0.9, std::tanh (k * x)) : x * e / 4.0f;
}
/** Band 2 (above 2000 Hz): 0.9 tanh(x e / 8) above 0. */
inline float threeBandHigh (float x, float e) noexcept
{
    return x > 0.0f ? scaled (0.9, std::tanh (x * e / 8.0f)) : x;
}

//==============================================================================
// Model 2: five bands sharing one positive curve, each with its own negative one.

/** The negative half's divisors of d for bands 0 to 3; band 4 is linear below 0. */
inline constexpr float fiveBandNegativeDivisors[4] { 2.0f, 4.0f, 8.0f, 12.0f };

/** Band 0 to 3: 0.47 tanh(d x) above 0, 0.95 tanh(x d / divisor) below. */
inline float fiveBandCurve (float x, float d, float negativeDivisor) noexcept
{
    return x > 0.0f ? scaled (0.47, std::tanh (d * x)) : scaled (0.95, std::tanh (x * d / negativeDivisor));
}
/** Band 4 (above 12 kHz): 0.47 tanh(d x) above 0, 0.85 x below. */
inline float fiveBandTop (float x, float d) noexcept
{
    return x > 0.0f ? scaled (0.47, std::tanh (d * x)) : scaled (0.85, x);
}

//==============================================================================
// Model 3: one band, linear above 0.

inline float singleBandCurve (float x, float d) noexcept
{
    return x > 0.0f ? scaled (0.95, x) : scaled (0.95, std::tanh (x * d / 2.0f));
}

//==============================================================================
/** Applies `curve` to every sample of the block's channels. */
template <typename Curve>
void shapeSamples (const juce::dsp::AudioBlock<float>& block, Curve&& curve) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            data[i] = curve (data[i]);
    }
}
}
