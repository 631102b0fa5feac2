#pragma once

// Stand-in until the cabinet impulse-response stage is built: it passes the block.

#include "products/brontak/BrontakFramework.h"

namespace brontak
{
class BrontakIRProcessor : public ParameterConnectedProcessor
{
public:
    BrontakIRProcessor (juce::AudioProcessorValueTreeState&, float outputGainDbToUse) : outputGainDb (outputGainDbToUse) {}

    void prepareProcessor (const juce::dsp::ProcessSpec&) override {}
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    float outputGainDb;
};
}
