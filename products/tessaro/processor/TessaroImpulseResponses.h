#pragma once

// Tessaro's impulse responses as buffers at the running rate: the embedded cabinet packs,
// the two preamp-gain sets and the tone-match targets, and the user's own responses for
// the four cabinet slots and the reverb.
//
// The embedded documents are XML whose root attributes hold WAV files in JUCE's base-64
// form ("pack1_0" .. "pack3_3", "mod_0" .. "mod_16"); each entry is read on its own, so a
// missing or damaged one leaves only its buffer as it was.
//
// Threads: everything here allocates and decodes; call it where the processor prepares or
// on the message thread, never in the block loop.

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <functional>

namespace tessaro
{
/** A response the user loaded: the file's own samples at the file's own rate, and the copy
    at the running rate. Keeping the original lets a rate change re-read it at the new rate
    instead of handing on samples made for the old one. */
struct UserImpulseResponse
{
    juce::AudioBuffer<float> original;
    double originalRate = 0.0;
    juce::AudioBuffer<float> buffer;   // at the running rate
    juce::String name, folder;
    /** True when the response came from a state blob (second and further channels are kept
        silent at the file's own rate, as the state reader always did). */
    bool firstChannelOnlyAtSameRate = false;

    bool hasSamples() const noexcept { return buffer.getNumSamples() > 0; }
    /** Re-derives `buffer` from the original for the running rate (0: not known yet, the
        file's own rate is kept). */
    void followRate (double runningRate);
};

class TessaroImpulseResponses
{
public:
    static constexpr int numBanks = 3;
    static constexpr int numSlots = 4;
    static constexpr int numGainSteps = 17;
    static constexpr int numToneMatchTargets = 3;
    static constexpr int toneMatchTargetLength = 1024;
    static constexpr int toneMatchWorkLength = 4096;

    /** The three stock cabinet banks (RHYTHM, CLEANS, LEADS) at the rate. */
    void loadImpulseResponsePacks (double rate);
    void loadPreampGainPreResponses (double rate);
    void loadPreampGainPostResponses (double rate);

    /** Reads the three targets (1024 samples: the recording, then silence), lets
        `shapeTarget` filter each in place, in order, and copies it into its working array
        (the rest of which is zeroed). */
    void loadToneMatchTargets (const std::function<void (juce::AudioBuffer<float>&)>& shapeTarget = {});

    /** Which preamp-gain response follows a "preampGain" value: max (0, int (2 gain) - 4),
        or -1 when that passes the last response (the previous ones stay in place). */
    static int preampGainResponseIndex (float preampGain) noexcept;

    /** Reads a user's file with the format manager and converts it to the running rate.
        Sets the name and folder (and `lastUsedFolder`) only when the file could be read;
        an unreadable file changes nothing. Returns whether it was read. */
    bool loadExternalImpulseResponseFile (const juce::String& path, UserImpulseResponse& destination, double runningRate,
                                          juce::AudioFormatManager& formats);

    /** Decodes WAV bytes kept in a state blob into the destination at the running rate. Data
        that is not a WAV leaves the destination untouched. The block is released. */
    static bool readWavIntoBuffer (UserImpulseResponse& destination, juce::MemoryBlock& wav, double runningRate);

    /** Splits a path into the folder (text before the last separator, '/' or '\') and the
        name (between the last separator and the last dot). */
    static void splitPath (const juce::String& path, juce::String& name, juce::String& folder);

    /** Re-reads every user response at a new running rate. */
    void followRate (double runningRate);

    std::array<std::array<juce::AudioBuffer<float>, numSlots>, numBanks> stockCabinetImpulseResponses;
    std::array<juce::AudioBuffer<float>, numGainSteps> preGainResponses, postGainResponses;
    std::array<juce::AudioBuffer<float>, numToneMatchTargets> toneMatchTargets;
    std::array<std::array<float, toneMatchWorkLength>, numToneMatchTargets> toneMatchTargetWork {};

    std::array<UserImpulseResponse, numSlots> userCabinetImpulseResponses;
    UserImpulseResponse userReverbImpulseResponse;
    juce::String lastUsedFolder;
};

/** Reads one entry of an embedded document into the destination at the rate: the attribute
    `attributeName` of the root, base-64 WAV bytes. False (destination untouched) when the
    attribute is missing, does not decode, or is not a WAV. */
bool readDocumentEntry (const juce::XmlElement& root, const juce::String& attributeName, juce::AudioBuffer<float>& destination,
                        double rate);
}
