#pragma once

#include "framework/ui/presets/PresetManagerComponent.h"
#include "products/brontak/FactoryPresetList.h"

namespace brontak
{
/** Brontak's preset browser: the framework's form without categories and with triangle
    arrows, its list holding the maker's factory presets, then those of guest artists 1 to 3,
    then the user's. Message thread only. */
class PluginPresetManagerComponent : public PresetManagerComponent
{
public:
    PluginPresetManagerComponent (juce::Component* popupParent, StateAndPresetManager& manager, bool withUndoRedo);

    /** The four factory groups, item IDs counting on from 1. */
    void addFactoryCategory() override;
    using PresetManagerComponent::addFactoryCategory;

    juce::SharedResourcePointer<FactoryPresetList> factoryPresets;
};
}
