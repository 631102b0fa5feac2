#pragma once

// The checks every product runs on its built bundle through HostedPlugin, as GoogleTest
// expectations: silence in gives silence out, sweeps under random automation stay finite,
// normal and bounded, over rates, block sizes and channel layouts, and the state survives a
// round trip while broken blobs are ignored; the host sees a named program; non-finite
// values in a state or in the audio never break an instance; the sound is the same at every
// rate and from the first block on; and a response swap while playing leaves no gap.

#include "tests/support/PluginHost.h"

#include <optional>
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

/** For every rate, block size and (inputs, outputs) layout the bundle offers (an LV2 bundle
    has its default layout's ports only), renders `seconds` of a 0.9 sweep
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

/** The framework's state envelope around the element's text as it stands: for tests of
    damaged states (StateBlob::write would write a non-finite PARAM value without it). */
juce::MemoryBlock unmendedStateBlob (const juce::XmlElement& root);

/** Loads states into the bundle from a thread of the check's own, as Linux hosts call
    setState, while the plug-in's own message thread runs its timers beside it and an audio
    thread plays noise (48 kHz, blocks of 256) with two of `parameterIds` taking random values
    before every block. The host delivers those values to the plug-in on the audio thread and
    on its own message thread (this one, which runs the message loop meanwhile: the host's
    state calls lock it). The states are `fuzzedStates` mutations (seed `seed`) of six valid
    states with random values of the parameters, with a valid one before every ten: bytes
    changed, cut short, attributes replaced by odd values or removed, or noise. No editor
    may be open: while one is, JUCE's wrapper runs the plug-in's messages on the host's
    message thread instead. The audio must stay finite throughout; afterwards, with nothing
    moving, each valid state loaded from another thread must restore every given
    parameter. */
void expectStatesLoadBesideTheMessageThread (HostedPlugin& host, const juce::StringArray& parameterIds,
                                             int fuzzedStates = 300, juce::int64 seed = 1);

/** Makes, plays and destroys instances of the bundle one after another, as hosts do when a
    project loads or the rate changes (JUCE's LV2 host makes a new instance in every prepare),
    each destroyed on this thread a random moment after `parameterIds` took random values,
    while the plug-in's message thread runs whatever timers, mailboxes and loads those values
    started. Every instance must play finite audio, and the process must live through it. */
void expectInstancesComeAndGoWhileTheirTimersRun (PluginFormat format, const juce::String& path,
                                                  const juce::StringArray& parameterIds, int instances = 16);

/** A key of a product's MIDI map and the parameter it drives. */
struct MidiMapping
{
    enum class Key { controller, programChange };
    Key key = Key::controller;
    int number = 0;              // the controller's or the program's, 0 to 127
    juce::String parameterId;    // a switch for a program change
};

/** Writes the product's MIDI map ("MidiMap.xml" in its folder `productFolder` under
    Documents/"Nimbral DSP", which the product reads when its first instance in the process is
    made: no instance of the bundle may be alive) with `mappings`, then plays a fresh instance
    with MIDI messages in its input. Each mapped controller's values must move its parameter
    to value / 127 of the product's normalised range, and each mapped program change toggle its
    switch, as the host sees them, and to a VST3 host each controller's move is reported once,
    in the process call that made it; messages of keys the map lacks move nothing. `product` (an
    instance of the product's own processor) gives the ranges. The file is removed afterwards. */
void expectMidiMapMovesParameters (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                                   const juce::String& productFolder, const std::vector<MidiMapping>& mappings);

/** Parameter settings as (string ID, normalised value). */
using ParameterSettings = std::vector<std::pair<juce::String, float>>;

/** Moves every parameter of the product back to its default, then sets the given ones, all
    through the host. */
void applySettings (HostedPlugin& host, const ParameterSettings& settings);

/** The host's program list holds one program, named `expected`. */
void expectOneProgramNamed (HostedPlugin& host, const juce::String& expected);

/** Saves a state with `moved` moved away from its value, moves it back, then restores copies
    of that state in which one parameter's PARAM value is "nan", "inf", "-inf" or "1e999",
    each given parameter in turn: every copy must be refused as a whole (no parameter
    changes, `moved` included), and the bundle plays finite audio afterwards. */
void expectNonFiniteStateRefused (HostedPlugin& host, const juce::StringArray& parameterIds, const juce::String& moved);

/** At 48 kHz and the given block size, plays a steady tone into which one block of NaN and
    later one of infinities is mixed, and then, for each of `poisonedIds`, sets that
    parameter to NaN through the host for a while and restores the state saved before (the
    message loop runs between blocks, as in a host). The output must never hold a
    non-finite or denormal sample. `settleSeconds` after each block of bad input the tone
    must play within 1.5 dB of the level of an undisturbed run; after each bad parameter,
    whose mending runs from the message thread's timers, it must be back at that level
    `settleSeconds` after the restore or in a later 0.2 s window, within ten seconds of
    wall time. */
void expectRecoversFromNonFiniteAudio (HostedPlugin& host, int blockSize, double settleSeconds,
                                       const juce::StringArray& poisonedIds = {});

/** Renders the riff (Signals.h) with `settings` (over the defaults) at each rate (block 256, after one second of
    silence) and compares the octave-band levels with the 48 kHz render: each band within
    `toleranceDb`, bands more than 30 dB below the loudest one not compared. */
void expectSameSoundAtEveryRate (HostedPlugin& host, const ParameterSettings& settings,
                                 const std::vector<double>& rates = { 44100.0, 48000.0, 96000.0 },
                                 float toleranceDb = 1.0f);

/** Prepares at 48 kHz with `settings` applied (over the defaults) and renders the riff from the first block
    without running the message loop; then lets the message loop and the audio run until
    everything is loaded and renders it again. The first render's octave-band levels (and so
    its level and spectral shape) must match the settled one's within `toleranceDb`. */
void expectFirstBlockSoundsSettled (HostedPlugin& host, const ParameterSettings& settings, float toleranceDb = 1.0f);

/** Plays steady noise at 48 kHz in blocks of 256 with the message loop running between
    blocks (as in a host), and moves each of `switches` while playing. No 10 ms window after
    the first 100 ms may fall more than `maximumDipDb` below the median window level. */
void expectSwapsLeaveNoSilentGap (HostedPlugin& host, const ParameterSettings& switches, float maximumDipDb = 12.0f);

/** Every given parameter takes a new random value before every block while uniform noise of
    +-0.5 plays for `noiseSeconds`, then silence for half as long, at each rate and block
    size. The output must stay finite and below `maximumPeakDb` dBFS. */
void expectBoundedUnderHardAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                       const std::vector<double>& rates, const std::vector<int>& blocks,
                                       double noiseSeconds, float maximumPeakDb = 60.0f, juce::int64 seed = 11);

/** The same automation, bounded by the sound's own range: at each rate and block size the
    output must stay finite and below `marginDb` above the peak that the same noise gives,
    in the same blocks, with `loudest` (set over the defaults) held still. Automation then
    reaches no level that a setting does not (a filter whose setting jumps every block can
    gain energy that none of its settings has). */
void expectWithinStaticRangeUnderHardAutomation (HostedPlugin& host, const juce::StringArray& parameterIds,
                                                 const std::vector<double>& rates, const std::vector<int>& blocks,
                                                 double noiseSeconds, const ParameterSettings& loudest, float marginDb,
                                                 juce::int64 seed = 11);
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
    state must open its editor at `reopenedSize`, or at the last step's size when none is
    given (an editor that never stores its size reopens at its opening size). Returns false
    when a check failed. */
bool expectHostedEditorResizesAndReopens (PluginFormat format, const juce::String& path, juce::Point<int> openingSize,
                                          const std::vector<EditorSizeStep>& steps, int heightTolerance = 1,
                                          std::optional<juce::Point<int>> reopenedSize = std::nullopt);
}
