#pragma once

#include "framework/ui/state/StateAndPresetManager.h"

namespace murkvane
{
/** Murkvane's state and preset store. The product keeps no state attributes of its own:
    host states and user preset files hold what the framework store writes (parameters,
    preset name, editor size, modified mark). */
class PluginStateAndPresetManager : public StateAndPresetManager
{
public:
    PluginStateAndPresetManager (juce::AudioProcessor& processor,
                                 juce::AudioProcessorValueTreeState& parameters,
                                 const juce::StringArray& parameterIDs,
                                 juce::UndoManager* undoManager);
};
}
