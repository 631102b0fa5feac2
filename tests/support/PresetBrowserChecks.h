#pragma once

// The framework preset browser's buttons as a player meets them in a product's open editor:
// on a factory preset DELETE can do nothing and SAVE has nothing to save, so both are drawn
// faded; a knob turned makes SAVE usable and it shows as usual; saved as the player's own
// preset, DELETE shows as usual and SAVE fades again. PREVIOUS and NEXT (disabled while a
// load runs) and UNDO and REDO, where the browser shows them, fade the same way. Each state
// is measured where the button stands in the editor (ButtonFaces.h).
//
// Message thread only.

#include "framework/ui/presets/PresetManagerComponent.h"

#include <functional>

namespace nimbral::test
{
struct PresetBrowserInEditor
{
    juce::Component& editor;
    PresetManagerComponent& browser;
    StateAndPresetManager& manager;
    /** Delivers what the product hands to the message thread later (mailboxes, browser
        updates); run between slices of the message loop. */
    std::function<void()> deliverPending;
    /** A knob of the editor, not at the top of its range, that a preset holds: dragged
        upwards with the mouse, it marks the preset changed. */
    juce::Slider& knob;
};

/** Chooses the list's item `factoryItemId` (a factory preset), then goes through the states
    above; a state that cannot be reached ends the check with a failure. The user preset it
    saves under `userPresetName` is deleted again at the end; the bar's snapshots are kept
    under that name (Snapshots.h). */
void expectUnusableButtonsFade (const PresetBrowserInEditor&, int factoryItemId, const juce::String& userPresetName);
}
