/*
 * Runs up to four IIR filters in series over each block. The amount parameter sets the gains of
 * the first two, and two switches decide block by block whether the fixed shelves join the chain.
 * Preparation has to come first, because later retunes compute their coefficients from the sample
 * rate it stores.
 */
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
    // Both character filters start from the amount held before this call; initialiseFromParameters
    // below retunes them to the current parameter value.
    prepareIIRFilterWithCoefficients (characterCut, spec, IIRFilterType::peak, 500.0f, -(amount + 3.0f), 0.7f);
    prepareIIRFilterWithCoefficients (characterShelf, spec, IIRFilterType::highShelf, 2000.0f, amount, 1.0f);
    prepareIIRFilterWithCoefficients (gentleShelf, spec, IIRFilterType::highShelf, 1000.0f, -10.0f, 0.7f);
    prepareIIRFilterWithCoefficients (brightShelf, spec, IIRFilterType::highShelf, 3000.0f, 10.0f, 0.7f);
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
    // The cut is always 3 dB deeper than the shelf is high: an amount of 4 gives -7 dB at 500 Hz
    // and +4 dB at 2 kHz.
    setIIRFilterCoefficients (characterCut, IIRFilterType::peak, sampleRate, 500.0f, -(amount + 3.0f), 0.7f);
    setIIRFilterCoefficients (characterShelf, IIRFilterType::highShelf, sampleRate, 2000.0f, amount, 1.0f);
}

void BrontakFiltersProcessor::initialiseFromParameters()
{
    amount = takeCurrentValue (brontakAmount);
    updateCharacterFilters();
}

void BrontakFiltersProcessor::updateFromParameters()
{
    if (brontakAmount.hasChanged())
    {
        amount = brontakAmount.get();
        updateCharacterFilters();
    }
}

void BrontakFiltersProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateFromParameters();

    const auto& block = context.getOutputBlock();

    IIRFilterBank* chain[4];
    int length = 0;

    // At an amount of 0 the peak filter would still cut 3 dB, so both filters are left out of the
    // chain.
    if (amount > 0.0f)
    {
        chain[length++] = &characterCut;
        chain[length++] = &characterShelf;
    }

    if (gentle->load() > 0.5f)
        chain[length++] = &gentleShelf;

    if (bright->load() > 0.5f)
        chain[length++] = &brightShelf;

    processIIRFilters (block, chain, length);
}
}
