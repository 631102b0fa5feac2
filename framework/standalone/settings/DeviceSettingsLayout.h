#pragma once

// Small helpers shared by the settings window, the device selector and its panel.

#include <juce_gui_basics/juce_gui_basics.h>

namespace nimbral::devicesettings
{
/** FontSet index of the captions of the settings window and everything inside it. */
constexpr int captionFont = 2;

/** Integer bounds from float values, each truncated toward zero; an absent control is
    skipped (its place stays empty). */
inline void placeTruncated (juce::Component* component, float x, float y, float width, float height)
{
    if (component != nullptr)
        component->setBounds ((int) x, (int) y, (int) width, (int) height);
}

/** What a channel or MIDI row shows of a name: the part after its last blank ("Output
    channel 3" shows "3"), the whole name when it has none. */
inline juce::String lastWordOf (const juce::String& name)
{
    return name.containsChar (' ') ? name.fromLastOccurrenceOf (" ", false, false) : name;
}
}
