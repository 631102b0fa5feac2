// The framework's DSP utilities: the bass octaver's pitch shifters (and, with them, the
// overlapping-FFT engine).

#include "bench/Bench.h"

#include "framework/dsp/utilities/PitchShiftProcessor.h"

#include <memory>

namespace
{
template <typename Shifter>
nimbral::bench::SubjectFactory shifterCase()
{
    return []
    {
        auto shifter = std::make_shared<Shifter>();
        return nimbral::bench::makeSubject (
            [shifter] (double rate, int channels, int block) { shifter->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels }); },
            [shifter] (juce::AudioBuffer<float>& buffer)
            {
                juce::dsp::AudioBlock<float> block (buffer);
                shifter->process (juce::dsp::ProcessContextReplacing<float> (block));
            });
    };
}
}

NIMBRAL_BENCH ("dsputil: octave down, FFT 2^11", shifterCase<nimbral::PitchShiftProcessor1<11>>());
NIMBRAL_BENCH ("dsputil: octave down, FFT 2^12", shifterCase<nimbral::PitchShiftProcessor1<12>>());
NIMBRAL_BENCH ("dsputil: octave up, FFT 2^9", shifterCase<nimbral::PitchShiftProcessor2>());
