#pragma once

// tanh as a clamped rational function (odd degree 13 over even degree 6), within a few
// units in the last place of float over the whole line, and loops the compiler vectorises:
// the oversampled drive stages shape millions of samples a second, where std::tanh would
// cost more than the rest of the chain.

#include "products/tessaro/processor/SimdSupport.h"

#include <cmath>
#include <cstddef>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif
#if defined (__x86_64__)
 #include <immintrin.h>
#endif

namespace tessaro
{
/** The rational function on a clamped input, in place (c becomes p (c) / q (c)); T is float
    or a compiler vector of floats (each lane rounds as the float does). */
template <typename T>
inline __attribute__ ((always_inline)) void tanhRationalInPlace (T& c) noexcept
{
    const T x2 = c * c;

    T p = T {} + -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 + -8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p = p * c;

    T q = T {} + 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    c = p / q;
}

inline float fastTanh (float x) noexcept
{
    // Beyond this the result rounds to +-1 in float.
    constexpr float clamp = 7.90531110763549805f;
    float c = x > clamp ? clamp : (x < -clamp ? -clamp : x);
    tanhRationalInPlace (c);
    // Very small inputs: tanh x = x to float precision.
    return std::abs (x) < 0.0004f ? x : c;
}

/** tanh (gain x) on every lane of a compiler vector of floats, with the bits of tanhInPlace's
    vector loops: their clamp (minimum, then maximum, in the instructions' operand order), the
    same products and sums in the same order, and the small-input test on |gain x|. Always
    inlined, so wide vector forms compile for the instruction set of their caller. */
template <typename T>
inline __attribute__ ((always_inline)) void fastTanhLanesInPlace (T& x, float gain) noexcept
{
    constexpr float clamp = 7.90531110763549805f;
    const T zero {};
    const T v = gain * x;
    const T m = v < clamp ? v : zero + clamp;
    T c = m > -clamp ? m : zero - clamp;
    tanhRationalInPlace (c);
    x = ((v < 0.0004f) & (v > -0.0004f)) ? v : c;
}

#if defined (__x86_64__)
/** tanhInPlace's loop eight samples at a time (AVX); returns how many it shaped. */
__attribute__ ((target ("avx"))) inline size_t tanhInPlaceEights (float* x, size_t n, float gain) noexcept
{
    const __m256 g = _mm256_set1_ps (gain);
    const __m256 hi = _mm256_set1_ps (7.90531110763549805f), lo = _mm256_set1_ps (-7.90531110763549805f);
    const __m256 tiny = _mm256_set1_ps (0.0004f);
    const __m256 signMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 v = _mm256_mul_ps (g, _mm256_loadu_ps (x + i));
        const __m256 c = _mm256_max_ps (_mm256_min_ps (v, hi), lo);
        const __m256 x2 = _mm256_mul_ps (c, c);
        __m256 p = _mm256_set1_ps (-2.76076847742355e-16f);
        p = _mm256_add_ps (_mm256_mul_ps (p, x2), _mm256_set1_ps (2.00018790482477e-13f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x2), _mm256_set1_ps (-8.60467152213735e-11f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x2), _mm256_set1_ps (5.12229709037114e-08f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x2), _mm256_set1_ps (1.48572235717979e-05f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x2), _mm256_set1_ps (6.37261928875436e-04f));
        p = _mm256_add_ps (_mm256_mul_ps (p, x2), _mm256_set1_ps (4.89352455891786e-03f));
        p = _mm256_mul_ps (p, c);
        __m256 q = _mm256_set1_ps (1.19825839466702e-06f);
        q = _mm256_add_ps (_mm256_mul_ps (q, x2), _mm256_set1_ps (1.18534705686654e-04f));
        q = _mm256_add_ps (_mm256_mul_ps (q, x2), _mm256_set1_ps (2.26843463243900e-03f));
        q = _mm256_add_ps (_mm256_mul_ps (q, x2), _mm256_set1_ps (4.89352518554385e-03f));
        const __m256 r = _mm256_div_ps (p, q);
        const __m256 small = _mm256_cmp_ps (_mm256_and_ps (v, signMask), tiny, _CMP_LT_OS);
        _mm256_storeu_ps (x + i, _mm256_or_ps (_mm256_and_ps (small, v), _mm256_andnot_ps (small, r)));
    }
    return i;
}
#endif

/** x[i] = tanh (gain x[i]) for n samples; eight at a time where the processor has AVX,
    four where SSE is available. */
inline void tanhInPlace (float* x, size_t n, float gain) noexcept
{
    size_t i = 0;
#if defined (__x86_64__)
    if (cpuHasAvx)
        i = tanhInPlaceEights (x, n, gain);
#endif
#if defined (__SSE2__) || defined (_M_X64)
    const __m128 g = _mm_set1_ps (gain);
    const __m128 hi = _mm_set1_ps (7.90531110763549805f), lo = _mm_set1_ps (-7.90531110763549805f);
    const __m128 tiny = _mm_set1_ps (0.0004f);
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_mul_ps (g, _mm_loadu_ps (x + i));
        const __m128 c = _mm_max_ps (_mm_min_ps (v, hi), lo);
        const __m128 x2 = _mm_mul_ps (c, c);
        __m128 p = _mm_set1_ps (-2.76076847742355e-16f);
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (2.00018790482477e-13f));
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (-8.60467152213735e-11f));
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (5.12229709037114e-08f));
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (1.48572235717979e-05f));
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (6.37261928875436e-04f));
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (4.89352455891786e-03f));
        p = _mm_mul_ps (p, c);
        __m128 q = _mm_set1_ps (1.19825839466702e-06f);
        q = _mm_add_ps (_mm_mul_ps (q, x2), _mm_set1_ps (1.18534705686654e-04f));
        q = _mm_add_ps (_mm_mul_ps (q, x2), _mm_set1_ps (2.26843463243900e-03f));
        q = _mm_add_ps (_mm_mul_ps (q, x2), _mm_set1_ps (4.89352518554385e-03f));
        const __m128 r = _mm_div_ps (p, q);
        const __m128 small = _mm_cmplt_ps (_mm_and_ps (v, signMask), tiny);
        _mm_storeu_ps (x + i, _mm_or_ps (_mm_and_ps (small, v), _mm_andnot_ps (small, r)));
    }
#endif
    for (; i < n; ++i)
        x[i] = fastTanh (gain * x[i]);
}

/** tanh (k x), the drive pedals' and three preamp models' shaper, in its two forms with the
    same bits: a loop over runs of samples and the lane form NimbralOversampler's one pass
    takes. */
struct TanhDrive
{
    float k;
    void operator() (float* x, size_t n) const noexcept  { tanhInPlace (x, n, k); }

    template <typename T>
    __attribute__ ((always_inline)) void operator() (T& x, const T&) const noexcept  { fastTanhLanesInPlace (x, k); }
};
}
