#pragma once
// PENDING: pass-through until the framework's drive stage lands.
#include "products/brontak/BrontakFramework.h"
namespace brontak
{
class BrontakPreampProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakPreampProcessor (juce::AudioProcessorValueTreeState&) {}
    void prepareProcessor (const juce::dsp::ProcessSpec&) override {}
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}
    void process (juce::AudioBuffer<float>&) {}
};
}
