#pragma once

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"

/** A tiny product on the processor framework, built only for the tests: a gain with a few
    switches, two factory presets and one product attribute in its state. Each instance may
    name its own product so that tests keep their folders and MIDI maps apart. */
namespace frameworkproduct
{
inline const juce::String gainId ("Gain");
inline const juce::String driveId ("Drive");
inline const juce::String boostId ("Boost");
inline const juce::String diodeTubeId ("diode-|-tube");
inline const juce::String monoId ("mono");
inline const juce::String tunerPitchId ("tunerPitch");

inline const juce::String factoryClean ("Factory Clean");
inline const juce::String factoryDrive ("Factory Drive");

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
juce::StringArray getAllParameterIDs();

/** The factory preset blob of that name (empty when there is none). */
juce::MemoryBlock factoryPresetBlob (const juce::String& name);

class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    PluginStateAndPresetManager (juce::AudioProcessor&, juce::AudioProcessorValueTreeState&,
                                 const juce::StringArray& parameterIDs, juce::UndoManager*,
                                 Options options = {});

    void addFactoryPresetNames() override;
    void loadFactoryPreset (const juce::String& presetName) override;
    void writeProductState (juce::XmlElement& root) override;
    void readProductState (const juce::XmlElement& root) override;

    /** The product attribute "productNote" of every state. */
    juce::String productNote;
};

/** The store as the older product generation configures it: no editor height, width 1350,
    a missing modified mark means not modified, the name ends at the first "*". */
class OlderFormStateManager : public PluginStateAndPresetManager
{
public:
    OlderFormStateManager (juce::AudioProcessor&, juce::AudioProcessorValueTreeState&,
                           const juce::StringArray& parameterIDs, juce::UndoManager*);
};

class FrameworkTestProcessor : public NimbralLegacyUpdatedProcessor
{
public:
    explicit FrameworkTestProcessor (const juce::String& productName = "Framework Product",
                                     bool olderStore = false);

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override;

    PluginStateAndPresetManager& store() { return getStateAndPresetManagerAs<PluginStateAndPresetManager>(); }

private:
    std::atomic<float>* gainValue = nullptr;
};
}
