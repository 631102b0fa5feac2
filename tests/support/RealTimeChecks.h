#pragma once

// processBlock under the call counters, as a demanding host drives it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nimbral::test
{
struct RealTimeCheckOptions
{
    /** Plain values by parameter ID: every switch on and every effect amount up. */
    std::vector<std::pair<juce::String, float>> everythingUp;

    std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    int maximumBlock = 512;
    int inputChannels = 2, outputChannels = 2;

    /** Seconds of random automation at each rate. */
    double automationSeconds = 1.0;
};

/** Prepares a processor at each rate, lets its first blocks run, and then calls processBlock
    on an audio thread of its own (the message thread runs meanwhile, as in a host) under the
    call counters, in turn:
    - at the defaults;
    - with options.everythingUp;
    - with each parameter alone at its minimum and then its maximum, the others at their defaults
      and again with the others as options.everythingUp sets them, and then jumping from one end
      to the other every block;
    - under random automation of every parameter (with random controller changes on every MIDI
      channel for a processor that takes MIDI);
    - bypassed by the host (processBlockBypassed) after the automation.
    Every block has a random length up to the prepared maximum, and parameters change between
    blocks from the audio thread through setValueNotifyingHost, as a VST3 host's automation
    arrives. GoogleTest failures name each scenario, rate and parameter where processBlock
    allocated, freed, locked, waited, slept, touched a file or started a thread, and what it
    called. Parameter changes, and blocks whose MIDI reaches learned controllers, notify
    JUCE's parameter listeners, whose lists lock: there only locks are let pass. */
void expectProcessBlockIsRealTimeSafe (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                       const RealTimeCheckOptions& options);
}
