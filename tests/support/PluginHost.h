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

/** The plug-in formats a product is built in. */
enum class PluginFormat { vst3, lv2 };

/** "VST3" or "LV2". */
juce::String formatName (PluginFormat format);

/** The name JUCE's LV2 client gives a parameter's property after the plug-in's URI and ":":
    the ID with URL escapes, every character a Turtle name may not hold made "_". */
juce::String lv2ParameterName (const juce::String& parameterId);

/** The URI an LV2 bundle's manifest gives its plug-in (empty when it names none). */
juce::String lv2PluginUri (const juce::File& bundle);

/** A built bundle loaded through JUCE's own VST3PluginFormat or LV2PluginFormat, as a host
    loads it. */
class HostedPlugin
{
public:
    /** Loads the VST3 bundle that holds the given binary; check isLoaded() and error(). */
    explicit HostedPlugin (const juce::String& binaryPath);

    /** VST3: the bundle's binary, as above; LV2: the .lv2 bundle folder. */
    HostedPlugin (PluginFormat format, const juce::String& path);
    ~HostedPlugin();

    PluginFormat format() const noexcept              { return pluginFormat; }

    bool isLoaded() const noexcept                    { return instance != nullptr; }
    const juce::String& error() const noexcept        { return errorMessage; }
    juce::AudioPluginInstance& plugin()               { return *instance; }

    /** Sets the layout (input channels, output channels) and prepares. JUCE's LV2 host makes
        a new instance of the plug-in in each prepare and restores the state into it; the
        parameter values set through this host before are in it (an empty block sends them to
        the instance before, made for them in the first prepare), as a VST3 host's are in the
        instance it prepares. */
    bool prepare (double sampleRate, int blockSize, int inputChannels = 2, int outputChannels = 2);

    /** Whether the bundle offers the layout: an LV2 bundle has the ports of the product's
        default layout only (stereo in, stereo out). */
    bool supportsLayout (int inputChannels, int outputChannels) const;

    /** Processes one block in place; the buffer must have max(in, out) channels. The call
        holds the instance's callback lock, as JUCE's players do: JUCE's LV2 host takes it to
        load a state while no block runs. */
    void process (juce::AudioBuffer<float>& buffer);
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Renders a whole signal block by block (output written back into the signal). */
    void render (juce::AudioBuffer<float>& signal, int blockSize);

    struct ParameterInfo
    {
        juce::String hostId;       // VST3: the parameter ID as a decimal string; LV2: "des:" and the property's URI
        juce::String name;
        float defaultValue = 0.0f; // normalised
        int numSteps = 0;
        juce::String label;
    };

    /** Every parameter the host sees, including the wrapper's own "Bypass" if present. */
    std::vector<ParameterInfo> parameters() const;

    /** A parameter that the wrapper or the host adds beside the product's own: VST3's bypass
        and MIDI controller parameters, the LV2 host's bypass made of the plug-in's "enabled"
        port. */
    bool isWrapperParameter (const juce::AudioProcessorParameter& parameter) const;

    /** How many of the parameters the host sees are the product's own. */
    int numOwnParameters() const;

    /** The normalised value through which this host sets the product's parameter `own` (an
        instance's of the product's own processor) to `plain`: a VST3 host's value is the
        product's own normalised one, an LV2 host's lies linearly on the plain range. */
    float hostValueFor (const juce::RangedAudioParameter& own, float plain) const;

    /** The plain value of the product's parameter `own` that this host's value stands for. */
    float plainValueFor (const juce::RangedAudioParameter& own, float hostValue) const;

    /** The parameter the host knows by the plug-in's string ID, or nullptr. */
    juce::AudioProcessorParameter* findParameter (const juce::String& parameterId) const;

    /** The names of the programs the bundle lists: to a VST3 host, its unit information's
        program lists, in order, as a host's program browser or a validator reads them; to an
        LV2 host, the presets its manifest describes. */
    juce::StringArray programNames() const;

    /** The host's state of the plug-in, as a host stores it in a project. An LV2 host hears of
        parameter changes and sends its own on to the plug-in only in a process call, as a
        playing host does: both run an empty block first, and the restore one after. */
    juce::MemoryBlock saveState();
    void restoreState (const juce::MemoryBlock& state);

    /** The host's state call alone, from any thread while another plays (the host then hears
        of the plug-in's changes in the next block that plays). */
    void restoreStateWhilePlaying (const juce::MemoryBlock& state);

    /** The plug-in's own state blob in a state this host saved (empty when there is none), and
        a host state that holds the given blob (for LV2, a state saved now with the blob in
        place of the plug-in's). */
    juce::MemoryBlock pluginStateIn (const juce::MemoryBlock& hostState) const;
    juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& pluginState);

    /** A process call of no samples: what a host sends to exchange parameter changes only. */
    void processNothing();

    /** VST3: the plug-in's component as the host holds it (null for LV2), for the calls a host
        makes that JUCE's host offers no way to make. */
    Steinberg::Vst::IComponent* vst3Component() const;

    /** JUCE's LV2 host embeds the plug-in's X11 window in its editor, which needs a display
        server (prepareForDesktopWindows()); JUCE's VST3 host makes its editor without one. */
    bool editorNeedsDisplay() const noexcept          { return pluginFormat == PluginFormat::lv2; }

private:
    bool prepareOnce (double sampleRate, int blockSize, int inputChannels, int outputChannels);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String errorMessage;
    PluginFormat pluginFormat = PluginFormat::vst3;
    juce::String lv2Uri;
    int numIn = 2, numOut = 2;
    bool prepared = false;
};
}
