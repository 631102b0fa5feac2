#include "framework/dsp/NimbralFilterBank.h"

#include "framework/dsp/NimbralDspBlocks.h"

#include <cmath>

void prepareIIRFilter (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec)
{
    bank.reset();
    bank.prepare (spec);
    bank.preparedChannels = spec.numChannels;

    // Room for any design, so later coefficient changes never allocate.
    if (bank.state != nullptr)
        bank.state->coefficients.ensureStorageAllocated (8);
}

std::optional<std::array<float, 6>> designIIRCoefficients (int type, double sampleRate, float frequency,
                                                           float gainDecibels, float q) noexcept
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    if (sampleRate < 1000.0 || ! std::isfinite (sampleRate))
        return std::nullopt;

    if (! std::isfinite (frequency) || ! std::isfinite (gainDecibels) || ! std::isfinite (q) || q <= 0.0f)
        return std::nullopt;

    // High- and low-pass have no finite design at 0 Hz (shelves and peaks raise it to 2 Hz).
    if (frequency <= 0.0f && (type == IIRFilterType::highPass || type == IIRFilterType::lowPass))
        return std::nullopt;

    auto gainFactor = decibelsToGainOrSilence (gainDecibels);

    if (! std::isfinite (gainFactor))
        return std::nullopt;
    frequency = juce::jmin (frequency, (float) (sampleRate * 0.5));

    switch (type)
    {
        case IIRFilterType::highPass:  return Design::makeHighPass (sampleRate, frequency, q);
        case IIRFilterType::lowShelf:  return Design::makeLowShelf (sampleRate, frequency, q, gainFactor);
        case IIRFilterType::peak:
            // The peak's design divides by sqrt(gain factor).
            gainFactor = juce::jmax (gainFactor, 1.0e-5f);
            return Design::makePeakFilter (sampleRate, frequency, q, gainFactor);
        case IIRFilterType::highShelf: return Design::makeHighShelf (sampleRate, frequency, q, gainFactor);
        case IIRFilterType::lowPass:   return Design::makeLowPass (sampleRate, frequency, q);
        default:                       return std::nullopt;
    }
}

void setIIRFilterCoefficients (IIRFilterDuplicator& bank, int type, double sampleRate,
                               float frequency, float gainDecibels, float q) noexcept
{
    if (bank.state == nullptr)
        return;

    if (const auto c = designIIRCoefficients (type, sampleRate, frequency, gainDecibels, q))
        *bank.state = *c;
}

void processIIRFilter (IIRFilterBank& bank, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), bank.preparedChannels);

    if (channels == 0)
        return;

    auto b = block.getSubsetChannelBlock (0, channels);
    bank.process (juce::dsp::ProcessContextReplacing<float> (b));
}
