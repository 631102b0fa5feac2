/*
 * Shapes transients by running two envelope followers over each channel and multiplying the
 * samples by a gain made from their difference, then passing the result through a high shelf. One
 * amount sets both the detector's strength and the shelf's gain. Follower states carry over from
 * block to block, so an attack that crosses a block boundary is treated as one.
 */
#include "products/corvald/dsp/PelmarkToneShaper.h"

#include <cmath>

namespace pelmark
{
EnvelopeFollower::EnvelopeFollower (float attack, float release)
    : attackTime (attack), releaseTime (release),
      attackCoefficient (std::exp (-0.142f / attack)), releaseCoefficient (std::exp (-0.142f / release))
{
}

void TransientDetector::prepare (size_t numChannels)
{
    fast.state.assign (numChannels, 0.0f);
    slow.state.assign (numChannels, 0.0f);
}

void TransientDetector::reset() noexcept
{
    std::fill (fast.state.begin(), fast.state.end(), 0.0f);
    std::fill (slow.state.begin(), slow.state.end(), 0.0f);
}

void TransientDetector::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), fast.state.size(), slow.state.size());
    const auto n = block.getNumSamples();

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        // Working copies for the inner loop; they are written back after it so the next block
        // continues from here.
        auto f = fast.state[ch];
        auto w = slow.state[ch];

        for (size_t i = 0; i < n; ++i)
        {
            // The level is taken before the sample is scaled, so the followers track the input and
            // not their own gain.
            const auto e = std::abs (x[i]);
            f = e + (f - e) * (e > f ? fast.attackCoefficient : fast.releaseCoefficient);
            w = e + (w - e) * (e > w ? slow.attackCoefficient : slow.releaseCoefficient);
            // From silence, a sample of 1 lifts f to about 0.0075 and w to about 0.0037; with k =
            // 11 the gain is about 1.04.
            x[i] *= (f - w) * k + 1.0f;
        }

        fast.state[ch] = f;
        slow.state[ch] = w;
    }
}

//==============================================================================
void PelmarkToneShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    detector.prepare (spec.numChannels);
    prepareIIRFilter (shelf, spec);
    designShelf();
}

void PelmarkToneShaper::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    const auto& block = context.getOutputBlock();
    detector.process (block);
    processIIRFilter (shelf, block);
}

void PelmarkToneShaper::reset()
{
    detector.reset();
    shelf.reset();
}

void PelmarkToneShaper::setAmount (float newAmount)
{
    amount = newAmount;
    // At amount 0, k is still 1, so the detector goes on shaping while the shelf is flat; only
    // disabling the shaper bypasses it. Amount 5 gives k = 6 and a 3.5 dB shelf.
    detector.k = amount / maxAmount * amountScale + 1.0f;
    designShelf();
}

void PelmarkToneShaper::designShelf() noexcept
{
    setIIRFilterCoefficients (shelf, IIRFilterType::highShelf, sampleRate, 1000.0f, shelfGainFor (amount), 0.7f);
}
}
