#pragma once

// tanh as a clamped rational function (odd degree 13 over even degree 6), within a few
// units in the last place of float over the whole line, and loops the compiler vectorises:
// the oversampled drive stages shape millions of samples a second, where std::tanh would
// cost more than the rest of the chain.

#include <cmath>
#include <cstddef>

namespace tessaro
{
inline float fastTanh (float x) noexcept
{
    // Beyond this the result rounds to +-1 in float.
    constexpr float clamp = 7.90531110763549805f;
    const float c = x > clamp ? clamp : (x < -clamp ? -clamp : x);
    const float x2 = c * c;

    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 + -8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p *= c;

    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    const float result = p / q;
    // Very small inputs: tanh x = x to float precision.
    return std::abs (x) < 0.0004f ? x : result;
}

/** x[i] = tanh (gain x[i]) for n samples. */
inline void tanhInPlace (float* x, size_t n, float gain) noexcept
{
    for (size_t i = 0; i < n; ++i)
        x[i] = fastTanh (gain * x[i]);
}
}
