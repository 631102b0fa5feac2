#pragma once

// The framework pieces Brontak's stages are written against, gathered in one place.
//
// PENDING: the framework's own versions (framework/dsp, framework/processor) have not landed
// yet. Until they do, this header carries minimal forms with the framework's names and
// signatures; when they land, it includes the framework's headers instead, and no stage
// changes.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace brontak
{
inline float decibelsToGainOrSilence (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

struct ConnectedParameter
{
    std::atomic<float>* value = nullptr;
    float lastValue = 0.0f;
    juce::String parameterID;

    void connect (const juce::String& id, std::atomic<float>* rawValue)
    {
        parameterID = id;
        value = rawValue;
        if (value != nullptr)
            lastValue = value->load (std::memory_order_relaxed);
    }

    bool hasChanged() noexcept
    {
        if (value == nullptr)
            return false;
        const auto now = value->load (std::memory_order_relaxed);
        if (now == lastValue)
            return false;
        lastValue = now;
        return true;
    }

    float get() const noexcept { return lastValue; }
};

class ParameterConnectedProcessor : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    virtual void prepareProcessor (const juce::dsp::ProcessSpec&) = 0;
    virtual void connectParameters() = 0;
    virtual void initialiseFromParameters() = 0;
    virtual void updateFromParameters() = 0;
};

struct IIRFilterBank : juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>
{
    size_t preparedChannels = 0;
};

namespace IIRFilterType
{
enum : int { highPass = 0, lowShelf = 1, peak = 2, highShelf = 3, lowPass = 4 };
}

inline void prepareIIRFilter (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec)
{
    bank.reset();
    bank.prepare (spec);
    bank.preparedChannels = spec.numChannels;
}

inline void setIIRFilterCoefficients (IIRFilterBank& bank, int type, double sampleRate, float frequency,
                                      float gainDecibels, float q) noexcept
{
    if (sampleRate < 1000.0)
        return;

    using C = juce::dsp::IIR::Coefficients<float>;
    const float gain = decibelsToGainOrSilence (gainDecibels);
    const float f = juce::jmin (frequency, (float) (sampleRate * 0.5));
    C::Ptr c;
    switch (type)
    {
        case IIRFilterType::highPass:  c = C::makeHighPass (sampleRate, f, q); break;
        case IIRFilterType::lowShelf:  c = C::makeLowShelf (sampleRate, f, q, gain); break;
        case IIRFilterType::peak:      c = C::makePeakFilter (sampleRate, f, q, gain); break;
        case IIRFilterType::highShelf: c = C::makeHighShelf (sampleRate, f, q, gain); break;
        case IIRFilterType::lowPass:   c = C::makeLowPass (sampleRate, f, q); break;
        default: return;
    }
    *bank.state = *c;
}

inline void processIIRFilter (IIRFilterBank& bank, const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), bank.preparedChannels);
    if (channels == 0)
        return;
    auto b = block.getSubsetChannelBlock (0, channels);
    bank.process (juce::dsp::ProcessContextReplacing<float> (b));
}

inline void prepareIIRFilterWithCoefficients (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec, int type,
                                              float frequency, float gainDb, float q)
{
    prepareIIRFilter (bank, spec);
    setIIRFilterCoefficients (bank, type, spec.sampleRate, frequency, gainDb, q);
}

inline void resizeAndClearBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumSamples() != numSamples || buffer.getNumChannels() != numChannels)
        buffer.setSize (numChannels, numSamples, false, false, true);
    buffer.clear();
}

inline void copyFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const int n = juce::jmin (destination.getNumSamples(), source.getNumSamples());
    for (int ch = 0; ch < juce::jmin (2, destination.getNumChannels()); ++ch)
    {
        if (source.hasBeenCleared() || ch >= source.getNumChannels())
            destination.clear (ch, 0, destination.getNumSamples());
        else
            destination.copyFrom (ch, 0, source, ch, 0, n);
    }
}

inline void addFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source) noexcept
{
    const int n = juce::jmin (destination.getNumSamples(), source.getNumSamples());
    for (int ch = 0; ch < juce::jmin (2, destination.getNumChannels(), source.getNumChannels()); ++ch)
        destination.addFrom (ch, 0, source, ch, 0, n);
}
}

namespace brontak
{
/** Takes the parameter's current value as the last one seen and returns it (for the
    initialisation step, where every value is read whether it moved or not). */
inline float takeCurrentValue (ConnectedParameter& parameter) noexcept
{
    parameter.hasChanged();
    return parameter.get();
}
}
