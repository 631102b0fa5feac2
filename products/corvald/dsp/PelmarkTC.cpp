/*
 * Runs the unified preamp: the distortion clips the signal, a two-section cascade applies the bass
 * and treble shelves, and a fixed gain follows. The setters only redesign the filters; each
 * processed block copies the current designs into the cascade, which is what filters the audio.
 * The designs depend on the stored sample rate, so prepare has to come before the first block.
 */
#include "products/corvald/dsp/PelmarkTC.h"

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "products/corvald/dsp/PelmarkFilterCascades.h"
#include "products/corvald/dsp/PelmarkResponses.h"

namespace pelmark
{
namespace
{
void readResponse (ConvolutionStage& stage, EmbeddedResponse response, double rate, juce::AudioFormat& format)
{
    readEmbeddedWav (response.data, (size_t) response.size, stage.impulseResponse, rate, format);
    stage.irSampleRate = rate;
    // Raised last, once the response and its rate are both in place.
    stage.irPending = true;
}
}

NimbralDistortionNew::NimbralDistortionNew()
{
    maxDrive = driveRange;
    preGainScale = preGainFactor;
    drive = 1.0f;
    gainRamps = false;
    mixFollowsDrive = false;
    preStage.rateCompensationOn = false;
    postStage.rateCompensationOn = false;
    // Needs maxDrive and drive set above, since it divides one by the other: drive 1 gives 1 - 1 /
    // 24 / 5, about 0.992.
    updateMakeUpGain();
}

void NimbralDistortionNew::loadImpulseResponses()
{
    readResponse (preStage, responses::unifiedPreEmphasis(), sampleRate, wavFormat);
    readResponse (postStage, responses::unifiedPostEmphasis(), sampleRate, wavFormat);
}

float NimbralDistortionNew::updateMakeUpGain()
{
    const auto k = drive / maxDrive / 5.0f;
    makeUpGain = 1.0f - k;
    return k;
}

//==============================================================================
void PelmarkTC::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Stored first because both design calls below read it; the gains set earlier are kept and
    // redesigned for the new rate.
    sampleRate = spec.sampleRate;
    distortion.configure (spec);
    prepareIIRFilter (bassFilter, spec);
    prepareIIRFilter (trebleFilter, spec);
    shelves.prepare (spec.numChannels);
    designBass();
    designTreble();
}

void PelmarkTC::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    const auto& block = context.getOutputBlock();
    distortion.process (context);
    // Copied on every block, so a bass or treble change is heard from the next block without the
    // setters touching the cascade.
    copySection (shelves, 0, bassFilter);
    copySection (shelves, 1, trebleFilter);
    shelves.process (block);
    // 18 dB is a factor of about 7.94.
    block.multiplyBy (outputGain);
}

void PelmarkTC::reset()
{
    distortion.reset();
    bassFilter.reset();
    trebleFilter.reset();
    shelves.reset();
}

void PelmarkTC::setDrive (float value)
{
    // Shifts the control's -12..12 to a drive of 0..24. Its centre, 0, becomes drive 12, for which
    // getPreGain gives (12 + 1) x 2 = 26.
    distortion.setDrive (value + 12.0f);
}

void PelmarkTC::setBass (float decibels)
{
    bassGain = decibels;
    designBass();
}

void PelmarkTC::setTreble (float decibels)
{
    trebleGain = decibels;
    designTreble();
}

void PelmarkTC::designBass() noexcept
{
    setIIRFilterCoefficients (bassFilter, IIRFilterType::lowShelf, sampleRate, bassFrequency, bassGain, shelfQ);
}

void PelmarkTC::designTreble() noexcept
{
    setIIRFilterCoefficients (trebleFilter, IIRFilterType::highShelf, sampleRate, trebleFrequency, trebleGain, shelfQ);
}
}
