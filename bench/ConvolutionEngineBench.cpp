// The framework's convolution engine alone, with a response the length of an amplifier's
// cabinet or power-amp response (2400 samples at 48 kHz), at the block sizes the products'
// own rows use.

#include "bench/Bench.h"

#include "framework/dsp/NimbralConvolutionEngine.h"

namespace
{
std::unique_ptr<nimbral::bench::Subject> engineCase (int responseLength)
{
    auto engine = std::make_shared<std::unique_ptr<PartitionedConvolutionEngine>>();
    return nimbral::bench::makeSubject (
        [engine, responseLength] (double, int channels, int block)
        {
            juce::AudioBuffer<float> response (1, responseLength);
            juce::Random random (5);
            for (int i = 0; i < responseLength; ++i)
                response.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-5.0f * (float) i / (float) responseLength));
            *engine = std::make_unique<PartitionedConvolutionEngine> (response, channels, block, 1.0f);
        },
        [engine] (juce::AudioBuffer<float>& b) { (*engine)->process (juce::dsp::AudioBlock<float> (b)); });
}
}

NIMBRAL_BENCH ("Convolution engine: 2400-sample response", [] { return engineCase (2400); });
NIMBRAL_BENCH ("Convolution engine: 2400-sample response, block 64", [] { return engineCase (2400); }, true, true, 64);
