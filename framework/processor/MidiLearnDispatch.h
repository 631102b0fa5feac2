#pragma once

#include "framework/processor/MidiManager.h"
#include "framework/ui/state/MessageThreadMailbox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>

class StateAndPresetManager;

/** MIDI learn and the MIDI map on the audio thread. Each program change becomes the key
    "P<program>", each controller message "C<controller>" (controllers 120 and 123 are
    ignored). While the editor learns that kind of message the key goes to onMidiLearned;
    otherwise the map turns it into a parameter change (controllers set value / 127, program
    changes toggle switches at the 0.5 threshold), each wrapped in a change gesture, or into
    a preset action for the open editor's preset browser.

    The audio side never locks, allocates or touches the GUI: learned keys and preset
    actions travel to the message thread through a MessageThreadMailbox, where
    onMidiLearned runs and the browser is reached (preset actions do nothing while no
    browser is open). */
class MidiLearnDispatch
{
public:
    /** Without a setup the product has no MIDI map: no file is touched, nothing dispatches. */
    explicit MidiLearnDispatch (std::optional<MidiMapSetup> setup);
    virtual ~MidiLearnDispatch() = default;

    /** What the dispatch acts on: the parameter tree, and the store whose browser takes the
        preset actions (may be null). Set once, before audio runs. */
    void attachMidiTargets (juce::AudioProcessorValueTreeState* tree, StateAndPresetManager* store) noexcept;

    /** Audio thread, once per incoming message, in order. */
    void handleMidiLearnMessage (const juce::MidiMessage& message) noexcept;
    /** Audio thread: every message of the block, without building MidiMessage objects. */
    void handleMidiLearnMessages (const juce::MidiBuffer& midi) noexcept;

    /** The process-wide map, or null for a product without one. */
    MidiManager* getMidiManager() const noexcept { return midiManager ? midiManager->get() : nullptr; }
    const std::optional<MidiManager::Holder>& getMidiManagerHolder() const noexcept { return midiManager; }

    /** Message thread: delivers queued learned keys and preset actions now. */
    void deliverPendingMidiEvents() { events.deliverPending(); }

    /** Set by the editor while it learns: a boolean target learns a program change, any
        other a controller message. Messages of the kind being learned do not reach the map. */
    std::atomic<bool> learnProgramChange { false };
    std::atomic<bool> learnController { false };

    /** Runs on the message thread with the learned key. The editor installs it and restores
        the no-op when it closes. */
    std::function<void (const juce::String& key)> onMidiLearned = [] (const juce::String&) {};

    static constexpr const char* previousPresetTarget = "switch_preset_previous";
    static constexpr const char* nextPresetTarget = "switch_preset_next";
    static constexpr const char* setPresetPrefix = "set_preset_";

private:
    struct Event
    {
        enum Kind : juce::uint8 { learnedProgram, learnedController, previousPreset, nextPreset, selectPreset };
        Kind kind;
        int number;
        int nameLength;
        char name[512];
    };

    void handleMidiBytes (const juce::uint8* data, int size) noexcept;
    void applyParameterChange (juce::RangedAudioParameter& parameter, float normalisedValue) noexcept;
    void dispatchProgramTarget (const juce::String& target) noexcept;
    void deliver (const Event& event);

    std::optional<MidiManager::Holder> midiManager;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    StateAndPresetManager* presetStore = nullptr;
    nimbral::MessageThreadMailbox<Event, 32> events;
};
