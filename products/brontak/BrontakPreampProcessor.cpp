/*
 * Runs one of six tone-response preamp models on a copy of the signal and blends the result with
 * the dry input. The table gives each of three models a drive row and a clean row, and one model
 * is built per row, so row order is index order. Preparation sets the drive of all six before they
 * are configured. Per block, process takes parameter changes, fills the wet buffer, runs the
 * selected model and ramps both shares from the gains of the last mixed block.
 */
#include "products/brontak/BrontakPreampProcessor.h"

#include "products/brontak/BrontakParameters.h"

#include <BrontakPreampResponses.h>

namespace brontak
{
namespace
{
namespace res = BrontakPreampResponses;

using ResponseSet = PreampModelSetup::ResponseSet;

// Pastes the stem into the names of three embedded WAVs and their sizes. The order start, mid, end
// has to match the targets in loadResponses, which pairs them by position.
#define BRONTAK_RESPONSE_SET(stem) ResponseSet { { { res::stem##_start_wav, res::stem##_start_wavSize }, \
                                                   { res::stem##_mid_wav, res::stem##_mid_wavSize },     \
                                                   { res::stem##_end_wav, res::stem##_end_wavSize } } }

ResponseSet preamp1DriveIn() { return BRONTAK_RESPONSE_SET (preamp1_drive_in); }
ResponseSet preamp1DriveOut() { return BRONTAK_RESPONSE_SET (preamp1_drive_out); }
ResponseSet preamp1CleanOut() { return BRONTAK_RESPONSE_SET (preamp1_clean_out); }
ResponseSet preamp2DriveIn() { return BRONTAK_RESPONSE_SET (preamp2_drive_in); }
ResponseSet preamp2DriveOut() { return BRONTAK_RESPONSE_SET (preamp2_drive_out); }
ResponseSet preamp2CleanIn() { return BRONTAK_RESPONSE_SET (preamp2_clean_in); }
ResponseSet preamp3In() { return BRONTAK_RESPONSE_SET (preamp3_in); }

#undef BRONTAK_RESPONSE_SET

using S = PreampModelSetup::Stage;

// Drive range, dry share (the depth of the make-up reduction), pre-gain scale, emphasis
// filter (frequency, gain, Q), then stages 1 to 3 (on, trim in dB, responses).
const PreampModelSetup setups[6] {
    { "Preamp1Dist", 20.0f, 0.75f, 30.0f,  120.0f, 10.0f, 0.7f, S { true, 2.0f, &preamp1DriveIn },   S {}, S { true, 0.0f, &preamp1DriveOut } },
    { "Preamp1CL",   20.0f, 0.9f,  0.5f,   100.0f, 6.0f,  0.7f, S {},                               S {}, S { true, 21.0f, &preamp1CleanOut } },
    { "Preamp2Dist", 20.0f, 0.5f,  100.0f, 50.0f,  12.0f, 0.5f, S { true, 0.0f, &preamp2DriveIn },   S {}, S { true, -7.0f, &preamp2DriveOut } },
    { "Preamp2CL",   20.0f, 0.91f, 5.0f,   100.0f, 9.0f,  0.7f, S { true, 0.0f, &preamp2CleanIn },   S {}, S {} },
    { "Preamp3Dist", 20.0f, 0.75f, 40.0f,  90.0f,  12.0f, 0.7f, S { true, -15.0f, &preamp3In },      S {}, S {} },
    { "Preamp3CL",   20.0f, 0.93f, 2.5f,   90.0f,  12.0f, 0.7f, S { true, 7.0f, &preamp3In },        S {}, S {} },
};

void loadResponses (IRMixingConvolutionStage& stage, const ResponseSet& responses, juce::AudioFormat& format)
{
    juce::AudioBuffer<float>* targets[] { &stage.startResponse, &stage.midResponse, &stage.endResponse };

    for (size_t i = 0; i < 3; ++i)
        readEmbeddedWav (responses[i].data, (size_t) responses[i].size, *targets[i], stage.irSampleRate, format);

    // The blend needs all three responses read, so it follows the loop, and loading follows the
    // blend.
    stage.updateMixedImpulseResponse();
    stage.loadImpulseResponse();
}
}

// The model keeps a reference to its row, not a copy, so the row has to outlive it; the static
// table's rows do.
BrontakPreampModel::BrontakPreampModel (const PreampModelSetup& s) : setup (s)
{
    maxDrive = setup.driveRange;
    makeUpDepth = setup.dryShare;
    preGainScale = setup.preGainScale;
    gainRamps = false;

    filtersOn = true;
    filterFrequency = setup.filterFrequency;
    filterGainDb = setup.filterGainDb;
    filterQ = setup.filterQ;

    stage1On = setup.stage1.on;
    stage2On = setup.stage2.on;
    stage3On = setup.stage3.on;
    stage1GainDb = setup.stage1.gainDb;
    stage2GainDb = setup.stage2.gainDb;
    stage3GainDb = setup.stage3.gainDb;
}

void BrontakPreampModel::loadImpulseResponses()
{
    const std::pair<IRMixingConvolutionStage*, const PreampModelSetup::Stage*> stages[] {
        { &stage1, &setup.stage1 }, { &stage2, &setup.stage2 }, { &stage3, &setup.stage3 } };

    // A default stage has a null function pointer, hence the test before the call. The Preamp2CL
    // row, for example, reads responses for stage 1 alone.
    for (auto [stage, stageSetup] : stages)
        if (stageSetup->on && stageSetup->responses != nullptr)
            loadResponses (*stage, stageSetup->responses(), wavFormat);
}

BrontakPreampProcessor::BrontakPreampProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    for (size_t i = 0; i < models.size(); ++i)
        models[i] = std::make_unique<BrontakPreampModel> (setups[i]);

    connectParameters();
}

void BrontakPreampProcessor::setWorkPhase (WorkPhase phase) noexcept
{
    for (size_t i = 0; i < models.size(); ++i)
        models[i]->setWorkPhase (phase.withStagger (phase.stagger + 3 * (int) i));
}

void BrontakPreampProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    // The drive first, so that each model's configure builds the responses for it.
    initialiseFromParameters();
    for (auto& model : models)
        model->configure (spec);

    prepareIIRFilterWithCoefficients (preamp2HighPass, spec, IIRFilterType::highPass, 120.0f, 0.0f, 0.75f);
    // Allocated here for the largest block, so that the setSize in process, told to avoid
    // reallocating, can reuse the memory.
    wetBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    initialiseFromParameters();
}

void BrontakPreampProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    preampOn = parameters.getRawParameterValue (id::preampOn);
    preampHotDrive = parameters.getRawParameterValue (id::preampHotDrive);
    preampClean = parameters.getRawParameterValue (id::preampClean);
    preampModel.connect (id::preampModel, parameters.getRawParameterValue (id::preampModel));
    preampGain.connect (id::preampGain, parameters.getRawParameterValue (id::preampGain));
    preampMixParameter.connect (id::preampMix, parameters.getRawParameterValue (id::preampMix));
}

int BrontakPreampProcessor::currentModelIndex() const noexcept
{
    // Rounding and clamping keep the index in 0 to 2, so 2k + 1 never passes 5, the last model.
    return juce::jlimit (0, 2, juce::roundToInt (preampModel.get()));
}

void BrontakPreampProcessor::initialiseFromParameters()
{
    takeCurrentValue (preampModel);
    const float drive = takeCurrentValue (preampGain);
    for (auto& model : models)
        model->setDrive (drive);

    preampMix = takeCurrentValue (preampMixParameter) * 0.01f;
}

void BrontakPreampProcessor::updateFromParameters()
{
    // A model change also sends the drive, because gain moves reach only the selected pair: if the
    // gain goes from 3 to 7 on model 0, entries 2 to 5 still hold 3. Both forms are set, so the
    // clean switch needs no update of its own.
    const bool modelMoved = preampModel.hasChanged();
    if (preampGain.hasChanged() | modelMoved)
    {
        const auto k = (size_t) currentModelIndex();
        models[2 * k]->setDrive (preampGain.get());
        models[2 * k + 1]->setDrive (preampGain.get());
    }

    if (preampMixParameter.hasChanged())
        preampMix = preampMixParameter.get() * 0.01f;
}

void BrontakPreampProcessor::process (juce::AudioBuffer<float>& buffer)
{
    // Runs even when the preamp is off, so that the selected pair has the current drive when it
    // comes back on.
    updateFromParameters();

    if (preampOn->load() < 0.5f)
        return;

    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    wetBuffer.setSize (channels, n, false, false, true);
    copyFirstTwoChannels (wetBuffer, buffer);

    // A factor of 12, about 21.6 dB, on the wet copy alone; the dry share keeps its level.
    if (preampHotDrive->load() > 0.5f)
        wetBuffer.applyGain (12.0f);

    const bool clean = preampClean->load() > 0.5f;
    const int k = currentModelIndex();
    juce::dsp::AudioBlock<float> wet (wetBuffer);
    const juce::dsp::ProcessContextReplacing<float> context (wet);

    if (k == 1 && ! clean)
        processIIRFilter (preamp2HighPass, wet);

    // For k = 2 with clean on this is entry 5, Preamp3CL. The model runs before the mix is tested,
    // so its state follows the input even at a mix of 0.
    models[(size_t) (2 * k + (clean ? 1 : 0))]->process (context);

    if (preampMix == 0.0f)
        return; // the dry signal at full level, at once

    // Each gain ramps across the block from its previous value to avoid a step. After a block at
    // mix 1, a mix of 0.6 takes wet from 1 to 0.6 and dry from 0 to 0.4.
    wetBuffer.applyGainRamp (0, n, lastWetGain, preampMix);
    buffer.applyGainRamp (0, n, lastDryGain, 1.0f - preampMix);
    lastWetGain = preampMix;
    lastDryGain = 1.0f - preampMix;
    addFirstTwoChannels (buffer, wetBuffer);
}
}
