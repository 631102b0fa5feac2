#include "framework/dsp/NimbralDspBlocks.h"

void ConnectedParameter::connect (const juce::String& id, std::atomic<float>* rawValue)
{
    parameterID = id;
    value = rawValue;

    if (value != nullptr)
        lastValue = value->load (std::memory_order_relaxed);
}

bool ConnectedParameter::hasChanged() noexcept
{
    if (value == nullptr)
        return false;

    const auto now = value->load (std::memory_order_relaxed);

    if (now == lastValue)
        return false;

    lastValue = now;
    return true;
}

//==============================================================================
void DryWetMixer::setMixWithoutRamp (float newMix) noexcept
{
    mix = newMix;
    lastWetGain = newMix;
    lastDryGain = 1.0f - newMix;
}

void DryWetMixer::process (juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& wet) noexcept
{
    if (mix == 0.0f)
        return;

    wet.applyGainRamp (0, wet.getNumSamples(), lastWetGain, mix);
    lastWetGain = mix;

    const auto dryTarget = 1.0f - mix;
    dry.applyGainRamp (0, dry.getNumSamples(), lastDryGain, dryTarget);
    lastDryGain = dryTarget;

    const auto n = juce::jmin (dry.getNumSamples(), wet.getNumSamples());
    const auto channels = juce::jmin (2, dry.getNumChannels(), wet.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
        dry.addFrom (ch, 0, wet, ch, 0, n);
}

//==============================================================================
void applyBlockGainRamp (const juce::dsp::AudioBlock<float>& block, float targetGain, float& storedGain) noexcept
{
    const auto g0 = storedGain;
    const auto n = block.getNumSamples();
    storedGain = targetGain;

    if (targetGain != g0)
    {
        if (n == 0)
            return;

        const auto step = (targetGain - g0) / (float) n;

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* d = block.getChannelPointer (ch);

            for (size_t k = 0; k < n; ++k)
                d[k] *= g0 + (float) k * step;
        }
    }
    else if (g0 != 1.0f)
    {
        block.multiplyBy (g0);
    }
}

void applyBlockGainDecibels (const juce::dsp::AudioBlock<float>& block, float gainDecibels) noexcept
{
    const auto gain = decibelsToGainOrSilence (gainDecibels);

    if (gain == 0.0f)
        block.clear();
    else if (gain != 1.0f)
        block.multiplyBy (gain);
}

//==============================================================================
void resizeAndClearBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples, false, false, true);

    buffer.clear();
}

void copyFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const auto length = destination.getNumSamples();
    const auto channels = juce::jmin (2, destination.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
    {
        if (source.hasBeenCleared() || ch >= source.getNumChannels())
        {
            destination.clear (ch, 0, length);
            continue;
        }

        const auto n = juce::jmin (length, source.getNumSamples());
        destination.copyFrom (ch, 0, source, ch, 0, n);

        if (n < length)
            destination.clear (ch, n, length - n);
    }
}

void addFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const auto n = juce::jmin (destination.getNumSamples(), source.getNumSamples());
    const auto channels = juce::jmin (2, destination.getNumChannels(), source.getNumChannels());

    for (int ch = 0; ch < channels; ++ch)
        destination.addFrom (ch, 0, source, ch, 0, n);
}
