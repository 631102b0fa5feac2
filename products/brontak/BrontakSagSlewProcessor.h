#pragma once

#include "products/brontak/BrontakFramework.h"

#include <array>

namespace brontak
{
/** A slew limiter with separate rise and fall limits: each sample moves from the previous
    output towards the input by at most riseStep up or fallStep down. Steps scale with
    1 / sample rate, so the limit in full-scale units per second (about 2818 up, 1122 down)
    is the same at every rate. The memory of the last output (two channels) is never cleared,
    not even by prepare. Audio thread. */
class GlommetSlew : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override {}

    /** Seconds the output takes to come back to silence from `amplitude` once its input is
        silent: the fall, the slower of its two limits. */
    static double secondsToSilenceFrom (double amplitude) noexcept;

    float riseStep = 0.0f;
    float fallStep = 0.0f;
    std::array<float, 2> lastOutput {};
};

/** Softens transients as a sagging supply does. It reads no parameters. */
class BrontakSagSlewProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakSagSlewProcessor (juce::AudioProcessorValueTreeState& tree) : parameters (tree) {}

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override { slew.prepare (spec); }
    void connectParameters() override {}
    void initialiseFromParameters() override {}
    void updateFromParameters() override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override { slew.process (context); }

    GlommetSlew slew;

private:
    juce::AudioProcessorValueTreeState& parameters;
};
}
