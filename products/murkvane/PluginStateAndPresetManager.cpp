/*
 * Connects the framework's preset store to the factory presets and to the product's browser. A
 * preset name is turned into a list position, the position into an embedded blob, and the blob
 * goes to setState. The position ties these together, so the order of the names and the numbering
 * of the blobs must change together.
 */
#include "products/murkvane/PluginStateAndPresetManager.h"

#include "MurkvanePresetBlobs.h"

namespace murkvane
{
PluginStateAndPresetManager::PluginStateAndPresetManager (juce::AudioProcessor& p,
                                                          juce::AudioProcessorValueTreeState& t,
                                                          const juce::StringArray& ids,
                                                          juce::UndoManager* u)
    : StateAndPresetManager (p, t, ids, u)
{
}

PluginStateAndPresetManager::~PluginStateAndPresetManager() = default;

void PluginStateAndPresetManager::addFactoryPresetNames()
{
    factoryPresetNames.addArray (factoryPresets->insertPresetNames);
    factoryPresetNames.addArray (factoryPresets->sendPresetNames);
}

PresetManagerComponent* PluginStateAndPresetManager::createPresetManagerComponent (juce::Component& parent, bool showUndoRedo)
{
    auto* browser = new PluginPresetManagerComponent (&parent, *this, showUndoRedo);
    // Kept with its own type here, while setPresetBrowser gives the same object to the framework
    // store.
    presetManagerComponent = browser;
    setPresetBrowser (browser);
    return browser;
}

const void* PluginStateAndPresetManager::factoryPresetBlob (int index, size_t& size) noexcept
{
    int bytes = 0;
    // Position 3 asks for "factory_preset_03_bin". The formatted string is a temporary that lives
    // until the lookup has returned, so its pointer must not be kept.
    const auto* data = index >= 0 && index < (int) factoryPresetTable().size()
                           ? MurkvanePresetBlobs::getNamedResource (
                                 juce::String::formatted ("factory_preset_%02d_bin", index).toRawUTF8(), bytes)
                           : nullptr;
    size = data != nullptr ? (size_t) bytes : 0;
    return data;
}

void PluginStateAndPresetManager::loadFactoryPreset (const juce::String& presetName)
{
    size_t size = 0;
    // A negative position for an unknown name fails the range check in factoryPresetBlob, and the
    // null it returns leaves the current state alone.
    if (const auto* blob = factoryPresetBlob (factoryPresets->indexOf (presetName), size))
        setState (blob, (int) size, false);
}
}
