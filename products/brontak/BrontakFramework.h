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
/** Takes the parameter's current value as the last one seen and returns it (for the
    initialisation step, where every value is read whether it moved or not). */
inline float takeCurrentValue (ConnectedParameter& parameter) noexcept
{
    parameter.hasChanged();
    return parameter.get();
}
}
