/*
 * Runs a block through a drive chain in series: pre response, low shelf, gain and soft clipping at
 * the oversampled rate, post response, then high and volume shelves. The setters turn drive and
 * volume into gains, shelf designs and a response mix, which `processChunk` picks up on its next
 * run. `configure` must come first, since `process` leaves the audio untouched until then.
 */
#include "framework/dsp/NimbralDistortion.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralTailTerms.h"

// Built for two channels, which is why `process` takes no more than two. The order is held to
// 1..4, so 0 becomes 1 and 6 becomes 4.
NimbralDistortion::NimbralDistortion (int oversamplingOrder)
    : oversampler (2, (size_t) juce::jlimit (1, 4, oversamplingOrder))
{
}

NimbralDistortion::~NimbralDistortion() = default;

float NimbralDistortion::updateMakeUpGain()
{
    // The tanh law acts early in the drive's range: at a fifth of `maxDrive` it gives tanh(1),
    // about 0.76 of `makeUpDepth`, and at `maxDrive` practically all of it. The gain thus falls
    // from 1 at zero drive towards 1 - `makeUpDepth`.
    const auto k = std::tanh (5.0f * drive / maxDrive) * makeUpDepth;
    makeUpGain = 1.0f - k;
    return k;
}

void NimbralDistortion::configure (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = spec.sampleRate;
    maximumBlockSize = spec.maximumBlockSize;

    oversampler.initProcessing (spec.maximumBlockSize);

    // Set before the responses are loaded, because the stages resample from `irSampleRate`; equal
    // rates mean no resampling.
    if (preStageOn)
        preStage.irSampleRate = sampleRate;
    if (postStageOn)
        postStage.irSampleRate = sampleRate;

    // The drive's mix first, then the responses, which go in as the stages are prepared: the
    // first block already plays them, and no loader thread swaps them in some blocks later.
    updateMakeUpGain();
    if (mixFollowsDrive)
        setImpulseResponseMix (juce::jlimit (0.01f, 0.99f, drive / maxDrive));

    loadImpulseResponses();

    if (preStageOn)
        preStage.prepareAndLoad (spec);
    if (postStageOn)
        postStage.prepareAndLoad (spec);

    prepareIIRFilter (brightLowShelf, spec);
    prepareIIRFilter (brightHighShelf, spec);
    prepareIIRFilter (volumeShelf, spec);
    // Before this flag is set, the setters store their values without designing shelves; the two
    // calls below catch up on them.
    configured = true;
    designToneFilters();
    designVolumeShelf();
}

void NimbralDistortion::setDrive (float newDrive)
{
    drive = newDrive;
    updateMakeUpGain();
    if (mixFollowsDrive)
        setImpulseResponseMix (juce::jlimit (0.01f, 0.99f, newDrive / maxDrive));

    if (configured)
        designToneFilters();
}

// Marks the new mix pending in each active stage, which hands it over in its next `process`. The
// value is not clamped here; the drive's callers hold it to 0.01..0.99. Drive at a quarter of
// `maxDrive` gives mix 0.25, so gains of 0.5 start, 0.5 mid and 0.01 end.
void NimbralDistortion::setImpulseResponseMix (float newMix)
{
    irMix = newMix;

    if (preStageOn)
    {
        preStage.mix = newMix;
        preStage.updateMixedImpulseResponse();
    }

    if (postStageOn)
    {
        postStage.mix = newMix;
        postStage.updateMixedImpulseResponse();
    }
}

void NimbralDistortion::setVolume (float value)
{
    volume = value / volumeDivisor;

    if (configured)
        designVolumeShelf();
}

void NimbralDistortion::designToneFilters() noexcept
{
    // Held to 0..1 like the mix: far above maxDrive the laws give a Q of 0 and below and
    // shelf gains no filter can have.
    const auto t = juce::jlimit (0.0f, 1.0f, drive / maxDrive);
    // From t = 0 to 1 the low shelf goes from 300 Hz, -2 dB to 400 Hz, -12 dB, and the high shelf
    // from 1400 Hz, 2.5 dB, Q 0.45 to 1200 Hz, 5.5 dB, Q 0.15. `tailSeconds` repeats these laws,
    // so change both together.
    setIIRFilterCoefficients (brightLowShelf, IIRFilterType::lowShelf, sampleRate,
                              300.0f + 100.0f * t, -2.0f - 10.0f * t, 0.5f);
    setIIRFilterCoefficients (brightHighShelf, IIRFilterType::highShelf, sampleRate,
                              1400.0f - 200.0f * t, 2.5f + 3.0f * t, 0.45f - 0.3f * t);
}

void NimbralDistortion::designVolumeShelf() noexcept
{
    setIIRFilterCoefficients (volumeShelf, IIRFilterType::highShelf, sampleRate, 1000.0f, -1.0f - 8.0f * volume, 0.5f);
}

double NimbralDistortion::tailSeconds (double decibels) const
{
    // The parts run in series, so their tails add up.
    double seconds = tail::ofOversampler (sampleRate);

    for (const auto& [stage, on] : { std::pair<const ConvolutionStage*, bool> { &preStage, preStageOn },
                                     std::pair<const ConvolutionStage*, bool> { &postStage, postStageOn } })
        if (on)
            seconds += tail::ofResponse (stage->impulseResponse.getNumSamples(), stage->irSampleRate);

    // The shelves' ringing at the ends of their laws' ranges, whichever is longer.
    if (toneFiltersOn)
    {
        const auto shelves = [&] (float t)
        {
            return tail::ofFilter (IIRFilterType::lowShelf, sampleRate, 300.0f + 100.0f * t, -2.0f - 10.0f * t, 0.5f, decibels)
                 + tail::ofFilter (IIRFilterType::highShelf, sampleRate, 1400.0f - 200.0f * t, 2.5f + 3.0f * t,
                                   0.45f - 0.3f * t, decibels);
        };
        seconds += juce::jmax (shelves (0.0f), shelves (1.0f));
    }

    // -1 and -9 dB are the volume shelf's gains at `volume` 0 and 1.
    if (volumeFilterOn)
        seconds += juce::jmax (tail::ofFilter (IIRFilterType::highShelf, sampleRate, 1000.0f, -1.0f, 0.5f, decibels),
                              tail::ofFilter (IIRFilterType::highShelf, sampleRate, 1000.0f, -9.0f, 0.5f, decibels));

    return seconds;
}

float NimbralDistortion::getLatencyInSamples() const noexcept
{
    // The convolution stages add no latency, so the oversampler's is the total.
    return oversampler.getLatencyInSamples();
}

void NimbralDistortion::reset()
{
    oversampler.reset();

    if (preStageOn)
        preStage.reset();
    if (postStageOn)
        postStage.reset();
}

void NimbralDistortion::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& block = context.getOutputBlock();
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) numChannels, (size_t) 2);

    if (channels == 0 || ! configured)
        return;

    // Larger host blocks are split, as the oversampler was initialised for `maximumBlockSize`
    // samples at most.
    forEachSubBlock (block.getSubsetChannelBlock (0, channels), maximumBlockSize,
                     [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); });
}

void NimbralDistortion::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // A non-const copy for the calls that need one; it refers to the same samples, so the work
    // stays in place.
    auto b = block;
    const juce::dsp::ProcessContextReplacing<float> context (b);

    if (preStageOn)
        preStage.process (context);

    if (toneFiltersOn)
        processIIRFilter (brightLowShelf, block);

    // The added 1 keeps the signal passing at zero drive.
    const auto preTarget = (drive + 1.0f) * preGainScale;
    // Each gain runs from the last block's value to its target; without ramps both ends are equal
    // and the gain is constant.
    const BlockGain pre { gainRamps ? preGainState : preTarget, preTarget };
    const BlockGain post { gainRamps ? makeUpState : makeUpGain, makeUpGain };
    const auto* postGain = makeUpOn ? &post : nullptr;
    const auto shaper = waveshaper.functionToUse;

    // The framework's curve runs inside the oversampler's one pass where it has one.
    if ((shaper != nullptr && shaper != &asymmetricSoftClip) || ! oversampler.processSoftClipped (b, pre, postGain))
    {
        auto up = oversampler.processSamplesUp (block).getSubsetChannelBlock (0, block.getNumChannels());
        shapeBlock (up, shaper, pre, postGain);
        oversampler.processSamplesDown (b);
    }

    // Stored whichever path ran, so the next ramp starts where this one ended.
    preGainState = preTarget;

    if (makeUpOn)
        makeUpState = makeUpGain;

    if (postStageOn)
        postStage.process (context);

    IIRFilterBank* shelves[2];
    int numShelves = 0;
    if (toneFiltersOn)
        shelves[numShelves++] = &brightHighShelf;
    if (volumeFilterOn)
        shelves[numShelves++] = &volumeShelf;
    processIIRFilters (block, shelves, numShelves);
}
