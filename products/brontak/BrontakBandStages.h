#pragma once

// Stand-ins until the bass and mid band stages and the band mixer are built. They
// pass the signal through: the mixer holds no weights, so the processor keeps the signal that
// entered the splitter.

#include "products/brontak/BrontakFramework.h"
#include "products/brontak/WeightedTripleMix.h"

namespace brontak
{
class BrontakBandStandIn : public ParameterConnectedProcessor
{
public:
    explicit BrontakBandStandIn (juce::AudioProcessorValueTreeState&) {}

    void prepareProcessor (const juce::dsp::ProcessSpec&) override {}
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}

    /** The band's own processing, run by the processor on the band buffer. */
    void processBand (juce::AudioBuffer<float>&) {}
};

class BrontakBassProcessor : public BrontakBandStandIn { using BrontakBandStandIn::BrontakBandStandIn; };
class BrontakMidProcessor : public BrontakBandStandIn { using BrontakBandStandIn::BrontakBandStandIn; };

class BrontakMixerProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakMixerProcessor (juce::AudioProcessorValueTreeState&) { bandMix.weights = { 0.0f, 0.0f, 0.0f }; }

    void prepareProcessor (const juce::dsp::ProcessSpec&) override { initialiseFromParameters(); }
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}

    WeightedTripleMix bandMix;
};
}
