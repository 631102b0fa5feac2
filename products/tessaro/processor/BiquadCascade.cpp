#include "products/tessaro/processor/BiquadCascade.h"

namespace tessaro
{
namespace
{
constexpr int maximumFilters = 8;

template <int Count, int Channels>
void run (const juce::dsp::AudioBlock<float>& block, const float (&c)[maximumFilters][5], float (&s)[maximumFilters][2][2]) noexcept
{
    const auto n = block.getNumSamples();
    float* x[2] = { block.getChannelPointer (0), Channels > 1 ? block.getChannelPointer (1) : nullptr };

    float s1[Count][Channels], s2[Count][Channels];
    for (int k = 0; k < Count; ++k)
        for (int ch = 0; ch < Channels; ++ch)
        {
            s1[k][ch] = s[k][ch][0];
            s2[k][ch] = s[k][ch][1];
        }

    for (size_t i = 0; i < n; ++i)
    {
        float v[Channels];
        for (int ch = 0; ch < Channels; ++ch)
            v[ch] = x[ch][i];

        for (int k = 0; k < Count; ++k)
            for (int ch = 0; ch < Channels; ++ch)
            {
                const float in = v[ch];
                const float out = c[k][0] * in + s1[k][ch];
                s1[k][ch] = c[k][1] * in - c[k][3] * out + s2[k][ch];
                s2[k][ch] = c[k][2] * in - c[k][4] * out;
                v[ch] = out;
            }

        for (int ch = 0; ch < Channels; ++ch)
            x[ch][i] = v[ch];
    }

    for (int k = 0; k < Count; ++k)
        for (int ch = 0; ch < Channels; ++ch)
        {
            s[k][ch][0] = s1[k][ch];
            s[k][ch][1] = s2[k][ch];
        }
}

template <int Channels>
void dispatch (int count, const juce::dsp::AudioBlock<float>& block, const float (&c)[maximumFilters][5],
               float (&s)[maximumFilters][2][2]) noexcept
{
    switch (count)
    {
        case 1: run<1, Channels> (block, c, s); break;
        case 2: run<2, Channels> (block, c, s); break;
        case 3: run<3, Channels> (block, c, s); break;
        case 4: run<4, Channels> (block, c, s); break;
        case 5: run<5, Channels> (block, c, s); break;
        case 6: run<6, Channels> (block, c, s); break;
        case 7: run<7, Channels> (block, c, s); break;
        case 8: run<8, Channels> (block, c, s); break;
        default: break;
    }
}
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, Biquad* const* filters, int count) noexcept
{
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    count = juce::jmin (count, maximumFilters);
    if (channels == 0 || count <= 0 || block.getNumSamples() == 0)
        return;

    float c[maximumFilters][5];
    float s[maximumFilters][2][2];
    for (int k = 0; k < count; ++k)
    {
        const auto* design = filters[k]->bank.state.get();
        if (design != nullptr && design->coefficients.size() == 5)
            std::copy (design->coefficients.begin(), design->coefficients.end(), c[k]);
        else
        {
            // No second-order design: a unit pass.
            const float unit[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
            std::copy (unit, unit + 5, c[k]);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 2; ++j)
                s[k][ch][j] = filters[k]->state[ch][j];
    }

    if (channels > 1)
        dispatch<2> (count, block, c, s);
    else
        dispatch<1> (count, block, c, s);

    for (int k = 0; k < count; ++k)
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < 2; ++j)
                filters[k]->state[ch][j] = s[k][ch][j];
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, std::initializer_list<Biquad*> filters) noexcept
{
    processBiquads (block, filters.begin(), (int) filters.size());
}
}
