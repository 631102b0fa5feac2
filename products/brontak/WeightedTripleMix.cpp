/*
 * Scales three buffers by their shares of the total weight, ramping from the last gains so that a
 * change makes no step: weights 2, 1 and 1 lead to gains 0.5, 0.25 and 0.25.
 */
#include "products/brontak/WeightedTripleMix.h"

namespace brontak
{
void WeightedTripleMix::apply (juce::AudioBuffer<float>& a, juce::AudioBuffer<float>& b, juce::AudioBuffer<float>& c)
{
    // Leaving here also avoids a division by 0 and keeps lastGains for the next ramp.
    if (! hasWeight())
        return;

    const float sum = weights[0] + weights[1] + weights[2];
    juce::AudioBuffer<float>* buffers[] { &a, &b, &c };

    for (size_t i = 0; i < 3; ++i)
    {
        const float gain = weights[i] / sum;
        buffers[i]->applyGainRamp (0, buffers[i]->getNumSamples(), lastGains[i], gain);
        lastGains[i] = gain;
    }
}
}
