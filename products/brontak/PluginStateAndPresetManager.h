#pragma once

#include "framework/ui/state/StateAndPresetManager.h"
#include "products/brontak/ExternalIRStore.h"
#include "products/brontak/FactoryPresetList.h"

namespace brontak
{
/** Brontak's state and preset store: the framework's, with the eighteen factory presets and
    the user impulse response of slot 0 in every state it writes and reads.

    State attributes on the root: "irNameID0", "irDirectoryID0", "irSampleRateID0" (the rate
    of the stored audio) and "irBufferID0" (the audio as a mono 16-bit WAV image in JUCE's
    base-64 memory-block form, "0." when there is none).

    Threads: the state hooks run on the thread that saves or loads (host or message thread),
    under the user store's lock; the audio thread never touches the store. */
class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    using StateAndPresetManager::StateAndPresetManager;

    void addFactoryPresetNames() override;

    /** Message thread: the product's browser, filled, with SAVE as the current preset's
        modified mark says and DELETE, UNDO and REDO off; the caller owns it. */
    PresetManagerComponent* createPresetManagerComponent (juce::Component& parent, bool showUndoRedo) override;

    void loadFactoryPreset (const juce::String& presetName) override;
    void writeProductState (juce::XmlElement& root) override;
    void readProductState (const juce::XmlElement& root) override;

    /** Largest stored response (the decoded WAV image) a state may carry; larger ones are
        refused and the slot keeps what it held. A response is cut to the length the file
        loaders keep (ExternalIRStore::maximumSamplesAt). */
    static constexpr size_t maximumStoredResponseBytes = 1 << 20;

    juce::SharedResourcePointer<FactoryPresetList> factoryPresets;

    /** Set by the processor at the end of its constructor, before any state is loaded. */
    juce::AudioBuffer<float>* userImpulseResponseBuffer = nullptr;
    ExternalIRStore* externalIRStore = nullptr;

private:
    bool decodeStoredResponse (const juce::String& base64, juce::AudioBuffer<float>& audio, double& rate);
};
}
