// The whole Glommet processor at its default settings and in HQ mode (4x oversampled slew
// limiter and drive), with the slew limiter engaged by a hotter treble drive in both.

#include "bench/Bench.h"

#include "products/glommet/NimbralBassAudioProcessor.h"

#include <memory>

namespace
{
void setParameter (glommet::NimbralBassAudioProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

nimbral::bench::SubjectFactory glommetCase (bool highQuality)
{
    return [highQuality]
    {
        auto processor = std::make_shared<glommet::NimbralBassAudioProcessor>();

        if (highQuality)
        {
            setParameter (*processor, glommet::ParameterIDs::hQValue, 1.0f);
            setParameter (*processor, glommet::ParameterIDs::trebleGain, 8.0f);
            setParameter (*processor, glommet::ParameterIDs::bassGrowl, 5.0f);
        }

        return nimbral::bench::makeSubject (
            [processor] (double rate, int channels, int block)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
                layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
                processor->setBusesLayout (layout);
                processor->setRateAndBufferSizeDetails (rate, block);
                processor->prepareToPlay (rate, block);
            },
            [processor] (juce::AudioBuffer<float>& buffer)
            {
                juce::MidiBuffer midi;
                processor->processBlock (buffer, midi);
            });
    };
}
}

NIMBRAL_BENCH ("Glommet: default settings", glommetCase (false), false, true);
NIMBRAL_BENCH ("Glommet: HQ mode", glommetCase (true), false, true);
