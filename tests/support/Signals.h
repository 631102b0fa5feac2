#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace nimbral::test
{
/** Test signals, deterministic (fixed seeds). */
juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequency, float amplitude = 0.5f);
juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude = 0.5f, juce::int64 seed = 1);
/** Exponential sine sweep from 20 Hz to 20 kHz (or Nyquist) over the whole length. */
juce::AudioBuffer<float> makeSweep (int channels, int samples, double sampleRate, float amplitude = 1.0f);
/** A plucked, decaying harmonic tone: a crude guitar-like note. */
juce::AudioBuffer<float> makePluck (int channels, int samples, double sampleRate, double frequency, float amplitude = 0.5f);
/** A short stereo riff like a DI guitar: eight plucked notes of `noteSeconds` each (low chugs,
    then higher notes) and a ringing three-note chord of `ringSeconds`. */
juce::AudioBuffer<float> makeRiff (double sampleRate, double noteSeconds = 0.18, double ringSeconds = 0.6);

float peak (const juce::AudioBuffer<float>& b);
/** Peak in dBFS (-200 for silence). */
float peakDecibels (const juce::AudioBuffer<float>& b);
float rms (const juce::AudioBuffer<float>& b, int channel = -1);

/** True when every sample is finite and none is a (non-zero) denormal. */
bool allFiniteAndNormal (const juce::AudioBuffer<float>& b);

/** True when both buffers hold the same bits in every channel (b at least as large as a). */
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

/** The centres of the octave bands that octaveBandLevels measures: 63 Hz to 8 kHz. */
const std::vector<double>& octaveBandCentres();

/** The mean power of channel 0 in each octave band (centre / sqrt 2 to centre x sqrt 2), in
    dB (-200 for none), from Hann-windowed spectra with half overlap. Segments of about
    170 ms at every rate, so the levels of renders at different rates compare directly. */
std::vector<float> octaveBandLevels (const juce::AudioBuffer<float>& b, double sampleRate);

/** RMS in dB of each consecutive window of `windowSamples` over all channels. */
std::vector<float> windowLevels (const juce::AudioBuffer<float>& b, int windowSamples);
}
