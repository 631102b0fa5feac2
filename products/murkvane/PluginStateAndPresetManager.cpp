#include "products/murkvane/PluginStateAndPresetManager.h"

namespace murkvane
{
PluginStateAndPresetManager::PluginStateAndPresetManager (juce::AudioProcessor& p,
                                                          juce::AudioProcessorValueTreeState& t,
                                                          const juce::StringArray& ids,
                                                          juce::UndoManager* u)
    : StateAndPresetManager (p, t, ids, u)
{
}
}
