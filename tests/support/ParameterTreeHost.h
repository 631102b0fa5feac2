/*
 * Puts a parameter layout behind a real AudioProcessorValueTreeState without any audio, editor or
 * state handling. Tests write plain values through `set`, and the code under test reads them from
 * the public `tree`, either as parameters or as the raw atomics that `raw` loads.
 */
#pragma once

// A do-nothing processor that owns a parameter tree built from a product's layout, for
// tests and benchmarks of stages that read parameters by ID.

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbral::test
{
class ParameterTreeHost : public juce::AudioProcessor
{
public:
    // The layout is taken by value and moved because it owns its parameters. The null argument
    // means that changes are not recorded for undo.
    explicit ParameterTreeHost (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "PARAMETERS", std::move (layout)) {}

    /** Sets a parameter by its plain value, as a host would. */
    void set (const juce::String& id, float plainValue)
    {
        // The ID must be in the layout, since the pointer is used right after the assertion.
        auto* p = tree.getParameter (id);
        jassert (p != nullptr);
        // The host's side takes 0 to 1: in a linear range of -60 to 0, a plain -15 is sent as
        // 0.75.
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    // Gives the value in plain units, not normalised. An ID outside the layout has no atomic to
    // load.
    float raw (const juce::String& id) const { return tree.getRawParameterValue (id)->load(); }

    /** The parameter at a layout index. */
    juce::RangedAudioParameter& at (int index) const
    {
        // The index must be in range and the parameter a ranged one, because the cast's result is
        // dereferenced unchecked.
        return *dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]);
    }

    const juce::String getName() const override                     { return "ParameterTreeHost"; }
    void prepareToPlay (double, int) override                        {}
    void releaseResources() override                                 {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                     { return 0.0; }
    bool acceptsMidi() const override                                { return false; }
    bool producesMidi() const override                               { return false; }
    juce::AudioProcessorEditor* createEditor() override              { return nullptr; }
    bool hasEditor() const override                                  { return false; }
    int getNumPrograms() override                                    { return 1; }
    int getCurrentProgram() override                                 { return 0; }
    void setCurrentProgram (int) override                            {}
    const juce::String getProgramName (int) override                 { return {}; }
    void changeProgramName (int, const juce::String&) override       {}
    void getStateInformation (juce::MemoryBlock&) override           {}
    void setStateInformation (const void*, int) override             {}

    // Declared in this class, so the AudioProcessor base that it registers its parameters with is
    // already constructed.
    juce::AudioProcessorValueTreeState tree;
};
}
