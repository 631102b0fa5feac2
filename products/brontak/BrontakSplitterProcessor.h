#pragma once

#include "products/brontak/BrontakFramework.h"
#include "products/brontak/BrontakLanes.h"

#include <array>

namespace brontak
{
/** Splits a signal into bass, mid and treble with fourth-order Linkwitz-Riley filters, five
    groups of two (one filter per channel, at most two channels):

    | group | type      | crossover | band   |
    | 0     | low-pass  | low       | bass   |
    | 1     | all-pass  | high      | bass   |
    | 2     | high-pass | low       | mid    |
    | 3     | low-pass  | high      | mid    |
    | 4     | high-pass | high      | treble |

    The bass band carries the all-pass of the high crossover, so bass plus mid sums flat up to
    the high crossover; the treble band has no all-pass for the low crossover.

    Each filter computes exactly what JUCE's LinkwitzRileyFilter<float> computes (the same
    operations in the same order, its states snapped to zero after every block); four of them
    run side by side in vector lanes, and the filters of a sample are worked through together,
    so their recursions overlap instead of following one another. Audio thread,
    allocation-free once the band buffers have grown to the block size. */
class NimbralSplitter : public juce::dsp::ProcessorBase
{
public:
    NimbralSplitter();

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}

    /** Sets the rate, computes every filter's coefficients and clears their states. */
    void prepareFilters (const juce::dsp::ProcessSpec& spec);
    void setLowCrossover (float frequency);
    void setHighCrossover (float frequency);

    /** Sizes the three band buffers to the input and fills them with its bands. */
    void split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& bass,
                juce::AudioBuffer<float>& mid, juce::AudioBuffer<float>& treble);

    /** Groups 0 and 2 alone: the low-pass and the high-pass at the low crossover, into two
        buffers sized to the input (the preamp's bass bypass). */
    void splitAtLowCrossover (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                              juce::AudioBuffer<float>& high);

    static constexpr int numGroups = 5;
    enum class Type { lowPass, allPass, highPass };
    static constexpr std::array<Type, numGroups> types { Type::lowPass, Type::allPass, Type::highPass,
                                                         Type::lowPass, Type::highPass };

    double sampleRate = 44100.0;
    std::array<float, numGroups> cutoffs { 80.0f, 250.0f, 80.0f, 250.0f, 250.0f };

    /** Four filters in lanes: their coefficients, the two states of each of their two
        second-order stages, and per lane whether the second stage takes the low-pass output
        of the first (a low-pass filter) or its high-pass output. */
    struct FilterLanes
    {
        FloatLanes g {}, h {}, r2 {}, s1 {}, s2 {}, s3 {}, s4 {};
        MaskLanes lowPass {};

        void setCoefficients (int lane, float cutoff, double rate) noexcept;
        void snapToZero() noexcept;
    };

private:
    void applyCutoff (int group);

    // lowLanes: groups 0 and 2 (channel 0, channel 1 of each); highLanes: groups 1 and 3,
    // fed from the outputs of groups 0 and 2; trebleLanes: group 4 in lanes 0 and 1.
    FilterLanes lowLanes, highLanes, trebleLanes;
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
