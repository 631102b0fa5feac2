#include "products/brontak/PluginPresetManagerComponent.h"

namespace brontak
{
namespace
{
PresetManagerComponent::Options browserOptions()
{
    PresetManagerComponent::Options options;
    options.categorised = false;
    options.triangleArrowButtons = true;
    return options;
}
}

PluginPresetManagerComponent::PluginPresetManagerComponent (juce::Component* popupParent, StateAndPresetManager& manager,
                                                            bool withUndoRedo)
    : PresetManagerComponent (popupParent, manager, withUndoRedo, browserOptions())
{
}

void PluginPresetManagerComponent::addFactoryCategory()
{
    const auto& list = *factoryPresets;
    addCategoryMenu ({}, list.makerCategoryName, list.makerPresetNames);
    addCategoryMenu ({}, list.artistCategoryNames[0], list.artist1PresetNames);
    addCategoryMenu ({}, list.artistCategoryNames[1], list.artist2PresetNames);
    addCategoryMenu ({}, list.artistCategoryNames[2], list.artist3PresetNames);
}
}
