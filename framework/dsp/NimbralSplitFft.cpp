#include "framework/dsp/NimbralSplitFft.h"
#include "framework/dsp/NimbralSharedCopies.h"
#include "framework/dsp/NimbralVectorKernel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

// Every function that does arithmetic on the signal is cloned for the vector units (the loader
// picks the widest the processor has) and forbids fused multiply-adds, so all clones give the
// same bits; see the header.
#define NIMBRAL_SPLIT_FFT_KERNEL NIMBRAL_VECTOR_KERNEL

// The vector helpers below are always inlined, so the vector-passing ABI they warn of never
// applies.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
template <typename V>
inline __attribute__ ((always_inline)) V splitFftLoadAs (const float* a) noexcept
{
    V v;
    __builtin_memcpy (&v, a, sizeof (V));
    return v;
}

template <typename V>
inline __attribute__ ((always_inline)) void splitFftStoreAs (float* a, const V& v) noexcept
{
    __builtin_memcpy (a, &v, sizeof (V));
}

/** One radix-4 pass of a Stockham transform with m butterflies of stride s (4 m s = M):
    a_k = x[q + s (p + k m)] give y[q + s (4 p + k)] = the k-th output of the four-point
    transform of the a's, times w^(k p) (w = e^(-2 pi i / 4m), conjugated for the inverse),
    for p < m and q < s. The result comes out in natural order after the last pass.
    V is float for the scalar form or a vector of floats, taken along q (s a multiple of its
    width). pCount = m and qCount = s give the whole pass; a part of it, p in
    [p0, p0 + pCount) and q in [q0, q0 + qCount), comes with the same arithmetic from x moved
    on by s p0 + q0, y by 4 s p0 + q0 and w by p0. */
template <typename V, bool inverse>
inline __attribute__ ((always_inline)) void splitFftRadix4 (const float* __restrict xr, const float* __restrict xi,
                                                            float* __restrict yr, float* __restrict yi,
                                                            const float* __restrict w, int m, int s,
                                                            int pCount, int qCount) noexcept
{
    constexpr int width = (int) (sizeof (V) / sizeof (float));

    for (int p = 0; p < pCount; ++p)
    {
        const float c1r = w[p], c1i = w[m + p], c2r = w[2 * m + p], c2i = w[3 * m + p], c3r = w[4 * m + p],
                    c3i = w[5 * m + p];
        const float* x0r = xr + s * p;
        const float* x0i = xi + s * p;
        const float* x1r = x0r + s * m;
        const float* x1i = x0i + s * m;
        const float* x2r = x1r + s * m;
        const float* x2i = x1i + s * m;
        const float* x3r = x2r + s * m;
        const float* x3i = x2i + s * m;
        float* y0r = yr + 4 * s * p;
        float* y0i = yi + 4 * s * p;

        for (int q = 0; q < qCount; q += width)
        {
            const V a0r = splitFftLoadAs<V> (x0r + q), a0i = splitFftLoadAs<V> (x0i + q), a1r = splitFftLoadAs<V> (x1r + q), a1i = splitFftLoadAs<V> (x1i + q);
            const V a2r = splitFftLoadAs<V> (x2r + q), a2i = splitFftLoadAs<V> (x2i + q), a3r = splitFftLoadAs<V> (x3r + q), a3i = splitFftLoadAs<V> (x3i + q);

            const V b0r = a0r + a2r, b0i = a0i + a2i;
            const V b1r = a0r - a2r, b1i = a0i - a2i;
            const V b2r = a1r + a3r, b2i = a1i + a3i;
            const V dr = a1r - a3r, di = a1i - a3i;
            const V b3r = inverse ? -di : di;   // -i d forwards, i d backwards
            const V b3i = inverse ? dr : -dr;

            const V u1r = b1r + b3r, u1i = b1i + b3i;
            const V u2r = b0r - b2r, u2i = b0i - b2i;
            const V u3r = b1r - b3r, u3i = b1i - b3i;

            splitFftStoreAs<V> (y0r + q, b0r + b2r);
            splitFftStoreAs<V> (y0i + q, b0i + b2i);
            splitFftStoreAs<V> (y0r + q + s, u1r * c1r - u1i * c1i);
            splitFftStoreAs<V> (y0i + q + s, u1r * c1i + u1i * c1r);
            splitFftStoreAs<V> (y0r + q + 2 * s, u2r * c2r - u2i * c2i);
            splitFftStoreAs<V> (y0i + q + 2 * s, u2r * c2i + u2i * c2r);
            splitFftStoreAs<V> (y0r + q + 3 * s, u3r * c3r - u3i * c3i);
            splitFftStoreAs<V> (y0i + q + 3 * s, u3r * c3i + u3i * c3r);
        }
    }
}

typedef float SplitFftVector __attribute__ ((vector_size (16), aligned (4)));
typedef int SplitFftMask __attribute__ ((vector_size (16)));
typedef float SplitFftWideVector __attribute__ ((vector_size (32)));

inline __attribute__ ((always_inline)) SplitFftVector splitFftLoad (const float* p) noexcept
{
    return *reinterpret_cast<const SplitFftVector*> (p);
}

inline __attribute__ ((always_inline)) void splitFftStore (float* p, SplitFftVector v) noexcept
{
    *reinterpret_cast<SplitFftVector*> (p) = v;
}

/** Stores four vectors transposed: lane j of vector k goes to out[4 j + k]. */
inline __attribute__ ((always_inline)) void splitFftStoreTransposed (float* out, SplitFftVector v0, SplitFftVector v1,
                                                                     SplitFftVector v2, SplitFftVector v3) noexcept
{
    const auto t0 = __builtin_shufflevector (v0, v1, 0, 4, 1, 5);
    const auto t1 = __builtin_shufflevector (v0, v1, 2, 6, 3, 7);
    const auto t2 = __builtin_shufflevector (v2, v3, 0, 4, 1, 5);
    const auto t3 = __builtin_shufflevector (v2, v3, 2, 6, 3, 7);
    splitFftStore (out, __builtin_shufflevector (t0, t2, 0, 1, 4, 5));
    splitFftStore (out + 4, __builtin_shufflevector (t0, t2, 2, 3, 6, 7));
    splitFftStore (out + 8, __builtin_shufflevector (t1, t3, 0, 1, 4, 5));
    splitFftStore (out + 12, __builtin_shufflevector (t1, t3, 2, 3, 6, 7));
}

/** The first radix-4 pass (stride 1), four butterflies at a time: the same arithmetic as
    splitFftRadix4, with the four outputs of each butterfly transposed into place; pCount (a
    multiple of 4) butterflies, moved on as there. */
template <bool inverse>
inline __attribute__ ((always_inline)) void splitFftFirstRadix4 (const float* __restrict xr, const float* __restrict xi,
                                                                 float* __restrict yr, float* __restrict yi,
                                                                 const float* __restrict w, int m, int pCount) noexcept
{
    for (int p = 0; p < pCount; p += 4)
    {
        const auto x0r = splitFftLoad (xr + p), x0i = splitFftLoad (xi + p);
        const auto x1r = splitFftLoad (xr + p + m), x1i = splitFftLoad (xi + p + m);
        const auto x2r = splitFftLoad (xr + p + 2 * m), x2i = splitFftLoad (xi + p + 2 * m);
        const auto x3r = splitFftLoad (xr + p + 3 * m), x3i = splitFftLoad (xi + p + 3 * m);
        const auto c1r = splitFftLoad (w + p), c1i = splitFftLoad (w + m + p);
        const auto c2r = splitFftLoad (w + 2 * m + p), c2i = splitFftLoad (w + 3 * m + p);
        const auto c3r = splitFftLoad (w + 4 * m + p), c3i = splitFftLoad (w + 5 * m + p);

        const auto b0r = x0r + x2r, b0i = x0i + x2i;
        const auto b1r = x0r - x2r, b1i = x0i - x2i;
        const auto b2r = x1r + x3r, b2i = x1i + x3i;
        const auto dr = x1r - x3r, di = x1i - x3i;
        const auto b3r = inverse ? -di : di;
        const auto b3i = inverse ? dr : -dr;

        const auto u1r = b1r + b3r, u1i = b1i + b3i;
        const auto u2r = b0r - b2r, u2i = b0i - b2i;
        const auto u3r = b1r - b3r, u3i = b1i - b3i;

        splitFftStoreTransposed (yr + 4 * p, b0r + b2r, u1r * c1r - u1i * c1i, u2r * c2r - u2i * c2i, u3r * c3r - u3i * c3i);
        splitFftStoreTransposed (yi + 4 * p, b0i + b2i, u1r * c1i + u1i * c1r, u2r * c2i + u2i * c2r, u3r * c3i + u3i * c3r);
    }
}

/** The vector width follows the whole pass (m and s), so any part of it takes the same path. */
template <bool inverse>
inline __attribute__ ((always_inline)) void splitFftRadix4Pass (const float* xr, const float* xi, float* yr, float* yi,
                                                                const float* w, int m, int s,
                                                                int pCount, int qCount) noexcept
{
    if (s == 1 && m % 4 == 0)
        splitFftFirstRadix4<inverse> (xr, xi, yr, yi, w, m, pCount);
    else if (s % 8 == 0)
        splitFftRadix4<SplitFftWideVector, inverse> (xr, xi, yr, yi, w, m, s, pCount, qCount);
    else if (s % 4 == 0)
        splitFftRadix4<SplitFftVector, inverse> (xr, xi, yr, yi, w, m, s, pCount, qCount);
    else
        splitFftRadix4<float, inverse> (xr, xi, yr, yi, w, m, s, pCount, qCount);
}

NIMBRAL_SPLIT_FFT_KERNEL
void splitFftPass (const float* __restrict xr, const float* __restrict xi, float* __restrict yr, float* __restrict yi,
                   const float* __restrict w, int m, int s, int pCount, int qCount, bool inverse) noexcept
{
    if (inverse)
        splitFftRadix4Pass<true> (xr, xi, yr, yi, w, m, s, pCount, qCount);
    else
        splitFftRadix4Pass<false> (xr, xi, yr, yi, w, m, s, pCount, qCount);
}

/** The last pass of a transform whose length is not a power of four: two-point transforms
    of x[q] and x[q + s], for q in [q0, q1) (the whole pass: q < s). */
NIMBRAL_SPLIT_FFT_KERNEL
void splitFftLastRadix2 (const float* __restrict xr, const float* __restrict xi, float* __restrict yr,
                         float* __restrict yi, int q0, int q1, int s) noexcept
{
    for (int q = q0; q < q1; ++q)
    {
        yr[q] = xr[q] + xr[q + s];
        yi[q] = xi[q] + xi[q + s];
        yr[q + s] = xr[q] - xr[q + s];
        yi[q + s] = xi[q] - xi[q + s];
    }
}

/** z[n] = x[2n] + i x[2n + 1]. */
NIMBRAL_SPLIT_FFT_KERNEL
void splitFftDeinterleave (const float* __restrict time, float* __restrict zr, float* __restrict zi, int half) noexcept
{
    for (int n = 0; n < half; ++n)
    {
        zr[n] = time[2 * n];
        zi[n] = time[2 * n + 1];
    }
}

NIMBRAL_SPLIT_FFT_KERNEL
void splitFftInterleave (const float* __restrict zr, const float* __restrict zi, float* __restrict time, int half) noexcept
{
    for (int n = 0; n < half; ++n)
    {
        time[2 * n] = zr[n];
        time[2 * n + 1] = zi[n];
    }
}

/** From Z, the transform of z (M values), to the bins X[0 .. M] of the real signal:
    X[k] = E + W^k O and X[M - k] = conj (E - W^k O), with E = (Z[k] + conj Z[M - k]) / 2,
    O = (Z[k] - conj Z[M - k]) / 2i and W = e^(-2 pi i / N). For k in [k0, k1) of [0, M / 2]
    (k = 0 gives bins 0 and M, k = M / 2 the middle bin, any other k the bins k and M - k). */
NIMBRAL_SPLIT_FFT_KERNEL
void splitFftSeparate (const float* __restrict zr, const float* __restrict zi, const float* __restrict wr,
                       const float* __restrict wi, float* __restrict re, float* __restrict im, int half,
                       int k0, int k1) noexcept
{
    const int quarter = half / 2;
    if (k0 == 0)
    {
        re[0] = zr[0] + zi[0];
        im[0] = 0.0f;
        re[half] = zr[0] - zi[0];
        im[half] = 0.0f;
    }

    for (int k = std::max (1, k0), end = std::min (k1, quarter); k < end; ++k)
    {
        const int j = half - k;
        const float ar = zr[k], ai = zi[k];
        const float br = zr[j], bi = -zi[j];
        const float er = (ar + br) * 0.5f, ei = (ai + bi) * 0.5f;
        const float orr = (ai - bi) * 0.5f, oi = (br - ar) * 0.5f;
        const float tr = wr[k] * orr - wi[k] * oi;
        const float ti = wr[k] * oi + wi[k] * orr;
        re[k] = er + tr;
        im[k] = ei + ti;
        re[j] = er - tr;
        im[j] = ti - ei;
    }

    if (k1 > quarter)
    {
        re[quarter] = zr[quarter];
        im[quarter] = -zi[quarter];
    }
}

/** The inverse of splitFftSeparate, times 2: Z[k] = S + T and Z[M - k] = conj (S - T), with
    S = X[k] + conj X[M - k] and T = i conj (W^k) (X[k] - conj X[M - k]); k in [k0, k1) as
    there. */
NIMBRAL_SPLIT_FFT_KERNEL
void splitFftCombine (const float* __restrict re, const float* __restrict im, const float* __restrict wr,
                      const float* __restrict wi, float* __restrict zr, float* __restrict zi, int half,
                      int k0, int k1) noexcept
{
    const int quarter = half / 2;
    if (k0 == 0)
    {
        zr[0] = re[0] + re[half];
        zi[0] = re[0] - re[half];
    }

    for (int k = std::max (1, k0), end = std::min (k1, quarter); k < end; ++k)
    {
        const int j = half - k;
        const float xr = re[k], xi = im[k];
        const float yr = re[j], yi = -im[j];
        const float sr = xr + yr, si = xi + yi;
        const float dr = xr - yr, di = xi - yi;
        const float tr = wi[k] * dr - wr[k] * di;
        const float ti = wr[k] * dr + wi[k] * di;
        zr[k] = sr + tr;
        zi[k] = si + ti;
        zr[j] = sr - tr;
        zi[j] = ti - si;
    }

    if (k1 > quarter)
    {
        zr[quarter] = 2.0f * re[quarter];
        zi[quarter] = -2.0f * im[quarter];
    }
}
}

#pragma GCC diagnostic pop

SplitRealFft::Work::Work (const SplitRealFft& fft)
{
    for (auto* v : { &aRe, &aIm, &bRe, &bIm })
        v->assign ((size_t) std::max (0, fft.half), 0.0f);
}

namespace
{
int splitFftPieceValues (int requested) noexcept
{
    int values = 1024;
    while (values < requested && values < (1 << 30))
        values *= 2;
    return values;
}
}

SplitRealFft::SplitRealFft (int n, int valuesPerPiece)
    : size (n), half (n / 2), slices (std::max (1, n / 2 / splitFftPieceValues (valuesPerPiece))),
      stepsPerPiece (std::max (1, splitFftPieceValues (valuesPerPiece) / std::max (1, n / 2)))
{
    if (n < 16 || n > 65536 || (n & (n - 1)) != 0)
        throw std::invalid_argument ("SplitRealFft: the size must be a power of two from 16 to 65536");

    // The twiddles are worked out in double and rounded once, so they are the same everywhere.
    // Each radix-4 pass of length L = 4m has w^p, w^2p, w^3p (w = e^(-2 pi i / L)), p < m, as
    // six rows of m (real and imaginary parts), for each direction.
    auto made = std::make_unique<Tables>();
    for (int length = half; length >= 4; length /= 4)
    {
        const int m = length / 4;
        ++radix4Passes;
        for (int direction = 0; direction < 2; ++direction)
        {
            auto& table = direction == 0 ? made->twiddles : made->inverseTwiddles;
            for (int k = 1; k <= 3; ++k)
                for (int part = 0; part < 2; ++part)
                    for (int p = 0; p < m; ++p)
                    {
                        const double angle = -2.0 * M_PI * (double) (k * p) / (double) length;
                        const double value = part == 0 ? std::cos (angle) : std::sin (angle);
                        table.push_back ((float) (part == 1 && direction == 1 ? -value : value));
                    }
        }
    }

    // A length of 2 after the radix-4 passes leaves a radix-2 pass.
    closingRadix2 = (half >> (2 * radix4Passes)) == 2;

    for (int k = 0; k <= half / 2; ++k)
    {
        const double angle = -2.0 * M_PI * (double) k / (double) size;
        made->rotationRe.push_back ((float) std::cos (angle));
        made->rotationIm.push_back ((float) std::sin (angle));
    }

    tables = SharedCopies<Tables>::get().share ((std::uint64_t) size, std::move (made));
    twiddles = tables->twiddles.data();
    inverseTwiddles = tables->inverseTwiddles.data();
    rotationRe = tables->rotationRe.data();
    rotationIm = tables->rotationIm.data();
}

size_t SplitRealFft::numSharedTables()
{
    return SharedCopies<Tables>::get().size();
}

bool SplitRealFft::Tables::operator== (const Tables& o) const noexcept
{
    return twiddles == o.twiddles && inverseTwiddles == o.inverseTwiddles && rotationRe == o.rotationRe
        && rotationIm == o.rotationIm;
}

int SplitRealFft::getNumPieces() const noexcept
{
    return (numSteps() + stepsPerPiece - 1) / stepsPerPiece * slices;
}

void SplitRealFft::pass (int index, int slice, bool inverse, Work& w) const noexcept
{
    const bool fromA = index % 2 == 0;
    const float* xr = fromA ? w.aRe.data() : w.bRe.data();
    const float* xi = fromA ? w.aIm.data() : w.bIm.data();
    float* yr = fromA ? w.bRe.data() : w.aRe.data();
    float* yi = fromA ? w.bIm.data() : w.aIm.data();

    if (index == radix4Passes)
    {
        const int s = half / 2;
        splitFftLastRadix2 (xr, xi, yr, yi, slice * s / slices, (slice + 1) * s / slices, s);
        return;
    }

    // Pass i has length M / 4^i; its twiddles follow those of the passes before it.
    const float* table = inverse ? inverseTwiddles : twiddles;
    int length = half, s = 1;
    for (int i = 0; i < index; ++i, length /= 4, s *= 4)
        table += 6 * (length / 4);

    // A part of a pass is a range of its butterflies p, or of its strides q when there are
    // fewer butterflies than parts; with 1024 values or more in a part, either range stays a
    // multiple of the vector width the pass takes.
    const int m = length / 4;
    if (m >= slices)
    {
        const int p0 = slice * m / slices;
        splitFftPass (xr + s * p0, xi + s * p0, yr + 4 * s * p0, yi + 4 * s * p0, table + p0, m, s, m / slices, s, inverse);
    }
    else
    {
        const int q0 = slice * s / slices;
        splitFftPass (xr + q0, xi + q0, yr + q0, yi + q0, table, m, s, m, s / slices, inverse);
    }
}

std::pair<const float*, const float*> SplitRealFft::passesResult (const Work& w) const noexcept
{
    return numPasses() % 2 == 0 ? std::pair { w.aRe.data(), w.aIm.data() } : std::pair { w.bRe.data(), w.bIm.data() };
}

std::pair<float*, float*> SplitRealFft::transformHalf (bool inverse) noexcept
{
    float* xr = work.aRe.data();
    float* xi = work.aIm.data();
    float* yr = work.bRe.data();
    float* yi = work.bIm.data();
    const float* w = inverse ? inverseTwiddles : twiddles;

    int length = half, s = 1;
    for (; length >= 4; length /= 4, s *= 4)
    {
        const int m = length / 4;
        splitFftPass (xr, xi, yr, yi, w, m, s, m, s, inverse);
        w += 6 * m;
        std::swap (xr, yr);
        std::swap (xi, yi);
    }

    if (length == 2)
    {
        splitFftLastRadix2 (xr, xi, yr, yi, 0, s, s);
        std::swap (xr, yr);
        std::swap (xi, yi);
    }

    return { xr, xi };
}

void SplitRealFft::forward (const float* time, float* re, float* im) noexcept
{
    splitFftDeinterleave (time, work.aRe.data(), work.aIm.data(), half);
    const auto [zr, zi] = transformHalf (false);
    splitFftSeparate (zr, zi, rotationRe, rotationIm, re, im, half, 0, half / 2 + 1);
}

void SplitRealFft::inverse (const float* re, const float* im, float* time) noexcept
{
    splitFftCombine (re, im, rotationRe, rotationIm, work.aRe.data(), work.aIm.data(), half, 0, half / 2 + 1);
    const auto [zr, zi] = transformHalf (true);
    splitFftInterleave (zr, zi, time, half);
}

void SplitRealFft::forwardPiece (int piece, const float* older, const float* newer, float* re, float* im,
                                 Work& w) const noexcept
{
    for (int step = piece / slices * stepsPerPiece, end = std::min (numSteps(), step + stepsPerPiece); step < end; ++step)
        forwardPart (step, piece % slices, older, newer, re, im, w);
}

void SplitRealFft::inversePiece (int piece, const float* re, const float* im, float* secondHalf, Work& w) const noexcept
{
    for (int step = piece / slices * stepsPerPiece, end = std::min (numSteps(), step + stepsPerPiece); step < end; ++step)
        inversePart (step, piece % slices, re, im, secondHalf, w);
}

void SplitRealFft::forwardPart (int step, int slice, const float* older, const float* newer, float* re, float* im,
                                Work& w) const noexcept
{
    if (step == 0)
    {
        // z[n] for n in [n0, n1): the first M / 2 values come from `older`, the rest from `newer`.
        const int n0 = slice * half / slices, n1 = (slice + 1) * half / slices, middle = half / 2;
        if (n0 < middle)
            splitFftDeinterleave (older + 2 * n0, w.aRe.data() + n0, w.aIm.data() + n0, std::min (n1, middle) - n0);
        if (n1 > middle)
        {
            const int from = std::max (n0, middle);
            splitFftDeinterleave (newer + 2 * (from - middle), w.aRe.data() + from, w.aIm.data() + from, n1 - from);
        }
    }
    else if (step <= numPasses())
    {
        pass (step - 1, slice, false, w);
    }
    else
    {
        const auto [zr, zi] = passesResult (w);
        const int quarter = half / 2;
        splitFftSeparate (zr, zi, rotationRe, rotationIm, re, im, half, slice * quarter / slices,
                          slice + 1 == slices ? quarter + 1 : (slice + 1) * quarter / slices);
    }
}

void SplitRealFft::inversePart (int step, int slice, const float* re, const float* im, float* secondHalf,
                                Work& w) const noexcept
{
    if (step == 0)
    {
        const int quarter = half / 2;
        splitFftCombine (re, im, rotationRe, rotationIm, w.aRe.data(), w.aIm.data(), half,
                         slice * quarter / slices, slice + 1 == slices ? quarter + 1 : (slice + 1) * quarter / slices);
    }
    else if (step <= numPasses())
    {
        pass (step - 1, slice, true, w);
    }
    else
    {
        // Samples M + 2n and M + 2n + 1 come from value M / 2 + n.
        const auto [zr, zi] = passesResult (w);
        const int quarter = half / 2;
        const int n0 = slice * quarter / slices, n1 = (slice + 1) * quarter / slices;
        splitFftInterleave (zr + quarter + n0, zi + quarter + n0, secondHalf + 2 * n0, n1 - n0);
    }
}

#undef NIMBRAL_SPLIT_FFT_KERNEL
