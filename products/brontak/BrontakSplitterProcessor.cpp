#include "products/brontak/BrontakSplitterProcessor.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
namespace
{
using Type = juce::dsp::LinkwitzRileyFilterType;

// Group roles: 0 and 1 make the bass band, 2 and 3 the mid band, 4 the treble band.
constexpr Type groupTypes[NimbralSplitter::numGroups] { Type::lowpass, Type::allpass, Type::highpass,
                                                        Type::lowpass, Type::highpass };
}

NimbralSplitter::NimbralSplitter()
{
    for (int g = 0; g < numGroups; ++g)
        for (int c = 0; c < 2; ++c)
            filter (g, c).setType (groupTypes[g]);
}

void NimbralSplitter::prepareFilters (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    const juce::dsp::ProcessSpec oneChannel { spec.sampleRate, spec.maximumBlockSize, 1 };

    for (int g = 0; g < numGroups; ++g)
        for (int c = 0; c < 2; ++c)
        {
            auto& f = filter (g, c);
            f.setType (groupTypes[g]);
            f.setCutoffFrequency (cutoffs[(size_t) g]);
            f.prepare (oneChannel);
        }
}

void NimbralSplitter::applyCutoff (int group)
{
    for (int c = 0; c < 2; ++c)
        filter (group, c).setCutoffFrequency (cutoffs[(size_t) group]);
}

void NimbralSplitter::setLowCrossover (float frequency)
{
    cutoffs[0] = cutoffs[2] = frequency;
    applyCutoff (0);
    applyCutoff (2);
}

void NimbralSplitter::setHighCrossover (float frequency)
{
    cutoffs[1] = cutoffs[3] = cutoffs[4] = frequency;
    applyCutoff (1);
    applyCutoff (3);
    applyCutoff (4);
}

void NimbralSplitter::run (Filter& f, juce::AudioBuffer<float>& buffer, int channel)
{
    auto block = juce::dsp::AudioBlock<float> (buffer).getSingleChannelBlock ((size_t) channel);
    f.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void NimbralSplitter::split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& bass,
                             juce::AudioBuffer<float>& mid, juce::AudioBuffer<float>& treble)
{
    const int channels = input.getNumChannels(), samples = input.getNumSamples();

    for (auto* band : { &bass, &mid, &treble })
    {
        band->setSize (channels, samples, false, false, true);
        copyFirstTwoChannels (*band, input);
    }

    for (int c = 0; c < juce::jmin (2, channels); ++c)
    {
        run (filter (0, c), bass, c);
        run (filter (1, c), bass, c);
        run (filter (2, c), mid, c);
        run (filter (3, c), mid, c);
        run (filter (4, c), treble, c);
    }
}

BrontakSplitterProcessor::BrontakSplitterProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    connectParameters();
}

void BrontakSplitterProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    bandSplitter.prepareFilters (spec);
    bypassSplitter.prepareFilters (spec);
    initialiseFromParameters();
}

void BrontakSplitterProcessor::connectParameters()
{
    lowCrossover.connect (ParameterIDs::bassMidSplitFreq, parameters.getRawParameterValue (ParameterIDs::bassMidSplitFreq));
    highCrossover.connect (ParameterIDs::midTrebleSplitFreq, parameters.getRawParameterValue (ParameterIDs::midTrebleSplitFreq));
}

void BrontakSplitterProcessor::initialiseFromParameters()
{
    const float low = takeCurrentValue (lowCrossover), high = takeCurrentValue (highCrossover);

    for (auto* s : { &bandSplitter, &bypassSplitter })
    {
        s->setLowCrossover (low);
        s->setHighCrossover (high);
    }
}

void BrontakSplitterProcessor::updateFromParameters()
{
    if (lowCrossover.hasChanged())
        for (auto* s : { &bandSplitter, &bypassSplitter })
            s->setLowCrossover (lowCrossover.get());

    if (highCrossover.hasChanged())
        for (auto* s : { &bandSplitter, &bypassSplitter })
            s->setHighCrossover (highCrossover.get());
}
}
