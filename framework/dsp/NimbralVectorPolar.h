#pragma once

// Polar arithmetic on eight floats at a time, for the framework's vector kernels (see
// NimbralVectorKernel.h): a phase from a complex value and a rotation from a phase, in single
// precision by polynomials with range reduction. Each helper is always inlined into the kernel
// that calls it and so compiled for that kernel's vector unit; every operation is an IEEE
// addition, multiplication, division, comparison or conversion, so every clone gives the same
// bits. The helpers take vectors by reference and write their results to references: passing
// or returning a vector by value draws GCC's ABI warning in the clone without AVX.
//
// Accuracy (the tests sweep the plane and the circle): the phase within 4e-7 rad of the true
// argument, and std::atan2's results for the axes and the signed zeros; cosine and sine within
// 2e-7 of the true values.

namespace nimbral::polar
{
typedef float Floats __attribute__ ((vector_size (32)));
typedef int Ints __attribute__ ((vector_size (32)));         // a comparison of Floats
typedef double Doubles __attribute__ ((vector_size (32)));   // half of a Floats, widened
typedef long long Longs __attribute__ ((vector_size (32)));  // a comparison of Doubles

#define NIMBRAL_POLAR_INLINE inline __attribute__ ((always_inline))

NIMBRAL_POLAR_INLINE void widen (const Floats& v, Doubles& low, Doubles& high) noexcept
{
    low = __builtin_convertvector (__builtin_shufflevector (v, v, 0, 1, 2, 3), Doubles);
    high = __builtin_convertvector (__builtin_shufflevector (v, v, 4, 5, 6, 7), Doubles);
}

NIMBRAL_POLAR_INLINE void narrow (const Doubles& low, const Doubles& high, Floats& v) noexcept
{
    typedef float HalfFloats __attribute__ ((vector_size (16)));
    v = __builtin_shufflevector (__builtin_convertvector (low, HalfFloats), __builtin_convertvector (high, HalfFloats),
                                 0, 1, 2, 3, 4, 5, 6, 7);
}

/** Two comparisons of Doubles as one of Floats, low half first. */
NIMBRAL_POLAR_INLINE void narrow (const Longs& low, const Longs& high, Ints& mask) noexcept
{
    typedef int HalfInts __attribute__ ((vector_size (16)));
    mask = __builtin_shufflevector (__builtin_convertvector (low, HalfInts), __builtin_convertvector (high, HalfInts),
                                    0, 1, 2, 3, 4, 5, 6, 7);
}

/** x minus the whole multiple of 2 pi nearest to it (ties to even): a phase in [-pi, pi]. */
NIMBRAL_POLAR_INLINE void wrapPhase (Doubles& x) noexcept
{
    constexpr double twoPi = 6.283185307179586477, shifter = 6755399441055744.0;   // 1.5 * 2^52 rounds |v| < 2^51
    x -= ((x * (1.0 / twoPi) + shifter) - shifter) * twoPi;
}

/** The argument of x + i y in [-pi, pi], as std::atan2 (y, x) gives it: the octant is reduced
    to |t| <= tan (pi / 8), where an odd polynomial of degree 9 is within 4e-8 of atan t. */
NIMBRAL_POLAR_INLINE void atan2 (const Floats& y, const Floats& x, Floats& angle) noexcept
{
    const Ints signBit = Ints {} + (-2147483647 - 1);
    const Floats ax = (Floats) ((Ints) x & ~signBit);
    const Floats ay = (Floats) ((Ints) y & ~signBit);
    const float tanPiOver8 = 0.41421356237309505f;

    // |y / x| above tan (3 pi / 8): pi / 2 + atan (-x / y); above tan (pi / 8): pi / 4 +
    // atan ((y - x) / (y + x)); else atan (y / x). A zero denominator is only 0 / 0.
    const Ints steep = ay * tanPiOver8 > ax;
    const Ints middle = (ay > ax * tanPiOver8) & ~steep;
    const Floats numerator = steep ? -ax : (middle ? ay - ax : ay);
    Floats denominator = steep ? ay : (middle ? ay + ax : ax);
    denominator = denominator == 0.0f ? denominator + 1.0f : denominator;
    const Floats base = steep ? Floats {} + 1.57079632679489662f : (middle ? Floats {} + 0.785398163397448310f : Floats {});

    // A square too small to matter is taken as zero: its products would be subnormal, which
    // many processors compute far slower (a pitch shifter meets such values in silence).
    const Floats t = numerator / denominator;
    Floats z = t * t;
    z = z < 1.0e-20f ? Floats {} : z;
    Floats p = z * 0.085204920358813327f - 0.14024142841863977f;
    p = p * z + 0.19991237743030147f;
    p = p * z - 0.33333286563942746f;
    angle = base + (t + t * z * p);   // in [0, pi / 2]

    // The left half-plane, -0 included (as std::atan2 takes it), then the sign of y.
    const Ints left = ((Ints) x & signBit) != 0;
    angle = left ? 3.14159265358979324f - angle : angle;
    angle = (Floats) ((Ints) angle | ((Ints) y & signBit));
}

/** cos and sin of eight angles given as two halves of doubles, |angle| < 2^20: the quarter
    turn nearest to each is taken off in double, leaving |r| <= pi / 4 for polynomials of
    degree 6 (cosine) and 7 (sine) within 1e-8 of the true values. */
NIMBRAL_POLAR_INLINE void cosSin (const Doubles& low, const Doubles& high, Floats& cosine, Floats& sine) noexcept
{
    constexpr double halfPi = 1.57079632679489662, shifter = 6755399441055744.0;
    const Doubles quarterLow = (low * (1.0 / halfPi) + shifter) - shifter;
    const Doubles quarterHigh = (high * (1.0 / halfPi) + shifter) - shifter;
    Floats r;
    narrow (low - quarterLow * halfPi, high - quarterHigh * halfPi, r);
    typedef int HalfInts __attribute__ ((vector_size (16)));
    const Ints quarter = __builtin_shufflevector (__builtin_convertvector (quarterLow, HalfInts),
                                                  __builtin_convertvector (quarterHigh, HalfInts), 0, 1, 2, 3, 4, 5, 6, 7);

    Floats z = r * r;
    z = z < 1.0e-20f ? Floats {} : z;   // as in atan2
    Floats s = z * -0.00019587890880412386f + 0.0083327482706297495f;
    s = s * z - 0.16666664662314379f;
    s = r + r * z * s;
    Floats c = z * 2.4547942085071573e-5f - 0.0013888303035894866f;
    c = c * z + 0.041666664659502207f;
    c = (1.0f - 0.5f * z) + z * z * c;

    // Quarter turn q: (cos, sin) of the angle is (c, s), (-s, c), (-c, -s) or (s, -c).
    const Ints odd = (quarter & 1) != 0;
    const Ints signBit = Ints {} + (-2147483647 - 1);
    cosine = (Floats) ((Ints) (odd ? s : c) ^ ((((quarter + 1) & 2) != 0) & signBit));
    sine = (Floats) ((Ints) (odd ? c : s) ^ (((quarter & 2) != 0) & signBit));
}

#undef NIMBRAL_POLAR_INLINE
}
