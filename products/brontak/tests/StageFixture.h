#pragma once

#include "products/brontak/BrontakParameters.h"

#include "tests/support/ParameterTreeHost.h"
#include "tests/support/TestHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace brontak::test
{
/** A do-nothing processor owning a Brontak parameter tree, so that single stages can be
    bound and driven without the whole product. */
struct ParameterTreeHost : nimbral::test::ParameterTreeHost
{
    ParameterTreeHost() : nimbral::test::ParameterTreeHost (createParameterLayout()) {}
};

inline juce::dsp::ProcessSpec specFor (double rate, int block = 512, int channels = 2)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

/** Runs a replacing-context stage over a whole buffer in blocks. */
template <typename Stage>
void processInBlocks (Stage& stage, juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        auto block = juce::dsp::AudioBlock<float> (buffer).getSubBlock ((size_t) start, (size_t) n);
        stage.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

/** Level in dB of a steady sine through a stage, measured after its filters settle. */
template <typename Stage>
float sineGainDb (Stage& stage, double rate, double frequency, int channels = 1)
{
    const int n = (int) rate / 2;
    juce::AudioBuffer<float> b (channels, n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    processInBlocks (stage, b, 512);
    const float level = b.getRMSLevel (0, n / 2, n / 2);
    return juce::Decibels::gainToDecibels (level / (0.25f / std::sqrt (2.0f)), -200.0f);
}

/** Lets JUCE's convolutions take the responses they were handed: each builds its engine on a
    background thread and then crossfades to it over 50 ms of audio, so two stages built alike
    give the same output only once both have settled. Runs silent blocks (about 0.3 s of
    audio) with short pauses in which the message loop runs. */
template <typename ProcessSilentBlock>
void settleConvolutions (ProcessSilentBlock&& processSilentBlock)
{
    for (int i = 0; i < 40; ++i)
    {
        processSilentBlock();
        if (i < 16)
            nimbral::test::pumpMessages (4);
    }
}
}
