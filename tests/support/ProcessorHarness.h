#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace nimbral::test
{
/** The rates and block sizes every processor and stage is run over. */
inline const std::vector<double> standardRates { 44100.0, 48000.0, 96000.0 };
inline const std::vector<int> standardBlocks { 1, 7, 64, 256, 1024, 2048 };

/** Renders a signal through an AudioProcessor block by block (in place, output in the first
    outputChannels channels). The processor must already be prepared. */
void renderProcessor (juce::AudioProcessor& processor, juce::AudioBuffer<float>& signal, int blockSize,
                      juce::MidiBuffer* midiForFirstBlock = nullptr);

/** Renders a signal block by block through any per-block callable. */
void renderBlocks (juce::AudioBuffer<float>& signal, int blockSize,
                   const std::function<void (juce::AudioBuffer<float>& block)>& processBlock);

/** Prepares the processor at each rate and block size with the given layout, renders
    `seconds` of the signal made by makeSignal(rate, channels, samples), and hands the output
    to check(rate, block, output). */
void forEachRateAndBlock (juce::AudioProcessor& processor,
                          const std::function<juce::AudioBuffer<float> (double rate, int channels, int samples)>& makeSignal,
                          const std::function<void (double rate, int block, const juce::AudioBuffer<float>& output)>& check,
                          double seconds = 0.2,
                          const std::vector<double>& rates = standardRates,
                          const std::vector<int>& blocks = standardBlocks,
                          int inputChannels = 2, int outputChannels = 2);

/** Sets the processor's buses to the given channel counts and prepares it. */
bool prepareWithLayout (juce::AudioProcessor& processor, double rate, int block, int inputChannels, int outputChannels);
}
