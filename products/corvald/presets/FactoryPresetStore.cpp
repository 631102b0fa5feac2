// The store's factory preset hooks: the catalogue's names and blobs, and the browser that
// lists them by bank.

#include "products/corvald/presets/FactoryPresets.h"
#include "products/corvald/presets/PelmarkPresetBrowser.h"
#include "products/corvald/processor/PelmarkParameters.h"
#include "products/corvald/processor/PelmarkStateAndPresetManager.h"

#include "framework/ui/state/StateBlob.h"

namespace pelmark
{
void PelmarkStateAndPresetManager::addFactoryPresetNames()
{
    factoryPresetNames.addArray (factoryPresetNameList());
}

void PelmarkStateAndPresetManager::loadFactoryPreset (const juce::String& presetName)
{
    int size = 0;
    const auto* blob = factoryPresetBlob (factoryPresetId (presetName), size);
    auto xml = blob != nullptr ? nimbral::StateBlob::readWithRoot (blob, (size_t) size, "PARAMETERS") : nullptr;
    if (xml == nullptr)
        return;

    // A factory preset leaves some parameters out (the section switches, the tuner's mute):
    // those keep their current values. Replacing the tree would give them their defaults, so
    // they go into the loaded state as they stand. The external-response switches are the
    // exception: a preset that brings no response for a slot empties that slot's name, so
    // the slot must not go on playing a response that no saved state will hold; they take
    // their default (off).
    auto& tree = getParameterTree();
    for (const auto& row : parameterTable)
    {
        const juce::String id (row.id);
        if (id == ids::cab1ExternalIR || id == ids::cab2ExternalIR)
            continue;

        bool stored = false;
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            stored = stored || param->getStringAttribute ("id") == id;

        if (auto* value = tree.getRawParameterValue (id); value != nullptr && ! stored)
        {
            auto* param = xml->createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", (double) value->load());
        }
    }

    const auto completed = nimbral::StateBlob::write (*xml);
    const auto previous = ignoreParameterChanges.exchange (true);
    setState (completed.getData(), (int) completed.getSize(), false);
    ignoreParameterChanges = previous;
}

PresetManagerComponent* PelmarkStateAndPresetManager::createPresetManagerComponent (juce::Component& parent,
                                                                                   bool showUndoRedo)
{
    // Filled here, once the product's browser is complete: the list is otherwise refilled
    // only when the user presets change.
    auto* browser = new PelmarkPresetBrowser (&parent, *this, showUndoRedo);
    browser->refreshBrowser();
    setPresetBrowser (browser);
    return browser;
}
}
