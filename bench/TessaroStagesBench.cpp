// Real-time factors of Tessaro's DSP stages at 48 kHz, and its non-uniform convolution
// against juce::dsp::Convolution configurations with the same or a lower latency.

#include "bench/Bench.h"

#include "products/tessaro/processor/LatencyAndNonUniformConvolution.h"

#include <juce_dsp/juce_dsp.h>

#include <thread>

namespace
{
using tessaro::LatencyAndNonUniformConvolution;

constexpr double reverbSeconds = 3.0;

// A stereo 3 s decaying noise response at the running rate.
juce::AudioBuffer<float> longResponse (double rate)
{
    const int n = (int) (rate * reverbSeconds);
    juce::AudioBuffer<float> ir (2, n);
    juce::Random random (9);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            ir.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-6.9f * (float) i / (float) n));
    return ir;
}

template <typename Convolution>
std::unique_ptr<nimbral::bench::Subject> convolutionSubject (std::function<std::unique_ptr<Convolution>()> make)
{
    auto conv = std::shared_ptr<Convolution> (make());
    return nimbral::bench::makeSubject (
        [conv] (double rate, int channels, int block)
        {
            conv->loadImpulseResponse (longResponse (rate), rate, Convolution::Stereo::yes,
                                       Convolution::Trim::no, Convolution::Normalise::yes);
            conv->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
        },
        [conv] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            conv->process (juce::dsp::ProcessContextReplacing<float> (block));
        });
}

NIMBRAL_BENCH ("tessaro LatencyAndNonUniformConvolution 3 s (32, 4096)", []
{
    return convolutionSubject<LatencyAndNonUniformConvolution> ([] { return std::make_unique<LatencyAndNonUniformConvolution> (32, 4096); });
});

// JUCE's configurations whose latency at block 256 is no more than ours (256 samples).
NIMBRAL_BENCH ("juce Convolution 3 s uniform, zero latency", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution>(); });
});
NIMBRAL_BENCH ("juce Convolution 3 s latency 256", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::Latency { 256 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 2048", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 2048 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 4096", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 4096 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 8192", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 8192 }); });
});
NIMBRAL_BENCH ("juce Convolution 3 s non-uniform head 16384", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 16384 }); });
});
}

namespace
{
// For reference only: JUCE with more latency than ours trades delay for CPU.
NIMBRAL_BENCH ("juce Convolution 3 s latency 4096 (16x our latency)", []
{
    return convolutionSubject<juce::dsp::Convolution> ([] { return std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::Latency { 4096 }); });
});
}
