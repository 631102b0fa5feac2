#pragma once

// Mr Corvald's state and preset store: the framework's store in its older form (the editor
// width but no height, a missing modified mark meaning unmodified, the stored preset name
// ending at the first "*"), with the product's own attributes: the tuner's reference
// frequency and the two cabinet slots' user impulse responses.

#include "framework/ui/state/StateAndPresetManager.h"

#include <array>
#include <atomic>

namespace pelmark
{
/** A cabinet slot's user impulse response and the file it came from. The response goes into
    every saved state (as a mono 16-bit 44100 Hz WAV image of its first channel) while both
    the name and the folder are set. */
struct UserImpulseResponse
{
    UserImpulseResponse() { buffer.clear(); }

    bool hasSource() const { return name.isNotEmpty() && folder.isNotEmpty(); }

    juce::AudioBuffer<float> buffer { 1, 4096 };
    juce::String name, folder;
};

/** Threads: as the framework store. The user impulse responses are read while a state is
    written and replaced while one is read, possibly on two threads at once: whoever touches
    them holds `userImpulseResponseLock` (taken after the store's state lock, never before). */
class PelmarkStateAndPresetManager : public StateAndPresetManager
{
public:
    PelmarkStateAndPresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                                  const juce::StringArray& parameterIDs, juce::UndoManager* undoManager);

    static Options storeOptions();

    /** The factory presets' names, in catalogue order (FactoryPresets.h). */
    void addFactoryPresetNames() override;

    /** Reads the preset's embedded state blob as a preset load. Parameters the blob leaves
        out keep their values, but for the external-response switches, which go off. */
    void loadFactoryPreset (const juce::String& presetName) override;

    /** The product's browser, filled: the factory banks, then the user's presets. */
    PresetManagerComponent* createPresetManagerComponent (juce::Component& parent, bool showUndoRedo) override;

    /** "fineTune", then per slot with a source "externalIRName<n>", "externalIRDirectory<n>"
        and "externalCab<n>Buffer". */
    void writeProductState (juce::XmlElement& root) override;

    /** Replaces both slots' names and folders (empty when absent) and, where a slot has a
        source and its WAV image decodes, its samples; then the fine tune (440 Hz when absent
        or unusable). Runs before the parameter tree takes the new state and before
        `onStateLoaded`, which the product points at its cabinet refresh. */
    void readProductState (const juce::XmlElement& root) override;

    static constexpr int defaultEditorWidth = 1350;
    static constexpr float defaultFineTune = 440.0f;
    static constexpr double userImpulseResponseRate = 44100.0;

    /** The tuner's reference frequency in Hz, read and set by the editor's tuner window. */
    std::atomic<float> fineTune { defaultFineTune };

    std::array<UserImpulseResponse, 2> userImpulseResponses;
    juce::CriticalSection userImpulseResponseLock;
};
}
