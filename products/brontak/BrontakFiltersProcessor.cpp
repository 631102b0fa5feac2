#include "products/brontak/BrontakFiltersProcessor.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
BrontakFiltersProcessor::BrontakFiltersProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    connectParameters();
}

void BrontakFiltersProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    prepareIIRFilterWithCoefficients (characterCut, spec, peakType, 500.0f, -(amount + 3.0f), 0.7f);
    prepareIIRFilterWithCoefficients (characterShelf, spec, highShelfType, 2000.0f, amount, 1.0f);
    prepareIIRFilterWithCoefficients (gentleShelf, spec, highShelfType, 1000.0f, -10.0f, 0.7f);
    prepareIIRFilterWithCoefficients (brightShelf, spec, highShelfType, 3000.0f, 10.0f, 0.7f);
    initialiseFromParameters();
}

void BrontakFiltersProcessor::connectParameters()
{
    gentle = parameters.getRawParameterValue (ParameterIDs::gentle);
    bright = parameters.getRawParameterValue (ParameterIDs::bright);
    brontakAmount.connect (ParameterIDs::brontakAmount, parameters.getRawParameterValue (ParameterIDs::brontakAmount));
}

void BrontakFiltersProcessor::updateCharacterFilters()
{
    setIIRFilterCoefficients (characterCut, peakType, sampleRate, 500.0f, -(amount + 3.0f), 0.7f);
    setIIRFilterCoefficients (characterShelf, highShelfType, sampleRate, 2000.0f, amount, 1.0f);
}

void BrontakFiltersProcessor::initialiseFromParameters()
{
    amount = brontakAmount.lastValue = brontakAmount.get();
    updateCharacterFilters();
}

void BrontakFiltersProcessor::updateFromParameters()
{
    if (brontakAmount.changed())
    {
        amount = brontakAmount.lastValue;
        updateCharacterFilters();
    }
}

void BrontakFiltersProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateFromParameters();

    if (amount > 0.0f)
    {
        characterCut.process (context);
        characterShelf.process (context);
    }

    if (gentle->load() > 0.5f)
        gentleShelf.process (context);

    if (bright->load() > 0.5f)
        brightShelf.process (context);
}
}
