#pragma once

// The checks every product runs on its built bundle through HostedPlugin, as GoogleTest
// expectations: silence in gives silence out, and sweeps under random automation stay
// finite, normal and bounded, over rates, block sizes and channel layouts.

#include "tests/support/PluginHost.h"

#include <utility>
#include <vector>

namespace nimbral::test
{
/** The parameter the host knows by the plug-in's string ID. A missing one fails the test and
    gives a stand-in, so the caller may go on. */
juce::AudioProcessorParameter& hostedParameter (HostedPlugin& host, const juce::String& parameterId);

/** Renders `seconds` of silence at every rate and block size (stereo) and expects finite,
    normal output with a peak not above `maximumPeak`. */
void expectSilenceStaysSilent (HostedPlugin& host, const std::vector<double>& rates, const std::vector<int>& blocks,
                               float maximumPeak = 1.0e-4f, double seconds = 0.1);

/** For every rate, block size and (inputs, outputs) layout, renders `seconds` of a 0.9 sweep
    in chunks of max(block, 2048) samples; before each chunk `movesPerChunk` of the given
    parameters take random normalised values. Expects finite, normal output below
    `maximumPeak`. */
void expectSweepsSurviveRandomAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                          const std::vector<double>& rates, const std::vector<int>& blocks,
                                          const std::vector<std::pair<int, int>>& layouts, float maximumPeak,
                                          double seconds = 0.15, int movesPerChunk = 4, juce::int64 seed = 5);
}
