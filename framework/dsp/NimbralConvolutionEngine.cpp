#include "framework/dsp/NimbralConvolutionEngine.h"

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralSharedCopies.h"
#include "framework/dsp/NimbralSplitFft.h"
#include "framework/dsp/NimbralVectorKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <numeric>

namespace
{
/** acc_c += x_cp * h_p over n complex bins in split form, for the partitions p in
    [first, last) in turn, for channel 0 and, with twoChannels, channel 1 sharing the
    response: x_cp from channel c's circular delay line, h_p the response's partitions, read
    once for both; successive slots and partitions lie `stride` floats apart (n of them or
    more, for a range of a stage's bins). Most of a long convolution's work is here. The bins
    are taken sixteen at a time with their sums kept in registers across the partitions; each
    bin still adds its products in partition order, so the sums are those of one pass per
    partition and channel, whatever range of bins a call takes. No multiply and add are
    fused, so every clone of the callers below (the loader picks one for the widest vector
    unit the processor has) gives the same bits. With `overwrite` the sums start from
    zero instead of from what acc holds: the bits of clearing acc first, without the pass. */
template <bool twoChannels, bool overwrite>
inline __attribute__ ((always_inline)) void engineMultiplyAdd (float* __restrict accRe0, float* __restrict accIm0,
                                                              float* __restrict accRe1, float* __restrict accIm1,
                                                              const float* __restrict delayRe0, const float* __restrict delayIm0,
                                                              const float* __restrict delayRe1, const float* __restrict delayIm1,
                                                              const float* __restrict responseRe,
                                                              const float* __restrict responseIm,
                                                              int n, int stride, int numPartitions, int newest, int first,
                                                              int last) noexcept
{
    constexpr int width = 16;
    int k0 = 0;

    // Partition p multiplies the spectrum p - 1 blocks older than the newest; the slots run
    // backwards through the circular delay line.
    const int firstSlot = (newest - (first - 1) + numPartitions) % numPartitions;
    const auto previous = [numPartitions] (int slot) noexcept { return slot == 0 ? numPartitions - 1 : slot - 1; };

    for (; k0 + width <= n; k0 += width)
    {
        float re0[width] {}, im0[width] {}, re1[width] {}, im1[width] {};
        if constexpr (! overwrite)
            for (int j = 0; j < width; ++j)
            {
                re0[j] = accRe0[k0 + j];
                im0[j] = accIm0[k0 + j];
                if constexpr (twoChannels)
                {
                    re1[j] = accRe1[k0 + j];
                    im1[j] = accIm1[k0 + j];
                }
            }

        for (int p = first, slot = firstSlot; p < last; ++p, slot = previous (slot))
        {
            const float* xr0 = delayRe0 + slot * stride + k0;
            const float* xi0 = delayIm0 + slot * stride + k0;
            const float* hr = responseRe + p * stride + k0;
            const float* hi = responseIm + p * stride + k0;

            for (int j = 0; j < width; ++j)
            {
                re0[j] += xr0[j] * hr[j] - xi0[j] * hi[j];
                im0[j] += xr0[j] * hi[j] + xi0[j] * hr[j];
            }

            if constexpr (twoChannels)
            {
                const float* xr1 = delayRe1 + slot * stride + k0;
                const float* xi1 = delayIm1 + slot * stride + k0;
                for (int j = 0; j < width; ++j)
                {
                    re1[j] += xr1[j] * hr[j] - xi1[j] * hi[j];
                    im1[j] += xr1[j] * hi[j] + xi1[j] * hr[j];
                }
            }
        }

        for (int j = 0; j < width; ++j)
        {
            accRe0[k0 + j] = re0[j];
            accIm0[k0 + j] = im0[j];
            if constexpr (twoChannels)
            {
                accRe1[k0 + j] = re1[j];
                accIm1[k0 + j] = im1[j];
            }
        }
    }

    if (overwrite && first < last)
        for (int k = k0; k < n; ++k)
        {
            accRe0[k] = accIm0[k] = 0.0f;
            if constexpr (twoChannels)
                accRe1[k] = accIm1[k] = 0.0f;
        }

    for (int p = first, slot = firstSlot; p < last && k0 < n; ++p, slot = previous (slot))
        for (int k = k0; k < n; ++k)
        {
            const float hr = responseRe[p * stride + k], hi = responseIm[p * stride + k];
            accRe0[k] += delayRe0[slot * stride + k] * hr - delayIm0[slot * stride + k] * hi;
            accIm0[k] += delayRe0[slot * stride + k] * hi + delayIm0[slot * stride + k] * hr;
            if constexpr (twoChannels)
            {
                accRe1[k] += delayRe1[slot * stride + k] * hr - delayIm1[slot * stride + k] * hi;
                accIm1[k] += delayRe1[slot * stride + k] * hi + delayIm1[slot * stride + k] * hr;
            }
        }
}

NIMBRAL_VECTOR_KERNEL
void multiplyAddPartitions (float* accRe, float* accIm, const float* delayRe, const float* delayIm,
                            const float* responseRe, const float* responseIm,
                            int n, int stride, int numPartitions, int newest, int first, int last,
                            bool overwrite) noexcept
{
    if (overwrite)
        engineMultiplyAdd<false, true> (accRe, accIm, nullptr, nullptr, delayRe, delayIm, nullptr, nullptr, responseRe,
                                        responseIm, n, stride, numPartitions, newest, first, last);
    else
        engineMultiplyAdd<false, false> (accRe, accIm, nullptr, nullptr, delayRe, delayIm, nullptr, nullptr, responseRe,
                                         responseIm, n, stride, numPartitions, newest, first, last);
}

/** Two channels that share the response: the response is read once for both. */
NIMBRAL_VECTOR_KERNEL
void multiplyAddPartitionsTwice (float* accRe0, float* accIm0, float* accRe1, float* accIm1,
                                 const float* delayRe0, const float* delayIm0,
                                 const float* delayRe1, const float* delayIm1,
                                 const float* responseRe, const float* responseIm,
                                 int n, int numPartitions, int newest, int first, int last, bool overwrite) noexcept
{
    if (overwrite)
        engineMultiplyAdd<true, true> (accRe0, accIm0, accRe1, accIm1, delayRe0, delayIm0, delayRe1, delayIm1, responseRe,
                                       responseIm, n, n, numPartitions, newest, first, last);
    else
        engineMultiplyAdd<true, false> (accRe0, accIm0, accRe1, accIm1, delayRe0, delayIm0, delayRe1, delayIm1, responseRe,
                                        responseIm, n, n, numPartitions, newest, first, last);
}

/** y[i] = s[i] + the sum over k in [0, taps) of h[k] x[i - k], for i in [0, n): x reaches
    back taps - 1 samples before y's first. Each output adds its taps in order, then s, none
    of them fused, so every clone gives the same bits. y may be s, not x. */
NIMBRAL_VECTOR_KERNEL
void convolveDirect (float* y, const float* s, const float* x, const float* __restrict h, int taps, int n) noexcept
{
    // Eight outputs to a vector, four vectors at a time so that their sums' additions overlap.
    // The vectors move through memcpy only (unaligned, and no vector crosses a call).
    using Eight = float __attribute__ ((vector_size (32)));
    constexpr int lanes = 8, group = 4;

    int i0 = 0;
    for (; i0 + lanes * group <= n; i0 += lanes * group)
    {
        Eight acc[group] {}, v;
        for (int k = 0; k < taps; ++k)
            for (int g = 0; g < group; ++g)
            {
                std::memcpy (&v, x + i0 + g * lanes - k, sizeof (v));
                acc[g] += h[k] * v;
            }
        for (int g = 0; g < group; ++g)
        {
            std::memcpy (&v, s + i0 + g * lanes, sizeof (v));
            v += acc[g];
            std::memcpy (y + i0 + g * lanes, &v, sizeof (v));
        }
    }

    for (; i0 + lanes <= n; i0 += lanes)
    {
        Eight acc {}, v;
        for (int k = 0; k < taps; ++k)
        {
            std::memcpy (&v, x + i0 - k, sizeof (v));
            acc += h[k] * v;
        }
        std::memcpy (&v, s + i0, sizeof (v));
        v += acc;
        std::memcpy (y + i0, &v, sizeof (v));
    }

    for (int i = i0; i < n; ++i)
    {
        float acc = 0.0f;
        for (int k = 0; k < taps; ++k)
            acc += h[k] * x[i - k];
        y[i] = s[i] + acc;
    }
}

/** y = s + x * h over n bins; y may be x. */
void multiplyAddInto (float* yRe, float* yIm, const float* __restrict sRe, const float* __restrict sIm,
                      const float* xRe, const float* xIm,
                      const float* __restrict hRe, const float* __restrict hIm, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        const float re = sRe[k] + xRe[k] * hRe[k] - xIm[k] * hIm[k];
        const float im = sIm[k] + xRe[k] * hIm[k] + xIm[k] * hRe[k];
        yRe[k] = re;
        yIm[k] = im;
    }
}

constexpr int stageGrowth = 4;   // each stage's block is 4 times the one before
constexpr int uniformPartitions = 40;   // the most blocks of B0 that one stage holds

// A stage can be spread when its block is this many first blocks or more: its two transforms
// (of 128 first blocks or more), whole in the host block where its block completes, cost
// that block many times the work of the blocks around it (at a first block of 128, a
// 16384-point pair is some 90 microseconds a channel, a 65536-point pair some 370). A smaller
// stage's transforms cost a few times that work at most; spreading them would cost more on
// average, since the stage before would then hold one more partition, and every piece finds
// less in the cache.
constexpr int spreadFirstBlocks = 64;

// Where the rate is unknown, the stages of this many first blocks and more are spread.
constexpr int spreadFirstBlocksAtAnyRate = 128;

// About what one value through one step of a transform costs a current core (measured), for
// the choice of the stages to spread: a pair of transforms of 2B points takes some
// 2 x 2B x log2 (2B) of these. It is the cost where the stage's data comes from memory, as
// it does among other instances' work (in a chain, a stage of 8192 completed whole took some
// 170 microseconds at 48 kHz, one of 32768 some 670), about twice that of a transform run
// again and again on its own.
constexpr double secondsPerTransformStep = 3.5e-10;

// A stage is spread when its transforms whole would take more than this share of a host
// block's time. A host that plays many instances in turn then meets at most one such
// completion among its instances' steady work in a block (their phases set them apart),
// and one instance keeps its worst block near its usual one.
constexpr double wholeTransformsShare = 1.0 / 16.0;

// The work of a spread stage's block, in units of one complex value through one step of a
// transform. One bin of one partition's multiply-add reads 16 bytes that large stages keep
// out of the cache: it costs about three of those units.
constexpr int multiplyAddCost = 3;

// The fewest bins of a partition that one multiply-add piece of a large stage takes (runs of
// 16 KB per array): shorter runs, each started anew after the other work of a host block,
// cost more per bin. Above it a piece takes about what a transform piece costs; a least run
// four times as long made the pieces of the largest stages three to six times a transform
// piece, the largest work of their host blocks.
constexpr int multiplyAddRun = 4096;
}

//==============================================================================
/** A stage's transform of size 2B, shared by the channels. `time` (2B samples) and the B + 1
    bins in split form (`re`, `im`) are the whole transforms' buffers. Unscaled in both
    directions.

    For a spread stage it also holds the plan of the work for one input block, spread over
    the lead at the start of the next block: the pieces of the forward transform, then the
    multiply-adds (pieces of a few partitions over a range of bins each), then the pieces of
    the inverse, each piece due once its share of the lead's samples has passed. */
struct PartitionedConvolutionEngine::Transform
{
    Transform (const Layout& l, int pieceValues)
        : size (2 * l.blockSize), bins (l.blockSize + 1),
          time ((size_t) size), re ((size_t) bins), im ((size_t) bins),
          fft (size, l.spread() ? pieceValues : 4096)
    {
        if (! l.spread())
            return;

        // A multiply-add piece takes a few partitions (in order) over a range of bins (in
        // sixteens, the kernel's width) that costs about what a transform piece costs: in a
        // large stage one partition over part of its bins, in runs of at least
        // multiplyAddRun bins, in a small one as many partitions over all bins as make that.
        transformPieces = fft.getNumPieces();
        const int pieceCost = fft.getValuesPassedOver() / transformPieces;
        const int run = juce::jmax (multiplyAddRun, pieceCost / multiplyAddCost);
        const int ranges = juce::jmax (1, (bins + run / 2) / run);
        binsPerMultiplyAdd = ((bins + ranges - 1) / ranges + 15) / 16 * 16;
        multiplyAddRanges = (bins + binsPerMultiplyAdd - 1) / binsPerMultiplyAdd;
        partitionsPerMultiplyAdd = juce::jlimit (1, l.numPartitions, run / bins);
        multiplyAddPieces = (l.numPartitions + partitionsPerMultiplyAdd - 1) / partitionsPerMultiplyAdd * multiplyAddRanges;

        juce::int64 cost = 0;
        for (int i = 0; i < transformPieces; ++i)
            costAfter.push_back (cost += pieceCost);
        for (int i = 0; i < multiplyAddPieces; ++i)
        {
            const auto m = multiplyAddPiece (i, l.numPartitions);
            costAfter.push_back (cost += (juce::int64) (m.p1 - m.p0) * m.n * multiplyAddCost);
        }
        for (int i = 0; i < transformPieces; ++i)
            costAfter.push_back (cost += pieceCost);
    }

    /** The values a transform piece of a spread stage passes over: about the stage's work
        in one host block of its lead (two transforms of some log4 B + 3 steps over B values,
        and the multiply-adds), so that a host block does about one piece. Finer pieces would
        make no evener blocks but cost more on average: each finds less of its data in the
        cache. */
    static int pieceValuesFor (const Layout& l, int hostBlock) noexcept
    {
        const int hostBlocks = juce::jmax (1, l.lead / juce::jlimit (1, l.blockSize, hostBlock));
        const double steps = std::log2 ((double) l.blockSize) / 2.0 + 3.0;
        const double work = 2.0 * steps * l.blockSize + (double) l.numPartitions * (l.blockSize + 1) * multiplyAddCost;
        return (int) juce::jmin (work / hostBlocks, 1.0e9);
    }

    void forward() noexcept                      { fft.forward (time.data(), re.data(), im.data()); }
    /** The transform of 2B samples kept elsewhere (a stage's window) into bins kept
        elsewhere (a slot of a delay line). */
    void forward (const float* samples, float* binsRe, float* binsIm) noexcept { fft.forward (samples, binsRe, binsIm); }
    void inverse() noexcept    { fft.inverse (re.data(), im.data(), time.data()); }

    const int size, bins;
    std::vector<float> time, re, im;
    SplitRealFft fft;

    /** Multiply-add piece i: partitions [p0, p1) over the n bins from k0. */
    struct MultiplyAdd { int p0, p1, k0, n; };
    MultiplyAdd multiplyAddPiece (int i, int numPartitions) const noexcept
    {
        const int p0 = i / multiplyAddRanges * partitionsPerMultiplyAdd, k0 = i % multiplyAddRanges * binsPerMultiplyAdd;
        return { p0, juce::jmin (numPartitions, p0 + partitionsPerMultiplyAdd), k0, juce::jmin (binsPerMultiplyAdd, bins - k0) };
    }

    // Spread stages: transformPieces forward, multiplyAddPieces (groups of
    // partitionsPerMultiplyAdd partitions, each over multiplyAddRanges ranges of
    // binsPerMultiplyAdd bins, the last range fewer), transformPieces inverse; costAfter[i]
    // is the work up to piece i.
    int transformPieces = 0, multiplyAddPieces = 0, multiplyAddRanges = 0, binsPerMultiplyAdd = 0,
        partitionsPerMultiplyAdd = 0;
    std::vector<juce::int64> costAfter;

    JUCE_DECLARE_NON_COPYABLE (Transform)
};

/** A stage's response: the spectra of its partitions, numPartitions x bins. */
struct PartitionedConvolutionEngine::Partitions
{
    explicit Partitions (size_t size) : re (size), im (size) {}

    /** FNV-1a over the bits: a quick sieve before the exact comparison. */
    std::uint64_t hash() const noexcept
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const auto* v : { &re, &im })
            for (const float x : *v)
            {
                std::uint32_t bits = 0;
                std::memcpy (&bits, &x, sizeof (bits));
                h = (h ^ bits) * 1099511628211ull;
            }
        return h;
    }

    bool operator== (const Partitions& o) const noexcept
    {
        return re.size() == o.re.size() && std::memcmp (re.data(), o.re.data(), re.size() * sizeof (float)) == 0
            && std::memcmp (im.data(), o.im.data(), im.size() * sizeof (float)) == 0;
    }

    std::vector<float> re, im;
};

namespace
{
/** The partitions alive in the process, so that engines of the same response (the instances
    of a product) read one copy. Engines are made and freed on loader and preparing threads
    only: the lock is never taken on the audio thread. */
using SharedPartitions = SharedCopies<PartitionedConvolutionEngine::Partitions>;
}

/** One channel's share of one stage. Partition p of the stage holds response samples
    [offset + p B, offset + (p + 1) B); the delay line holds the spectra of the last
    numPartitions input blocks, `newest` being the latest complete one.

    The older partitions' products for a block's output are summed over the block before, in
    shares as its samples come in (see sumDue), so that every host block does its share:
    for the stages that are late, all of them (partitions 1 on, whose spectra are known when
    that block begins); for the first stage on time, whose output for a block begins the
    moment the block before it is complete, all but partition 1, which waits for that block's
    spectrum (partitions 2 on, then 1, into the sum the next block plays with). */
struct PartitionedConvolutionEngine::Stage
{
    /** `partitions`: the response's, the stage's own or those of the other channel's stage of
        the same layout (see `response`). */
    Stage (const Layout& l, const Transform& t, bool firstOnTime, std::shared_ptr<const Partitions> partitions)
        : blockSize (l.blockSize), numPartitions (l.numPartitions), bins (l.blockSize + 1), lead (l.lead),
          firstSummedAhead (firstOnTime ? 2 : 1),
          response (std::move (partitions)),
          responseRe (response->re.data()), responseIm (response->im.data()),
          delayRe ((size_t) (numPartitions * bins)), delayIm ((size_t) (numPartitions * bins)),
          window (l.spread() ? 0 : (size_t) (2 * blockSize)), input (l.spread() ? (size_t) (3 * blockSize) : 0),
          sumRe ((size_t) bins), sumIm ((size_t) bins),
          nextSumRe (firstOnTime ? (size_t) bins : 0), nextSumIm (firstOnTime ? (size_t) bins : 0),
          output ((size_t) ((l.spread() ? 2 : 1) * blockSize))
    {
        if (l.spread())
            work = std::make_unique<SplitRealFft::Work> (t.fft);
        clear (t, 0);
    }

    /** Silence everywhere, the block standing at `position`: what the block's earlier
        samples would have added to the sums is the product of silence. */
    void clear (const Transform& t, int position) noexcept
    {
        for (auto* v : { &delayRe, &delayIm, &window, &input, &sumRe, &sumIm, &nextSumRe, &nextSumIm, &output })
            std::fill (v->begin(), v->end(), 0.0f);
        newest = newestInput = playing = 0;
        summed = sumDue (position);

        // The first period after a reset computes the output of blocks of silence: silence,
        // which the buffers hold already.
        piece = (int) t.costAfter.size();
    }

    float* spectrumRe (int slot) noexcept           { return delayRe.data() + slot * bins; }
    float* spectrumIm (int slot) noexcept           { return delayIm.data() + slot * bins; }
    const float* partitionRe (int p) const noexcept { return responseRe + p * bins; }
    const float* partitionIm (int p) const noexcept { return responseIm + p * bins; }

    /** The slot of the spectrum that partition p multiplies in the block after `newest`. */
    int slotFor (int p) const noexcept              { return (newest - (p - 1) + numPartitions) % numPartitions; }
    int nextSlot() const noexcept                   { return (newest + 1) % numPartitions; }

    /** The partitions summed ahead once the block being received stands at `position`: those
        from firstSummedAhead on, in proportion to the block's samples come in. */
    int sumDue (int position) const noexcept
    {
        return firstSummedAhead + juce::jmax (0, numPartitions - firstSummedAhead) * position / blockSize;
    }

    /** Whether this stage sums its partitions ahead into a sum of its own (the first, on time). */
    bool sumsIntoNext() const noexcept                { return firstSummedAhead > 1; }
    float* buildingRe() noexcept                      { return sumsIntoNext() ? nextSumRe.data() : sumRe.data(); }
    float* buildingIm() noexcept                      { return sumsIntoNext() ? nextSumIm.data() : sumIm.data(); }
    /** The slot the sum being built counts from: the slot of the block being received, for
        the first stage on time. */
    int buildingNewest() const noexcept               { return sumsIntoNext() ? nextSlot() : newest; }

    /** Whether the sum being built holds nothing yet: the next partitions summed into it
        write it (what it holds is the sum of a block done with, or zeros after a clear). */
    bool sumStartsAnew() const noexcept               { return summed == firstSummedAhead; }

    /** The sum being built += the products of partitions [summed, sumDue (position)). */
    void sumAhead (int position) noexcept
    {
        const int due = sumDue (position);
        if (summed < due)
            multiplyAddPartitions (buildingRe(), buildingIm(), delayRe.data(), delayIm.data(), responseRe,
                                   responseIm, bins, bins, numPartitions, buildingNewest(), summed, due,
                                   sumStartsAnew());
        summed = juce::jmax (summed, due);
    }

    /** The first stage on time, its block complete and `newest` its spectrum: partition 1
        joins the sum built over the block, which the next block plays with. */
    void takeNextSum() noexcept
    {
        if (numPartitions > 1)
            multiplyAddPartitions (nextSumRe.data(), nextSumIm.data(), delayRe.data(), delayIm.data(), responseRe,
                                   responseIm, bins, bins, numPartitions, newest, 1, 2, sumStartsAnew());
        startNextSum();
    }

    /** The sum built becomes the one played with; the next starts anew (see sumStartsAnew).
        With one partition neither is ever written: both stay the zeros of the last clear. */
    void startNextSum() noexcept
    {
        std::swap (sumRe, nextSumRe);
        std::swap (sumIm, nextSumIm);
        summed = firstSummedAhead;
    }

    /** Spread stages: where the block being received goes. */
    float* receiving (int position) noexcept        { return input.data() + ((newestInput + 1) % 3) * blockSize + position; }
    /** Stages after the first: the output being played. A spread stage plays a block's output
        from `lead` samples into the next block on. */
    const float* played (int position) const noexcept
    {
        return output.data() + playing * blockSize + (position >= lead ? position - lead : position + blockSize - lead);
    }

    const int blockSize, numPartitions, bins;
    const int lead;               // spread stages: see Layout; 0 for the others
    const int firstSummedAhead;   // stages not spread: the first partition summed over the block before
    // numPartitions x bins, fixed once the engine is made. Two channels convolved with one
    // response channel share them, so that every stage reads one copy for both.
    std::shared_ptr<const Partitions> response;
    const float* const responseRe;
    const float* const responseIm;
    std::vector<float> delayRe, delayIm;         // numPartitions x bins, circular
    std::vector<float> window;                   // stages not spread: previous block | current block
    std::vector<float> input;                    // spread stages: three blocks, circular
    std::vector<float> sumRe, sumIm;             // the older partitions' products, or all of them
    std::vector<float> nextSumRe, nextSumIm;     // the first stage on time: the sum for the next block
    std::vector<float> output;                   // stages after the first: the block being played
                                                 // (spread stages: and the next); stage 0 with its
                                                 // first partition direct: the older partitions'
                                                 // part of the block being received
    std::vector<float> firstTaps;                // stage 0 with its first partition direct: its
                                                 // response samples, scaled
    std::unique_ptr<SplitRealFft::Work> work;    // spread stages: the transform in progress
    int newest = 0;
    int summed = 0;        // stages not spread: the sum being built holds partitions [firstSummedAhead, summed)
                           // (none: it holds a finished block's sum, or zeros, see sumStartsAnew)
    int newestInput = 0;   // spread stages: the input slot of the latest complete block
    int playing = 0;       // spread stages: which half of `output` is played (from `lead` on, the newest)
    int piece = 0;         // spread stages: the next piece of the period's work
};

/** A channel's stages and where its current blocks stand (0 .. block size - 1 each). */
struct PartitionedConvolutionEngine::Channel
{
    std::vector<Stage> stages;
    std::vector<int> positions;
};

//==============================================================================
int PartitionedConvolutionEngine::firstBlockSizeFor (int maximumBlockSize) noexcept
{
    return juce::jlimit (128, 1024, juce::nextPowerOfTwo (juce::jmax (1, maximumBlockSize)));
}

bool PartitionedConvolutionEngine::spreadsStage (int stageBlockSize, int maximumBlockSize, double sampleRate) noexcept
{
    const int firstBlock = firstBlockSizeFor (maximumBlockSize);
    if (sampleRate <= 0.0)
        return stageBlockSize >= spreadFirstBlocksAtAnyRate * firstBlock;
    if (stageBlockSize < spreadFirstBlocks * firstBlock)
        return false;

    const double points = 2.0 * stageBlockSize;
    const double wholeSeconds = 2.0 * points * std::log2 (points) * secondsPerTransformStep;
    return wholeSeconds > wholeTransformsShare * juce::jmax (1, maximumBlockSize) / sampleRate;
}

int PartitionedConvolutionEngine::latencyFor (int maximumBlockSize, int fixedLatency) noexcept
{
    if (fixedLatency <= 0)
        return 0;

    return juce::jlimit (64, largestBlockSize, juce::nextPowerOfTwo (juce::jmax (1, maximumBlockSize, fixedLatency)));
}

PartitionedConvolutionEngine::Placement PartitionedConvolutionEngine::placementFor (int responseLength, int numChannels,
                                                                                   int maximumBlockSize, WorkPhase phase,
                                                                                   int fixedLatency, double sampleRate)
{
    Placement placement;
    const int latency = placement.latency = latencyFor (maximumBlockSize, fixedLatency);
    const int firstBlockSize = placement.firstBlockSize = latency > 0 ? latency : firstBlockSizeFor (maximumBlockSize);
    auto& layouts = placement.layouts;

    // The partitions cover the response preceded by `latency` zeros. Stage 0 from 0 on;
    // stage k from Bk, or from Bk plus its lead when it is spread; each to where the next
    // begins, the last one to the end. A response that fits in `uniformPartitions` blocks of
    // B0 stays in stage 0: its further multiply-adds cost less than the transforms of a
    // larger stage.
    const auto leadOf = [firstBlockSize, maximumBlockSize, sampleRate] (int block, int leadBefore)
    {
        const bool spreads = block >= spreadFirstBlocks * firstBlockSize
                          && spreadsStage (block, maximumBlockSize, sampleRate);
        return spreads ? block / stageGrowth + leadBefore : 0;
    };
    const int coveredLength = responseLength + latency;
    int block = stageGrowth * firstBlockSize;
    int lead = leadOf (block, 0);
    int offset = block + lead;
    const int firstLength = coveredLength <= uniformPartitions * firstBlockSize ? coveredLength
                                                                                : juce::jmin (coveredLength, offset);
    layouts.push_back ({ 0, firstBlockSize, (firstLength + firstBlockSize - 1) / firstBlockSize, 0 });

    while (firstLength < coveredLength)
    {
        const int nextLead = leadOf (stageGrowth * block, lead);
        const int end = stageGrowth * block + nextLead;
        const bool last = block >= largestBlockSize || coveredLength <= end;
        const int partitions = last ? (coveredLength - offset + block - 1) / block : (end - offset) / block;
        layouts.push_back ({ offset, block, partitions, lead });
        if (last)
            break;

        block *= stageGrowth;
        lead = nextLead;
        offset = end;
    }

    // With a fixed latency stage 0 too plays each block one block after it completes, which
    // delays its partitions by B0 already: it drops the leading zero partition.
    if (latency > 0)
        layouts.front().numPartitions = juce::jmax (1, layouts.front().numPartitions - 1);

    // Four or more calls a first block would each pay a pair of transforms of 2 B0: the
    // first partition's B0 taps per sample cost less then.
    placement.directFirstPartition = latency == 0 && 4 * juce::jmax (1, maximumBlockSize) <= firstBlockSize;

    for (const auto& l : layouts)
        placement.pieceValues.push_back (l.spread() ? Transform::pieceValuesFor (l, maximumBlockSize) : 0);

    // Where each stage's blocks start does not change the result, only when its work is
    // done. Every stage's blocks begin `lag` samples into the first block: the phase's share
    // of B0 moved on by the engine's stagger, in whole host blocks (so that a host block of
    // the maximum size still meets at most one end of a first block, whose transforms every
    // part of a block costs, and the engines of one instance end theirs in other host
    // blocks), the same for both channels, which so stay in step through stage 0. The lag
    // stays within B0, inside the first block's slack: it adds no latency. Stage s of channel c
    // completes its first block at step (its channel's phase of its steps + s + stagger):
    // the stages of one engine, the two channels, the engines of one instance and those of
    // other instances so complete their blocks in other host blocks.
    const int lag = phase.firstBlockLag (firstBlockSize, maximumBlockSize);
    for (int c = 0; c < numChannels; ++c)
    {
        const auto channelPhase = phase.ofVoice (c, numChannels);
        auto& starts = placement.startPositions.emplace_back();
        for (size_t s = 0; s < layouts.size(); ++s)
        {
            const int steps = layouts[s].blockSize / firstBlockSize;
            const int due = s == 0 ? 0 : (channelPhase.stepOf (steps) + (int) s + juce::jmax (0, phase.stagger)) % steps;
            starts.push_back (((steps - due) % steps) * firstBlockSize + lag);
        }
    }

    return placement;
}

PartitionedConvolutionEngine::PartitionedConvolutionEngine (const juce::AudioBuffer<float>& response, int channelCount,
                                                            int maximumBlockSize, float gain, WorkPhase workPhase,
                                                            int fixedLatencyAsked, double rate, int heard)
    : numChannels (juce::jlimit (1, 2, channelCount)),
      responseLength (juce::jmax (1, response.getNumSamples())),
      heardLength (heard > 0 ? juce::jmin (heard, responseLength) : responseLength),
      fixedLatency (fixedLatencyAsked),
      sampleRate (rate),
      phase (workPhase),
      placement (placementFor (heardLength, numChannels, maximumBlockSize, phase, fixedLatency, sampleRate)),
      latency (placement.latency),
      firstBlockSize (placement.firstBlockSize),
      firstStageDelayed (latency > 0),
      directFirstPartition (placement.directFirstPartition),
      // Every stage holds its partitions' blocks, the block under way and (spread) one more,
      // and computes its output from them.
      historyLength ((std::int64_t) placement.layouts.back().offset
                     + (std::int64_t) (placement.layouts.back().numPartitions + 3) * placement.layouts.back().blockSize
                     + firstBlockSize),
      silentInputSamples (historyLength),
      sleptSeen (phase.sleptSoFar()),
      quietTailsSeen (phase.quietTailsSoFar())
{
    firstSpreadStage = placement.layouts.size();
    while (firstSpreadStage > 1 && placement.layouts[firstSpreadStage - 1].spread())
        --firstSpreadStage;

    for (size_t s = 0; s < placement.layouts.size(); ++s)
        transforms.push_back (std::make_unique<Transform> (placement.layouts[s], placement.pieceValues[s]));

    const bool silent = response.getNumChannels() == 0 || response.getNumSamples() == 0 || response.hasBeenCleared();
    sharedResponse = numChannels == 2 && (silent || response.getNumChannels() < 2);

    channels.resize ((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        const float* samples = silent ? nullptr : response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));

        for (size_t s = 0; s < placement.layouts.size(); ++s)
        {
            auto& t = *transforms[s];
            const auto& layout = placement.layouts[s];
            const bool firstOnTime = s == 0 && ! firstStageDelayed;
            if (c == 1 && sharedResponse)
            {
                const auto& twin = channels[0].stages[s];
                channel.stages.emplace_back (layout, t, firstOnTime, twin.response).firstTaps = twin.firstTaps;
                continue;
            }

            const int b = layout.blockSize, bins = b + 1;
            auto made = std::make_unique<Partitions> ((size_t) (layout.numPartitions * bins));

            // The transforms are unscaled: 1 / (2B) goes into the partitions.
            const float scale = gain / (float) t.size;
            for (int p = 0; p < layout.numPartitions; ++p)
            {
                std::fill (t.time.data(), t.time.data() + t.size, 0.0f);
                const int start = layout.offset + p * b - (s == 0 ? 0 : latency);   // in the response
                for (int i = juce::jmax (0, -start); samples != nullptr && i < b && start + i < response.getNumSamples(); ++i)
                    t.time[(size_t) i] = samples[start + i] * scale;

                t.forward();
                std::copy (t.re.data(), t.re.data() + bins, made->re.begin() + p * bins);
                std::copy (t.im.data(), t.im.data() + bins, made->im.begin() + p * bins);
            }
            const auto hash = made->hash();
            auto partitions = SharedPartitions::get().share (hash, std::move (made));

            auto& stage = channel.stages.emplace_back (layout, t, firstOnTime, std::move (partitions));
            if (s == 0 && directFirstPartition)
            {
                stage.firstTaps.assign ((size_t) b, 0.0f);
                for (int i = 0; samples != nullptr && i < b && i < response.getNumSamples(); ++i)
                    stage.firstTaps[(size_t) i] = samples[i] * gain;
            }
        }

        channel.positions = placement.startPositions[(size_t) c];
        for (size_t s = 0; s < channel.stages.size(); ++s)
            channel.stages[s].clear (*transforms[s], channel.positions[s]);
    }
}

PartitionedConvolutionEngine::~PartitionedConvolutionEngine() = default;

bool PartitionedConvolutionEngine::sharesPartitionsWith (const PartitionedConvolutionEngine& other) const noexcept
{
    if (other.numChannels != numChannels || other.placement.layouts.size() != placement.layouts.size())
        return false;
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t s = 0; s < placement.layouts.size(); ++s)
            if (channels[c].stages[s].response != other.channels[c].stages[s].response)
                return false;
    return true;
}

size_t PartitionedConvolutionEngine::numSharedPartitions()
{
    return SharedPartitions::get().size();
}

std::vector<int> PartitionedConvolutionEngine::getStageBlockSizes() const
{
    std::vector<int> sizes;
    for (const auto& l : placement.layouts)
        sizes.push_back (l.blockSize);
    return sizes;
}

std::vector<int> PartitionedConvolutionEngine::getStageStartPositions (int channel) const
{
    return placement.startPositions[(size_t) juce::jlimit (0, numChannels - 1, channel)];
}

std::vector<int> PartitionedConvolutionEngine::getStagePositions (int channel) const
{
    return channels[(size_t) juce::jlimit (0, numChannels - 1, channel)].positions;
}

std::vector<int> PartitionedConvolutionEngine::getSpreadStageBlockSizes() const
{
    std::vector<int> sizes;
    for (const auto& l : placement.layouts)
        if (l.spread())
            sizes.push_back (l.blockSize);
    return sizes;
}

std::vector<int> PartitionedConvolutionEngine::getSpreadStagePieces() const
{
    std::vector<int> pieces;
    for (size_t s = firstSpreadStage; s < transforms.size(); ++s)
        pieces.push_back ((int) transforms[s]->costAfter.size());
    return pieces;
}

bool PartitionedConvolutionEngine::hasLayoutFor (int maximumBlockSize, double sampleRate) const
{
    return placementFor (heardLength, numChannels, maximumBlockSize, phase, fixedLatency, sampleRate) == placement;
}

void PartitionedConvolutionEngine::reset() noexcept
{
    silentInputSamples = historyLength;
    for (size_t c = 0; c < channels.size(); ++c)
    {
        channels[c].positions = placement.startPositions[c];
        for (size_t s = 0; s < channels[c].stages.size(); ++s)
            channels[c].stages[s].clear (*transforms[s], channels[c].positions[s]);
    }
}

void PartitionedConvolutionEngine::clearHistory() noexcept
{
    for (auto& channel : channels)
        for (size_t s = 0; s < channel.stages.size(); ++s)
            channel.stages[s].clear (*transforms[s], channel.positions[s]);
    silentInputSamples = historyLength;
}

void PartitionedConvolutionEngine::skipSilence (std::int64_t numSamples) noexcept
{
    if (numSamples <= 0 || ! holdsSilence())
        return;

    // Every sum, window, spectrum and output holds zeros: only where the blocks stand moves.
    // The older partitions' sums of the blocks under way are complete up to where they would
    // be (sums of zeros), and a spread stage's work for its block under way is done (its
    // outputs are zeros): it begins again with the next block.
    for (auto& channel : channels)
        for (size_t s = 0; s < channel.stages.size(); ++s)
        {
            auto& stage = channel.stages[s];
            auto& position = channel.positions[s];
            position = (int) ((position + numSamples % stage.blockSize) % stage.blockSize);

            if (s < firstSpreadStage)
                stage.summed = stage.sumDue (position);
            else
                stage.piece = (int) transforms[s]->costAfter.size();
        }
}

void PartitionedConvolutionEngine::countInput (const juce::dsp::AudioBlock<float>& block, int used) noexcept
{
    if (holdsExactZeros (block, (size_t) used))
        silentInputSamples = juce::jmin (historyLength, silentInputSamples + (std::int64_t) block.getNumSamples());
    else
        silentInputSamples = 0;
}

void PartitionedConvolutionEngine::processChunk (Channel& channel, float* samples, int count, bool completesBlock) noexcept
{
    // The input goes into every stage's current block first: the output overwrites it.
    const auto& positions = channel.positions;
    for (size_t s = 0; s < channel.stages.size(); ++s)
    {
        auto& stage = channel.stages[s];
        std::copy (samples, samples + count, s < firstSpreadStage ? stage.window.data() + stage.blockSize + positions[s]
                                                                  : stage.receiving (positions[s]));
    }

    if (firstStageDelayed)
    {
        juce::FloatVectorOperations::clear (samples, count);
        addLateStages (channel, samples, count);
        return;
    }

    // Stage 0, on time: this block's partial spectrum times the first partition, plus the
    // older partitions' products summed when the block began.
    auto& first = channel.stages.front();
    auto& t = *transforms.front();
    const int b0 = first.blockSize;

    // Once the block is complete its spectrum goes straight into the delay line (finishStep
    // moves `newest` on); until then it only lives in the transform's bins.
    float* spectrumRe = t.re.data();
    float* spectrumIm = t.im.data();
    if (completesBlock)
    {
        const int slot = first.nextSlot();
        spectrumRe = first.spectrumRe (slot);
        spectrumIm = first.spectrumIm (slot);
    }

    if (directFirstPartition)
    {
        // The block's spectrum is only needed once it is complete, for the delay line.
        if (completesBlock)
            t.forward (first.window.data(), spectrumRe, spectrumIm);
        convolveDirect (samples, first.output.data() + positions.front(), first.window.data() + b0 + positions.front(),
                        first.firstTaps.data(), b0, count);
        addLateStages (channel, samples, count);
        return;
    }

    t.forward (first.window.data(), spectrumRe, spectrumIm);
    multiplyAddInto (t.re.data(), t.im.data(), first.sumRe.data(), first.sumIm.data(), spectrumRe, spectrumIm,
                     first.partitionRe (0), first.partitionIm (0), first.bins);
    t.inverse();

    const float* onTime = t.time.data() + b0 + positions.front();
    std::copy (onTime, onTime + count, samples);
    addLateStages (channel, samples, count);
}

void PartitionedConvolutionEngine::addLateStages (Channel& channel, float* samples, int count) noexcept
{
    // The stages play the blocks they computed one block ago.
    for (size_t s = firstStageDelayed ? 0 : 1; s < channel.stages.size(); ++s)
        juce::FloatVectorOperations::add (samples, channel.stages[s].played (channel.positions[s]), count);
}

/** Stage 0 on time: the block is complete and its spectrum stored; its samples become the
    previous half of the window. */
void PartitionedConvolutionEngine::beginFirstStageBlock (Channel& channel) noexcept
{
    auto& first = channel.stages.front();
    const int b0 = first.blockSize;
    first.newest = first.nextSlot();
    std::copy (first.window.begin() + b0, first.window.end(), first.window.begin());

    // The transform of each partial block reads zeros where its samples are still to come;
    // the direct first partition reads only those come, and transforms the block once whole.
    if (! directFirstPartition)
        std::fill (first.window.begin() + b0, first.window.end(), 0.0f);
}

/** Stage 0 with its first partition direct, its sum for the next block complete: the older
    partitions' part of that block, the second half of the sum's inverse. One partition has no
    older ones: its part stays the zeros of the last clear. */
void PartitionedConvolutionEngine::computeOlderFirstStageOutput (Channel& channel) noexcept
{
    auto& first = channel.stages.front();
    if (! directFirstPartition || first.numPartitions <= 1)
        return;

    auto& t = *transforms.front();
    t.fft.inverse (first.sumRe.data(), first.sumIm.data(), t.time.data());
    std::copy (t.time.begin() + first.blockSize, t.time.end(), first.output.begin());
}

void PartitionedConvolutionEngine::sumAhead (Channel& channel) noexcept
{
    for (size_t s = 0; s < firstSpreadStage; ++s)
        channel.stages[s].sumAhead (channel.positions[s]);
}

void PartitionedConvolutionEngine::sumAheadOfBoth() noexcept
{
    // The two channels stand at the same sample of the same block and convolve with the same
    // response: the first stage's partitions are read once for both.
    auto& a = channels[0].stages.front();
    auto& b = channels[1].stages.front();
    jassert (a.summed == b.summed);
    const int due = a.sumDue (channels[0].positions.front());
    if (a.summed < due)
        multiplyAddPartitionsTwice (a.nextSumRe.data(), a.nextSumIm.data(), b.nextSumRe.data(), b.nextSumIm.data(),
                                    a.delayRe.data(), a.delayIm.data(), b.delayRe.data(), b.delayIm.data(),
                                    a.responseRe, a.responseIm, a.bins, a.numPartitions, a.nextSlot(),
                                    a.summed, due, a.sumStartsAnew());
    a.summed = b.summed = juce::jmax (a.summed, due);

    for (auto& channel : channels)
        for (size_t s = 1; s < firstSpreadStage; ++s)
            channel.stages[s].sumAhead (channel.positions[s]);
}

void PartitionedConvolutionEngine::finishStep (Channel& channel) noexcept
{
    if (! firstStageDelayed)
    {
        beginFirstStageBlock (channel);
        channel.stages.front().takeNextSum();
        computeOlderFirstStageOutput (channel);
    }

    finishLateStages (channel);
}

void PartitionedConvolutionEngine::finishStepOfBoth() noexcept
{
    // Both channels complete stage 0's block together: partition 1, which meets the spectrum
    // of that block, is read once for the two.
    auto& a = channels[0].stages.front();
    auto& b = channels[1].stages.front();
    beginFirstStageBlock (channels[0]);
    beginFirstStageBlock (channels[1]);
    if (a.numPartitions > 1)
        multiplyAddPartitionsTwice (a.nextSumRe.data(), a.nextSumIm.data(), b.nextSumRe.data(), b.nextSumIm.data(),
                                    a.delayRe.data(), a.delayIm.data(), b.delayRe.data(), b.delayIm.data(),
                                    a.responseRe, a.responseIm, a.bins, a.numPartitions, a.newest, 1, 2,
                                    a.sumStartsAnew());
    a.startNextSum();
    b.startNextSum();
    computeOlderFirstStageOutput (channels[0]);
    computeOlderFirstStageOutput (channels[1]);

    finishLateStages (channels[0]);
    finishLateStages (channels[1]);
}

/** The stages that are late but not spread (stage 0 too with the fixed latency), at the end
    of a step of B0: a stage whose block is complete has summed its older partitions. */
void PartitionedConvolutionEngine::finishLateStages (Channel& channel) noexcept
{
    for (size_t s = firstStageDelayed ? 0 : 1; s < firstSpreadStage; ++s)
    {
        auto& stage = channel.stages[s];
        if (channel.positions[s] < stage.blockSize)
            continue;

        // The block is complete: its spectrum joins the delay line, and its output, due
        // exactly one block from now, is computed in full.
        jassert (stage.summed == stage.numPartitions || stage.numPartitions <= 1);
        auto& t = *transforms[s];
        stage.newest = stage.nextSlot();
        t.forward (stage.window.data(), stage.spectrumRe (stage.newest), stage.spectrumIm (stage.newest));

        multiplyAddInto (t.re.data(), t.im.data(), stage.sumRe.data(), stage.sumIm.data(),
                         stage.spectrumRe (stage.newest), stage.spectrumIm (stage.newest),
                         stage.partitionRe (0), stage.partitionIm (0), stage.bins);
        t.inverse();

        const float* due = t.time.data() + stage.blockSize;
        std::copy (due, due + stage.blockSize, stage.output.begin());
        stage.summed = stage.firstSummedAhead;
        std::copy (stage.window.begin() + stage.blockSize, stage.window.end(), stage.window.begin());
    }
}

/** A spread stage's output for one input block is due its lead after the block is complete:
    over the lead its work runs in pieces, each once its share of the lead's samples has
    passed, so that every host block there does its share, whatever its length. The lead is a
    whole number of first blocks, so a chunk never reaches across its end. */
void PartitionedConvolutionEngine::advanceSpreadStages (Channel& channel, int count) noexcept
{
    for (size_t s = firstSpreadStage; s < channel.stages.size(); ++s)
    {
        auto& stage = channel.stages[s];
        const auto& t = *transforms[s];
        auto& position = channel.positions[s];
        const int before = position;
        position += count;
        jassert (before >= stage.lead || position <= stage.lead);

        const int numPieces = (int) t.costAfter.size();
        const auto due = t.costAfter.back() * juce::jmin (position, stage.lead) / stage.lead;
        while (stage.piece < numPieces && t.costAfter[(size_t) stage.piece] <= due)
            runPiece (stage, t, stage.piece++);

        // The output of the latest complete block is whole now: it is played from here on.
        if (before < stage.lead && position >= stage.lead)
            stage.playing = 1 - stage.playing;

        if (position < stage.blockSize)
            continue;

        // The block is complete: the work for it begins.
        position = 0;
        stage.newestInput = (stage.newestInput + 1) % 3;
        stage.newest = (stage.newest + 1) % stage.numPartitions;
        stage.piece = 0;
    }
}

/** Piece i of a spread stage's work for the latest complete block: its spectrum (from it and
    the block before) into the delay line, then every partition's product with the spectrum
    it meets summed a range of bins at a time, then the inverse of the sum, whose second half
    is the output of the next block. */
void PartitionedConvolutionEngine::runPiece (Stage& stage, const Transform& t, int piece) noexcept
{
    const int b = stage.blockSize;

    if (piece < t.transformPieces)
    {
        const float* newer = stage.input.data() + stage.newestInput * b;
        const float* older = stage.input.data() + ((stage.newestInput + 2) % 3) * b;
        t.fft.forwardPiece (piece, older, newer, stage.spectrumRe (stage.newest), stage.spectrumIm (stage.newest),
                            *stage.work);
        return;
    }

    piece -= t.transformPieces;
    if (piece < t.multiplyAddPieces)
    {
        // Partition p meets the spectrum p blocks older than the newest (the kernel counts
        // from the block after the one it is given); the first writes the sums.
        const auto [p0, p1, k0, n] = t.multiplyAddPiece (piece, stage.numPartitions);
        multiplyAddPartitions (stage.sumRe.data() + k0, stage.sumIm.data() + k0, stage.delayRe.data() + k0,
                               stage.delayIm.data() + k0, stage.responseRe + k0, stage.responseIm + k0,
                               n, stage.bins, stage.numPartitions, (stage.newest + stage.numPartitions - 1) % stage.numPartitions,
                               p0, p1, p0 == 0);
        return;
    }

    piece -= t.multiplyAddPieces;
    t.fft.inversePiece (piece, stage.sumRe.data(), stage.sumIm.data(), stage.output.data() + (1 - stage.playing) * b,
                        *stage.work);
}

void PartitionedConvolutionEngine::advanceUnspreadStages (Channel& channel, int count) noexcept
{
    for (size_t s = 0; s < firstSpreadStage; ++s)
        channel.positions[s] += count;
}

void PartitionedConvolutionEngine::wrapUnspreadStages (Channel& channel) noexcept
{
    for (size_t s = 0; s < firstSpreadStage; ++s)
        if (channel.positions[s] == placement.layouts[s].blockSize)
            channel.positions[s] = 0;
}

void PartitionedConvolutionEngine::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto used = juce::jmin ((int) block.getNumChannels(), numChannels);

    // After a quiet tail what the history holds is below -120 dBFS at the instance's output
    // and goes, where it is not silence already (a clear costs a pass over the history); the
    // blocks the instance then slept through pass as the silence they were. In the block that
    // completes the tail its input is only what is left of the tail (leftovers that may lie
    // above -120 dBFS here, before the stages that bring them down): the clear comes after
    // each call, so that the history is silence when the instance falls asleep and the block
    // that wakes it pays for no clear. An engine that first runs after the tail (its instance
    // did not run it then) keeps the input of that call, which may be sound: the clear comes
    // before it.
    const auto tails = phase.quietTailsSoFar();
    const auto slept = phase.sleptSoFar();
    const bool tailEnds = tails != quietTailsSeen;
    quietTailsSeen = tails;
    if (slept != sleptSeen)
    {
        if (! holdsSilence())
            clearHistory();
        skipSilence (slept - sleptSeen);
        sleptSeen = slept;
    }

    const bool clearsAfter = phase.inBlockCompletingQuietTail();
    if (tailEnds && ! clearsAfter && ! holdsSilence())
        clearHistory();

    countInput (block, used);
    convolve (block, used);

    if (clearsAfter && ! holdsSilence())
        clearHistory();
}

void PartitionedConvolutionEngine::convolve (const juce::dsp::AudioBlock<float>& block, int used) noexcept
{
    const auto total = (int) block.getNumSamples();

    // Two channels of one response whose first stages stand at the same sample of the same
    // block go through the block together (the usual case: they only part when a block
    // leaves one out; one left out for whole first blocks stands at the same sample again
    // but holds older blocks, and goes on alone).
    if (used == 2 && sharedResponse && ! firstStageDelayed
        && channels[0].positions.front() == channels[1].positions.front()
        && channels[0].stages.front().newest == channels[1].stages.front().newest)
    {
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        for (int done = 0; done < total;)
        {
            const int count = juce::jmin (total - done, firstBlockSize - channels[0].positions.front());
            const bool completes = channels[0].positions.front() + count == firstBlockSize;

            processChunk (channels[0], left + done, count, completes);
            processChunk (channels[1], right + done, count, completes);

            for (auto& channel : channels)
                advanceUnspreadStages (channel, count);
            sumAheadOfBoth();

            if (completes)
            {
                finishStepOfBoth();
                for (auto& channel : channels)
                    wrapUnspreadStages (channel);
            }

            for (auto& channel : channels)
                advanceSpreadStages (channel, count);

            done += count;
        }
        return;
    }

    for (int c = 0; c < used; ++c)
    {
        auto& channel = channels[(size_t) c];
        auto* samples = block.getChannelPointer ((size_t) c);

        for (int done = 0; done < total;)
        {
            auto& positions = channel.positions;
            const int count = juce::jmin (total - done, firstBlockSize - positions.front());
            const bool completes = positions.front() + count == firstBlockSize;

            processChunk (channel, samples + done, count, completes);
            advanceUnspreadStages (channel, count);
            sumAhead (channel);

            if (completes)
            {
                finishStep (channel);
                wrapUnspreadStages (channel);
            }

            advanceSpreadStages (channel, count);
            done += count;
        }
    }
}

//==============================================================================
CrossfadingConvolution::CrossfadingConvolution()
{
    crossfade.setCurrentAndTargetValue (0.0f);
}

CrossfadingConvolution::~CrossfadingConvolution() = default;

void CrossfadingConvolution::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    spec.numChannels = (juce::uint32) juce::jlimit (1, 2, (int) newSpec.numChannels);
    spec.maximumBlockSize = (juce::uint32) juce::jmax (1, (int) newSpec.maximumBlockSize);

    crossfade.reset (spec.sampleRate, crossfadeSeconds);
    crossfade.setCurrentAndTargetValue (0.0f);
    previousOutput.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    crossfadeGains.setSize (1, (int) spec.maximumBlockSize, false, true, false);

    // Nothing runs on the audio thread now: the engines in flight were made for the old
    // rate or block size and are dropped here.
    std::unique_ptr<Engine> stale;
    while (submitted.pop (stale))
        stale.reset();
    previous.reset();
    freeRetiredEngines();
}

std::unique_ptr<CrossfadingConvolution::Engine> CrossfadingConvolution::makeEngine (const juce::AudioBuffer<float>& response,
                                                                          juce::uint64 responseTag) const
{
    const int channels = (int) spec.numChannels;

    // JUCE's normalisation: 0.125 / sqrt (largest channel energy), unless next to silent.
    double largestEnergy = 0.0;
    if (response.getNumChannels() > 0 && ! response.hasBeenCleared())
        for (int c = 0; c < channels; ++c)
        {
            const float* x = response.getReadPointer (juce::jmin (c, response.getNumChannels() - 1));
            double energy = 0.0;
            for (int i = 0; i < response.getNumSamples(); ++i)
                energy += (double) x[i] * (double) x[i];
            largestEnergy = juce::jmax (largestEnergy, energy);
        }

    auto gain = largestEnergy < 1.0e-8 ? 1.0f : (float) (0.125 / std::sqrt (largestEnergy));

    if (spec.sampleRate != 44100.0)
        gain *= juce::Decibels::decibelsToGain (ConvolutionStage::rateCompensationFor (spec.sampleRate), -1000.0f);

    auto engine = std::make_unique<Engine> (response, channels, (int) spec.maximumBlockSize, gain, phase, 0, spec.sampleRate);
    engine->responseTag = responseTag;
    return engine;
}

void CrossfadingConvolution::install (std::unique_ptr<Engine> engine)
{
    current = std::move (engine);
    previous.reset();
    crossfade.setCurrentAndTargetValue (0.0f);
}

bool CrossfadingConvolution::reuseCurrentEngine (juce::uint64 responseTag)
{
    if (current == nullptr || responseTag == 0 || current->responseTag != responseTag
        || current->getNumChannels() != (int) spec.numChannels || current->getSampleRate() != spec.sampleRate
        || current->getWorkPhase() != phase
        || ! current->hasLayoutFor ((int) spec.maximumBlockSize, spec.sampleRate))
        return false;

    current->reset();
    previous.reset();
    crossfade.setCurrentAndTargetValue (0.0f);
    return true;
}

bool CrossfadingConvolution::submit (std::unique_ptr<Engine>& engine) noexcept
{
    return engine != nullptr && submitted.push (engine);
}

void CrossfadingConvolution::freeRetiredEngines()
{
    std::unique_ptr<Engine> done;
    while (retired.pop (done))
        done.reset();
}

void CrossfadingConvolution::takeSubmittedEngine() noexcept
{
    std::unique_ptr<Engine> fresh;
    if (! submitted.pop (fresh))
        return;

    previous = std::move (current);
    current = std::move (fresh);

    // The new engine starts from silence; the old one fades out over its tail.
    if (previous != nullptr)
    {
        crossfade.setCurrentAndTargetValue (1.0f);
        crossfade.setTargetValue (0.0f);
    }
}

void CrossfadingConvolution::retirePrevious() noexcept
{
    // Should the queue be full, the engine waits here (unused) until it has room.
    if (previous != nullptr)
        retired.push (previous);
}

void CrossfadingConvolution::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (previous != nullptr && ! crossfade.isSmoothing())
        retirePrevious();

    if (previous == nullptr)
        takeSubmittedEngine();

    if (current == nullptr)
    {
        block.clear();
        return;
    }

    if (previous != nullptr && crossfade.isSmoothing())
        forEachSubBlock (block, spec.maximumBlockSize,
                         [this] (const juce::dsp::AudioBlock<float>& b) { processWithCrossfade (b); });
    else
        current->process (block);
}

void CrossfadingConvolution::processWithCrossfade (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto n = (int) block.getNumSamples();
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) previousOutput.getNumChannels());

    auto* gains = crossfadeGains.getWritePointer (0);
    for (int i = 0; i < n; ++i)
        gains[i] = crossfade.getNextValue();

    auto old = juce::dsp::AudioBlock<float> (previousOutput).getSubBlock (0, (size_t) n).getSubsetChannelBlock (0, channels);
    old.copyFrom (block.getSubsetChannelBlock (0, channels));
    previous->process (old);
    current->process (block);

    for (size_t c = 0; c < channels; ++c)
    {
        auto* out = block.getChannelPointer (c);
        const auto* faded = old.getChannelPointer (c);
        for (int i = 0; i < n; ++i)
            out[i] = out[i] * (1.0f - gains[i]) + faded[i] * gains[i];
    }
}

void CrossfadingConvolution::reset() noexcept
{
    if (current != nullptr)
        current->reset();

    crossfade.setCurrentAndTargetValue (0.0f);
    retirePrevious();
}

//==============================================================================
juce::AudioBuffer<float> resampleResponse (const juce::AudioBuffer<float>& buffer, double sourceRate, double destinationRate)
{
    if (sourceRate == destinationRate || sourceRate <= 0.0 || destinationRate <= 0.0)
        return buffer;

    const auto ratio = sourceRate / destinationRate;
    juce::AudioBuffer<float> original = buffer;
    juce::MemoryAudioSource memorySource (original, false);
    juce::ResamplingAudioSource resampler (&memorySource, false, buffer.getNumChannels());

    const auto length = juce::roundToInt (juce::jmax (1.0, buffer.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (length, sourceRate);

    juce::AudioBuffer<float> result (buffer.getNumChannels(), length);
    resampler.getNextAudioBlock ({ &result, 0, result.getNumSamples() });
    return result;
}

void normaliseResponse (juce::AudioBuffer<float>& buffer)
{
    float largest = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        largest = juce::jmax (largest, std::accumulate (x, x + buffer.getNumSamples(), 0.0f,
                                                        [] (float sum, float v) { return sum + v * v; }));
    }

    if (largest >= 1.0e-8f)
        buffer.applyGain (0.125f / std::sqrt (largest));
}
