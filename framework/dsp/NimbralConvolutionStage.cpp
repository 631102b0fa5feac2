#include "framework/dsp/NimbralConvolutionStage.h"

#include "framework/dsp/NimbralDspBlocks.h"

#include <cmath>
#include <cstring>

ConvolutionStage::ConvolutionStage (juce::dsp::Convolution::NonUniform headSize)
    : juce::dsp::Convolution (headSize)
{
    impulseResponse.clear();
}

ConvolutionStage::ConvolutionStage()
{
    impulseResponse.clear();
}

float ConvolutionStage::rateCompensationFor (double rate) noexcept
{
    const auto ratio = 44100.0 / rate;
    const auto db = ratio > 0.0 && std::isfinite (ratio) ? juce::jmax (-100.0, 20.0 * std::log10 (ratio)) : -100.0;
    return (float) (0.5 * db);
}

void ConvolutionStage::storeSpec (const juce::dsp::ProcessSpec& spec)
{
    stereo = spec.numChannels > 1;
    sampleRate = spec.sampleRate;

    if (sampleRate != 44100.0)
        rateCompensationDb = rateCompensationFor (sampleRate);

    maximumBlockSize = spec.maximumBlockSize;
    preparedChannels = juce::jmin ((size_t) 2, (size_t) spec.numChannels);
    spares.setBufferSize (juce::jmax (1, impulseResponse.getNumChannels()),
                          juce::jmax (1, impulseResponse.getNumSamples()));
}

void ConvolutionStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::dsp::Convolution::reset();
    juce::dsp::Convolution::prepare (spec);
    storeSpec (spec);
    irPending = true;
}

void ConvolutionStage::prepareAndLoad (const juce::dsp::ProcessSpec& spec)
{
    juce::dsp::Convolution::reset();
    storeSpec (spec);

    // Responses submitted before now are older than the one handed over here.
    while (submissions.pop (incoming))
        incoming.buffer = {};

    loadImpulseResponse();
    juce::dsp::Convolution::prepare (spec);
}

void ConvolutionStage::loadImpulseResponse()
{
    handOver (true);
}

bool ConvolutionStage::isHandedOverAlready() const noexcept
{
    if (! handedOverKnown || irSampleRate != handedOverRate || stereo != handedOverStereo)
        return false;

    const auto channels = impulseResponse.getNumChannels();
    const auto samples = impulseResponse.getNumSamples();
    const auto silent = channels == 0 || samples == 0 || impulseResponse.hasBeenCleared();

    if (silent || handedOverSilent)
        return silent && handedOverSilent && handedOverChannels == juce::jmax (1, channels)
               && handedOverSamples == juce::jmax (1, samples);

    if (channels != handedOverChannels || samples != handedOverSamples)
        return false;

    for (int ch = 0; ch < channels; ++ch)
        if (std::memcmp (impulseResponse.getReadPointer (ch), handedOver.getReadPointer (ch),
                         (size_t) samples * sizeof (float)) != 0)
            return false;

    return true;
}

void ConvolutionStage::rememberHandedOver (bool mayAllocate) noexcept
{
    const auto channels = impulseResponse.getNumChannels();
    const auto samples = impulseResponse.getNumSamples();

    handedOverKnown = false;
    handedOverRate = irSampleRate;
    handedOverStereo = stereo;
    handedOverSilent = channels == 0 || samples == 0 || impulseResponse.hasBeenCleared();
    handedOverChannels = juce::jmax (1, channels);
    handedOverSamples = juce::jmax (1, samples);

    if (! handedOverSilent)
    {
        if (channels > handedOverCapacityChannels || samples > handedOverCapacitySamples)
        {
            if (! mayAllocate)
                return;   // unknown: the next hand-over goes through

            handedOverCapacityChannels = juce::jmax (channels, handedOverCapacityChannels);
            handedOverCapacitySamples = juce::jmax (samples, handedOverCapacitySamples);
            handedOver.setSize (handedOverCapacityChannels, handedOverCapacitySamples);
        }

        handedOver.setSize (channels, samples, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            handedOver.copyFrom (ch, 0, impulseResponse, ch, 0, samples);
    }

    handedOverKnown = true;
}

bool ConvolutionStage::handOver (bool mayAllocate) noexcept
{
    if (isHandedOverAlready())
    {
        irPending = false;
        return true;
    }

    const auto channels = impulseResponse.getNumChannels();
    const auto samples = impulseResponse.getNumSamples();
    const auto empty = channels == 0 || samples == 0;
    const auto outChannels = empty ? 1 : channels;
    const auto outSamples = empty ? 1 : samples;

    if (! spares.take (outgoing, outChannels, outSamples))
    {
        if (! mayAllocate)
            return false;

        outgoing.setSize (outChannels, outSamples, false, false, true);
    }

    if (empty || impulseResponse.hasBeenCleared())
        outgoing.clear();
    else
        for (int ch = 0; ch < channels; ++ch)
            outgoing.copyFrom (ch, 0, impulseResponse, ch, 0, samples);

    juce::dsp::Convolution::loadImpulseResponse (std::move (outgoing), irSampleRate,
                                                 stereo ? Stereo::yes : Stereo::no,
                                                 Trim::no, Normalise::yes);
    outgoing = {};
    irPending = false;
    ++responsesLoaded;
    rememberHandedOver (mayAllocate);
    return true;
}

bool ConvolutionStage::submitImpulseResponse (juce::AudioBuffer<float>& response, double responseSampleRate) noexcept
{
    Submission s;
    std::swap (s.buffer, response);
    s.sampleRate = responseSampleRate;

    if (submissions.push (s))
    {
        std::swap (s.buffer, response);   // what the slot held before: empty or already handed over
        return true;
    }

    std::swap (s.buffer, response);
    return false;
}

void ConvolutionStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! enabled)
        return;

    const juce::ScopedNoDenormals noDenormals;

    if (irPending)
        handOver (false);

    // Only the newest submission matters; older ones are passed on too, and the
    // convolution keeps the last.
    while (submissions.pop (incoming))
    {
        if (incoming.buffer.getNumChannels() > 0 && incoming.buffer.getNumSamples() > 0)
        {
            juce::dsp::Convolution::loadImpulseResponse (std::move (incoming.buffer), incoming.sampleRate,
                                                         stereo ? Stereo::yes : Stereo::no,
                                                         Trim::no, Normalise::yes);
            ++responsesLoaded;
            handedOverKnown = false;
        }
        incoming.buffer = {};
    }

    forEachSubBlock (context.getOutputBlock(), maximumBlockSize,
                     [this] (const juce::dsp::AudioBlock<float>& b) { processChunk (b); });
}

void ConvolutionStage::processChunk (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto channels = juce::jmin (block.getNumChannels(), preparedChannels);

    if (channels > 0)
    {
        auto convolved = block.getSubsetChannelBlock (0, channels);
        juce::dsp::Convolution::process (juce::dsp::ProcessContextReplacing<float> (convolved));
    }

    if (rateCompensationOn && sampleRate != 44100.0)
        applyBlockGainDecibels (block, rateCompensationDb);

    if (extraGainOn)
        applyBlockGainDecibels (block, extraGainDb);
}

//==============================================================================
IRMixingConvolutionStage::IRMixingConvolutionStage()
{
    startResponse.clear();
    midResponse.clear();
    endResponse.clear();
}

void IRMixingConvolutionStage::updateMixedImpulseResponse() noexcept
{
    mixImpulseResponsesInto (impulseResponse, startResponse, midResponse, endResponse, mix);
    irPending = true;
}

void IRMixingConvolutionStage::updateMixedImpulseResponse (const juce::AudioBuffer<float>& a,
                                                           const juce::AudioBuffer<float>& b, float x) noexcept
{
    const auto channels = a.getNumChannels();
    const auto length = a.getNumSamples();
    impulseResponse.setSize (channels, length, false, false, true);

    for (int ch = 0; ch < channels; ++ch)
    {
        if (a.hasBeenCleared())
            impulseResponse.clear (ch, 0, length);
        else
            impulseResponse.copyFrom (ch, 0, a.getReadPointer (ch), length, 1.0f - x);

        if (ch < b.getNumChannels() && ! b.hasBeenCleared())
            impulseResponse.addFrom (ch, 0, b, ch, 0, juce::jmin (length, b.getNumSamples()), x);
    }

    irPending = true;
}

//==============================================================================
ImpulseResponseMixGains impulseResponseMixGains (float mix) noexcept
{
    const auto d = 2.0f * mix;
    return { juce::jmax (0.01f, 1.0f - d),
             juce::jlimit (0.01f, 0.98f, 1.0f - std::abs (d - 1.0f)),
             juce::jmax (0.01f, d - 1.0f) };
}

void mixImpulseResponsesInto (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& start,
                              const juce::AudioBuffer<float>& mid, const juce::AudioBuffer<float>& end,
                              float mix) noexcept
{
    const auto gains = impulseResponseMixGains (mix);
    const auto channels = start.getNumChannels();
    const auto length = start.getNumSamples();

    destination.setSize (channels, length, false, false, true);

    if (start.hasBeenCleared())
        destination.clear();
    else
        for (int ch = 0; ch < channels; ++ch)
            destination.copyFrom (ch, 0, start.getReadPointer (ch), length, gains.start);

    if (channels == 0)
        return;

    const auto n = juce::jmin (length, mid.getNumSamples(), end.getNumSamples());

    if (mid.getNumChannels() > 0)
        destination.addFrom (0, 0, mid, 0, 0, n, gains.mid);

    if (end.getNumChannels() > 0)
        destination.addFrom (0, 0, end, 0, 0, n, gains.end);
}

juce::AudioBuffer<float> mixImpulseResponses (const juce::AudioBuffer<float>& start, const juce::AudioBuffer<float>& mid,
                                              const juce::AudioBuffer<float>& end, float mix)
{
    juce::AudioBuffer<float> result;
    mixImpulseResponsesInto (result, start, mid, end, mix);
    return result;
}
