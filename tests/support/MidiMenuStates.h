#pragma once

// The MIDI-learn menus of an editor for the caption checks: which components they are (they
// lie over controls and their captions on purpose) and the states a player sees them in.
// Header only: a test that includes it links the framework's processor library, as every
// product with MIDI learn does. Message thread only.

#include "framework/processor/editor/NimbralMidiLearnWidgets.h"
#include "tests/support/CaptionChecks.h"

#include <functional>

namespace nimbral::test
{
/** A MIDI-learn menu or one of its parts (the key, "Midi Learn"). */
inline bool isMidiMenuPart (const juce::Component& c)
{
    return dynamic_cast<const NimbralMidiMenu*> (&c) != nullptr || dynamic_cast<const NimbralMidiLabel*> (&c) != nullptr
        || dynamic_cast<const NimbralMidiLearnButton*> (&c) != nullptr;
}

/** Every MIDI-learn menu of the tree shows the key, as the MIDI map writes it there. */
inline void showInEveryMidiMenu (juce::Component& root, const juce::String& key)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<NimbralMidiLabel*> (child))
            label->setText (key, juce::dontSendNotification);
        showInEveryMidiMenu (*child, key);
    }
}

/** Runs the check on the editor as it opens, then in MIDI-map mode (the toggle switched on)
    with every menu showing no key ("---") and then the widest key there is ("C127"), and
    switches the mode off again. The check is given words that name the state. */
inline void inEachMidiMenuState (juce::Component& editor, juce::Button& midiMapToggle,
                                 const std::function<void (const juce::String& state)>& check)
{
    check ({});

    midiMapToggle.setToggleState (true, juce::sendNotificationSync);
    for (const juce::String key : { "---", "C127" })
    {
        showInEveryMidiMenu (editor, key);
        check (", MIDI map showing " + key);
    }

    midiMapToggle.setToggleState (false, juce::sendNotificationSync);
}
}
