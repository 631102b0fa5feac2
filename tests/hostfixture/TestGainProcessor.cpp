/*
 * Scales each audio block by one gain value and keeps that value in a parameter tree, which is
 * also what gets saved and restored as XML. The restored XML can carry an extra attribute on its
 * root that switches on an allocation in every block. That switch passes from setStateInformation
 * to processBlock through an atomic, so the two may run on different threads.
 */
#include "TestGainProcessor.h"

TestGainProcessor::TestGainProcessor (bool takesMidi)
    : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                       .withOutput ("Output", juce::AudioChannelSet::stereo())),
      parameters (*this, nullptr, "PARAMETERS",
                  { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                 juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f) }),
      midiInput (takesMidi)
{
}

bool TestGainProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto out = layout.getMainOutputChannelSet();
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
        && layout.getMainInputChannelSet().size() <= 2;
}

namespace
{
// Writing the pointer to a volatile global is an effect the compiler must keep, so it cannot drop
// the new and delete as unused.
float* volatile allocatedInProcessBlock = nullptr;
}

void TestGainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (allocatesInProcessBlock.load())
    {
        const std::unique_ptr<float[]> scratch (new float[(size_t) buffer.getNumSamples() + 1]);
        allocatedInProcessBlock = scratch.get();
    }

    buffer.applyGain (parameters.getRawParameterValue ("gain")->load());
}

void TestGainProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, dest);
}

void TestGainProcessor::setStateInformation (const void* data, int size)
{
    if (auto xml = getXmlFromBinary (data, size))
        if (xml->hasTagName ("PARAMETERS"))
        {
            allocatesInProcessBlock = xml->getBoolAttribute ("allocatesInProcessBlock");
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
        }
}
