#pragma once

#include "products/brontak/BrontakFramework.h"

namespace brontak
{
/** The product's character filters: a 500 Hz cut and a 2 kHz shelf that grow with
    "BrontakAmount" (both out at 0), then the fixed "Gentle" (-10 dB above 1 kHz) and "Bright"
    (+10 dB above 3 kHz) shelves, Gentle first. Audio thread; coefficients are recomputed only
    when the amount changes. */
class BrontakFiltersProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakFiltersProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    IIRFilterBank characterCut, characterShelf, gentleShelf, brightShelf;
    double sampleRate = 0.0;
    float amount = 0.0f;

private:
    void updateCharacterFilters();

    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<float>* gentle = nullptr;
    std::atomic<float>* bright = nullptr;
    ConnectedParameter brontakAmount;
};
}
