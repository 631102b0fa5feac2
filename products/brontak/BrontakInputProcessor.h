#pragma once
// PENDING: pass-through until the framework's pitch shifters land.
#include "products/brontak/BrontakFramework.h"
namespace brontak
{
class BrontakInputProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakInputProcessor (juce::AudioProcessorValueTreeState&) {}
    void prepareProcessor (const juce::dsp::ProcessSpec&) override {}
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}
    void process (juce::AudioBuffer<float>&) {}
};
}
