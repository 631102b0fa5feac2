#pragma once

#include "FrameworkTestProduct.h"

#include "tests/support/TestHome.h"

namespace frameworkproduct
{
/** Sets a parameter by its plain (unnormalised) value, as a host would. */
inline void setPlain (FrameworkTestProcessor& p, const juce::String& id, float plainValue)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

inline float plain (FrameworkTestProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

/** A product's preset folder in the temporary HOME. */
inline juce::File presetsOf (const juce::String& product)
{
    return nimbral::test::testDocuments().getChildFile ("Nimbral DSP").getChildFile (product).getChildFile ("Presets");
}

inline juce::MidiMessage cc (int controller, int value, int channel = 1) { return juce::MidiMessage::controllerEvent (channel, controller, value); }
inline juce::MidiMessage pc (int program, int channel = 1)               { return juce::MidiMessage::programChange (channel, program); }
} // namespace frameworkproduct
