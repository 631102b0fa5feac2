#pragma once

// Stand-in until the factory presets and the user impulse-response attributes are built:
// until then the store keeps the parameters, the preset name and the editor size only.

#include "framework/ui/state/StateAndPresetManager.h"
#include "products/brontak/ExternalIRStore.h"

namespace brontak
{
class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    using StateAndPresetManager::StateAndPresetManager;

    /** Set by the processor at the end of its constructor, before any state is loaded. */
    juce::AudioBuffer<float>* userImpulseResponseBuffer = nullptr;
    ExternalIRStore* externalIRStore = nullptr;
};
}
