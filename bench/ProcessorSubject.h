#pragma once

#include "bench/Bench.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace nimbral::bench
{
/** A whole plug-in processor as a benchmark case: prepared with `channels` inputs and
    outputs, blocks rendered through processBlock with an empty MIDI buffer. */
inline std::unique_ptr<Subject> makeProcessorSubject (std::shared_ptr<juce::AudioProcessor> processor)
{
    return makeSubject (
        [processor] (double rate, int channels, int block)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            processor->setBusesLayout (layout);
            processor->setRateAndBufferSizeDetails (rate, block);
            processor->prepareToPlay (rate, block);
        },
        [processor] (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
        });
}
}
