/*
 * Ramps the output level over the block and then limits the result, so a higher level drives the
 * signal further into the limiter. processOutput does not look at the threshold parameter: once
 * running, a moved threshold reaches the limiter through updateFromParameters.
 */
#include "products/brontak/BrontakOutputProcessor.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
BrontakOutputProcessor::BrontakOutputProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    connectParameters();
}

void BrontakOutputProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    limiter.prepareMaximizer (spec);
    initialiseFromParameters();
}

void BrontakOutputProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    limiterThreshold.connect (id::outputLimiterThreshold, parameters.getRawParameterValue (id::outputLimiterThreshold));
    outputLevel.connect (id::outputLevel, parameters.getRawParameterValue (id::outputLevel));
}

// Sets threshold and make-up together so that they always match: -10 dB gives 6.5 dB of make-up, 0
// dB gives none.
void BrontakOutputProcessor::applyThreshold()
{
    const float t = limiterThreshold.get();
    limiter.setThreshold (t);
    limiter.outputGainDb = -0.65f * t;
}

void BrontakOutputProcessor::initialiseFromParameters()
{
    takeCurrentValue (outputLevel);
    takeCurrentValue (limiterThreshold);
    applyThreshold();
}

void BrontakOutputProcessor::updateFromParameters()
{
    outputLevel.hasChanged();
    if (limiterThreshold.hasChanged())
        applyThreshold();
}

void BrontakOutputProcessor::processOutput (juce::AudioBuffer<float>& buffer) noexcept
{
    const float levelDb = outputLevel.get();
    buffer.applyGainRamp (0, buffer.getNumSamples(), decibelsToGainOrSilence (lastOutputLevelDb),
                          decibelsToGainOrSilence (levelDb));
    // The next block's ramp starts from this level, so consecutive blocks join without a step.
    lastOutputLevelDb = levelDb;

    limiter.processBuffer (buffer);
}
}
