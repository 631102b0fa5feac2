#pragma once

// The framework pieces Brontak's stages are built from, in one include.

#include "framework/dsp/NimbralConvolutionStage.h"
#include "framework/dsp/NimbralDistortionModern.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/NimbralFilterBank.h"
#include "framework/dsp/utilities/NimbralToneStack.h"
#include "framework/dsp/utilities/PitchShiftProcessor.h"
#include "framework/processor/ParameterConnectedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace brontak
{
/** A parameter-bound stage of this product. Its JUCE ProcessorBase prepare is never used
    (owners call prepareProcessor); stages that work on the replacing context override
    process, the others are run by the processor through their own calls. */
class BrontakStage : public ParameterConnectedProcessor
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}
    void reset() override {}
};

/** Takes the parameter's current value as the last one seen and returns it (for the
    initialisation step, where every value is read whether it moved or not). */
inline float takeCurrentValue (ConnectedParameter& parameter) noexcept
{
    parameter.hasChanged();
    return parameter.get();
}
}
