#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace brontak
{
/** A normalised three-way blend: each buffer is ramped across its length from the gain of
    the previous blend to weight / (sum of weights). Weights are any non-negative values; all
    three at 0 leave the buffers untouched. Summing the buffers is the caller's step.
    Audio thread; allocation-free. */
struct WeightedTripleMix
{
    std::array<float, 3> weights { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> lastGains { 1.0f, 1.0f, 1.0f };

    bool hasWeight() const noexcept { return weights[0] != 0.0f || weights[1] != 0.0f || weights[2] != 0.0f; }

    void apply (juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& c);
};
}
