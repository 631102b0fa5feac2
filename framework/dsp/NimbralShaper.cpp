#include "framework/dsp/NimbralShaper.h"

#include <cstring>

namespace
{
// Four samples at a time for the inlined curve. Vector arithmetic rounds as the scalar
// arithmetic does, so the result is the same bits either way.
typedef float Lanes __attribute__ ((vector_size (16)));
constexpr size_t laneCount = 4;

inline Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeLanes (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

/** Runs fn (x, k) -> y over d[0..n): four at a time on Lanes when `vectorised` (k holds the
    four sample indices as floats), the remainder one at a time on floats. */
template <bool vectorised, typename Fn>
void forEachSample (float* d, size_t n, Fn&& fn) noexcept
{
    size_t k = 0;

    if constexpr (vectorised)
        for (; k + laneCount <= n; k += laneCount)
        {
            const auto f = (float) k;
            storeLanes (d + k, fn (loadLanes (d + k), Lanes { f, f + 1.0f, f + 2.0f, f + 3.0f }));
        }

    for (; k < n; ++k)
        d[k] = fn (d[k], (float) k);
}

template <bool vectorised, bool withPost, typename Shaper>
void shapeChannels (const juce::dsp::AudioBlock<float>& block, Shaper&& shape, BlockGain pre, BlockGain post) noexcept
{
    const auto n = block.getNumSamples();

    if (n == 0)
        return;

    const auto preStep = (pre.to - pre.from) / (float) n;
    const auto postStep = (post.to - post.from) / (float) n;
    const auto preRamps = pre.to != pre.from;
    const auto postRamps = post.to != post.from;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* d = block.getChannelPointer (ch);

        if (! preRamps && (! withPost || ! postRamps))
        {
            const auto g = pre.from, m = post.from;

            forEachSample<vectorised> (d, n, [&] (auto x, auto) noexcept
            {
                auto y = shape (x * g);

                if constexpr (withPost)
                    y *= m;

                return y;
            });
        }
        else
        {
            // Indices below 2^24 are exact as floats, so every lane's gain is the scalar one.
            forEachSample<vectorised> (d, n, [&] (auto x, auto fk) noexcept
            {
                auto y = shape (x * (pre.from + fk * preStep));

                if constexpr (withPost)
                    y *= post.from + fk * postStep;

                return y;
            });
        }
    }
}

template <bool vectorised, typename Shaper>
void shapeWith (const juce::dsp::AudioBlock<float>& block, Shaper&& shape, BlockGain pre, const BlockGain* post) noexcept
{
    if (post != nullptr)
        shapeChannels<vectorised, true> (block, shape, pre, *post);
    else
        shapeChannels<vectorised, false> (block, shape, pre, pre);
}
}

void shapeBlock (const juce::dsp::AudioBlock<float>& block, float (*shaper) (float),
                 BlockGain preGain, const BlockGain* postGain) noexcept
{
    if (shaper == nullptr || shaper == &asymmetricSoftClip)
        shapeWith<true> (block, [] (auto x) noexcept { return asymmetricSoftClipCurve (x); }, preGain, postGain);
    else
        shapeWith<false> (block, shaper, preGain, postGain);
}
