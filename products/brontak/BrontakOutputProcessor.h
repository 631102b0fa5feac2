#pragma once

// Stand-in until the output level and limiter are built: it passes the buffer.

#include "products/brontak/BrontakFramework.h"

namespace brontak
{
class BrontakOutputProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakOutputProcessor (juce::AudioProcessorValueTreeState&) {}

    void prepareProcessor (const juce::dsp::ProcessSpec&) override {}
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}

    /** Output level ramp, then the limiter, on the work buffer. */
    void processOutput (juce::AudioBuffer<float>&) {}
};
}
