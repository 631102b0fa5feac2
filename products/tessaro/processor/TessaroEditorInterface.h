#pragma once

// What Tessaro's processor calls on its open editor. The editor implements it and registers
// itself with NimbralGuitarAudioProcessor::setEditorInterface while it lives; with no editor
// registered the processor calls nothing.
//
// Thread: the processor calls these on the message thread only, whatever thread changed the
// parameter (host automation changes parameters on the audio thread; those notifications
// are handed over and delivered by a message-thread timer within a few tens of ms).

#include <juce_core/juce_core.h>

namespace tessaro
{
class TessaroEditorInterface
{
public:
    virtual ~TessaroEditorInterface() = default;

    /** A parameter changed while no bulk change (preset or state load) was running: show
        the preset name as modified. */
    virtual void markPresetNameModified() = 0;

    /** A parameter changed: the editor updates the reset buttons of the section that owns
        the parameter (it ignores this while the processor's ignoreParameterChanges is set). */
    virtual void markSectionModified (const juce::String& parameterID) = 0;
};
}
