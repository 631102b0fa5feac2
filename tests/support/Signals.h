#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace nimbral::test
{
/** Test signals, deterministic (fixed seeds). */
juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequency, float amplitude = 0.5f);
juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude = 0.5f, juce::int64 seed = 1);
/** Exponential sine sweep from 20 Hz to 20 kHz (or Nyquist) over the whole length. */
juce::AudioBuffer<float> makeSweep (int channels, int samples, double sampleRate, float amplitude = 1.0f);
/** A plucked, decaying harmonic tone: a crude guitar-like note. */
juce::AudioBuffer<float> makePluck (int channels, int samples, double sampleRate, double frequency, float amplitude = 0.5f);

float peak (const juce::AudioBuffer<float>& b);
float rms (const juce::AudioBuffer<float>& b, int channel = -1);

/** True when every sample is finite and none is a (non-zero) denormal. */
bool allFiniteAndNormal (const juce::AudioBuffer<float>& b);
}
