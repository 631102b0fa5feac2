/*
 * Adds a squared-tanh distortion to a band in parallel, compresses the sum, and turns the three
 * band amounts into mixing weights. For each block, processBand() takes in changed parameters,
 * runs the rectifier on a copy of the band or lets it rest, adds the result back and passes the
 * band through the maximizer. While resting, the rectifier only records its input in a ring; on
 * waking it replays that ring through its cleared filters before it is heard again. Preparation
 * must come before processing, because it sizes the buffers and derives the coefficients.
 */
#include "products/brontak/BrontakBandStages.h"

#include "products/brontak/BrontakParameters.h"

#include <cmath>
#include <cstring>

namespace brontak
{
//==============================================================================
FloatLanes tanhForBlocks (FloatLanes x) noexcept
{
    // The quotient of polynomials below grows without bound for large inputs, so x is first
    // limited, lane by lane, to the range where it follows tanh. An input of 10 is treated as
    // 7.905.
    constexpr float limit = 7.90531110763549805f;
    const FloatLanes high { limit, limit, limit, limit }, low = -high;
    x = x > high ? high : x;
    x = x < low ? low : x;

    // Numerator and denominator are evaluated in x squared by Horner's scheme. The final
    // multiplication of p by x makes the result odd, so tanh(-x) = -tanh(x) holds.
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

    // All the coefficients of q are positive, so q is at least 0.00489 and the division cannot be
    // by zero. Near x = 0 the two constant terms almost cancel, which gives the slope of 1 that
    // tanh has there.
    return p / q;
}

float tanhForBlocks (float x) noexcept
{
    // Goes through the vector version with x in all four lanes, so both overloads approximate in
    // the same way.
    return tanhForBlocks (FloatLanes { x, x, x, x })[0];
}

//==============================================================================
GlommetRectifier::GlommetRectifier() = default;

void GlommetRectifier::prepareRectifier (const juce::dsp::ProcessSpec& spec)
{
    // At least 1, so that the sub-block splitting and the scratch buffer never work with a length
    // of zero.
    maximumBlockSize = juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize);
    highPasses.prepare (spec.numChannels);
    // A squared signal is never negative and so carries a constant offset, which the high-pass
    // takes out. Both sections get the same design; if none is returned, they are not set here.
    if (const auto design = designIIRCoefficients (IIRFilterType::highPass, spec.sampleRate, 100.0f, 0.0f, 0.7f))
        for (size_t k = 0; k < 2; ++k)
            highPasses.setSection (k, *design);
    oversampler.initProcessing (maximumBlockSize);

    // The history holds the warm-up and the blocks that arrive while the rectifier catches
    // up on it (each block shortens the lag by at least its own length).
    warmUpLength = (int) std::ceil (warmUpSeconds * spec.sampleRate);
    history.setSize (2, warmUpLength + 2 * (int) maximumBlockSize);
    history.clear();
    scratch.setSize (2, (int) maximumBlockSize);
    // Positions are absolute sample counts since preparation and are reduced to ring indices only
    // when the ring is accessed.
    samplesSeen = catchUpPosition = 0;
    resting = catchingUp = false;
}

// Clears the oversampler alone; the high-pass state, the history and the resting flags stay as
// they are.
void GlommetRectifier::reset()
{
    oversampler.reset();
}

// Clears every filter that processChunk() runs through, so that a replay from the history starts
// from silence and not from the state left before the rest.
void GlommetRectifier::clearFilters() noexcept
{
    oversampler.reset();
    highPasses.reset();
}

// Works in place and expects no more than maximumBlockSize samples, the length for which the
// oversampler was initialised. The squaring runs at the raised rate, so the harmonics it creates
// can be filtered out before the rate goes down again.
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
            // memcpy loads and stores the lanes without requiring the channel data to be aligned
            // for vectors.
            std::memcpy (&x, d + i, sizeof (x));
            const auto t = tanhForBlocks (x * 1.5f);
            // Squaring rectifies: +0.5 and -0.5 both give tanh(0.75) squared, about 0.40.
            x = t * t;
            std::memcpy (d + i, &x, sizeof (x));
        }
    }

    // processSamplesDown() takes a non-const block; the copy still refers to the same samples, so
    // the result lands in the caller's buffer.
    auto out = block;
    oversampler.processSamplesDown (out);
    highPasses.process (block);
}

// Appends the input to the ring in runs that stop at its end. With a ring of 10, 8 samples seen
// and 5 new ones, 2 go to index 8 and the other 3 to index 0. The part needs at least one channel.
void GlommetRectifier::remember (const juce::dsp::AudioBlock<const float>& part) noexcept
{
    const int size = history.getNumSamples(), n = (int) part.getNumSamples();
    const int channels = (int) juce::jmin ((size_t) 2, part.getNumChannels());

    for (int i = 0; i < n;)
    {
        const int at = (int) ((samplesSeen + i) % size);
        const int run = juce::jmin (n - i, size - at);
        // A mono input is written to both history channels, so neither holds stale samples.
        for (int ch = 0; ch < 2; ++ch)
            history.copyFrom (ch, at, part.getChannelPointer ((size_t) juce::jmin (ch, channels - 1)) + i, run);
        i += run;
    }

    samplesSeen += n;
}

// Replays recorded input up to the position end, spending at most budget samples, and tells
// whether it got there. The output in scratch is discarded: only the filter states it leaves
// behind matter.
bool GlommetRectifier::catchUp (juce::int64 end, int budget, int channels) noexcept
{
    const int size = history.getNumSamples();

    while (catchUpPosition < end && budget > 0)
    {
        const int at = (int) (catchUpPosition % size);
        // A run is the smallest of the remaining budget, the distance to the ring's end, the
        // scratch length and the samples still missing.
        const int run = (int) juce::jmin ((juce::int64) juce::jmin (budget, size - at, (int) maximumBlockSize),
                                          end - catchUpPosition);
        for (int ch = 0; ch < channels; ++ch)
            scratch.copyFrom (ch, 0, history, ch, at, run);

        processChunk (juce::dsp::AudioBlock<float> (scratch).getSubsetChannelBlock (0, (size_t) channels)
                          .getSubBlock (0, (size_t) run));
        catchUpPosition += run;
        budget -= run;
    }

    return catchUpPosition >= end;
}

void GlommetRectifier::processPart (juce::dsp::AudioBlock<float> part) noexcept
{
    // Taken before remember(), which moves samplesSeen to the end of this part.
    const auto blockStart = samplesSeen;
    // The input is recorded first, because the steps below overwrite or clear it in place.
    remember (part);

    if (restsNext())
    {
        resting = true;
        catchingUp = false;
        part.clear();
        return;
    }

    const int n = (int) part.getNumSamples();
    const int channels = (int) juce::jmin ((size_t) 2, part.getNumChannels());

    if (resting)
    {
        resting = false;
        catchingUp = true;
        clearFilters();
        // Goes back by the warm-up length, or to the first sample if fewer have been seen so far.
        catchUpPosition = juce::jmax ((juce::int64) 0, blockStart - warmUpLength);
    }

    if (catchingUp)
    {
        // The replay stops at the start of this part, which then runs live. With a lag of 1000 and
        // parts of 100 samples the budget is 332: the distance goes 1000, 768, 536, 304, so three
        // parts are silent and the fourth is heard.
        if (! catchUp (blockStart, 3 * n + 32, channels))
        {
            part.clear();
            return;
        }

        catchingUp = false;
    }

    processChunk (part);
}

// Does the bookkeeping of a resting block without touching the audio. The input need not be split
// first, since remember() wraps round the ring as often as needed.
void GlommetRectifier::restOn (const juce::AudioBuffer<float>& input) noexcept
{
    jassert (restsNext());
    remember (juce::dsp::AudioBlock<const float> (input));
    resting = true;
    catchingUp = false;
}

void GlommetRectifier::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::dsp::AudioBlock<float> block (buffer);
    forEachSubBlock (block, maximumBlockSize, [this] (const juce::dsp::AudioBlock<float>& b) { processPart (b); });

    // Until it runs again the growl is silent and its ramp waits (the last gain stays 0).
    if (isResting())
        return;

    // The gain moves linearly from the previous block's value to the new one, so a parameter
    // change makes no step in the sound.
    buffer.applyGainRamp (0, buffer.getNumSamples(), lastGain, gain);
    lastGain = gain;
}

//==============================================================================
GlommetMaximizer::GlommetMaximizer (float ratio, float attackMs, float releaseMs, float thresholdDb)
    : ratioSetting (ratio), attackSetting (attackMs), releaseSetting (releaseMs), thresholdSetting (thresholdDb)
{
}

float GlommetMaximizer::coefficientFor (float timeMs) const noexcept
{
    // At 48 kHz expFactor is about -0.131, so 10 ms gives exp(-0.0131) = 0.987. Times under a
    // microsecond give 0, which makes the envelope follow at once and avoids dividing by zero.
    return timeMs < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / timeMs);
}

void GlommetMaximizer::prepareMaximizer (const juce::dsp::ProcessSpec& spec)
{
    reset();
    // Must be set before the two coefficientFor() calls below, which read it.
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;

    ratioInverse = 1.0f / ratioSetting;
    attackCoefficient = coefficientFor (attackSetting);
    releaseCoefficient = coefficientFor (releaseSetting);
    setThreshold (thresholdSetting);
}

void GlommetMaximizer::setThreshold (float thresholdDb)
{
    thresholdSetting = thresholdDb;
    // At or below -200 dB the gain would be 0 and its inverse infinite, so the setting has to stay
    // above that.
    threshold = juce::Decibels::decibelsToGain (thresholdDb, -200.0f);
    thresholdInverse = 1.0f / threshold;
}

void GlommetMaximizer::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());
    // With a ratio of 4 the exponent is -0.75, so an envelope at twice the threshold gives a gain
    // of 2^-0.75, about 0.59.
    const float exponent = ratioInverse - 1.0f;

    const auto compress = [&] (float x, float& env) noexcept
    {
        const float level = std::abs (x);
        const float cte = level > env ? attackCoefficient : releaseCoefficient;
        // One-pole smoothing towards the level: a coefficient of 0 jumps straight to it, and one
        // near 1 moves slowly. The attack value applies while the level is above the envelope, the
        // release value otherwise.
        env = level + cte * (env - level);
        return env < threshold ? x : std::pow (env * thresholdInverse, exponent) * x;
    };

    if (channels == 2)
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        // Each channel follows its own envelope, so the gain is not linked between left and right.
        // The values are written back after the loop to carry on in the next block.
        float envLeft = envelope[0], envRight = envelope[1];
        for (int i = 0; i < n; ++i)
        {
            left[i] = compress (left[i], envLeft);
            right[i] = compress (right[i], envRight);
        }
        envelope = { envLeft, envRight };
    }
    else if (channels == 1)
    {
        float* d = buffer.getWritePointer (0);
        float env = envelope[0];
        for (int i = 0; i < n; ++i)
            d[i] = compress (d[i], env);
        envelope[0] = env;
    }

    // The output gain covers all channels, also those past the second, which are not compressed.
    // The ramp starts from the last block's gain to avoid a step.
    buffer.applyGainRamp (0, n, decibelsToGainOrSilence (lastOutputGainDb), decibelsToGainOrSilence (outputGainDb));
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
    // Applies the current values right away; processBand() applies them again only once one has
    // changed.
    initialiseFromParameters();
}

void BrontakBandProcessor::connectParameters()
{
    growlAmount.connect (growlParameterID, parameters.getRawParameterValue (growlParameterID));
    maximizerAmount.connect (maximizerParameterID, parameters.getRawParameterValue (maximizerParameterID));
}

// The maximizer value lowers the threshold by 3 dB per step and raises the output by
// makeUpPerStep, less a little for the growl. With a make-up of 3, growl 0.5 and maximizer 5 give
// a threshold of -15 dB and an output gain of 14.9 dB.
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
    // The single | makes sure that both parameters are asked; || would skip the second once the
    // first had changed.
    if (growlAmount.hasChanged() | maximizerAmount.hasChanged())
        apply (growlAmount.get(), maximizerAmount.get());
}

void BrontakBandProcessor::processBand (juce::AudioBuffer<float>& band) noexcept
{
    updateFromParameters();

    if (growl.restsNext())
    {
        // The band goes on unchanged, but it is still recorded so that the rectifier can warm up
        // on it later.
        growl.restOn (band);
    }
    else
    {
        const int channels = band.getNumChannels(), n = band.getNumSamples();
        // The last argument avoids reallocation while the block fits the size allocated in
        // prepareProcessor().
        growlBuffer.setSize (channels, n, false, false, true);
        copyFirstTwoChannels (growlBuffer, band);

        growl.processBuffer (growlBuffer);
        // While resting, processBuffer() returns before its gain step, so the copy must not be
        // added.
        if (! growl.isResting())
            addFirstTwoChannels (band, growlBuffer);
    }

    // Runs in both cases, since the dry band needs compression too and the envelopes must keep
    // following it.
    maximizer.processBuffer (band);
}

// Bass and mid differ in their parameters and make-up: at a maximizer value of 10 both thresholds
// are -30 dB, but the bass gets 30 dB back and the mid 10 dB.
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
    // The amounts are percentages, so 50 becomes a weight of 0.5. All three are replaced together,
    // even if only one changed.
    bandMix.weights = { bassAmount.get() * 0.01f, midAmount.get() * 0.01f, trebleAmount.get() * 0.01f };
}

void BrontakMixerProcessor::initialiseFromParameters()
{
    // The returned values are not used here, because takeWeights() reads the amounts through
    // get().
    takeCurrentValue (bassAmount);
    takeCurrentValue (midAmount);
    takeCurrentValue (trebleAmount);
    takeWeights();
}

void BrontakMixerProcessor::updateFromParameters()
{
    // As in the band processor, | asks all three parameters even after one has reported a change.
    if (bassAmount.hasChanged() | midAmount.hasChanged() | trebleAmount.hasChanged())
        takeWeights();
}
}
