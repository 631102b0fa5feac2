#pragma once

// juce::dsp::Limiter on the framework's envelope dynamics.

#include "framework/dsp/NimbralDspBlocks.h"

#include <cmath>

/** juce::dsp::Limiter, sample for sample the same: a -10 dB 4:1 compressor (2 ms attack,
    200 ms release), then a 1000:1 compressor at the threshold (0.001 ms attack, the release
    set), then an output gain that brings the threshold back to 0 dBFS with the first stage's
    make-up (reached over 1 ms when the threshold moves after a reset), then a clip to -1..1.
    The make-up is computed as JUCE computes it: 10^(10 (1 - 1/4) / 40) in double, rounded to
    float once, times the threshold's inverse gain in float.

    Faster than JUCE's: the compressor stages are PeakCompressors (both channels' envelopes
    in one pass, the gains in another).

    Real time: nothing here allocates. Blocks have at most two channels.
    Threads: the setters, `prepare`, `reset` and `process` on the audio thread between
    blocks, or while no block runs. */
class PeakLimiter
{
public:
    PeakLimiter() { update(); }

    void setThreshold (float decibels)
    {
        thresholdDecibels = decibels;
        update();
    }

    void setRelease (float milliseconds)
    {
        releaseTime = milliseconds;
        update();
    }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        sampleRate = spec.sampleRate;
        firstStage.prepare (spec);
        secondStage.prepare (spec);
        update();
        reset();
    }

    void reset() noexcept
    {
        firstStage.reset();
        secondStage.reset();
        outputVolume.reset (sampleRate, 0.001);
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        auto& block = context.getOutputBlock();
        if (context.isBypassed)
            return;

        firstStage.process (context);
        secondStage.process (context);
        block.multiplyBy (outputVolume);
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clip (block.getChannelPointer (ch), block.getChannelPointer (ch), -1.0f, 1.0f,
                                               (int) block.getNumSamples());
    }

private:
    void update()
    {
        firstStage.setThreshold (-10.0f);
        firstStage.setRatio (4.0f);
        firstStage.setAttack (2.0f);
        firstStage.setRelease (200.0f);

        secondStage.setThreshold (thresholdDecibels);
        secondStage.setRatio (1000.0f);
        secondStage.setAttack (0.001f);
        secondStage.setRelease (releaseTime);

        const auto ratioInverse = 1.0 / 4.0;
        auto gain = (float) std::pow (10.0, 10.0 * (1.0 - ratioInverse) / 40.0);
        gain *= juce::Decibels::decibelsToGain (-thresholdDecibels, -100.0f);
        outputVolume.setTargetValue (gain);
    }

    PeakCompressor firstStage, secondStage;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputVolume;
    double sampleRate = 44100.0;
    float thresholdDecibels = -10.0f, releaseTime = 100.0f;
};
