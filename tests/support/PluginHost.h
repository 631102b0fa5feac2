#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace nimbral::test
{
/** The ID under which JUCE's VST3 wrapper publishes a parameter: the hash of its string ID
    with the top bit cleared (Studio One compatible IDs, JUCE's default). */
juce::uint32 vst3ParamIdFor (const juce::String& parameterId);

/** The .vst3 bundle folder that holds a bundle's binary (…/X.vst3/Contents/<arch>/X.so). */
juce::File bundleFromBinary (const juce::String& binaryPath);

/** JUCE's VST3 hosting keeps the plug-in's own state blob, base-64 encoded, in the
    "IComponent" element of the host state it saves: these take the blob out of such a host
    state (empty when there is none) and wrap a blob as one, for tests that read or craft the
    plug-in's own state through a hosted bundle. */
juce::MemoryBlock pluginStateIn (const juce::MemoryBlock& hostState);
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& pluginState);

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

    /** The names of the programs the bundle lists to a VST3 host (its unit information's
        program lists, in order), as a host's program browser or a validator reads them. */
    juce::StringArray programNames() const;

    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String errorMessage;
    int numIn = 2, numOut = 2;
};
}
