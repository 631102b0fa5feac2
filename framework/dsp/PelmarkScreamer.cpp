/*
 * Runs an overdrive pedal as a serial chain, in place on one block: low cut, drive stage, tone
 * peak, four fixed tone filters and an optional output gain. One table of fixed designs feeds both
 * the coefficient setup and the tail estimate, so the two agree. configure has to come before
 * process and tailSeconds, since it designs the filters the audio runs through and stores the
 * sample rate the tail is worked out from.
 */
#include "framework/dsp/PelmarkScreamer.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralEmbeddedWav.h"
#include "framework/dsp/NimbralTailTerms.h"

#include "NimbralFrameworkIR.h"

namespace
{
struct FixedDesign
{
    int type;
    float frequency, gainDecibels, q;
};

/** The low cut before the overdrive, then the four tone filters after the tone peak. */
constexpr FixedDesign fixedDesigns[] { { IIRFilterType::lowShelf, 250.0f, -18.0f, 0.8f },
                                       { IIRFilterType::lowShelf, 30.0f, 5.0f, 0.9f },
                                       { IIRFilterType::peak, 175.0f, 1.0f, 1.0f },
                                       { IIRFilterType::peak, 6000.0f, -4.0f, 0.6f },
                                       { IIRFilterType::highShelf, 12000.0f, 12.0f, 0.7f } };
}

PelmarkOverdrive::PelmarkOverdrive()
{
    maxDrive = 24.0f;
    drive = 0.0f;
    updateMakeUpGain();
    preGainScale = 100.0f;
    makeUpOn = false;
}

void PelmarkOverdrive::loadImpulseResponses()
{
    namespace ir = NimbralFrameworkIR;
    const auto preRate = preStage.irSampleRate;
    const auto postRate = postStage.irSampleRate;

    for (auto* b : { &preStage.startResponse, &preStage.midResponse, &preStage.endResponse })
        readEmbeddedWav (ir::overdrive_pre_wav, (size_t) ir::overdrive_pre_wavSize, *b, preRate, wavFormat);

    readEmbeddedWav (ir::overdrive_post_low_wav, (size_t) ir::overdrive_post_low_wavSize, postStage.startResponse, postRate, wavFormat);
    readEmbeddedWav (ir::overdrive_post_neutral_wav, (size_t) ir::overdrive_post_neutral_wavSize, postStage.midResponse, postRate, wavFormat);
    readEmbeddedWav (ir::overdrive_post_high_wav, (size_t) ir::overdrive_post_high_wavSize, postStage.endResponse, postRate, wavFormat);

    // Each mix is rebuilt before it is handed over; the other way round, the stage would be given
    // a mix made before these responses were read.
    preStage.updateMixedImpulseResponse();
    preStage.loadImpulseResponse();
    postStage.updateMixedImpulseResponse();
    postStage.loadImpulseResponse();
}

//==============================================================================
void PelmarkScreamer::configure (const juce::dsp::ProcessSpec& spec)
{
    overdrive.configure (spec);
    sampleRate = spec.sampleRate;

    for (auto* f : { &lowCut, &tonePeak, &lowShelf, &lowPeak, &highPeak, &highShelf })
        prepareIIRFilter (*f, spec);

    // Entry k takes row k of fixedDesigns, so both lists must keep the same order and length. The
    // tone peak is left out because its settings can change.
    IIRFilterBank* const fixedFilters[] { &lowCut, &lowShelf, &lowPeak, &highPeak, &highShelf };
    for (size_t k = 0; k < std::size (fixedDesigns); ++k)
    {
        const auto& d = fixedDesigns[k];
        setIIRFilterCoefficients (*fixedFilters[k], d.type, sampleRate, d.frequency, d.gainDecibels, d.q);
    }
    updateTonePeak();

    if (resetToneOnConfigure)
    {
        toneQ = 0.0f;
        toneFrequency = 0.0f;
        toneGain = 0.0f;
        updateTonePeak();
    }
}

double PelmarkScreamer::tailSeconds (double decibels) const
{
    // The stages run in series, so their tails add up. The tone peak enters at fixed values, so
    // moving the tone members does not change the result: 2200 Hz, +15 dB and Q 0.6 correspond to
    // toneFrequency -800, toneGain 20 and toneQ 12.
    double seconds = overdrive.tailSeconds (decibels)
                   + tail::ofFilter (IIRFilterType::peak, sampleRate, 2200.0f, 15.0f, 0.6f, decibels);
    for (const auto& d : fixedDesigns)
        seconds += tail::ofFilter (d.type, sampleRate, d.frequency, d.gainDecibels, d.q, decibels);
    return seconds;
}

void PelmarkScreamer::updateTonePeak() noexcept
{
    setIIRFilterCoefficients (tonePeak, IIRFilterType::peak, sampleRate,
                              3000.0f + toneFrequency, toneGain - 5.0f, toneQ / 120.0f + 0.5f);
}

void PelmarkScreamer::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // While off, the block passes through unchanged and the filters do not advance, so they resume
    // from the last block they processed.
    if (! enabled)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const auto& block = context.getOutputBlock();

    // Input and output are the same block in a replacing context, so this in-place cut is what the
    // overdrive then reads.
    processIIRFilter (lowCut, block);
    overdrive.process (context);

    processIIRFilters (block, { &tonePeak, &lowShelf, &lowPeak, &highPeak, &highShelf });

    if (outputLevelDb != 0.0f)
        applyBlockGainDecibels (block, outputLevelDb);
}

void PelmarkScreamer::reset()
{
    overdrive.reset();
}
