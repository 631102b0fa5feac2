/*
 * Limits in place how fast each of up to two channels rises and falls; prepare has to run first,
 * since steps of zero would hold the output at its last value.
 */
#include "products/brontak/BrontakSagSlewProcessor.h"

#include <cmath>

namespace brontak
{
void GlommetSlew::prepare (const juce::dsp::ProcessSpec& spec)
{
    // 10^(-5 x 0.11) and 10^(-5 x 0.19) in single precision: 0.28184 and 0.11220 full scale
    // per sample at 10 kHz.
    const float rate = (float) spec.sampleRate;
    riseStep = std::pow (0.00001f, 0.11f) * 10000.0f / rate;
    fallStep = std::pow (0.00001f, 0.19f) * 10000.0f / rate;
}

double GlommetSlew::secondsToSilenceFrom (double amplitude) noexcept
{
    return std::abs (amplitude) / (std::pow (0.00001, 0.19) * 10000.0);
}

void GlommetSlew::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        float a = lastOutput[ch];

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float x = samples[i];
            // The clamp to x prevents overshoot. At 48 kHz the steps are about 0.0587 and 0.0234,
            // so a jump from 0 to 1 takes 18 samples and the way back 43.
            a = a < x ? juce::jmin (a + riseStep, x) : juce::jmax (a - fallStep, x);
            samples[i] = a;
        }

        lastOutput[ch] = a;
    }
}
}
