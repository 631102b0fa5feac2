#pragma once

#include "products/murkvane/BrackwellProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <initializer_list>
#include <utility>

namespace murkvane::test
{
namespace id = ParameterIDs;

using Setting = std::pair<const juce::String*, float>;

/** A prepared Murkvane processor driven the way a host drives it. */
struct Murkvane
{
    explicit Murkvane (double rate = 44100.0, int block = 512, int inputs = 2, int outputs = 2)
        : sampleRate (rate), blockSize (block)
    {
        nimbral::test::prepareWithLayout (processor, rate, block, inputs, outputs);
    }

    /** Sets a parameter by its real value, as a host would (snapped to its step). */
    void set (const juce::String& parameterID, float value)
    {
        auto* p = processor.getParameterTree().getParameter (parameterID);
        jassert (p != nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void set (std::initializer_list<Setting> settings)
    {
        for (auto [parameterID, value] : settings)
            set (*parameterID, value);
    }

    /** Sets and prepares again, so the values apply without ramps. */
    void settle (std::initializer_list<Setting> settings)
    {
        set (settings);
        processor.prepareToPlay (sampleRate, blockSize);
        if (unitResponses)
            installUnitResponses();
    }

    /** Both reverb paths convolve with a unit impulse that cancels their fixed gains (+9 and
        +6 dB), so each path is its input times Level / 10 or Meat / 10. */
    void installUnitResponses()
    {
        auto& reverb = processor.mainProcessor.reverb;
        juce::AudioBuffer<float> unit (2, 1);
        unit.clear();
        for (int ch = 0; ch < 2; ++ch)
            unit.setSample (ch, 0, 1.0f);

        using Engine = PartitionedConvolutionEngine;
        reverb.mainConvolution.install (std::make_unique<Engine> (unit, 2, blockSize, juce::Decibels::decibelsToGain (-9.0f)));
        reverb.meatConvolution.install (std::make_unique<Engine> (unit, 2, blockSize, juce::Decibels::decibelsToGain (-6.0f)));
    }

    /** Runs silence until the screamers' convolutions have taken their latest responses.
        Each hand-over reaches JUCE's loader thread at the next block, which builds the engine
        within a few milliseconds; the block after that starts a 50 ms crossfade to it, and
        only then can the next one begin. Blocks with short pauses between them for a while,
        then half a second more, leave every queued response installed. */
    void settleConvolutions()
    {
        juce::AudioBuffer<float> silence (2, blockSize);
        juce::MidiBuffer midi;
        auto run = [&]
        {
            silence.clear();
            processor.processBlock (silence, midi);
        };

        for (int k = 0; k < 60; ++k)
        {
            run();
            juce::Thread::sleep (3);
        }

        for (int done = 0; done < (int) sampleRate / 2; done += blockSize)
            run();
    }

    float raw (const juce::String& parameterID)
    {
        return processor.getParameterTree().getRawParameterValue (parameterID)->load();
    }

    /** A copy of the signal rendered in blocks of the prepared size (or the given one). */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& signal, int block = 0)
    {
        auto out = signal;
        nimbral::test::renderProcessor (processor, out, block > 0 ? block : blockSize);
        return out;
    }

    /** The chain reduced to a plain pre-delay: the reverb's responses replaced by unit
        impulses (also after every later settle), its main path at unity, no meat, no
        screamer, cut filters at their widest, fully wet, 0 dB out. */
    void makeTransparent()
    {
        unitResponses = true;
        settle ({ { &id::level, 10.0f }, { &id::meat, 0.0f }, { &id::murk, 0.0f }, { &id::mix, 100.0f },
                  { &id::out, 0.0f }, { &id::lowCutFreq, 20.0f }, { &id::highCutFreq, 20.0f } });
    }

    BrackwellProcessor processor;
    double sampleRate;
    int blockSize;
    bool unitResponses = false;
};

inline juce::AudioBuffer<float> impulse (int channels, int samples, int at = 0, float height = 1.0f)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample (ch, at, height);
    return b;
}

inline juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

/** Index of the first sample of the channel whose magnitude exceeds the threshold, or -1. */
inline int firstAbove (const juce::AudioBuffer<float>& b, int channel, float threshold = 1.0e-6f)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (channel, i)) > threshold)
            return i;
    return -1;
}

/** RMS of a channel over [start, start + length). */
inline float rmsOf (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    return b.getRMSLevel (channel, start, length);
}

/** Largest absolute difference between two buffers over their common channels and length. */
inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}
}
