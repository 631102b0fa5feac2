#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nimbral::test
{
/** The ID under which JUCE's VST3 wrapper publishes a parameter: the hash of its string ID
    with the top bit cleared (Studio One compatible IDs, JUCE's default). */
juce::uint32 vst3ParamIdFor (const juce::String& parameterId);

/** The .vst3 bundle folder that holds a bundle's binary (…/X.vst3/Contents/<arch>/X.so). */
juce::File bundleFromBinary (const juce::String& binaryPath);

/** A built VST3 bundle loaded through JUCE's own VST3PluginFormat, as a host loads it. */
class HostedPlugin
{
public:
    /** Loads the bundle that holds the given binary; check isLoaded() and error(). */
    explicit HostedPlugin (const juce::String& binaryPath);
    ~HostedPlugin();

    bool isLoaded() const noexcept                    { return instance != nullptr; }
    const juce::String& error() const noexcept        { return errorMessage; }
    juce::AudioPluginInstance& plugin()               { return *instance; }

    /** Sets the layout (input channels, output channels) and prepares. */
    bool prepare (double sampleRate, int blockSize, int inputChannels = 2, int outputChannels = 2);

    /** Processes one block in place; the buffer must have max(in, out) channels. */
    void process (juce::AudioBuffer<float>& buffer);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Renders a whole signal block by block (output written back into the signal). */
    void render (juce::AudioBuffer<float>& signal, int blockSize);

    struct ParameterInfo
    {
        juce::String hostId;       // the VST3 parameter ID as a decimal string
        juce::String name;
        float defaultValue = 0.0f; // normalised
        int numSteps = 0;
        juce::String label;
    };

    /** Every parameter the host sees, including the wrapper's own "Bypass" if present. */
    std::vector<ParameterInfo> parameters() const;

    /** The parameter the host knows by the plug-in's string ID, or nullptr. */
    juce::AudioProcessorParameter* findParameter (const juce::String& parameterId) const;

    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String errorMessage;
    int numIn = 2, numOut = 2;
};

//==============================================================================
/** A host replaying random automation over a sweep, for the hosted-bundle tests. */
struct AutomationSweep
{
    /** The string IDs of the parameters moved at random (to any normalised value). */
    juce::StringArray parameterIds;
    std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    std::vector<int> blocks { 1, 7, 256, 4096 };
    /** (inputs, outputs) */
    std::vector<std::pair<int, int>> layouts { { 2, 2 }, { 1, 2 }, { 2, 1 } };
    /** Parameters moved between chunks of max (block, chunkSamples) samples. */
    int movesPerChunk = 4;
    int chunkSamples = 2048;
    juce::int64 seed = 7;
    float peakLimit = 64.0f;
    /** Seconds rendered for a block size: tiny blocks may need a shorter sweep. */
    std::function<double (int block)> secondsFor = [] (int) { return 0.2; };
};

/** Prepares the plug-in for every rate, block size and layout of the sweep and renders a
    0.9 sine sweep through it chunk by chunk, moving random parameters before each chunk.
    Every chunk must come out finite, free of denormals and below the peak limit; failures
    are GoogleTest failures that name the case and the chunk. */
void renderUnderRandomAutomation (HostedPlugin& host, const AutomationSweep& sweep);

/** Renders `seconds` of silence through the plug-in (stereo) at every rate and block size;
    the output must be finite, free of denormals and no louder than `tolerance`. */
void expectSilenceGivesSilence (HostedPlugin& host, const std::vector<double>& rates, const std::vector<int>& blocks,
                                double seconds = 0.15, float tolerance = 1.0e-4f);

/** Sets the parameters (string ID, normalised value), saves the state, moves them back to
    their defaults and restores it: the values must come back. Then a garbage blob and the
    first half of the state are restored: both must be ignored, the values must stay. */
void expectStateRoundTrip (HostedPlugin& host, const std::vector<std::pair<juce::String, float>>& changes);
}
