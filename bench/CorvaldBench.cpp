// Mr Corvald's amplifier blocks one by one, stereo at 48 kHz, each at a demanding setting:
// transient shaper at full amount, unified preamp at full drive, lead preamp in high gain
// with bright and volume shelves, clean preamp in high gain with bright, tone stack with
// the mid switch.

#include "bench/Bench.h"

#include "products/corvald/dsp/PelmarkPreamps.h"
#include "products/corvald/dsp/PelmarkTC.h"
#include "products/corvald/dsp/PelmarkToneShaper.h"
#include "products/corvald/dsp/PelmarkToneStack.h"

#include <memory>

namespace
{
template <typename Block, typename Setup>
nimbral::bench::SubjectFactory blockCase (Setup setup)
{
    return [setup]
    {
        auto block = std::make_shared<Block>();
        setup (*block);

        return nimbral::bench::makeSubject (
            [block] (double rate, int channels, int size)
            {
                block->prepare ({ rate, (juce::uint32) size, (juce::uint32) channels });
            },
            [block] (juce::AudioBuffer<float>& buffer)
            {
                juce::dsp::AudioBlock<float> b (buffer);
                block->process (juce::dsp::ProcessContextReplacing<float> (b));
            });
    };
}
}

NIMBRAL_BENCH ("Mr Corvald: transient shaper",
               blockCase<pelmark::PelmarkToneShaper> ([] (auto& b) { b.setAmount (10.0f); b.setEnabled (true); }),
               false, true);

NIMBRAL_BENCH ("Mr Corvald: unified preamp",
               blockCase<pelmark::PelmarkTC> ([] (auto& b)
               {
                   b.setDrive (12.0f);
                   b.setBass (-4.2f);
                   b.setTreble (0.8f);
                   b.setEnabled (true);
               }),
               false, true);

NIMBRAL_BENCH ("Mr Corvald: lead preamp",
               blockCase<pelmark::PelmarkLeadPreamp> ([] (auto& b)
               {
                   b.setHighGain (true);
                   b.setGain (7.0f);
                   b.setBright (true);
                   b.setVolume (2.5f);
               }),
               false, true);

NIMBRAL_BENCH ("Mr Corvald: clean preamp",
               blockCase<pelmark::PelmarkCleanPreamp> ([] (auto& b)
               {
                   b.setHighGain (true);
                   b.setGain (5.0f);
                   b.setBright (true);
               }),
               false, true);

NIMBRAL_BENCH ("Mr Corvald: tone stack",
               blockCase<pelmark::PelmarkToneStack> ([] (auto& b)
               {
                   b.setBass (6.1f);
                   b.setMid (-2.7f);
                   b.setTreble (4.0f);
                   b.setMidSwitch (true);
               }),
               false, true);
