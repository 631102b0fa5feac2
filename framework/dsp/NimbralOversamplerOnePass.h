#pragma once

// The one-pass form of NimbralOversampler (up, shape, down with no oversampled buffer
// between): include this where `processShaped` is called. Its templates are inlined into
// the caller with the shaper, so each shaper gets its own loops.

#include "framework/dsp/NimbralOversampler.h"

#include <tuple>
#include <type_traits>
#include <utility>

// A lambda that must be inlined into the one-pass loops; the compilers want the attribute on
// either side of noexcept.
#if defined (__clang__)
 #define NIMBRAL_INLINED_LAMBDA __attribute__ ((always_inline)) noexcept
#else
 #define NIMBRAL_INLINED_LAMBDA noexcept __attribute__ ((always_inline))
#endif

namespace nimbral_oversampling
{
// JUCE's per-stage design for maximum quality: stage n (0 = the one at the host rate) has
// transition widths 0.10 / 0.12 (halved for stage 0) and stop bands -90 / -75 dB, 10 dB
// less strict for every further stage.
constexpr float transitionUp = 0.10f, transitionDown = 0.12f;
constexpr float stopBandUp = -90.0f, stopBandDown = -75.0f, stopBandStep = 10.0f;

constexpr int maxCoefficients = 16;

/** The allpass coefficients of one polyphase half-band filter: the direct path first, then
    the delayed path without its leading delay, as JUCE stores them. */
struct AllpassChain
{
    std::array<float, maxCoefficients> c {};
    int total = 0, direct = 0;

    AllpassChain (float transitionWidth, float stopBandDecibels)
    {
        auto design = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopBandDecibels);

        for (int i = 0; i < design.directPath.size() && total < maxCoefficients; ++i)
            c[(size_t) total++] = design.directPath.getObjectPointer (i)->coefficients[0];

        for (int i = 1; i < design.delayedPath.size() && total < maxCoefficients; ++i)
            c[(size_t) total++] = design.delayedPath.getObjectPointer (i)->coefficients[0];

        direct = total - total / 2;
    }
};

// Four filter lanes in one vector register: { direct path of channel 0, of channel 1,
// delayed path of channel 0, of channel 1 }. Vector multiplies and adds round exactly as
// the scalar ones do (no fused multiply-add is asked for), so every lane gives the same
// bits as JUCE's one-channel-at-a-time filters.
typedef float Lanes __attribute__ ((vector_size (16)));

constexpr int maxSteps = maxCoefficients / 2;

// One first-order allpass section on all four lanes, exactly as JUCE computes it.
inline Lanes allpass (Lanes alpha, Lanes& v, Lanes x) noexcept
{
    const Lanes y = alpha * x + v;
    v = x - alpha * y;
    return y;
}

/** One polyphase half-band filter laid out for the lanes: step k runs direct section k and
    delayed section k side by side. When the design's count is odd the direct path has one
    section more, which runs as a last step on the direct lanes alone. */
struct LaneChain
{
    std::array<Lanes, maxSteps + 1> alpha {}, state {};
    int steps = 0;           // sections both paths have
    bool extraStep = false;  // the direct path's last section

    explicit LaneChain (const AllpassChain& chain)
        : steps (chain.total - chain.direct), extraStep (chain.direct > chain.total - chain.direct)
    {
        for (int k = 0; k < steps; ++k)
        {
            const auto d = chain.c[(size_t) k], l = chain.c[(size_t) (chain.direct + k)];
            alpha[(size_t) k] = Lanes { d, d, l, l };
        }

        if (extraStep)
        {
            const auto d = chain.c[(size_t) (chain.direct - 1)];
            alpha[(size_t) steps] = Lanes { d, d, 0.0f, 0.0f };
        }
    }

    void reset() noexcept  { state.fill (Lanes {}); }

    // As JUCE does after every block (its snap-to-zero option is on by default), keeping
    // the results the same and the states free of denormals.
    void snapStatesToZero() noexcept
    {
        for (auto& s : state)
            for (int lane = 0; lane < 4; ++lane)
            {
                auto v = s[lane];
                juce::dsp::util::snapToZero (v);
                s[lane] = v;
            }
    }
};

/** The chain with its section count fixed at compile time, so its states stay in registers
    for the length of a block; they go back to the chain when it ends. */
template <int Steps, bool Extra>
struct FixedChain
{
    static constexpr int used = Steps + (Extra ? 1 : 0);
    Lanes alpha[used > 0 ? used : 1], state[used > 0 ? used : 1];
    LaneChain& source;

    explicit FixedChain (LaneChain& c) noexcept : source (c)
    {
        for (int k = 0; k < used; ++k)
        {
            alpha[k] = c.alpha[(size_t) k];
            state[k] = c.state[(size_t) k];
        }
    }

    ~FixedChain()
    {
        for (int k = 0; k < used; ++k)
            source.state[(size_t) k] = state[k];
    }

    Lanes run (Lanes x) noexcept
    {
        for (int k = 0; k < Steps; ++k)
            x = allpass (alpha[k], state[k], x);

        if constexpr (Extra)
        {
            const auto y = allpass (alpha[Steps], state[Steps], x);
            x = Lanes { y[0], y[1], x[2], x[3] };
        }

        return x;
    }
};

/** Calls fn (FixedChain<steps, extra>&) for the chain's shape. */
template <int Steps = 0, typename Fn>
void withFixedChain (LaneChain& chain, Fn&& fn) noexcept
{
    if constexpr (Steps > maxSteps)
    {
        jassertfalse;
    }
    else if (chain.steps == Steps)
    {
        if (chain.extraStep)
        {
            FixedChain<Steps, true> fixed (chain);
            fn (fixed);
        }
        else
        {
            FixedChain<Steps, false> fixed (chain);
            fn (fixed);
        }
    }
    else
    {
        withFixedChain<Steps + 1> (chain, std::forward<Fn> (fn));
    }
}

/** The section counts of one chain, known at compile time. */
template <int Steps, bool Extra>
struct ChainShape
{
    static constexpr int steps = Steps;
    static constexpr bool extra = Extra;
};

template <typename... Shapes>
struct ShapeList
{
    static constexpr size_t size = sizeof... (Shapes);

    static bool matches (const LaneChain* const* chains) noexcept
    {
        size_t k = 0;
        return ((chains[k]->steps == Shapes::steps && chains[k++]->extraStep == Shapes::extra) && ...);
    }
};

// Every stage of a cascade in one pass over the host samples: each recursion still waits
// on itself, but the stages' recursions are independent, so the processor overlaps them
// instead of running one stage's whole block after the other's. The arithmetic of each
// stage is exactly that of its own pass, so the results are the same to the bit.

/** Level K of the way up: 2^K inputs per channel in, 2^(K+1) out. */
template <size_t K, size_t Levels, typename Chains>
inline void fusedUpLevel (Chains& chains, const float* x0, const float* x1, float* out0, float* out1) noexcept
{
    constexpr size_t count = size_t (1) << K;
    constexpr bool last = K + 1 == Levels;
    auto& chain = std::get<K> (chains);

    // The last level writes the output; the others hand their samples to the next.
    float y0[last ? 1 : 2 * count], y1[last ? 1 : 2 * count];
    float* const d0 = last ? out0 : y0;
    float* const d1 = last ? out1 : y1;

    for (size_t j = 0; j < count; ++j)
    {
        const auto y = chain.run (Lanes { x0[j], x1[j], x0[j], x1[j] });
        d0[2 * j] = y[0];
        d0[2 * j + 1] = y[2];
        d1[2 * j] = y[1];
        d1[2 * j + 1] = y[3];
    }

    if constexpr (! last)
        fusedUpLevel<K + 1, Levels> (chains, y0, y1, out0, out1);
}

/** Level K of the way down from 2^K input lanes { channel 0 even, channel 1 even, channel 0
    odd, channel 1 odd } (lanesAt (j) gives run j's), 2^K outputs per channel, then the
    levels below; `delays` holds each level's delayed-path sample of both channels. */
template <size_t K, typename Chains, typename Delays, typename LanesAt>
inline void downLevelFrom (Chains& chains, Delays& delays, LanesAt&& lanesAt, float* out0, float* out1) noexcept;

/** Level K of the way down: 2^(K+1) inputs per channel in, 2^K out. */
template <size_t K, typename Chains, typename Delays>
inline void fusedDownLevel (Chains& chains, Delays& delays, const float* x0, const float* x1, float* out0, float* out1) noexcept
{
    downLevelFrom<K> (chains, delays, [x0, x1] (size_t j) noexcept
    {
        return Lanes { x0[2 * j], x1[2 * j], x0[2 * j + 1], x1[2 * j + 1] };
    }, out0, out1);
}

template <size_t K, typename Chains, typename Delays, typename LanesAt>
inline void downLevelFrom (Chains& chains, Delays& delays, LanesAt&& lanesAt, float* out0, float* out1) noexcept
{
    constexpr size_t count = size_t (1) << K;
    auto& chain = std::get<K> (chains);
    auto& d = delays[K];
    float y0[count], y1[count];

    for (size_t j = 0; j < count; ++j)
    {
        const auto y = chain.run (lanesAt (j));
        y0[j] = (d[0] + y[0]) * 0.5f;
        d[0] = y[2];
        y1[j] = (d[1] + y[1]) * 0.5f;
        d[1] = y[3];
    }

    if constexpr (K == 0)
    {
        *out0 = y0[0];
        *out1 = y1[0];
    }
    else
    {
        fusedDownLevel<K - 1> (chains, delays, y0, y1, out0, out1);
    }
}

// The way up, the shaper and the way down in one pass: the top level's output lanes
// { channel 0 even, channel 1 even, channel 0 odd, channel 1 odd } are already the layout
// the way down reads, so they go from one chain to the other without a buffer between.

/** Level K of the way up, as fusedUpLevel, but the top level hands its lanes back as they
    come out of the chain. */
template <size_t K, size_t Levels, typename Chains>
inline void roundTripUpLevel (Chains& chains, const float* x0, const float* x1, Lanes* top) noexcept
{
    constexpr size_t count = size_t (1) << K;
    auto& chain = std::get<K> (chains);

    if constexpr (K + 1 == Levels)
    {
        for (size_t j = 0; j < count; ++j)
            top[j] = chain.run (Lanes { x0[j], x1[j], x0[j], x1[j] });
    }
    else
    {
        float y0[2 * count], y1[2 * count];

        for (size_t j = 0; j < count; ++j)
        {
            const auto y = chain.run (Lanes { x0[j], x1[j], x0[j], x1[j] });
            y0[2 * j] = y[0];
            y0[2 * j + 1] = y[2];
            y1[2 * j] = y[1];
            y1[2 * j + 1] = y[3];
        }

        roundTripUpLevel<K + 1, Levels> (chains, y0, y1, top);
    }
}

/** The top level of the way down, from the lanes the way up handed back, then the levels
    below it. */
template <size_t Levels, typename Chains, typename Delays>
inline void roundTripDownTop (Chains& chains, Delays& delays, const Lanes* top, float* out0, float* out1) noexcept
{
    downLevelFrom<Levels - 1> (chains, delays, [top] (size_t j) noexcept { return top[j]; }, out0, out1);
}

// The round trip on eight lanes where the processor has them (AVX, checked at run time):
// each level's way up (lanes 0-3) and way down (lanes 4-7) share one register, so one
// section step serves both. The way down of level k then runs Levels - k host samples behind
// the way up, on what the level above gave it one sample earlier; the first and last
// Levels samples of a block run with the idle half's states put back, so every recursion
// sees exactly the samples, in exactly the order, of the four-lane passes.
#if defined (__clang__)
 // Clang compiles these as plain vector code (it has no target pragma): the same arithmetic.
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wpsabi"
#else
 #pragma GCC push_options
 #pragma GCC target ("avx")
#endif

typedef float WideLanes __attribute__ ((vector_size (32)));

inline WideLanes joinLanes (Lanes low, Lanes high) noexcept
{
    return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

inline Lanes lowerLanes (WideLanes v) noexcept  { return __builtin_shufflevector (v, v, 0, 1, 2, 3); }
inline Lanes upperLanes (WideLanes v) noexcept  { return __builtin_shufflevector (v, v, 4, 5, 6, 7); }

/** One level's up and down chains side by side; a section one of them lacks passes its
    lanes through unchanged, as FixedChain's last direct-only step does. */
template <typename Up, typename Down>
struct WideLevel
{
    static constexpr int upUsed = Up::steps + (Up::extra ? 1 : 0);
    static constexpr int downUsed = Down::steps + (Down::extra ? 1 : 0);
    static constexpr int rounds = upUsed > downUsed ? upUsed : downUsed;

    WideLanes alpha[rounds], state[rounds];
    LaneChain& up;
    LaneChain& down;

    WideLevel (LaneChain& u, LaneChain& d) noexcept : up (u), down (d)
    {
        for (int r = 0; r < rounds; ++r)
        {
            const auto k = (size_t) r;
            alpha[r] = joinLanes (r < upUsed ? u.alpha[k] : Lanes {}, r < downUsed ? d.alpha[k] : Lanes {});
            state[r] = joinLanes (r < upUsed ? u.state[k] : Lanes {}, r < downUsed ? d.state[k] : Lanes {});
        }
    }

    ~WideLevel()
    {
        for (int r = 0; r < rounds; ++r)
        {
            if (r < upUsed)
                up.state[(size_t) r] = lowerLanes (state[r]);
            if (r < downUsed)
                down.state[(size_t) r] = upperLanes (state[r]);
        }
    }

    // Lane i of the result is lane i of y where section r exists for that lane's path,
    // otherwise lane i of x.
    static constexpr int pick (int r, int lane) noexcept
    {
        const auto isDown = lane >= 4;
        const auto delayed = (lane & 2) != 0;
        const auto& steps = isDown ? Down::steps : Up::steps;
        const auto used = isDown ? downUsed : upUsed;
        return (r < (delayed ? steps : used)) ? lane : lane + 8;
    }

    template <int R = 0>
    inline WideLanes runFrom (WideLanes x) noexcept
    {
        if constexpr (R == rounds)
        {
            return x;
        }
        else
        {
            const WideLanes y = alpha[R] * x + state[R];
            state[R] = x - alpha[R] * y;
            const auto next = __builtin_shufflevector (y, x, pick (R, 0), pick (R, 1), pick (R, 2), pick (R, 3),
                                                       pick (R, 4), pick (R, 5), pick (R, 6), pick (R, 7));
            return runFrom<R + 1> (next);
        }
    }

    inline WideLanes run (WideLanes x) noexcept  { return runFrom (x); }

    /** Puts back the states of the halves that were idle since `saved` was taken. */
    inline void keepIdle (const WideLanes* saved, bool upIdle, bool downIdle) noexcept
    {
        for (int r = 0; r < rounds; ++r)
            state[r] = joinLanes (upIdle ? lowerLanes (saved[r]) : lowerLanes (state[r]),
                                  downIdle ? upperLanes (saved[r]) : upperLanes (state[r]));
    }
};

template <typename UpList, typename DownList, typename Indices>
struct WideRoundTrip;

template <typename... Ups, typename... Downs, size_t... I>
struct WideRoundTrip<ShapeList<Ups...>, ShapeList<Downs...>, std::index_sequence<I...>>
{
    static constexpr size_t levels = sizeof... (I);
    static constexpr size_t topRuns = size_t (1) << (levels - 1);

    using Levels = std::tuple<WideLevel<Ups, Downs>...>;

    /** What one iteration hands the next: the shaped top lanes and each level's way-down
        output (level 0's goes to the block). */
    struct Pipe
    {
        Lanes top[topRuns] {};
        Lanes down[levels][topRuns] {};   // channel 0 and 1 in lanes 0 and 1
        Lanes delays[levels] {};          // the same
    };

    /** Level K of iteration i; `in` holds its up inputs as { channel 0, channel 1, channel 0,
        channel 1 }, one per run. Values move between levels in lanes only, as they would
        through memory. */
    template <size_t K, bool Masked, typename Shape>
    static inline void level (Levels& chains, Pipe& p, size_t i, const Lanes* in,
                              bool upIdle, size_t n, float* out0, float* out1, Shape& shape) noexcept
    {
        constexpr size_t count = size_t (1) << K;
        constexpr bool top = K + 1 == levels;
        auto& chain = std::get<K> (chains);
        using Chain = std::remove_reference_t<decltype (chain)>;

        // The way down of this level holds sample i - (levels - K).
        const auto lag = levels - K;
        const auto downIdle = Masked && (i < lag || i >= n + lag);

        WideLanes saved[Chain::rounds];
        const auto savedDelays = p.delays[K];
        if constexpr (Masked)
            for (int r = 0; r < Chain::rounds; ++r)
                saved[r] = chain.state[r];

        Lanes next[top ? 1 : 2 * count], shapedNext[top ? count : 1];
        auto d = p.delays[K];

        for (size_t j = 0; j < count; ++j)
        {
            Lanes w;
            if constexpr (top)
                w = p.top[j];
            else
                w = __builtin_shufflevector (p.down[K + 1][2 * j], p.down[K + 1][2 * j + 1], 0, 1, 4, 5);

            const auto y = chain.run (joinLanes (in[j], w));
            const auto up = lowerLanes (y), down = upperLanes (y);

            if constexpr (top)
            {
                shapedNext[j] = up;
            }
            else
            {
                next[2 * j] = __builtin_shufflevector (up, up, 0, 1, 0, 1);
                next[2 * j + 1] = __builtin_shufflevector (up, up, 2, 3, 2, 3);
            }

            const Lanes o = (d + down) * 0.5f;
            d = __builtin_shufflevector (down, down, 2, 3, 2, 3);

            if constexpr (K == 0)
            {
                if (! downIdle)
                {
                    out0[i - lag] = o[0];
                    out1[i - lag] = o[1];
                }
            }
            else
            {
                p.down[K][j] = o;
            }
        }

        p.delays[K] = d;

        // The top level's way up is shaped two runs at a time, for the way down of the next
        // iteration.
        if constexpr (top)
            for (size_t j = 0; j < count; j += 2)
            {
                const auto f = (float) ((i << levels) + 2 * j);
                const WideLanes fk { f, f, f + 1.0f, f + 1.0f, f + 2.0f, f + 2.0f, f + 3.0f, f + 3.0f };
                auto shaped = joinLanes (shapedNext[j], shapedNext[j + 1]);
                shape (shaped, fk);
                p.top[j] = lowerLanes (shaped);
                p.top[j + 1] = upperLanes (shaped);
            }

        if constexpr (Masked)
        {
            chain.keepIdle (saved, upIdle, downIdle);
            if (downIdle)
                p.delays[K] = savedDelays;
        }

        if constexpr (! top)
            level<K + 1, Masked> (chains, p, i, next, upIdle, n, out0, out1, shape);
    }

    template <typename Shape>
    static void run (LaneChain* const* upChains, LaneChain* const* downChains, float* const* delays,
                     const float* in0, const float* in1, float* out0, float* out1, size_t n, Shape& shape) noexcept
    {
        Levels chains { WideLevel<Ups, Downs> (*upChains[I], *downChains[I])... };
        Pipe p;

        for (size_t k = 0; k < levels; ++k)
            p.delays[k] = Lanes { delays[k][0], delays[k][1], 0.0f, 0.0f };

        // Inlined so the level states stay in registers across the samples of the block.
        const auto step = [&] (auto masked, size_t i) NIMBRAL_INLINED_LAMBDA
        {
            const auto upIdle = i >= n;
            const float x0 = upIdle ? 0.0f : in0[i], x1 = upIdle ? 0.0f : in1[i];
            const Lanes x { x0, x1, x0, x1 };
            level<0, decltype (masked)::value> (chains, p, i, &x, upIdle, n, out0, out1, shape);
        };

        const auto full = n > levels ? n : levels;
        size_t i = 0;
        for (; i < levels; ++i)
            step (std::true_type {}, i);
        for (; i < full; ++i)
            step (std::false_type {}, i);
        for (; i < n + levels; ++i)
            step (std::true_type {}, i);

        for (size_t k = 0; k < levels; ++k)
        {
            delays[k][0] = p.delays[k][0];
            delays[k][1] = p.delays[k][1];
        }
    }
};

#if defined (__clang__)
 #pragma clang diagnostic pop
#else
 #pragma GCC pop_options
#endif

template <typename UpList, typename DownList, typename Indices>
struct FusedRoundTrip;

/** The round trip for one pair of shape lists (stage 0 first). */
template <typename... Ups, typename... Downs, size_t... I>
struct FusedRoundTrip<ShapeList<Ups...>, ShapeList<Downs...>, std::index_sequence<I...>>
{
    static constexpr size_t levels = sizeof... (I);
    static constexpr size_t topRuns = size_t (1) << (levels - 1);

    /** shape (lanes, indices) shapes the lanes in place; the indices are the lanes' oversampled ones. */
    template <typename Shape>
    static void run (LaneChain* const* upChains, LaneChain* const* downChains, float* const* delays,
                     const float* in0, const float* in1, float* out0, float* out1, size_t n, Shape&& shape) noexcept
    {
        std::tuple<FixedChain<Ups::steps, Ups::extra>...> ups { *upChains[I]... };
        std::tuple<FixedChain<Downs::steps, Downs::extra>...> downs { *downChains[I]... };
        std::array<std::array<float, 2>, levels> d;

        for (size_t k = 0; k < levels; ++k)
            d[k] = { delays[k][0], delays[k][1] };

        for (size_t i = 0; i < n; ++i)
        {
            Lanes top[topRuns];
            roundTripUpLevel<0, levels> (ups, in0 + i, in1 + i, top);

            for (size_t j = 0; j < topRuns; ++j)
            {
                const auto f = (float) ((i << levels) + 2 * j);
                const Lanes fk { f, f, f + 1.0f, f + 1.0f };
                shape (top[j], fk);
            }

            roundTripDownTop<levels> (downs, d, top, out0 + i, out1 + i);
        }

        for (size_t k = 0; k < levels; ++k)
        {
            delays[k][0] = d[k][0];
            delays[k][1] = d[k][1];
        }
    }

    /** shapeBlock's arithmetic with asymmetricSoftClip, on n host samples. */
};

using UpShapes4 = ShapeList<ChainShape<3, true>, ChainShape<2, true>, ChainShape<2, false>, ChainShape<2, false>>;
using DownShapes4 = ShapeList<ChainShape<3, false>, ChainShape<2, false>, ChainShape<1, true>, ChainShape<1, true>>;
using UpShapes3 = ShapeList<ChainShape<3, true>, ChainShape<2, true>, ChainShape<2, false>>;
using DownShapes3 = ShapeList<ChainShape<3, false>, ChainShape<2, false>, ChainShape<1, true>>;
using UpShapes2 = ShapeList<ChainShape<3, true>, ChainShape<2, true>>;
using DownShapes2 = ShapeList<ChainShape<3, false>, ChainShape<2, false>>;


template <typename Up, typename Down>
using RoundTripFor = FusedRoundTrip<Up, Down, std::make_index_sequence<Up::size>>;

/** What one round trip works on: each level's chains and delayed-path samples (stage 0
    first), both channels' host samples in and out, and whether eight lanes may be used. */
struct RoundTripArgs
{
    std::array<LaneChain*, 4> ups {}, downs {};
    std::array<float*, 4> delays {};
    const float* in0 = nullptr;
    const float* in1 = nullptr;
    float* out0 = nullptr;
    float* out1 = nullptr;
    size_t n = 0, levels = 0;
    bool wide = false;
};

template <typename Up, typename Down, typename Shape>
inline void roundTrip (const RoundTripArgs& a, Shape& shape) noexcept
{
    using Trip = RoundTripFor<Up, Down>;
    if (a.wide)
        WideRoundTrip<Up, Down, std::make_index_sequence<Up::size>>::run (a.ups.data(), a.downs.data(), a.delays.data(),
                                                                          a.in0, a.in1, a.out0, a.out1, a.n, shape);
    else
        Trip::run (a.ups.data(), a.downs.data(), a.delays.data(), a.in0, a.in1, a.out0, a.out1, a.n, shape);
}
}

template <typename Shape>
bool NimbralOversampler::processShaped (juce::dsp::AudioBlock<float>& block, Shape&& shape) noexcept
{
    namespace os = nimbral_oversampling;
    os::RoundTripArgs args;
    if (! beginRoundTrip (block, args))
        return false;

    switch (args.levels)
    {
        case 2: os::roundTrip<os::UpShapes2, os::DownShapes2> (args, shape); break;
        case 3: os::roundTrip<os::UpShapes3, os::DownShapes3> (args, shape); break;
        case 4: os::roundTrip<os::UpShapes4, os::DownShapes4> (args, shape); break;
        default: jassertfalse; break;
    }

    endRoundTrip();
    return true;
}
