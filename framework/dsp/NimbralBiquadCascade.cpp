#include "framework/dsp/NimbralBiquadCascade.h"

#include <algorithm>

namespace
{
constexpr int maximumFilters = 8;

template <size_t Count>
void runChain (const juce::dsp::AudioBlock<float>& block, size_t channels, const BiquadSectionCoefficients* c,
               std::array<BiquadSectionState, maximumFilters>* s) noexcept
{
    const auto n = block.getNumSamples();

    if (channels > 1)
        biquad_detail::runStereo<Count> (block.getChannelPointer (0), block.getChannelPointer (1), n, c,
                                         s[0].data(), s[1].data());
    else
        biquad_detail::runMono<Count> (block.getChannelPointer (0), n, c, s[0].data());
}
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, Biquad* const* filters, int count) noexcept
{
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    count = juce::jmin (count, maximumFilters);
    if (channels == 0 || count <= 0 || block.getNumSamples() == 0)
        return;

    BiquadSectionCoefficients c[maximumFilters];
    std::array<BiquadSectionState, maximumFilters> s[2];
    for (int k = 0; k < count; ++k)
    {
        const auto* design = filters[k]->bank.state.get();
        if (design != nullptr && design->coefficients.size() == 5)
            std::copy (design->coefficients.begin(), design->coefficients.end(), c[k].begin());
        else
            c[k] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };   // no second-order design: a unit pass

        for (size_t ch = 0; ch < 2; ++ch)
            s[ch][(size_t) k] = filters[k]->state[ch];
    }

    switch (count)
    {
        case 1: runChain<1> (block, channels, c, s); break;
        case 2: runChain<2> (block, channels, c, s); break;
        case 3: runChain<3> (block, channels, c, s); break;
        case 4: runChain<4> (block, channels, c, s); break;
        case 5: runChain<5> (block, channels, c, s); break;
        case 6: runChain<6> (block, channels, c, s); break;
        case 7: runChain<7> (block, channels, c, s); break;
        default: runChain<8> (block, channels, c, s); break;
    }

    for (int k = 0; k < count; ++k)
        for (size_t ch = 0; ch < 2; ++ch)
            filters[k]->state[ch] = s[ch][(size_t) k];
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, std::initializer_list<Biquad*> filters) noexcept
{
    processBiquads (block, filters.begin(), (int) filters.size());
}
