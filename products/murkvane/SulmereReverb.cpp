#include "products/murkvane/SulmereReverb.h"

#include "framework/dsp/NimbralDspBlocks.h"

namespace murkvane
{
namespace
{
void rampPath (juce::AudioBuffer<float>& path, float targetGain, float& previousGain) noexcept
{
    juce::dsp::AudioBlock<float> block (path);
    applyBlockGainRamp (block, targetGain, previousGain);
}
}

SulmereReverb::SulmereReverb()
{
    startTimer (250);
}

SulmereReverb::~SulmereReverb()
{
    stopTimer();
}

void SulmereReverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    irLengthSamples = (int) (sampleRate * impulseResponseSeconds);

    predelayLine.reset();
    predelayLine.prepare (spec);
}

void SulmereReverb::process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>& meatPath) noexcept
{
    rampPath (main, level * 0.1f, previousLevelGain);
    rampPath (meatPath, meat * 0.1f, previousMeatGain);
}

void SulmereReverb::reset()
{
    predelayLine.reset();
    mainConvolution.reset();
}

void SulmereReverb::updateDecayEnvelope (bool scheduleRebuild) noexcept
{
    if (scheduleRebuild)
        rebuildPending = true;
}

void SulmereReverb::loadMainImpulseResponse (bool scheduleRebuild) noexcept
{
    if (scheduleRebuild)
        rebuildPending = true;
}

void SulmereReverb::loadMeatImpulseResponse() noexcept {}

void SulmereReverb::rebuildMainImpulseResponse() noexcept
{
    rebuildPending = false;
}

void SulmereReverb::timerCallback()
{
    if (rebuildPending.load())
        rebuildMainImpulseResponse();
}
}
