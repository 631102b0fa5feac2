/*
 * Runs the first stage block by block: process ramps the input gain over the work buffer, copies
 * the result once per voice, shifts the copy of each voice that is heard and sums the voices with
 * the dry signal. The constructor connects the parameters because the switch reads dereference
 * those pointers. prepareProcessor has to come before process, since it prepares the shifters,
 * sizes the copies and takes the starting values. The last gain, switch positions and running
 * flags carry over between blocks.
 */
#include "products/brontak/BrontakInputProcessor.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
BrontakInputProcessor::BrontakInputProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    connectParameters();
}

void BrontakInputProcessor::setWorkPhase (WorkPhase phase) noexcept
{
    octaveDownShifter.setWorkPhase (phase);
    octaveDownShifterHighRate.setWorkPhase (phase);
    octaveUpShifter.setWorkPhase (phase);
}

void BrontakInputProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    octaveDownShifter.prepare (spec);
    octaveDownShifterHighRate.prepare (spec);
    octaveUpShifter.prepare (spec);
    reset();

    for (auto* b : { &octaveDownBuffer, &octaveUpBuffer })
        b->setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);

    initialiseFromParameters();
}

void BrontakInputProcessor::reset()
{
    octaveDownShifter.reset();
    octaveDownShifterHighRate.reset();
    octaveUpShifter.reset();
}

void BrontakInputProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    octaverLowOn = parameters.getRawParameterValue (id::octaverLowOn);
    octaverHighOn = parameters.getRawParameterValue (id::octaverHighOn);
    inputGain.connect (id::inputGain, parameters.getRawParameterValue (id::inputGain));
    octaverLowAmount.connect (id::octaverLowAmount, parameters.getRawParameterValue (id::octaverLowAmount));
    octaverHighAmount.connect (id::octaverHighAmount, parameters.getRawParameterValue (id::octaverHighAmount));
}

// Turns the amounts from percent into weights, with 0 for a voice that is off. With the low octave
// on at 50 and the high one off they are 0.5 and 0, so next to the dry weight of 1 the mix is one
// third octave down and two thirds dry.
void BrontakInputProcessor::updateWeights()
{
    lastLowOn = lowOn();
    lastHighOn = highOn();
    octaveMix.weights[0] = lastLowOn ? octaverLowAmount.get() * 0.01f : 0.0f;
    octaveMix.weights[1] = lastHighOn ? octaverHighAmount.get() * 0.01f : 0.0f;
}

void BrontakInputProcessor::initialiseFromParameters()
{
    takeCurrentValue (inputGain);
    takeCurrentValue (octaverLowAmount);
    takeCurrentValue (octaverHighAmount);
    updateWeights();
}

void BrontakInputProcessor::updateFromParameters()
{
    inputGain.hasChanged();
    // The single | calls hasChanged on both amounts; || would skip the high one whenever the low
    // one had moved.
    const bool amountsMoved = octaverLowAmount.hasChanged() | octaverHighAmount.hasChanged();

    if (amountsMoved || lowOn() != lastLowOn || highOn() != lastHighOn)
        updateWeights();
}

void BrontakInputProcessor::process (juce::AudioBuffer<float>& workBuffer)
{
    updateFromParameters();

    const int channels = workBuffer.getNumChannels(), n = workBuffer.getNumSamples();
    const float gainDb = inputGain.get();
    // The ramp starts at the previous block's gain, so a moved control makes no step; the initial
    // -100 dB fades in the first block.
    workBuffer.applyGainRamp (0, n, decibelsToGainOrSilence (lastInputGainDb), decibelsToGainOrSilence (gainDb));
    lastInputGainDb = gainDb;

    for (auto* copy : { &octaveDownBuffer, &octaveUpBuffer })
    {
        // Reuses the storage allocated by prepareProcessor; only a block beyond the prepared size
        // would allocate here.
        copy->setSize (channels, n, false, false, true);
        copyFirstTwoChannels (*copy, workBuffer);
    }

    // A voice that was out of the mix starts again from silence: its frames in flight still
    // hold what it heard before, which would otherwise come back shifted.
    const bool runDown = octaverLowAmount.get() > 0.0f && lowOn();
    if (runDown)
    {
        juce::dsp::AudioBlock<float> block (octaveDownBuffer);
        const juce::dsp::ProcessContextReplacing<float> context (block);
        // 2048 samples at 48 kHz and 4096 at 96 kHz both last about 42.7 ms. The casts give the
        // two template types the common base that the conditional needs.
        auto& shifter = sampleRate > 48000.0 ? static_cast<nimbral::PhaseVocoderPitchShifter&> (octaveDownShifterHighRate)
                                             : static_cast<nimbral::PhaseVocoderPitchShifter&> (octaveDownShifter);
        if (! octaveDownRunning)
            shifter.reset();
        shifter.process (context);
    }
    octaveDownRunning = runDown;

    const bool runUp = octaverHighAmount.get() > 0.0f && highOn();
    if (runUp)
    {
        juce::dsp::AudioBlock<float> block (octaveUpBuffer);
        if (! octaveUpRunning)
            octaveUpShifter.reset();
        octaveUpShifter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    octaveUpRunning = runUp;

    if (octaveMix.weights[0] == 0.0f && octaveMix.weights[1] == 0.0f)
        return; // the dry signal at full level, at once

    octaveMix.weights[2] = 1.0f;
    // A voice that did not run still has the unshifted copy in its buffer; its weight of 0 keeps
    // that out of the sum.
    octaveMix.apply (octaveDownBuffer, octaveUpBuffer, workBuffer);
    addFirstTwoChannels (workBuffer, octaveDownBuffer);
    addFirstTwoChannels (workBuffer, octaveUpBuffer);
}
}
