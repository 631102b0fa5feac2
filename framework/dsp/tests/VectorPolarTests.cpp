/*
 * Measures the vector atan2 and cosSin of nimbral::polar against the double-precision standard
 * functions. Two helpers run them over whole arrays, eight values at a time, so the tests first
 * pad their inputs to a multiple of eight. Errors in angle go through principal, which keeps a
 * whole turn of difference from counting as an error.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralVectorPolar.h"

#include <cmath>
#include <vector>

using namespace nimbral::polar;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The helpers over arrays, eight at a time (the length a multiple of 8). */
std::vector<float> phasesOf (const std::vector<float>& re, const std::vector<float>& im)
{
    std::vector<float> phase (re.size());
    for (size_t k = 0; k < re.size(); k += 8)
    {
        // Copied with memcpy because a std::vector's storage need not have the alignment of a
        // vector type. Each copy moves eight floats, so a length that is no multiple of 8 would
        // run past the end.
        Floats x, y, a;
        __builtin_memcpy (&x, re.data() + k, sizeof (x));
        __builtin_memcpy (&y, im.data() + k, sizeof (y));
        atan2 (y, x, a);
        __builtin_memcpy (phase.data() + k, &a, sizeof (a));
    }
    return phase;
}

void cosSinOf (const std::vector<double>& angle, std::vector<float>& cosine, std::vector<float>& sine)
{
    cosine.resize (angle.size());
    sine.resize (angle.size());
    for (size_t k = 0; k < angle.size(); k += 8)
    {
        // Eight doubles take two vectors for one of floats: at k = 8, low holds angles 8 to 11 and
        // high 12 to 15.
        Doubles low, high;
        __builtin_memcpy (&low, angle.data() + k, sizeof (low));
        __builtin_memcpy (&high, angle.data() + k + 4, sizeof (high));
        Floats c, s;
        nimbral::polar::cosSin (low, high, c, s);
        __builtin_memcpy (cosine.data() + k, &c, sizeof (c));
        __builtin_memcpy (sine.data() + k, &s, sizeof (s));
    }
}

double principal (double x)
{
    // Takes off the nearest whole number of turns, leaving a value from -pi to pi. A phase of pi
    // against an exact -pi differs by 2 pi, which becomes 0.
    return x - 2.0 * pi * std::round (x / (2.0 * pi));
}

void padToEight (std::vector<float>& a, std::vector<float>& b)
{
    // Pads with the point (1, 0), whose phase is 0. Both arrays must start at the same length, as
    // only the first is tested.
    while (a.size() % 8 != 0)
    {
        a.push_back (1.0f);
        b.push_back (0.0f);
    }
}
}

// Around the whole circle, at magnitudes from the smallest normal floats to near the largest:
// every angle step, the axes and the octant edges where the reduction changes, each direction.
TEST (VectorPolar, PhaseIsWithinFourTenthsOfAMicroradianEverywhere)
{
    std::vector<float> re, im;
    for (const double radius : { 2.0e-38, 1.0e-30, 1.0e-6, 1.0, 3.0e4, 1.0e20, 1.0e37 })
    {
        for (int i = 0; i < 20000; ++i)
        {
            // The half step keeps this sweep off the axes and diagonals, which are added
            // separately below.
            const double angle = -pi + 2.0 * pi * (i + 0.5) / 20000.0;
            re.push_back ((float) (radius * std::cos (angle)));
            im.push_back ((float) (radius * std::sin (angle)));
        }
        // Multiples of pi / 8 from -pi to pi, each with a point just to either side; at both ends
        // the nudge crosses the cut where the phase jumps from pi to -pi.
        for (int octant = -8; octant <= 8; ++octant)
            for (const double nudge : { -1.0e-6, 0.0, 1.0e-6 })
            {
                const double angle = octant * pi / 8.0 + nudge;
                re.push_back ((float) (radius * std::cos (angle)));
                im.push_back ((float) (radius * std::sin (angle)));
            }
        const auto r = (float) radius;
        // Exact zeros and equal components have to be written out: in double, cos (pi / 2) is
        // about 6e-17, not 0.
        for (auto [x, y] : { std::pair { r, 0.0f }, { -r, 0.0f }, { 0.0f, r }, { 0.0f, -r }, { r, r }, { -r, r }, { r, -r }, { -r, -r } })
        {
            re.push_back (x);
            im.push_back (y);
        }
    }
    padToEight (re, im);

    const auto phase = phasesOf (re, im);
    double worst = 0.0;
    for (size_t k = 0; k < re.size(); ++k)
    {
        // Taken from the stored floats and not from the angle that made them, since rounding re
        // and im to float already turns the point a little.
        const double exact = std::atan2 ((double) im[k], (double) re[k]);
        worst = std::max (worst, std::abs (principal ((double) phase[k] - exact)));
        // The float nearest to pi lies about 9e-8 above it, so the limit needs some slack.
        ASSERT_LE (std::abs ((double) phase[k]), pi + 1.0e-6) << "a principal value";
    }
    EXPECT_LT (worst, 4.0e-7);
}

TEST (VectorPolar, PhaseOfZeroAndTheAxesIsWhatStdAtan2Gives)
{
    // The signed zeros pick the half-plane, as in std::atan2; zero gives no NaN.
    std::vector<float> re { 0.0f, -0.0f, 0.0f, -0.0f, 1.0f, -1.0f, 0.0f, -0.0f, 0.0f, -0.0f, 5.0f, -5.0f, 1.0e-30f, -1.0e-30f, 0.0f, 0.0f };
    // Pairs with re by index, sixteen points in all and so two full groups. The first four are the
    // signed zeros, with phases 0, pi, -0 and -pi.
    std::vector<float> im { 0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -1.0f, -1.0f, -0.0f, -0.0f, 0.0f, 0.0f, 1.0e-30f, -1.0e-30f };
    const auto phase = phasesOf (re, im);

    for (size_t k = 0; k < re.size(); ++k)
    {
        const auto expected = (float) std::atan2 ((double) im[k], (double) re[k]);
        SCOPED_TRACE (testing::Message() << "(" << re[k] << ", " << im[k] << ")");
        EXPECT_EQ (phase[k], expected);
        // 0 and -0 compare equal, so only the sign bit tells them apart.
        EXPECT_EQ (std::signbit (phase[k]), std::signbit (expected));
    }
}

// Over two turns either way (the rotations the pitch shifter asks for), finely and at every
// multiple of pi / 4 (where the quarter turn taken off changes).
TEST (VectorPolar, CosineAndSineAreWithinTwoTenthsOfAMillionth)
{
    std::vector<double> angle;
    for (int i = 0; i < 80000; ++i)
        angle.push_back (-2.0 * pi + 4.0 * pi * (i + 0.25) / 80000.0);
    // q = 16 is 4 pi, two full turns. The nudges put an angle on either side of each edge.
    for (int q = -16; q <= 16; ++q)
        for (const double nudge : { -1.0e-9, 0.0, 1.0e-9 })
            angle.push_back (q * pi / 4.0 + nudge);
    while (angle.size() % 8 != 0)
        angle.push_back (0.0);

    std::vector<float> c, s;
    cosSinOf (angle, c, s);
    double worst = 0.0, worstPhase = 0.0;
    for (size_t k = 0; k < angle.size(); ++k)
    {
        worst = std::max ({ worst, std::abs (c[k] - std::cos (angle[k])), std::abs (s[k] - std::sin (angle[k])) });
        // Checks the direction of the pair apart from its size. atan2 answers within one turn
        // while the angles go beyond: for 3 pi / 2 it gives -pi / 2, and principal removes the
        // difference of 2 pi.
        worstPhase = std::max (worstPhase, std::abs (principal (std::atan2 ((double) s[k], (double) c[k]) - angle[k])));
    }
    EXPECT_LT (worst, 2.0e-7);
    EXPECT_LT (worstPhase, 2.0e-7);
}
