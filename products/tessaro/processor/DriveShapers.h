#pragma once

// The third preamp model's wave shaper, run over its 16x oversampled blocks (millions of
// samples a second): a scalar form and a loop over whole vectors that gives the same bits.

#include <cstddef>

namespace tessaro
{
/** The shaper of the third preamp model (y = drive x): -1 up to -1.7, a parabola into the
    straight part at -0.3, straight up to 0.9, a parabola into +1 at 1.1. The pieces meet
    without a step, so it is written as clamps (std::min and std::max, spelt as selects so
    that T may be float or a compiler vector of floats whose lanes give the float's bits). */
template <typename T>
inline T model3Shaper (T y) noexcept
{
    const T zero {}, lower = zero - 1.7f, upper = zero + 1.1f;
    T c = y < lower ? lower : y;
    c = upper < c ? upper : c;
    const T a = c + 0.3f, b = c - 0.9f;
    const T tLow = zero < a ? zero : a;
    const T tHigh = b < zero ? zero : b;
    return c + tLow * tLow / 2.8f - tHigh * tHigh / 0.4000001f;
}

/** x[i] = model3Shaper (drive x[i]) for n samples: eight at a time where the processor has
    AVX, else four (SSE), the rest one by one. Each select above is the processor's own
    minimum or maximum instruction with the same operand order, so every lane rounds and
    chooses as the scalar form does (NaN and signed zeros included). */
void model3ShapeInPlace (float* x, size_t n, float drive) noexcept;
}
