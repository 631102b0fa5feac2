#pragma once

#include "framework/ui/presets/PresetManagerComponent.h"
#include "products/brontak/FactoryPresetList.h"
#include "products/brontak/editor/BrontakControls.h"

namespace brontak
{
/** Brontak's preset browser: the framework's form without categories and with triangle
    arrows, its list holding the maker's factory presets, then those of guest artists 1 to 3,
    then the user's. SAVE and DELETE sit left of the arrows, UNDO and REDO right of them, as
    the product's captioned boxes. Message thread only. */
class PluginPresetManagerComponent : public PresetManagerComponent
{
public:
    PluginPresetManagerComponent (juce::Component* popupParent, StateAndPresetManager& manager, bool withUndoRedo);

    /** The four factory groups, item IDs counting on from 1. */
    void addFactoryCategory() override;
    using PresetManagerComponent::addFactoryCategory;

    /** The base arrangement with a gap of 0.3 h (h = 0.95 x the bar's height), SAVE, UNDO and
        REDO 3 h wide and DELETE 3.4 h: in the product's bar (27 h wide) nothing touches. */
    void layoutControls() override;

    /** A button's picture at the given pixel size: the captioned box in the colours of the
        state (idle or pressed); disabled, the idle box faded. */
    static juce::Image buttonPicture (const juce::String& caption, int width, int height, CaptionBoxState state);

    juce::SharedResourcePointer<FactoryPresetList> factoryPresets;

private:
    /** The pictures follow the buttons' sizes, drawn at twice their pixels for dense displays. */
    void updateButtonPictures();

    juce::Point<int> pictureSize;
};
}
