#pragma once

#include "products/glommet/NimbralBassAudioProcessor.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace glommet::test
{
/** Sets a parameter by its plain value, as the editor or a host would. */
inline void setParameter (NimbralBassAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Renders a signal through a prepared processor in blocks (in place). */
inline void render (NimbralBassAudioProcessor& p, juce::AudioBuffer<float>& signal, int block)
{
    nimbral::test::renderProcessor (p, signal, block);
}

/** The largest difference between two buffers over their first channels and samples. */
inline float maxDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b,
                            int channelB, int start = 0)
{
    float worst = 0.0f;
    for (int i = start; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        worst = juce::jmax (worst, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));
    return worst;
}

/** A processor prepared with a layout at a rate and block size. */
struct PreparedProcessor
{
    PreparedProcessor (double rate, int block, int inputs = 2, int outputs = 2)
    {
        EXPECT_TRUE (nimbral::test::prepareWithLayout (processor, rate, block, inputs, outputs));
    }

    NimbralBassAudioProcessor processor;
};
}
