#pragma once

// The waveshaper of the drive stages and the oversampled gain-shaper-gain pass they share.

#include <juce_dsp/juce_dsp.h>

/** The drive stages' clipping curve: linear between -0.3 and 0.9, a wide parabolic knee
    below and a narrow one above, continuous, with zero slope where it meets the rails.

    | input            | output                                   |
    | x <= -1.7        | -1                                       |
    | -1.7 < x < -0.3  | (x + 0.3)^2 / 2.8 + (x + 0.3) - 0.3      |
    | -0.3 <= x <= 0.9 | x                                        |
    | 0.9 < x < 1.1    | (x - 0.9) - (x - 0.9)^2 / 0.4000001 + 0.9 |
    | x >= 1.1         | 1                                        |

    The upper divisor is the single-precision value 0.4000001 (not 0.4), as the curve has
    always been built. Written with selects so it runs on vector types too: T is float or a
    compiler vector of floats (every lane gives the bits the float form gives). In place and
    always inlined, so wide vector forms compile for the instruction set of their caller. */
template <typename T>
inline __attribute__ ((always_inline)) void asymmetricSoftClipInPlace (T& x) noexcept
{
    const T lo = x + 0.3f;
    const T hi = x - 0.9f;
    const T lowerKnee = lo * lo / 2.8f + lo - 0.3f;
    const T upperKnee = hi - hi * hi / 0.4000001f + 0.9f;
    const T lowerRail = T {} - 1.0f, upperRail = T {} + 1.0f;

    T y = x;
    y = x < -0.3f ? lowerKnee : y;
    y = x <= -1.7f ? lowerRail : y;
    y = x > 0.9f ? upperKnee : y;
    y = x >= 1.1f ? upperRail : y;
    x = y;
}

/** The curve of `asymmetricSoftClipInPlace` as a value. */
template <typename T>
inline T asymmetricSoftClipCurve (T x) noexcept
{
    asymmetricSoftClipInPlace (x);
    return x;
}

inline float asymmetricSoftClip (float x) noexcept
{
    return asymmetricSoftClipCurve (x);
}

/** The waveshaper member type of the drive stages: a plain float-to-float function. */
using DriveWaveShaper = juce::dsp::WaveShaper<float, float (*) (float)>;

/** A gain that either ramps across a block from its stored value or is applied as one
    constant factor (the older forms). */
struct BlockGain
{
    float from, to;
};

/** One pass over an (oversampled) block: each sample x becomes
    shape (x g_k) m_k, where g_k and m_k follow `preGain` and, when `postGain` is given,
    `postGain` with the law of `applyBlockGainRamp` (g0 + k (g1 - g0) / n). The same
    result as a pre-gain ramp, the shaper and a make-up ramp in three passes.

    The framework's `asymmetricSoftClip` is inlined; any other function is called through
    its pointer. */
void shapeBlock (const juce::dsp::AudioBlock<float>& block, float (*shaper) (float),
                 BlockGain preGain, const BlockGain* postGain) noexcept;
