// Mr Corvald, stereo at 48 kHz: the whole processor at its default settings and with every
// section and effect on, then the amplifier blocks one by one, each at a demanding setting
// (transient shaper at full amount, unified preamp at full drive, lead preamp in high gain
// with bright and volume shelves, clean preamp in high gain with bright, tone stack with
// the mid switch).

#include "bench/Bench.h"

#include "products/corvald/dsp/PelmarkPreamps.h"
#include "products/corvald/dsp/PelmarkTC.h"
#include "products/corvald/dsp/PelmarkToneShaper.h"
#include "products/corvald/dsp/PelmarkToneStack.h"
#include "products/corvald/processor/PelmarkAudioProcessor.h"
#include "products/corvald/tests/EverySectionOn.h"

#include <memory>

namespace
{
using pelmark::PelmarkAudioProcessor;

/** The whole processor with some parameters changed; after prepare the message loop runs
    until the cabinet's timer has mixed both slots and the convolutions have their
    responses. */
nimbral::bench::SubjectFactory processorCase (std::vector<std::pair<const char*, float>> settings)
{
    return [settings]
    {
        auto processor = std::make_shared<PelmarkAudioProcessor>();
        for (const auto& [id, value] : settings)
        {
            auto* p = processor->getParameterTree().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        std::shared_ptr<nimbral::bench::Subject> whole = nimbral::bench::makeProcessorSubject (processor);
        return nimbral::bench::makeSubject (
            [processor, whole] (double rate, int channels, int size)
            {
                whole->prepare (rate, channels, size);

                juce::AudioBuffer<float> silence (channels, size);
                for (int i = 0; i < 500 && (i < 50 || ! processor->cab.areBothLoaded()); ++i)
                {
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                    silence.clear();
                    whole->process (silence);
                }
            },
            [whole] (juce::AudioBuffer<float>& buffer) { whole->process (buffer); });
    };
}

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

namespace ids = pelmark::ids;

NIMBRAL_BENCH ("Mr Corvald: default", processorCase ({}), false, true);
NIMBRAL_BENCH ("Mr Corvald: default, block 64", processorCase ({}), false, true, 64);

NIMBRAL_BENCH ("Mr Corvald: processor, every section on",
               processorCase ({ { ids::overdriveOn, 1.0f }, { ids::transientShaperOn, 1.0f },
                                { ids::transientShaperAmount, 5.0f }, { ids::tcOn, 1.0f },
                                { ids::diodeTube, 1.0f }, { ids::fxDelayOn, 1.0f },
                                { ids::fxReverbOn, 1.0f }, { ids::cabAir, 5.0f } }),
               false, true);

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

NIMBRAL_WORST_BLOCK_BENCH ("Mr Corvald: default", nimbral::bench::processorFactory<PelmarkAudioProcessor>());
NIMBRAL_WORST_BLOCK_BENCH ("Mr Corvald: every section on", nimbral::bench::processorFactory<PelmarkAudioProcessor> (corvaldtest::everySectionOn));
