#include "tests/support/Signals.h"

#include <cmath>

namespace nimbral::test
{
juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto v = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, v);
    }
    return b;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return b;
}

juce::AudioBuffer<float> makeSweep (int channels, int samples, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> b (channels, samples);
    const double f0 = 20.0, f1 = juce::jmin (20000.0, sampleRate * 0.49);
    const double duration = samples / sampleRate;
    const double k = std::log (f1 / f0);
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / sampleRate;
        const double phase = juce::MathConstants<double>::twoPi * f0 * duration / k * (std::exp (t / duration * k) - 1.0);
        const auto v = amplitude * (float) std::sin (phase);
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, v);
    }
    return b;
}

juce::AudioBuffer<float> makePluck (int channels, int samples, double sampleRate, double frequency, float amplitude)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / sampleRate;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin (juce::MathConstants<double>::twoPi * frequency * h * t) / h * std::exp (-t * (1.5 + 0.6 * h));
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, amplitude * (float) (v * 0.6));
    }
    return b;
}

float peak (const juce::AudioBuffer<float>& b)
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        p = juce::jmax (p, b.getMagnitude (ch, 0, b.getNumSamples()));
    return p;
}

float rms (const juce::AudioBuffer<float>& b, int channel)
{
    if (b.getNumSamples() == 0)
        return 0.0f;
    if (channel >= 0)
        return b.getRMSLevel (channel, 0, b.getNumSamples());
    double sum = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        const auto r = b.getRMSLevel (ch, 0, b.getNumSamples());
        sum += (double) r * r;
    }
    return (float) std::sqrt (sum / juce::jmax (1, b.getNumChannels()));
}

bool allFiniteAndNormal (const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto v = b.getSample (ch, i);
            if (! std::isfinite (v))
                return false;
            if (v != 0.0f && std::fpclassify (v) == FP_SUBNORMAL)
                return false;
        }
    return true;
}
}
