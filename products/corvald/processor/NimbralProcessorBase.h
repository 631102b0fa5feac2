#pragma once

// Mr Corvald's processor base: the framework's processor base configured with this
// product's parameter set, store and MIDI map, plus the two user impulse responses of the
// cabinet and the hook through which the product binds its stages to the parameters.

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "products/corvald/processor/PelmarkParameters.h"
#include "products/corvald/processor/PelmarkStateAndPresetManager.h"

namespace pelmark
{
/** Stereo "Input" and "Output" buses (at most two channels on either side), the parameter
    tree (state type "PARAMETERS") with its undo manager, 44100 Hz / 128 samples / 2 channels
    until prepared (`processSpec`), the store that writes and reads the host state, and the
    MIDI map "MidiMap.xml" (root "Mr_Corvald_Midi_Map") under Documents/"Nimbral DSP"/
    "Mr Corvald".

    The product processor derives from it, implements `parameterChanged`, and calls
    `registerParameterListeners` once at the end of its constructor.

    Threads: construction and destruction on the message thread; the host chooses the thread
    of state save and load, which take the store's state lock before the parameter tree's. */
class NimbralProcessorBase : public NimbralLegacyUpdatedProcessor,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    NimbralProcessorBase();
    ~NimbralProcessorBase() override;

    static Form createForm();

    /** Registers the product as listener of its parameters and replays their values into
        the stages; empty here. */
    virtual void registerParameterListeners() {}

    PelmarkStateAndPresetManager& getStore() noexcept
    {
        return getStateAndPresetManagerAs<PelmarkStateAndPresetManager>();
    }

    /** Slot 0 or 1. Hold `getStore().userImpulseResponseLock` while touching it. */
    UserImpulseResponse& getUserImpulseResponse (int slot) noexcept
    {
        return getStore().userImpulseResponses[(size_t) juce::jlimit (0, 1, slot)];
    }

    static constexpr const char* productName = "Mr Corvald";
    static constexpr const char* midiMapRootName = "Mr_Corvald_Midi_Map";

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralProcessorBase)
};
}
