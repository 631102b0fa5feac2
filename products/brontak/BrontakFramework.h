#pragma once

// The framework pieces Brontak's stages are written against, gathered in one place.
//
// PENDING: the framework's own versions (framework/dsp, framework/processor) have not landed
// yet. Until they do, this header carries minimal forms with the framework's names and
// behaviour; when they land, these are deleted and replaced by using-declarations of the
// framework's classes, and no stage changes.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace brontak
{
/** A stage's binding of one parameter: the tree's raw atomic value and the value seen at the
    last per-block comparison. Audio thread after connect(). */
struct ConnectedParameter
{
    std::atomic<float>* value = nullptr;
    float lastValue = 0.0f;
    juce::String parameterID;

    void connect (const juce::String& id, std::atomic<float>* raw)
    {
        parameterID = id;
        value = raw;
        lastValue = raw != nullptr ? raw->load() : 0.0f;
    }

    float get() const noexcept { return value != nullptr ? value->load() : lastValue; }

    /** True once when the raw value differs from the last one seen; takes the new value. */
    bool changed() noexcept
    {
        const auto now = get();
        if (now == lastValue)
            return false;
        lastValue = now;
        return true;
    }
};

/** A DSP stage bound to the parameter tree by parameter ID. */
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

using IIRFilterBank = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

enum IIRFilterType { highPassType = 0, lowShelfType = 1, peakType = 2, highShelfType = 3, lowPassType = 4 };

inline void prepareIIRFilter (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec)
{
    bank.reset();
    bank.prepare (spec);
}

inline void setIIRFilterCoefficients (IIRFilterBank& bank, int type, double sampleRate, float frequency,
                                      float gainDb, float q)
{
    if (sampleRate < 1000.0)
        return;

    using C = juce::dsp::IIR::Coefficients<float>;
    const float gain = gainDb > -100.0f ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;
    const float f = juce::jmin (frequency, (float) (sampleRate * 0.5));
    C::Ptr c;
    switch (type)
    {
        case highPassType:  c = C::makeHighPass (sampleRate, f, q); break;
        case lowShelfType:  c = C::makeLowShelf (sampleRate, f, q, gain); break;
        case peakType:      c = C::makePeakFilter (sampleRate, f, q, gain); break;
        case highShelfType: c = C::makeHighShelf (sampleRate, f, q, gain); break;
        case lowPassType:   c = C::makeLowPass (sampleRate, f, q); break;
        default: return;
    }
    *bank.state = *c;
}

inline void prepareIIRFilterWithCoefficients (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec, int type,
                                              float frequency, float gainDb, float q)
{
    prepareIIRFilter (bank, spec);
    setIIRFilterCoefficients (bank, type, spec.sampleRate, frequency, gainDb, q);
}

/** Ramps the block from the stored gain to the target and stores the target. */
inline void applyBlockGainRamp (juce::dsp::AudioBlock<float> block, float target, float& stored)
{
    const auto n = block.getNumSamples();
    if (target != stored)
    {
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* d = block.getChannelPointer (ch);
            const float step = (target - stored) / (float) n;
            for (size_t i = 0; i < n; ++i)
                d[i] *= stored + (float) i * step;
        }
    }
    else if (stored != 1.0f)
    {
        block.multiplyBy (stored);
    }
    stored = target;
}

inline void applyBlockGainDecibels (juce::dsp::AudioBlock<float> block, float gainDb)
{
    block.multiplyBy (gainDb > -100.0f ? juce::Decibels::decibelsToGain (gainDb, -100.0f) : 0.0f);
}

/** Sizes the buffer without keeping content (only ever grows its allocation) and clears it. */
inline void resizeAndClearBuffer (juce::AudioBuffer<float>& buffer, int samples, int channels)
{
    if (buffer.getNumSamples() != samples || buffer.getNumChannels() != channels)
        buffer.setSize (channels, samples, false, false, true);
    buffer.clear();
}

inline void copyFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source)
{
    const int n = destination.getNumSamples();
    for (int ch = 0; ch < juce::jmin (2, destination.getNumChannels(), source.getNumChannels()); ++ch)
    {
        if (source.hasBeenCleared())
            destination.clear (ch, 0, n);
        else
            destination.copyFrom (ch, 0, source, ch, 0, n);
    }
}

inline void addFirstTwoChannels (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source)
{
    const int n = destination.getNumSamples();
    for (int ch = 0; ch < juce::jmin (2, destination.getNumChannels(), source.getNumChannels()); ++ch)
        destination.addFrom (ch, 0, source, ch, 0, n);
}
}
