#pragma once

#include "products/brontak/BrontakBandStages.h"

namespace brontak
{
/** The end of the chain: the output level ("outputLevel", dB) as a gain ramp from the level
    of the previous block, then a limiter (ratio 200, 1 ms attack, 250 ms release) at
    "OutputLimiterThreshold" t dB with an automatic make-up of -0.65 t dB. Both gains start at
    -100 dB, so the first block fades in. Audio thread after prepare. */
class BrontakOutputProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakOutputProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    /** Output level ramp, then the limiter, on the work buffer. */
    void processOutput (juce::AudioBuffer<float>& buffer) noexcept;

    GlommetMaximizer limiter { 200.0f, 1.0f, 250.0f, 0.0f };
    float lastOutputLevelDb = -100.0f;

private:
    void applyThreshold();

    juce::AudioProcessorValueTreeState& parameters;
    ConnectedParameter limiterThreshold, outputLevel;
};
}
