#pragma once

#include <juce_core/juce_core.h>

/** What the state-and-preset store and the processor base ask of the open editor's preset
    browser (PresetManagerComponent implements it). The store holds a pointer to it only
    while an editor shows one and calls it on the message thread only: calls that arise on
    other threads are handed over first. */
class PresetBrowser
{
public:
    virtual ~PresetBrowser() = default;

    /** A preset (not a host state) was read: SAVE off, DELETE on exactly when `deletable`. */
    virtual void presetWasLoaded (bool deletable) = 0;

    /** After every state read, accepted or not: run the browser's state-loaded callback and
        enable PREVIOUS and NEXT. */
    virtual void stateWasLoaded() = 0;

    /** The current preset became modified: show `shownName` (it carries the "*") in the list,
        without loading anything, and enable UNDO, REDO and SAVE. */
    virtual void presetBecameModified (const juce::String& shownName) = 0;

    /** A parameter changed again while the preset was already modified: enable UNDO. */
    virtual void enableUndo() = 0;

    /** The user preset list changed: refill the list and the button states. */
    virtual void refreshBrowser() = 0;

    /** The current user preset was deleted: the list selects no item. */
    virtual void presetWasDeleted() = 0;

    /** MIDI preset actions: step to the previous or next preset (wrapping), or select a
        preset by its name as if the user had picked it (which loads it). */
    virtual void stepPreset (bool forward) = 0;
    virtual void selectPresetByName (const juce::String& presetName) = 0;
};
