#include "framework/dsp/NimbralShaper.h"

namespace
{
template <bool withPost, typename Shaper>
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

            for (size_t k = 0; k < n; ++k)
            {
                auto y = shape (d[k] * g);

                if constexpr (withPost)
                    y *= m;

                d[k] = y;
            }
        }
        else
        {
            for (size_t k = 0; k < n; ++k)
            {
                const auto fk = (float) k;
                auto y = shape (d[k] * (pre.from + fk * preStep));

                if constexpr (withPost)
                    y *= post.from + fk * postStep;

                d[k] = y;
            }
        }
    }
}

template <typename Shaper>
void shapeWith (const juce::dsp::AudioBlock<float>& block, Shaper&& shape, BlockGain pre, const BlockGain* post) noexcept
{
    if (post != nullptr)
        shapeChannels<true> (block, shape, pre, *post);
    else
        shapeChannels<false> (block, shape, pre, pre);
}
}

void shapeBlock (const juce::dsp::AudioBlock<float>& block, float (*shaper) (float),
                 BlockGain preGain, const BlockGain* postGain) noexcept
{
    if (shaper == nullptr || shaper == &asymmetricSoftClip)
        shapeWith (block, [] (float x) noexcept { return asymmetricSoftClip (x); }, preGain, postGain);
    else
        shapeWith (block, shaper, preGain, postGain);
}
