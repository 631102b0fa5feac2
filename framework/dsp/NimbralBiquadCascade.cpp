/*
 * Runs a chain of second-order filters over a block in one pass, for chains whose length is known
 * only at run time. processBiquads gathers each filter's design and states into contiguous local
 * arrays, runSections picks the template built for that length, and the states are then copied
 * back to the filters. The filters thus carry the signal's history from block to block, and their
 * order in the list is the order of processing.
 */
#include "framework/dsp/NimbralBiquadCascade.h"

#include <algorithm>

// A count above eight lands in the default case and runs eight sections. Both state arrays need
// count entries, though rightState is not touched when right is null.
void biquad_detail::runSections (float* left, float* right, size_t n, const BiquadSectionCoefficients* c,
                                 BiquadSectionState* leftState, BiquadSectionState* rightState, size_t count) noexcept
{
    // Raising the limit without adding cases would cut longer chains to eight sections, so the
    // build stops instead.
    static_assert (maxChainSections == 8, "one case per chain length");

    if (right != nullptr)
    {
        switch (count)
        {
            // Leaves the samples as they are; runStereo<0> would not compile.
            case 0: break;
            case 1: runStereo<1> (left, right, n, c, leftState, rightState); break;
            case 2: runStereo<2> (left, right, n, c, leftState, rightState); break;
            case 3: runStereo<3> (left, right, n, c, leftState, rightState); break;
            case 4: runStereo<4> (left, right, n, c, leftState, rightState); break;
            case 5: runStereo<5> (left, right, n, c, leftState, rightState); break;
            case 6: runStereo<6> (left, right, n, c, leftState, rightState); break;
            case 7: runStereo<7> (left, right, n, c, leftState, rightState); break;
            default: runStereo<8> (left, right, n, c, leftState, rightState); break;
        }
        return;
    }

    switch (count)
    {
        case 0: break;
        case 1: runMono<1> (left, n, c, leftState); break;
        case 2: runMono<2> (left, n, c, leftState); break;
        case 3: runMono<3> (left, n, c, leftState); break;
        case 4: runMono<4> (left, n, c, leftState); break;
        case 5: runMono<5> (left, n, c, leftState); break;
        case 6: runMono<6> (left, n, c, leftState); break;
        case 7: runMono<7> (left, n, c, leftState); break;
        default: runMono<8> (left, n, c, leftState); break;
    }
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, Biquad* const* filters, int count) noexcept
{
    constexpr auto maximumFilters = (int) biquad_detail::maxChainSections;
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
    // A list of ten filters runs its first eight. The test below also catches a negative count
    // before it is cast to size_t.
    count = juce::jmin (count, maximumFilters);
    if (channels == 0 || count <= 0 || block.getNumSamples() == 0)
        return;

    BiquadSectionCoefficients c[maximumFilters];
    std::array<BiquadSectionState, maximumFilters> s[2];
    for (int k = 0; k < count; ++k)
    {
        // Five values mean b0, b1, b2, a1, a2; a first-order design holds three and is passed
        // over. In a unit pass, states left from an earlier design still drain into the next two
        // samples, after which output equals input.
        const auto* design = filters[k]->bank.state.get();
        if (design != nullptr && design->coefficients.size() == 5)
            std::copy (design->coefficients.begin(), design->coefficients.end(), c[k].begin());
        else
            c[k] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };   // no second-order design: a unit pass

        // Both channels are copied even for a mono block, so the unused right states return
        // unchanged.
        for (size_t ch = 0; ch < 2; ++ch)
            s[ch][(size_t) k] = filters[k]->state[ch];
    }

    biquad_detail::runSections (block.getChannelPointer (0), channels > 1 ? block.getChannelPointer (1) : nullptr,
                                block.getNumSamples(), c, s[0].data(), s[1].data(), (size_t) count);

    // A filter should appear once per list: listed twice, both entries would start from the same
    // states and the later one would overwrite the earlier.
    for (int k = 0; k < count; ++k)
        for (size_t ch = 0; ch < 2; ++ch)
            filters[k]->state[ch] = s[ch][(size_t) k];
}

void processBiquads (const juce::dsp::AudioBlock<float>& block, std::initializer_list<Biquad*> filters) noexcept
{
    processBiquads (block, filters.begin(), (int) filters.size());
}
