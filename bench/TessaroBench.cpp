#include "bench/Bench.h"
#include <juce_dsp/juce_dsp.h>

namespace
{
template <int Order, bool MaxQ, int Shaper>
std::unique_ptr<nimbral::bench::Subject> os()
{
    auto o = std::make_shared<std::unique_ptr<juce::dsp::Oversampling<float>>>();
    return nimbral::bench::makeSubject (
        [o] (double, int ch, int block)
        {
            *o = std::make_unique<juce::dsp::Oversampling<float>> (2, Order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, MaxQ, false);
            (*o)->initProcessing ((size_t) block);
        },
        [o] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> blk (b);
            auto up = (*o)->processSamplesUp (blk);
            for (size_t c = 0; c < up.getNumChannels(); ++c)
            {
                auto* p = up.getChannelPointer (c);
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    p[i] = Shaper == 0 ? std::tanh (3.0f * p[i]) : (Shaper == 1 ? juce::jlimit (-1.0f, 1.0f, p[i] * 3.0f) : p[i]);
            }
            (*o)->processSamplesDown (blk);
        });
}
NIMBRAL_BENCH ("tmp os16 maxq tanh", (os<4, true, 0>), false, true);
NIMBRAL_BENCH ("tmp os16 maxq clip", (os<4, true, 1>), false, true);
NIMBRAL_BENCH ("tmp os16 maxq none", (os<4, true, 2>), false, true);
NIMBRAL_BENCH ("tmp os4 maxq tanh", (os<2, true, 0>), false, true);
}
