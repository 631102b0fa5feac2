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

    /** The processor's parameter tree, if it has one: the tree's listener list of each
        parameter locks while the tree's listeners hear a change (JUCE's own lock, let pass
        where changes are delivered). */
    std::function<juce::AudioProcessorValueTreeState* (juce::AudioProcessor&)> parameterTree;
};

/** Prepares a processor at each rate, lets its first blocks run, and then calls processBlock
    on an audio thread of its own (the message thread runs meanwhile, as in a host) under the
    call counters, in turn:
    - at the defaults;
    - with options.everythingUp;
    - with each parameter alone at its minimum and then its maximum, the others at their defaults
      and again with the others as options.everythingUp sets them, and then jumping from one end
      to the other every block;
    - under random automation of every parameter (with random controller and program changes
      on every MIDI channel for a processor that takes MIDI; where the processor has a MIDI map,
      every parameter is learned first, by a controller or, for the first switches, a program
      change, so that the MIDI moves parameters from inside processBlock, and the map is put
      back as it was at the end);
    - bypassed by the host (processBlockBypassed) after the automation.
    Every block has a random length up to the prepared maximum, and parameters change between
    blocks from the audio thread through setValueNotifyingHost, as a VST3 host's automation
    arrives. GoogleTest failures name each scenario, rate and parameter where processBlock
    allocated, freed, locked, waited, slept, polled, yielded, touched a file or the file system
    or started a thread, and what it called.

    Delivering a parameter change, and a learned controller's change and gesture in a block
    with MIDI, lock JUCE's own listener lists (JUCE 7.0.5: each parameter's, and in a parameter
    tree the list of the tree's listeners of that parameter). There, and only there, exactly
    those mutexes are let pass, told apart by address; a listener's own lock counts like any
    other. Where the MIDI map learned parameters, the check also fails unless the random
    automation's MIDI moved parameters from inside processBlock, each change in a gesture. */
void expectProcessBlockIsRealTimeSafe (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                       const RealTimeCheckOptions& options);
}
