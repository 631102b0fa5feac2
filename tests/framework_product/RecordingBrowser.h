/*
 * Turns each browser callback into a short string in one list, so a test can check how often calls
 * came and in what order. Construction registers the object with the store and destruction reports
 * it as closing, so the store must outlive it.
 */
#pragma once

#include "framework/ui/state/PresetBrowser.h"
#include "framework/ui/state/StateAndPresetManager.h"

#include <juce_events/juce_events.h>

/** A stand-in for the editor's preset browser: records what the store and the MIDI dispatch
    ask of it, and whether every call came on the message thread. */
struct RecordingBrowser : public PresetBrowser
{
    explicit RecordingBrowser (StateAndPresetManager& s) : store (s) { store.setPresetBrowser (this); }
    ~RecordingBrowser() override { store.presetBrowserClosing (this); }

    void presetWasLoaded (bool deletable) override          { note ("presetLoaded " + juce::String (deletable ? "deletable" : "fixed")); }
    void stateWasLoaded() override                          { note ("stateLoaded"); }
    void presetBecameModified (const juce::String& n) override { note ("modified " + n); }
    void enableUndo() override                              { note ("undo"); }
    void refreshBrowser() override                          { note ("refresh"); }
    void presetWasDeleted() override                        { note ("deleted"); }
    void stepPreset (bool forward) override                 { note (forward ? "next" : "previous"); }
    void selectPresetByName (const juce::String& n) override { note ("select " + n); }

    /* Matches the whole string, argument included: "modified A" is not counted when asking for
       "modified B". */
    int countOf (const juce::String& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += (c == call) ? 1 : 0;
        return n;
    }

    void note (const juce::String& call)
    {
        calls.add (call);
        /* The flag is never reset here, so one call from another thread stays visible however many
           correct calls follow. */
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offMessageThread = true;
    }

    StateAndPresetManager& store;
    juce::StringArray calls;
    bool offMessageThread = false;
};
