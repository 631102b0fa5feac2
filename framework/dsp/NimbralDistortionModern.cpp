/*
 * Pushes audio through a gain, a curve and up to three impulse-response stages, with one drive
 * value setting the levels and the response mix. `configure` sizes everything and ends by marking
 * the object ready; until then `process` leaves the block as it is. `setDrive` updates the make-up
 * gain and the stages' mix, while the pre-gain is worked out from `drive` in each chunk.
 * `preGainState` and `makeUpState` carry the gains from one chunk to the next, so the ramps join
 * up.
 */
#include "framework/dsp/NimbralDistortionModern.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralTailTerms.h"

NimbralDistortionModern::NimbralDistortionModern()
    : oversampler (2, 3)
{
}

NimbralDistortionModern::~NimbralDistortionModern() = default;

float NimbralDistortionModern::updateMakeUpGain()
{
    // With the defaults, drive 1 gives tanh(0.125) x 0.8, about 0.1, so the make-up gain is about
    // 0.9; drive 40 gives about 0.2. `maxDrive` must not be zero.
    const auto k = std::tanh (5.0f * drive / maxDrive) * makeUpDepth;
    makeUpGain = 1.0f - k;
    return k;
}

void NimbralDistortionModern::configure (const juce::dsp::ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = spec.sampleRate;
    maximumBlockSize = spec.maximumBlockSize;
    oversampler.initProcessing (spec.maximumBlockSize);

    if (filtersOn)
    {
        for (auto* f : { &preFilter1, &preFilter2, &postFilter1, &postFilter2 })
            prepareIIRFilter (*f, spec);

        for (auto* f : { &preFilter1, &preFilter2 })
            setIIRFilterCoefficients (*f, IIRFilterType::lowShelf, sampleRate, filterFrequency, -filterGainDb, filterQ);

        for (auto* f : { &postFilter1, &postFilter2 })
            setIIRFilterCoefficients (*f, IIRFilterType::lowShelf, sampleRate, filterFrequency, filterGainDb, filterQ);
    }

    const std::pair<IRMixingConvolutionStage*, bool> stages[] { { &stage1, stage1On }, { &stage2, stage2On }, { &stage3, stage3On } };

    for (auto [stage, on] : stages)
        if (on)
        {
            stage->irSampleRate = sampleRate;
            stage->stereo = spec.numChannels > 1;
        }

    // Channel mode and the drive's mix first, then the responses, which go in as the stages
    // are prepared: the first block already plays them, and no loader thread swaps them in
    // some blocks later, whenever it is done.
    setDrive (drive);
    loadImpulseResponses();

    for (auto [stage, on] : stages)
        if (on)
            stage->prepareAndLoad (spec);

    configured = true;
}

void NimbralDistortionModern::setDrive (float newDrive)
{
    drive = newDrive;
    updateMakeUpGain();
    // The limits hold the mix off both ends: drive 0 gives 0.01, 10 of 40 gives 0.25, and 60 of 40
    // gives 0.99.
    irMix = juce::jlimit (0.01f, 0.99f, newDrive / maxDrive);

    for (auto [stage, on] : { std::pair (&stage1, stage1On), std::pair (&stage2, stage2On), std::pair (&stage3, stage3On) })
    {
        if (on)
        {
            stage->mix = irMix;
            stage->updateMixedImpulseResponse();
        }
    }
}

double NimbralDistortionModern::tailSeconds (double decibels) const
{
    double seconds = tail::ofOversampler (sampleRate);

    // The stages run in series, so their lengths add up. The response sizes are read as they
    // stand, which is why the responses must be loaded first.
    for (const auto& [stage, on] : { std::pair<const ConvolutionStage*, bool> { &stage1, stage1On },
                                     std::pair<const ConvolutionStage*, bool> { &stage2, stage2On },
                                     std::pair<const ConvolutionStage*, bool> { &stage3, stage3On } })
        if (on)
            seconds += tail::ofResponse (stage->impulseResponse.getNumSamples(), stage->irSampleRate);

    if (filtersOn)
        seconds += 2.0 * (tail::ofFilter (IIRFilterType::lowShelf, sampleRate, filterFrequency, -filterGainDb, filterQ, decibels)
                          + tail::ofFilter (IIRFilterType::lowShelf, sampleRate, filterFrequency, filterGainDb, filterQ, decibels));

    return seconds;
}

float NimbralDistortionModern::getLatencyInSamples() const noexcept
{
    return oversampler.getLatencyInSamples();
}

void NimbralDistortionModern::reset()
{
    oversampler.reset();

    if (stage1On)
        stage1.reset();
    if (stage2On)
        stage2.reset();
    if (stage3On)
        stage3.reset();
}

void NimbralDistortionModern::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& block = context.getOutputBlock();
    const auto channels = juce::jmin (block.getNumChannels(), (size_t) numChannels, (size_t) 2);

    // Before `configure` the maximum block size is 0, which `forEachSubBlock` takes as no limit,
    // so the whole block would go to stages that are not prepared.
    if (channels == 0 || ! configured)
        return;

    forEachSubBlock (block.getSubsetChannelBlock (0, channels), maximumBlockSize,
                     [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); });
}

void NimbralDistortionModern::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto b = block;
    const juce::dsp::ProcessContextReplacing<float> context (b);

    if (filtersOn)
    {
        processIIRFilters (block, { &preFilter1, &preFilter2 });
    }

    if (stage1On)
        stage1.process (context);

    const auto preTarget = (drive + 1.0f) * preGainScale;
    // The ramp starts where the last chunk ended. `preGainState` begins at 0, so with ramps on the
    // first chunk fades in from silence, for example from 0 to 400 at drive 1.
    const BlockGain pre { gainRamps ? preGainState : preTarget, preTarget };
    // A null function or the default curve tries `processSoftClipped` first; a false result, or
    // another curve, takes the up, shape, down route. The two must stay exclusive, or the signal
    // would be shaped twice.
    const auto shaper = waveshaper.functionToUse;

    // The framework's curve runs inside the oversampler's one pass where it has one.
    if ((shaper != nullptr && shaper != &asymmetricSoftClip) || ! oversampler.processSoftClipped (b, pre, nullptr))
    {
        auto up = oversampler.processSamplesUp (block).getSubsetChannelBlock (0, block.getNumChannels());
        shapeBlock (up, shaper, pre, nullptr);
        oversampler.processSamplesDown (b);
    }

    preGainState = preTarget;

    if (makeUpOn)
    {
        // Making the stored gain equal to the target sends `applyBlockGainRamp` down its
        // constant-gain branch.
        if (! gainRamps)
            makeUpState = makeUpGain;

        applyBlockGainRamp (block, makeUpGain, makeUpState);
    }

    // This trim waits until after the shaper: applied straight after stage 1 it would change how
    // hard the curve is driven.
    if (stage1On && stage1GainDb != 0.0f)
        applyBlockGainDecibels (block, stage1GainDb);

    if (stage2On)
    {
        stage2.process (context);

        if (stage2GainDb != 0.0f)
            applyBlockGainDecibels (block, stage2GainDb);
    }

    if (stage3On)
    {
        stage3.process (context);

        if (stage3GainDb != 0.0f)
            applyBlockGainDecibels (block, stage3GainDb);
    }

    if (filtersOn)
    {
        processIIRFilters (block, { &postFilter1, &postFilter2 });
    }
}
