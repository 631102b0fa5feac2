#pragma once

// The product's processor base with no stages: a complete AudioProcessor whose parameter
// tree, store and MIDI map are the product's, for tests of what the base itself does.

#include "products/corvald/processor/NimbralProcessorBase.h"

namespace corvaldtest
{
struct BareCorvald : pelmark::NimbralProcessorBase
{
    void prepareToPlay (double rate, int block) override { prepareFrameworkState (rate, block); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override { handleMidiLearnMessages (midi); }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void parameterChanged (const juce::String&, float) override {}
};

inline void setPlain (pelmark::NimbralProcessorBase& p, const juce::String& id, float value)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float plain (pelmark::NimbralProcessorBase& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}
}
