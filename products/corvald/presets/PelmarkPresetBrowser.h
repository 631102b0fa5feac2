#pragma once

// Mr Corvald's preset list: the factory banks, then the user's presets, in the top bar's small
// box: PREVIOUS, the list and NEXT on the upper row, SAVE and DELETE below.

#include "framework/ui/presets/PresetManagerComponent.h"

namespace pelmark
{
/** The framework's browser without categories: one group per factory bank ("<bank>_category")
    in bank order, item IDs 1..43 in catalogue order, then the user's presets from ID 44 on.
    User presets are saved in the presets folder itself. Message thread. */
class PelmarkPresetBrowser : public PresetManagerComponent
{
public:
    PelmarkPresetBrowser (juce::Component* popupParent, StateAndPresetManager& manager, bool withUndoRedo);

    void addFactoryCategory() override;
    void layoutControls() override;

    static Options browserOptions();

    /** The pictures of SAVE and DELETE (and UNDO, REDO): the caption in an angular plate,
        lit tomato while pressed; while disabled, a greyed plate and caption. */
    static juce::Image buttonPicture (const juce::String& caption, bool pressed, bool enabled = true);
};
}
