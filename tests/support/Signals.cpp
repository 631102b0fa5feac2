/*
 * Builds repeatable test signals and measures buffers, as free functions that share no state
 * beyond one constant table. The generators return a new buffer, and everything but the noise is
 * computed from the sample index, so equal arguments give equal samples. The measuring functions
 * read a buffer without changing it and report either a plain value or decibels, where -200 stands
 * for silence or for nothing to measure. The riff is assembled from plucks, and the octave levels
 * follow the order of the table of band centres.
 */
#include "tests/support/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstring>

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

// The seed fixes the whole sequence. Channels are filled one after the other from one generator,
// so they differ from each other, and the first stays the same however many follow. Values lie
// from -amplitude up to just under +amplitude.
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
    // The top stays below half the sample rate so that the sweep cannot alias: 20000 Hz at 48000,
    // but 15680 Hz at 32000.
    const double f0 = 20.0, f1 = juce::jmin (20000.0, sampleRate * 0.49);
    const double duration = samples / sampleRate;
    const double k = std::log (f1 / f0);
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / sampleRate;
        // The integral of the frequency f0 * exp (k * t / duration), which gives each octave the
        // same time. Halfway to 20000 Hz the sweep is at about 632 Hz, the geometric mean of its
        // ends.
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
        // Eight harmonics at 1/h of the fundamental's level, the higher ones fading faster: the
        // first decays at 2.1 per second, the eighth at 6.3. The eighth aliases if the frequency
        // exceeds a sixteenth of the sample rate.
        for (int h = 1; h <= 8; ++h)
            v += std::sin (juce::MathConstants<double>::twoPi * frequency * h * t) / h * std::exp (-t * (1.5 + 0.6 * h));
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, amplitude * (float) (v * 0.6));
    }
    return b;
}

juce::AudioBuffer<float> makeRiff (double rate, double noteSeconds, double ringSeconds)
{
    const double notes[] = { 82.41, 82.41, 98.0, 82.41, 110.0, 146.83, 196.0, 246.94 };
    const auto noteLength = (int) (rate * noteSeconds);
    juce::AudioBuffer<float> riff (2, noteLength * (int) std::size (notes) + (int) (rate * ringSeconds));
    // A new AudioBuffer's samples are not initialised, and everything below is added to them.
    riff.clear();

    int at = 0;
    for (const auto f : notes)
    {
        const auto note = makePluck (2, noteLength, rate, f, 0.35f);
        for (int ch = 0; ch < 2; ++ch)
            riff.addFrom (ch, at, note, ch, 0, noteLength);
        at += noteLength;
    }
    // The three notes start together and overlap, filling whatever length the single notes left.
    for (const auto f : { 82.41, 123.47, 164.81 })
    {
        const auto ring = makePluck (2, riff.getNumSamples() - at, rate, f, 0.2f);
        for (int ch = 0; ch < 2; ++ch)
            riff.addFrom (ch, at, ring, ch, 0, ring.getNumSamples());
    }
    return riff;
}

float peak (const juce::AudioBuffer<float>& b)
{
    float p = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        p = juce::jmax (p, b.getMagnitude (ch, 0, b.getNumSamples()));
    return p;
}

float peakDecibels (const juce::AudioBuffer<float>& b)
{
    return juce::Decibels::gainToDecibels (peak (b), -200.0f);
}

// A negative channel pools all channels by averaging their squares, not their levels: 0.6 and 0
// give 0.424, not 0.3.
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

// Stricter than comparing values: 0.0 and -0.0 differ, while identical NaN patterns match. The
// sizes are taken from `a`, so `b` must have at least as many channels and samples.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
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

const std::vector<double>& octaveBandCentres()
{
    static const std::vector<double> centres { 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };
    return centres;
}

std::vector<float> octaveBandLevels (const juce::AudioBuffer<float>& b, double sampleRate)
{
    // Picks the power of two whose bins are nearest 6 Hz wide, so that even the 63 Hz band spans
    // several: at 48000 the order is 13, giving 8192 samples and bins of 5.86 Hz.
    const int order = juce::jlimit (8, 16, (int) std::round (std::log2 (sampleRate / 6.0)));
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size), frame (2 * (size_t) size);
    double windowPower = 0.0;
    for (int i = 0; i < size; ++i)
    {
        window[(size_t) i] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * i / size);
        windowPower += (double) window[(size_t) i] * window[(size_t) i];
    }

    const auto& centres = octaveBandCentres();
    std::vector<double> power (centres.size(), 0.0);
    const auto* x = b.getReadPointer (0);
    int frames = 0;

    // Hann frames overlap by half, and only the first channel is read. A buffer shorter than one
    // frame yields -200 for every band.
    for (int start = 0; start + size <= b.getNumSamples(); start += size / 2, ++frames)
    {
        // The transform works in place and needs twice the frame's length, so the previous result
        // is wiped first.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = x[start + i] * window[(size_t) i];
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);

        for (size_t band = 0; band < centres.size(); ++band)
        {
            const auto low = centres[band] / std::sqrt (2.0), high = centres[band] * std::sqrt (2.0);
            // Rounding up at the bottom and down at the top keeps neighbours from sharing a bin:
            // at 48000 the 1000 Hz band takes bins 121 to 241 and the 2000 Hz band starts at 242.
            // The factor 2 stands in for the mirrored negative frequencies, and the division
            // undoes the transform's and window's gain, leaving mean square.
            for (int k = (int) std::ceil (low * size / sampleRate); k <= (int) (high * size / sampleRate) && k < size / 2; ++k)
                power[band] += 2.0 * (double) frame[(size_t) k] * frame[(size_t) k] / ((double) size * windowPower);
        }
    }

    std::vector<float> levels;
    for (auto p : power)
        levels.push_back (frames > 0 && p > 0.0 ? (float) (10.0 * std::log10 (p / frames)) : -200.0f);
    return levels;
}

// Windows do not overlap, and an incomplete last one is dropped: 1000 samples in windows of 300
// give three levels. windowSamples must be positive, or the loop never advances.
std::vector<float> windowLevels (const juce::AudioBuffer<float>& b, int windowSamples)
{
    std::vector<float> levels;
    for (int start = 0; start + windowSamples <= b.getNumSamples(); start += windowSamples)
    {
        double sum = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < windowSamples; ++i)
                sum += (double) b.getSample (ch, start + i) * b.getSample (ch, start + i);
        const auto mean = sum / (double) juce::jmax (1, b.getNumChannels() * windowSamples);
        levels.push_back (mean > 0.0 ? (float) (10.0 * std::log10 (mean)) : -200.0f);
    }
    return levels;
}
}
