// The framework's convolution engine alone: with a response the length of an amplifier's
// cabinet or power-amp response (2400 samples at 48 kHz), at the block sizes the products'
// own rows use, and, for its worst blocks, with a reverb's 14 s stereo response.

#include "bench/Bench.h"

#include "framework/dsp/NimbralConvolutionEngine.h"
#include "framework/dsp/NimbralWorkPhase.h"

namespace
{
std::unique_ptr<nimbral::bench::Subject> engineCase (int responseChannels, std::function<int (double rate)> responseLength)
{
    // Each subject holds an instance's phase, as a product's processor does, so that the
    // engines of --instances take phases of their own.
    auto engine = std::make_shared<std::unique_ptr<PartitionedConvolutionEngine>>();
    auto phase = std::make_shared<InstanceWorkPhase>();
    return nimbral::bench::makeSubject (
        [engine, phase, responseChannels, responseLength] (double rate, int channels, int block)
        {
            const int length = responseLength (rate);
            juce::AudioBuffer<float> response (responseChannels, length);
            juce::Random random (5);
            for (int ch = 0; ch < responseChannels; ++ch)
                for (int i = 0; i < length; ++i)
                    response.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-5.0f * (float) i / (float) length));
            *engine = std::make_unique<PartitionedConvolutionEngine> (response, channels, block, 1.0f, phase->get(), 0, rate);
        },
        [engine] (juce::AudioBuffer<float>& b) { (*engine)->process (juce::dsp::AudioBlock<float> (b)); });
}

int cabinetLength (double) { return 2400; }
}

NIMBRAL_BENCH ("Convolution engine: 2400-sample response", [] { return engineCase (1, cabinetLength); });
NIMBRAL_BENCH ("Convolution engine: 2400-sample response, block 64", [] { return engineCase (1, cabinetLength); }, true, true, 64);
NIMBRAL_WORST_BLOCK_BENCH ("Convolution engine: 14 s stereo response", []
{
    return engineCase (2, [] (double rate) { return (int) (14.0 * rate); });
});
