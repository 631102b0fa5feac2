#pragma once

#include "framework/ui/state/StateAndPresetManager.h"
#include "products/murkvane/MurkvaneFactoryPresets.h"
#include "products/murkvane/PluginPresetManagerComponent.h"

#include <juce_events/juce_events.h>

namespace murkvane
{
/** Murkvane's state and preset store: the framework store with the 26 factory presets in two
    categories ("Insert", "Send"), loaded from their embedded state blobs, and the product's
    browser. The product keeps no state attributes of its own: host states and user preset
    files hold what the framework store writes (parameters, preset name, editor size,
    modified mark).

    Threads: as the framework store (loads and the browser on the message thread). */
class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    PluginStateAndPresetManager (juce::AudioProcessor& processor,
                                 juce::AudioProcessorValueTreeState& parameters,
                                 const juce::StringArray& parameterIDs,
                                 juce::UndoManager* undoManager);
    ~PluginStateAndPresetManager() override;

    /** The Insert names, then the Send names. */
    void addFactoryPresetNames() override;

    /** A PluginPresetManagerComponent, registered as the store's browser; the caller owns it. */
    PresetManagerComponent* createPresetManagerComponent (juce::Component& parent, bool showUndoRedo) override;

    /** The preset's embedded blob through the store's reader (as a preset, not a host state);
        a name that is not a factory preset's does nothing. */
    void loadFactoryPreset (const juce::String& presetName) override;

    /** The embedded blob of the factory preset at this list position, or null (size 0). */
    static const void* factoryPresetBlob (int index, size_t& size) noexcept;

    juce::SharedResourcePointer<FactoryPresetList> factoryPresets;
    /** The browser last created (null once the editor that owns it has deleted it). */
    juce::Component::SafePointer<PluginPresetManagerComponent> presetManagerComponent;
};
}
