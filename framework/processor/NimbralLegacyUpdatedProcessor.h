#pragma once

#include "framework/dsp/NimbralWorkPhase.h"
#include "framework/processor/MessageThreadHold.h"
#include "framework/processor/MidiLearnDispatch.h"
#include "framework/processor/NimbralTailWatch.h"
#include "framework/processor/ParameterBuilders.h"
#include "framework/processor/TunerFeed.h"
#include "framework/ui/state/MessageThreadMailbox.h"
#include "framework/ui/state/StateAndPresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

/** What a product's processor base holds. The newer products give their parameter layout,
    their parameter IDs and their store; products that own their parameter tree and state
    themselves (Velmar, Tessaro, Glommet) give only their name and get the buses, the work
    buffer and the tuner feed. */
struct NimbralProcessorForm
{
    using LayoutFactory = std::function<juce::AudioProcessorValueTreeState::ParameterLayout()>;
    using IdListFactory = std::function<juce::StringArray()>;
    using StoreFactory = std::function<std::unique_ptr<StateAndPresetManager> (juce::AudioProcessor&,
                                                                               juce::AudioProcessorValueTreeState&,
                                                                               const juce::StringArray&,
                                                                               juce::UndoManager*)>;

    /** The name hosts show, and the product folder under Documents/"Nimbral DSP". */
    juce::String productName;

    /** Builds the tree (state type "PARAMETERS"); empty: the product owns its tree. */
    LayoutFactory createParameterLayout;
    /** Every parameter ID, in the product's order; the store listens to all of them. */
    IdListFactory getAllParameterIDs;
    /** The product's PluginStateAndPresetManager; empty: no store (needs a layout). */
    StoreFactory createStateAndPresetManager;

    /** The tree's switch that is the processor's bypass (getBypassParameter): the wrappers
        then publish it as the host's bypass instead of adding one of their own, and call
        processBlock while it is on, so the product's processBlock must pass the input
        through then. Empty: the wrappers add their own bypass. */
    juce::String bypassParameterID;

    /** The MIDI map and MIDI learn (Murkvane has none). */
    bool withMidiMap = true;
    /** The map file's root element; empty gives the product name followed by "_MidiMap". */
    juce::String midiMapRootName;

    /** Parameter tree, store, MIDI map, tuner and mono switch (Brontak). */
    static NimbralProcessorForm newerProduct (const juce::String& name, LayoutFactory layout,
                                              IdListFactory ids, StoreFactory store);
    /** The same without MIDI map and MIDI learn (Murkvane). */
    static NimbralProcessorForm withoutMidi (const juce::String& name, LayoutFactory layout,
                                             IdListFactory ids, StoreFactory store);
    /** Buses, work buffer and tuner members only: the product does the rest. */
    static NimbralProcessorForm busesOnly (const juce::String& name);

    /** The store factory for a product's subclass, constructed with the four arguments of the
        store's own constructor. */
    template <typename Manager>
    static StoreFactory store()
    {
        return [] (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& t,
                   const juce::StringArray& ids, juce::UndoManager* u) -> std::unique_ptr<StateAndPresetManager>
        {
            return std::make_unique<Manager> (p, t, ids, u);
        };
    }
};

/** The audio-processor base of the newer products: stereo "Input" and "Output" buses and
    the bus rule (at most two channels on either side), the parameter tree, the default
    processing set-up (rate, block size, channels), a work buffer, the product's state-and-preset store (the
    host's state calls are forwarded to it), the process-wide MIDI map with the MIDI-learn
    dispatch, and the tuner feed.

    The product processor derives from it, holds its DSP stages, and from its processBlock
    asks tailWatch for the block first, then calls handleMidiLearnMessages (or
    handleMidiLearnMessage per message) and collectTunerSamples before any stage runs (in a
    block that sleeps too, which then runs no stage), and ends the block at tailWatch once
    the output is written; its prepareToPlay calls prepareFrameworkState before preparing
    its stages with processSpec, and tailWatch.prepare after. Its constructor gives
    tailWatch its tail, its inaudible input level and what must keep counting while it
    sleeps (see TailWatch); without them the tail is 0, only exact zeros are silent and
    nothing counts.

    Editor hooks (message thread): onMidiLearned and onMonoAvailabilityChanged run only on
    the message thread; the learn flags and tuner flags are atomics; the store holds the
    preset-browser pointer. detachEditor() undoes everything an editor installed.

    Destruction may come on any thread (hosts destroy plug-ins on threads of their own): the
    product's destructor calls holdMessageThread() before anything else, so that no timer,
    mailbox or loader hand-over of the processor, its stages or its parameter tree runs on
    the message thread while the processor is taken apart (see nimbral::MessageThreadHold). */
class NimbralLegacyUpdatedProcessor : private nimbral::MessageThreadHold,
                                      public juce::AudioProcessor,
                                      public TunerFeed,
                                      public MidiLearnDispatch
{
public:
    using Form = NimbralProcessorForm;

    explicit NimbralLegacyUpdatedProcessor (Form form);
    ~NimbralLegacyUpdatedProcessor() override;

    //==============================================================================
    const juce::String getName() const override         { return form.productName; }
    /** The product's tail of its current settings (see TailWatch); any thread. */
    double getTailLengthSeconds() const override        { return tailWatch.getTailSeconds(); }
    bool acceptsMidi() const override                   { return true; }
    bool producesMidi() const override                  { return true; }
    bool hasEditor() const override                     { return true; }
    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    void setCurrentProgram (int) override               {}
    /** The current preset's name from the store, "Default" without one. Hosts list it as
        the one program's name (validators refuse an empty one). */
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    /** Forwarded to the store with the host flag set; nothing without a store. A state
        load wakes a sleeping instance (see TailWatch). */
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Wakes a sleeping instance (see TailWatch); a product that clears its stages here
        calls this too. */
    void reset() override                               { tailWatch.wake(); }

    /** At most two channels on the main input and on the main output. */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** The form's bypass switch, or none. Fixed from construction on, so any thread may ask. */
    juce::AudioProcessorParameter* getBypassParameter() const override  { return bypassParameter; }

    /** The bus description the base is constructed with. */
    static BusesProperties createBusesProperties();

    //==============================================================================
    /** The framework's part of prepareToPlay: the tuner's analysis rate, the MONO switch's
        availability (more than one input channel; onMonoAvailabilityChanged follows) and
        processSpec (rate, block size, the larger of the input and output channel counts). */
    void prepareFrameworkState (double sampleRate, int maximumBlockSize);

    /** Audio thread, before any stage runs: non-finite input samples (an upstream plug-in's
        NaN or infinity) become 0, so none reaches a filter's, delay's or convolution's
        state. */
    static void removeNonFiniteInput (juce::AudioBuffer<float>& buffer, int numInputs) noexcept;

    /** Audio thread, after the last stage: an output holding a non-finite sample (a fault
        inside the chain) is cleared, so the host never hears it, and the message thread
        prepares the chain afresh at the running rate with processing suspended (hosts play
        silence meanwhile), so no stage stays broken. True when the output was cleared. */
    bool clearNonFiniteOutput (juce::AudioBuffer<float>& buffer, int numOutputs) noexcept;

    /** Sets monoAvailable and runs onMonoAvailabilityChanged on the message thread (at once
        when called there, otherwise handed over). */
    void setMonoAvailable (bool available);

    /** The editor's destructor calls this: callbacks back to no-ops, learn flags cleared,
        tuner hidden. Products that keep editor state of their own extend it (and call
        this one). */
    virtual void detachEditor();

    /** Message thread: delivers every event queued for the editor side now (the mailboxes'
        timers do it on their own within a few tens of milliseconds). */
    void deliverPendingEditorEvents();

    //==============================================================================
    bool hasParameterTree() const noexcept                          { return parameterTree != nullptr; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { jassert (parameterTree != nullptr); return *parameterTree; }
    const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept { jassert (parameterTree != nullptr); return *parameterTree; }

    StateAndPresetManager* getStateAndPresetManager() noexcept      { return stateAndPresetManager.get(); }

    /** The product's own store subclass. */
    template <typename Manager>
    Manager& getStateAndPresetManagerAs() noexcept
    {
        jassert (dynamic_cast<Manager*> (stateAndPresetManager.get()) != nullptr);
        return static_cast<Manager&> (*stateAndPresetManager);
    }

    const Form& getForm() const noexcept                            { return form; }

    /** This instance's phase, which its engines take (see WorkPhase): the instances alive in
        the process hold distinct ones, whichever products they are. */
    const WorkPhase& getWorkPhase() const noexcept                  { return workPhase.get(); }

    //==============================================================================
    juce::UndoManager undoManager;
    /** The product's tail, what each block is told before the stages run, and whether it
        sleeps. */
    TailWatch tailWatch { *this };
    juce::dsp::ProcessSpec processSpec { 44100.0, 128, 2 };
    /** Stereo work buffer of the product's block processing; the product sizes it. */
    juce::AudioBuffer<float> workBuffer;

    /** The input has more than one channel, so the editor offers the MONO switch. */
    std::atomic<bool> monoAvailable { false };
    std::function<void()> onMonoAvailabilityChanged = [] {};

protected:
    /** The first call of every product processor's destructor (see the class notes). */
    using nimbral::MessageThreadHold::holdMessageThread;

private:
    const Form form;
    const InstanceWorkPhase workPhase { &tailWatch.getSleptSamples() };
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameterTree;
    std::unique_ptr<StateAndPresetManager> stateAndPresetManager;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    nimbral::MessageThreadMailbox<bool, 8> monoChanges;

    /** The chain is prepared afresh on the message thread after a non-finite output. */
    void recoverFromNonFiniteOutput();
    std::atomic<bool> recoveryPosted { false };
    nimbral::MessageThreadMailbox<bool, 2> recoveries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralLegacyUpdatedProcessor)
};
