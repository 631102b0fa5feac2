#include "products/brontak/BrontakBandStages.h"

#include "products/brontak/BrontakParameters.h"

#include <cmath>
#include <cstring>

namespace brontak
{
//==============================================================================
FloatLanes tanhForBlocks (FloatLanes x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    const FloatLanes high { limit, limit, limit, limit }, low = -high;
    x = x > high ? high : x;
    x = x < low ? low : x;

    const FloatLanes x2 = x * x;
    FloatLanes p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    p = p * x;

    FloatLanes q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;

    return p / q;
}

float tanhForBlocks (float x) noexcept
{
    return tanhForBlocks (FloatLanes { x, x, x, x })[0];
}

//==============================================================================
GlommetRectifier::GlommetRectifier() = default;

void GlommetRectifier::prepareRectifier (const juce::dsp::ProcessSpec& spec)
{
    maximumBlockSize = juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize);
    prepareIIRFilterWithCoefficients (highPass1, spec, IIRFilterType::highPass, 100.0f, 0.0f, 0.7f);
    prepareIIRFilterWithCoefficients (highPass2, spec, IIRFilterType::highPass, 100.0f, 0.0f, 0.7f);
    oversampler.initProcessing (maximumBlockSize);
}

void GlommetRectifier::reset()
{
    oversampler.reset();
}

void GlommetRectifier::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    auto up = oversampler.processSamplesUp (block);

    // The oversampled length is a multiple of 8, so the lanes never run past it.
    const auto n = up.getNumSamples();
    for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
    {
        auto* d = up.getChannelPointer (ch);
        for (size_t i = 0; i + 4 <= n; i += 4)
        {
            FloatLanes x;
            std::memcpy (&x, d + i, sizeof (x));
            const auto t = tanhForBlocks (x * 1.5f);
            x = t * t;
            std::memcpy (d + i, &x, sizeof (x));
        }
    }

    auto out = block;
    oversampler.processSamplesDown (out);
    processIIRFilter (highPass1, block);
    processIIRFilter (highPass2, block);
}

void GlommetRectifier::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::dsp::AudioBlock<float> block (buffer);
    forEachSubBlock (block, maximumBlockSize, [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); });

    buffer.applyGainRamp (0, buffer.getNumSamples(), lastGain, gain);
    lastGain = gain;
}

//==============================================================================
GlommetMaximizer::GlommetMaximizer (float ratio, float attackMs, float releaseMs, float thresholdDb)
    : ratioSetting (ratio), attackSetting (attackMs), releaseSetting (releaseMs), thresholdSetting (thresholdDb)
{
}

void GlommetMaximizer::prepareMaximizer (const juce::dsp::ProcessSpec& spec)
{
    compressor.reset();
    compressor.prepare (spec);
    compressor.setRatio (ratioSetting);
    compressor.setAttack (attackSetting);
    compressor.setRelease (releaseSetting);
    compressor.setThreshold (thresholdSetting);
}

void GlommetMaximizer::setThreshold (float thresholdDb)
{
    thresholdSetting = thresholdDb;
    compressor.setThreshold (thresholdDb);
}

void GlommetMaximizer::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    compressor.process (juce::dsp::ProcessContextReplacing<float> (block));

    buffer.applyGainRamp (0, buffer.getNumSamples(), decibelsToGainOrSilence (lastOutputGainDb),
                          decibelsToGainOrSilence (outputGainDb));
    lastOutputGainDb = outputGainDb;
}

//==============================================================================
BrontakBandProcessor::BrontakBandProcessor (juce::AudioProcessorValueTreeState& tree, const juce::String& growlID,
                                            const juce::String& maximizerID, float makeUp)
    : parameters (tree), growlParameterID (growlID), maximizerParameterID (maximizerID), makeUpPerStep (makeUp)
{
    connectParameters();
}

void BrontakBandProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    growl.prepareRectifier (spec);
    maximizer.prepareMaximizer (spec);
    growlBuffer.setSize ((int) juce::jmax ((juce::uint32) 1, spec.numChannels), (int) spec.maximumBlockSize,
                         false, true, false);
    initialiseFromParameters();
}

void BrontakBandProcessor::connectParameters()
{
    growlAmount.connect (growlParameterID, parameters.getRawParameterValue (growlParameterID));
    maximizerAmount.connect (maximizerParameterID, parameters.getRawParameterValue (maximizerParameterID));
}

void BrontakBandProcessor::apply (float growlValue, float maximizerValue)
{
    growl.gain = growlValue;
    maximizer.setThreshold (-3.0f * maximizerValue);
    maximizer.outputGainDb = makeUpPerStep * maximizerValue - 0.2f * growlValue;
}

void BrontakBandProcessor::initialiseFromParameters()
{
    const float g = takeCurrentValue (growlAmount);
    apply (g, takeCurrentValue (maximizerAmount));
}

void BrontakBandProcessor::updateFromParameters()
{
    if (growlAmount.hasChanged() | maximizerAmount.hasChanged())
        apply (growlAmount.get(), maximizerAmount.get());
}

void BrontakBandProcessor::processBand (juce::AudioBuffer<float>& band) noexcept
{
    updateFromParameters();

    const int channels = band.getNumChannels(), n = band.getNumSamples();
    growlBuffer.setSize (channels, n, false, false, true);
    copyFirstTwoChannels (growlBuffer, band);

    growl.processBuffer (growlBuffer);
    addFirstTwoChannels (band, growlBuffer);

    maximizer.processBuffer (band);
}

BrontakBassProcessor::BrontakBassProcessor (juce::AudioProcessorValueTreeState& tree)
    : BrontakBandProcessor (tree, ParameterIDs::bassGrowl, ParameterIDs::bassMaximizer, 3.0f)
{
}

BrontakMidProcessor::BrontakMidProcessor (juce::AudioProcessorValueTreeState& tree)
    : BrontakBandProcessor (tree, ParameterIDs::midGrowl, ParameterIDs::midMaximizer, 1.0f)
{
}

//==============================================================================
BrontakMixerProcessor::BrontakMixerProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    connectParameters();
}

void BrontakMixerProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    bassAmount.connect (id::bassAmount, parameters.getRawParameterValue (id::bassAmount));
    midAmount.connect (id::midAmount, parameters.getRawParameterValue (id::midAmount));
    trebleAmount.connect (id::trebleAmount, parameters.getRawParameterValue (id::trebleAmount));
}

void BrontakMixerProcessor::takeWeights()
{
    bandMix.weights = { bassAmount.get() * 0.01f, midAmount.get() * 0.01f, trebleAmount.get() * 0.01f };
}

void BrontakMixerProcessor::initialiseFromParameters()
{
    takeCurrentValue (bassAmount);
    takeCurrentValue (midAmount);
    takeCurrentValue (trebleAmount);
    takeWeights();
}

void BrontakMixerProcessor::updateFromParameters()
{
    if (bassAmount.hasChanged() | midAmount.hasChanged() | trebleAmount.hasChanged())
        takeWeights();
}
}
