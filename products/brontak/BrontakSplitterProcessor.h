#pragma once

#include "products/brontak/BrontakFramework.h"

#include <array>

namespace brontak
{
/** Splits a signal into bass, mid and treble with fourth-order Linkwitz-Riley filters. The
    bass band carries the all-pass of the high crossover, so bass plus mid sums flat up to the
    high crossover; the treble band has no all-pass for the low crossover. Each filter serves
    one channel (at most two). Audio thread, allocation-free once the band buffers have grown
    to the block size. */
class NimbralSplitter : public juce::dsp::ProcessorBase
{
public:
    NimbralSplitter();

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    void prepareFilters (const juce::dsp::ProcessSpec& spec);
    void setLowCrossover (float frequency);
    void setHighCrossover (float frequency);

    /** Sizes the three band buffers to the input and fills them with its bands. */
    void split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& bass,
                juce::AudioBuffer<float>& mid, juce::AudioBuffer<float>& treble);

    using Filter = juce::dsp::LinkwitzRileyFilter<float>;

    /** The low-pass (group 0) and high-pass (group 2) at the low crossover, per channel. */
    Filter& lowCrossoverLowPass (int channel)  { return filters[(size_t) (0 * 2 + channel)]; }
    Filter& lowCrossoverHighPass (int channel) { return filters[(size_t) (2 * 2 + channel)]; }

    static constexpr int numGroups = 5;

    double sampleRate = 44100.0;
    std::array<float, numGroups> cutoffs { 80.0f, 250.0f, 80.0f, 250.0f, 250.0f };

private:
    Filter& filter (int group, int channel) { return filters[(size_t) (group * 2 + channel)]; }
    void applyCutoff (int group);

    static void run (Filter& f, juce::AudioBuffer<float>& buffer, int channel);

    std::array<Filter, numGroups * 2> filters;
};

/** Keeps both splitters on the crossover parameters. The processor uses `bandSplitter` for
    the three bands and `bypassSplitter`'s low crossover for the preamp bypass split. */
class BrontakSplitterProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakSplitterProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    NimbralSplitter bandSplitter, bypassSplitter;

private:
    juce::AudioProcessorValueTreeState& parameters;
    ConnectedParameter lowCrossover, highCrossover;
};
}
