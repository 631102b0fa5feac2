#include "products/corvald/dsp/PelmarkLimiter.h"

#include "framework/dsp/NimbralDspBlocks.h"

namespace pelmark
{
namespace
{
float peakDecibels (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto magnitude = buffer.getMagnitude (0, numSamples);
    return juce::Decibels::gainToDecibels (magnitude, -100.0f);
}

float peakDecibels (const juce::dsp::AudioBlock<float>& block) noexcept
{
    float magnitude = 0.0f;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (block.getChannelPointer (ch),
                                                                       (int) block.getNumSamples());
        magnitude = juce::jmax (magnitude, -range.getStart(), range.getEnd());
    }
    return juce::Decibels::gainToDecibels (magnitude, -100.0f);
}

void processOne (juce::dsp::LinkwitzRileyFilter<float>& filter, juce::AudioBuffer<float>& buffer, int numSamples)
{
    juce::dsp::AudioBlock<float> block (buffer);
    auto part = block.getSubBlock (0, (size_t) numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (part));
}
}

//==============================================================================
void MeteredLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    firstStage.prepare (spec);
    secondStage.prepare (spec);
    update();
    reset();
}

void MeteredLimiter::reset()
{
    firstStage.reset();
    secondStage.reset();
    outputVolume.reset (sampleRate, 0.001);
}

void MeteredLimiter::setThreshold (float decibels)
{
    thresholdDecibels = decibels;
    update();
}

void MeteredLimiter::setRelease (float milliseconds)
{
    releaseMilliseconds = milliseconds;
    update();
}

void MeteredLimiter::update()
{
    firstStage.setThreshold (-10.0f);
    firstStage.setRatio (4.0f);
    firstStage.setAttack (2.0f);
    firstStage.setRelease (200.0f);

    secondStage.setThreshold (thresholdDecibels);
    secondStage.setRatio (1000.0f);
    secondStage.setAttack (0.001f);
    secondStage.setRelease (releaseMilliseconds);

    const auto ratioInverse = 1.0f / 4.0f;
    auto gain = std::pow (10.0f, 10.0f * (1.0f - ratioInverse) / 40.0f);
    gain *= juce::Decibels::decibelsToGain (-thresholdDecibels, -100.0f);
    outputVolume.setTargetValue (gain);
}

float MeteredLimiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto b = block;
    const juce::dsp::ProcessContextReplacing<float> context (b);

    const auto before = peakDecibels (block);
    firstStage.process (context);
    secondStage.process (context);
    const auto after = peakDecibels (block);

    b.multiplyBy (outputVolume);
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clip (block.getChannelPointer (ch), block.getChannelPointer (ch), -1.0f, 1.0f,
                                           (int) block.getNumSamples());

    return juce::jmax (0.0f, before - after);
}

//==============================================================================
PelmarkLimiter::PelmarkLimiter()
{
    using Type = juce::dsp::LinkwitzRileyFilterType;
    const std::pair<float, Type> positions[] { { lowCrossover, Type::lowpass }, { highCrossover, Type::allpass },
                                               { lowCrossover, Type::highpass }, { highCrossover, Type::lowpass },
                                               { highCrossover, Type::highpass } };
    for (size_t i = 0; i < crossover.size(); ++i)
    {
        crossover[i].setCutoffFrequency (positions[i].first);
        crossover[i].setType (positions[i].second);
    }

    lowEndCompressor.setRatio (10.0f);
    lowEndCompressor.setAttack (20.0f);
    lowEndCompressor.setRelease (100.0f);
    lowEndCompressor.setThreshold (lowEndThreshold);
    limiter.setThreshold (ceilingDecibels);
    limiter.setRelease (200.0f);
}

void PelmarkLimiter::prepareLimiter (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // Two channels whatever the host has: the work buffer never holds more, and a mono
    // block leaves the second channel's state unused.
    const juce::dsp::ProcessSpec stereo { spec.sampleRate, spec.maximumBlockSize, 2 };

    for (auto& filter : crossover)
    {
        filter.reset();
        filter.prepare (stereo);
    }

    const auto samples = (int) juce::jmax ((juce::uint32) 1, spec.maximumBlockSize);
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->setSize (2, samples, false, true, false);

    lowEndCompressor.prepare (stereo);
    lowEndCompressor.setRatio (10.0f);
    lowEndCompressor.setAttack (20.0f);
    lowEndCompressor.setRelease (100.0f);
    // What "fx-limiter-low-end" last set, so a re-prepare keeps the user's low-end amount.
    lowEndCompressor.setThreshold (lowEndThreshold);

    limiter.prepare (stereo);
    limiter.setRelease (200.0f);
    limiter.setThreshold (ceilingDecibels);
}

void PelmarkLimiter::setCeiling (float decibels)
{
    ceilingDecibels = decibels;
    limiter.setThreshold (decibels);
}

void PelmarkLimiter::setLowEnd (float amount)
{
    lowEndThreshold = lowEndThresholdFor (amount);
    lowEndCompressor.setThreshold (lowEndThreshold);
}

void PelmarkLimiter::raise (std::atomic<float>& meter, float value) noexcept
{
    if (value > meter.load (std::memory_order_relaxed))
        meter.store (value, std::memory_order_relaxed);
}

void PelmarkLimiter::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! enabled)
        return;

    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
    applyBlockGainRamp (block, decibelsToGainOrSilence (inputGainDecibels), previousInputGain);

    if (lowEndThreshold < noLowEndThreshold)
    {
        for (auto* band : { &lowBand, &midBand, &highBand })
        {
            band->setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                band->copyFrom (ch, 0, buffer, ch, 0, n);
        }

        processOne (crossover[0], lowBand, n);
        processOne (crossover[1], lowBand, n);
        processOne (crossover[2], midBand, n);
        processOne (crossover[3], midBand, n);
        processOne (crossover[4], highBand, n);

        const auto before = peakDecibels (midBand, n);
        {
            juce::dsp::AudioBlock<float> mid (midBand);
            auto part = mid.getSubBlock (0, (size_t) n);
            lowEndCompressor.process (juce::dsp::ProcessContextReplacing<float> (part));
        }
        raise (lowEndReduction, before - peakDecibels (midBand, n));

        for (int ch = 0; ch < channels; ++ch)
        {
            buffer.copyFrom (ch, 0, lowBand, ch, 0, n);
            buffer.addFrom (ch, 0, midBand, ch, 0, n);
            buffer.addFrom (ch, 0, highBand, ch, 0, n);
        }
    }

    raise (limiterReduction, limiter.process (block));
}
}
