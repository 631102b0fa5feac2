// The framework's DSP utilities: the tone stack and the bass octaver's pitch shifters (and,
// with them, the overlapping-FFT engine).

#include "bench/Bench.h"

#include "framework/dsp/utilities/NimbralToneStack.h"
#include "framework/dsp/utilities/PitchShiftProcessor.h"
#include "framework/dsp/NimbralWorkPhase.h"

#include <memory>

namespace
{
// Wraps the pitch shifters and the tone stack as subjects that process each block in place. Each
// factory call makes its own object, held by the lambdas that prepare and run it. The shifters are
// given their work phase before they are prepared, and the tone stack gets its gains after. The
// same shifter factories serve both the ordinary rows and the worst-block rows.
template <typename Shifter>
nimbral::bench::SubjectFactory shifterCase()
{
    // Each subject holds an instance's phase, as a product's processor does, so that the
    // shifters of --instances run their frames in blocks of their own.
    return []
    {
        auto shifter = std::make_shared<Shifter>();
        // The prepare lambda's capture keeps the phase object alive along with the subject.
        auto phase = std::make_shared<InstanceWorkPhase>();
        return nimbral::bench::makeSubject (
            [shifter, phase] (double rate, int channels, int block)
            {
                shifter->setWorkPhase (phase->get());
                shifter->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
            },
            [shifter] (juce::AudioBuffer<float>& buffer)
            {
                juce::dsp::AudioBlock<float> block (buffer);
                shifter->process (juce::dsp::ProcessContextReplacing<float> (block));
            });
    };
}

nimbral::bench::SubjectFactory toneStackCase (bool retuneEveryBlock)
{
    return [retuneEveryBlock]
    {
        auto stack = std::make_shared<nimbral::NimbralToneStack>();
        // The knob position has to survive from block to block, so it lives outside the process
        // lambda.
        auto control = std::make_shared<float> (0.0f);
        return nimbral::bench::makeSubject (
            [stack] (double rate, int channels, int block)
            {
                // The number of high-passes is set first so that prepare sees it.
                stack->numHighPasses = 2;
                stack->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
                stack->setGains (4.0f, -3.0f, 2.0f, 5.0f);
            },
            [stack, control, retuneEveryBlock] (juce::AudioBuffer<float>& buffer)
            {
                // The knob climbs by 0.1 per block from 0, and once above 12 it jumps to -12, so a
                // full sweep takes roughly 240 blocks. The gains given in prepare then last only
                // until the first block.
                if (retuneEveryBlock)
                {
                    // A knob in motion: every band redesigned every block.
                    *control = *control > 12.0f ? -12.0f : *control + 0.1f;
                    stack->setLowGain (*control);
                    // The low-mid band moves against the others: at a knob value of 8 the four
                    // gains are 8, -8, 4 and 8.
                    stack->setLowMidGain (-*control);
                    stack->setHighMidGain (*control * 0.5f);
                    stack->setHighGain (*control);
                }
                juce::dsp::AudioBlock<float> block (buffer);
                stack->process (juce::dsp::ProcessContextReplacing<float> (block));
            });
    };
}
}

NIMBRAL_BENCH ("dsputil: tone stack, 4 bands + 2 high-passes", toneStackCase (false));
NIMBRAL_BENCH ("dsputil: tone stack, every band retuned per block", toneStackCase (true));
// The template argument is the exponent: 11 means 2048 points and 12 means 4096.
NIMBRAL_BENCH ("dsputil: octave down, FFT 2^11", shifterCase<nimbral::PitchShiftProcessor1<11>>());
NIMBRAL_BENCH ("dsputil: octave down, FFT 2^12", shifterCase<nimbral::PitchShiftProcessor1<12>>());
NIMBRAL_BENCH ("dsputil: octave up, FFT 2^9", shifterCase<nimbral::PitchShiftProcessor2>());
// An FFT frame's work falls in the block that completes it, so an average can hide the cost of the
// heaviest block.
NIMBRAL_WORST_BLOCK_BENCH ("Pitch shifter: octave down, FFT 2^11", shifterCase<nimbral::PitchShiftProcessor1<11>>());
NIMBRAL_WORST_BLOCK_BENCH ("Pitch shifter: octave down, FFT 2^12", shifterCase<nimbral::PitchShiftProcessor1<12>>());
NIMBRAL_WORST_BLOCK_BENCH ("Pitch shifter: octave up, FFT 2^9", shifterCase<nimbral::PitchShiftProcessor2>());
