#pragma once

// The checks every product runs on its built bundle through HostedPlugin, as GoogleTest
// expectations: silence in gives silence out, sweeps under random automation stay finite,
// normal and bounded, over rates, block sizes and channel layouts, and the state survives a
// round trip while broken blobs are ignored.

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

/** Sets the parameters (string ID, normalised value), saves the state, moves them back to
    their defaults and restores it: the values must come back. Then a garbage blob and the
    first half of the state are restored: both must be ignored, the values must stay. */
void expectStateRoundTrip (HostedPlugin& host, const std::vector<std::pair<juce::String, float>>& changes);
}

namespace nimbral::test
{
/** One size a host proposes for the plug-in's editor window and the size the editor settles on. */
struct EditorSizeStep
{
    int proposedWidth = 0, proposedHeight = 0;
    int expectedWidth = 0, expectedHeight = 0;
};

/** The bundle's own editor in a host window on the desktop (needs a display server: call from
    a test that checked prepareForDesktopWindows()). A fresh instance's editor must open at
    `openingSize`; the host then proposes each step's size in turn and the editor must settle
    on the step's expected size (heights within `heightTolerance`, which a host window may
    round). The state is saved, the window closed, and a second instance restored from that
    state must open its editor at the last step's size. Returns false when a check failed. */
bool expectHostedEditorResizesAndReopens (const juce::String& binaryPath, juce::Point<int> openingSize,
                                          const std::vector<EditorSizeStep>& steps, int heightTolerance = 1);
}
