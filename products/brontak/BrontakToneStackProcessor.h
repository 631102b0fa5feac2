#pragma once
// PENDING: pass-through until the framework's tone stack lands.
#include "products/brontak/BrontakFramework.h"
namespace brontak
{
class BrontakToneStackProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakToneStackProcessor (juce::AudioProcessorValueTreeState&) {}
    void prepareProcessor (const juce::dsp::ProcessSpec&) override {}
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
};
}
