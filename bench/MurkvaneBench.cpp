// The Murkvane processor around its reverb, stereo at 48 kHz: the default preset (the full
// 14 s main response, the meat response, no screamer branch), each screamer driven hard
// (Murk 18, the branch that adds an 8x oversampled shaper and its short convolutions), and
// the reverb engine's two convolutions alone.
//
// The peer: JUCE's convolution with non-uniform partitioning (head 4096, zero latency), stereo,
// over the very response the default preset convolves with (same length, 14 s at 48 kHz).

#include "bench/Bench.h"

#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/tests/EverySectionOn.h"

#include <memory>

namespace
{
nimbral::bench::SubjectFactory murkvaneCase (float murk, float preamp)
{
    return [murk, preamp]
    {
        auto processor = std::make_shared<murkvane::BrackwellProcessor>();
        auto& tree = processor->getParameterTree();

        for (auto [parameterId, value] : { std::pair { &murkvane::ParameterIDs::murk, murk },
                                           std::pair { &murkvane::ParameterIDs::preamp, preamp } })
            if (auto* p = tree.getParameter (*parameterId))
                p->setValueNotifyingHost (p->convertTo0to1 (value));

        return nimbral::bench::makeProcessorSubject (processor);
    };
}

/** The default preset's shaped main response at the rate, as the engine builds it. */
juce::AudioBuffer<float> defaultMainResponse (double rate, int channels, int block)
{
    murkvane::SulmereReverb reverb;
    reverb.prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
    reverb.decaySeconds = 14.0f;
    reverb.darkBright = 2.0f;
    reverb.farClose = 1.0f;
    reverb.prepareResponses();
    return reverb.shapedMainImpulseResponse;
}
}

NIMBRAL_BENCH ("Murkvane: default", murkvaneCase (0.0f, 1.0f), false, true);
NIMBRAL_BENCH ("Murkvane: default, block 64", murkvaneCase (0.0f, 1.0f), false, true, 64);
NIMBRAL_BENCH ("Murkvane chain: PelmarkScreamer at Murk 18", murkvaneCase (18.0f, 1.0f), false, true);
NIMBRAL_BENCH ("Murkvane chain: DSScreamer at Murk 18", murkvaneCase (18.0f, 0.0f), false, true);

NIMBRAL_BENCH ("Murkvane reverb engine: main and meat paths", []
{
    auto reverb = std::make_shared<murkvane::SulmereReverb>();
    auto meatPath = std::make_shared<juce::AudioBuffer<float>>();
    return nimbral::bench::makeSubject (
        [reverb, meatPath] (double rate, int channels, int block)
        {
            reverb->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
            reverb->decaySeconds = 14.0f;
            reverb->darkBright = 2.0f;
            reverb->farClose = 1.0f;
            reverb->level = reverb->previousLevelGain = 7.6f;
            reverb->meat = reverb->previousMeatGain = 2.6f;
            reverb->prepareResponses();
            meatPath->setSize (channels, block);
        },
        [reverb, meatPath] (juce::AudioBuffer<float>& b)
        {
            meatPath->makeCopyOf (b, true);
            reverb->process (b, *meatPath);
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                b.addFrom (ch, 0, *meatPath, ch, 0, b.getNumSamples());
        });
}, false, true);

NIMBRAL_BENCH ("Murkvane peer: juce Convolution non-uniform head 4096, same 14 s response", []
{
    auto convolution = std::make_shared<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 4096 });
    return nimbral::bench::makeSubject (
        [convolution] (double rate, int channels, int block)
        {
            convolution->loadImpulseResponse (defaultMainResponse (rate, channels, block), rate,
                                              juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                              juce::dsp::Convolution::Normalise::yes);
            convolution->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
        },
        [convolution] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            convolution->process (juce::dsp::ProcessContextReplacing<float> (block));
        });
}, false, true);

NIMBRAL_WORST_BLOCK_BENCH ("Murkvane: default", nimbral::bench::processorFactory<murkvane::BrackwellProcessor>());
NIMBRAL_WORST_BLOCK_BENCH ("Murkvane: every section on", nimbral::bench::processorFactory<murkvane::BrackwellProcessor> (murkvane::test::everySectionOn));
NIMBRAL_WORST_BLOCK_BENCH ("Murkvane: Meat at its maximum (10)",
                           nimbral::bench::processorFactory<murkvane::BrackwellProcessor> ({ { murkvane::ParameterIDs::meat, 10.0f } }));
