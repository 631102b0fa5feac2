#include "products/corvald/presets/PelmarkPresetBrowser.h"

#include "products/corvald/presets/FactoryPresets.h"

namespace pelmark
{
PelmarkPresetBrowser::PelmarkPresetBrowser (juce::Component* popupParent, StateAndPresetManager& store, bool withUndoRedo)
    : PresetManagerComponent (popupParent, store, withUndoRedo, browserOptions())
{
}

PresetManagerComponent::Options PelmarkPresetBrowser::browserOptions()
{
    Options options;
    options.categorised = false;
    return options;
}

void PelmarkPresetBrowser::addFactoryCategory()
{
    const auto& banks = factoryBankNames();
    for (int bank = 0; bank < banks.size(); ++bank)
        addCategoryMenu ({}, banks[bank], factoryPresetNamesOfBank (bank));
}
}
