/*
 * Renders a sine LFO and uses it to modulate two effects with feedback, one a moving delay line
 * and the other a chain of all-pass filters. For each block the LFO fills a row of control values,
 * which is scaled by a smoothed level and shared by all channels. Each channel then subtracts its
 * fed-back last output from the input, runs the delay or the filters, and stores the feedback for
 * the next sample before the dry signal is mixed in. The delay is modulated at every sample, the
 * filters only once per update interval, with a counter carried across blocks. The effects must be
 * prepared before processing, and skipping moves the modulation on without audio.
 */
#include "framework/dsp/NimbralModulation.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;
}

// Counts the samples in the coming block at which the counter is zero. If the interval were 4, the
// counter 1 and the block 10 samples, the first would be at sample 3 and the count (10 - 3 + 3) /
// 4 = 2, for samples 3 and 7.
int NimbralPhaser::stepsOfCorners (int numSamples) const noexcept
{
    const int untilFirst = (maxUpdateCounter - updateCounter) % maxUpdateCounter;
    return juce::jmax (0, numSamples - untilFirst + maxUpdateCounter - 1) / maxUpdateCounter;
}

//==============================================================================
void NimbralLfo::prepare (double rate) noexcept
{
    // This is the rate of LFO steps, which for the phaser is lower than the audio rate.
    sampleRate = (float) rate;
    reset();
}

void NimbralLfo::reset() noexcept
{
    phase.reset();
    if (sampleRate > 0)
        frequency.reset (sampleRate, 0.05);
}

void NimbralLfo::render (float* out, int numSamples) noexcept
{
    const auto baseIncrement = twoPi / sampleRate;
    if (frequency.isSmoothing())
    {
        // While the frequency glides, each step needs an increment of its own. Adding 0.0f turns a
        // negative zero into a positive one and leaves other values alone.
        for (int i = 0; i < numSamples; ++i)
            out[i] = 0.0f + std::sin (phase.advance (baseIncrement * frequency.getNextValue()) - pi);
        return;
    }
    // A settled frequency gives the same value at each step, so one increment serves the whole
    // block.
    const auto increment = baseIncrement * frequency.getNextValue();
    for (int i = 0; i < numSamples; ++i)
        out[i] = 0.0f + std::sin (phase.advance (increment) - pi);
}

// Leaves the phase and the frequency ramp where rendering the same number of steps would. Gliding
// steps are taken singly since their increments differ; the rest share one increment and go
// through skipPhase.
void NimbralLfo::skip (std::int64_t numSamples) noexcept
{
    const auto baseIncrement = twoPi / sampleRate;
    for (; numSamples > 0 && frequency.isSmoothing(); --numSamples)
        phase.advance (baseIncrement * frequency.getNextValue());
    if (numSamples > 0)
        phase.phase = skipPhase (phase.phase, baseIncrement * frequency.getNextValue(), numSamples);
}

// Gives the float that `numSamples` single additions with wrapping would give, rounding included,
// but covers long even stretches in one move. A plain multiplication would round differently and
// drift from the rendered phase.
float NimbralLfo::skipPhase (float phase, float increment, std::int64_t numSamples) noexcept
{
    const auto add = [increment] (float from)
    {
        auto next = from + increment;
        while (next >= twoPi)
            next -= twoPi;
        return next;
    };

    // Between two powers of two the float sum rounds to the same grid, so every add whose
    // result stays below the upper power (and below 2 pi) gains the same step. The one
    // exception, an increment that falls exactly half-way between grid points, rounds to
    // the even neighbour: the first add there may differ from the rest, so a run is taken
    // only once two adds in a row have gained the same step.
    while (numSamples > 0)
    {
        // One real addition per round carries the phase over wraps and powers of two, where the
        // step can change. That also guarantees progress when no longer run is possible.
        phase = add (phase);
        --numSamples;
        if (numSamples == 0 || ! (phase > 0.0f))
            continue;

        // For a phase of 3.0 the exponent is 2, so the upper power is 4 and the grid, the spacing
        // of 24-bit floats there, is 2^-22.
        int exponent = 0;
        std::frexp (phase, &exponent);
        const double upper = std::ldexp (1.0, exponent);
        const double grid = std::ldexp (1.0, exponent - 24);
        const float next = phase + increment, afterNext = next + increment;
        // A wrap or a new power of two is too close, so the next round goes on with a single
        // addition.
        if (next >= twoPi || afterNext >= twoPi || (double) afterNext >= upper)
            continue;
        // Taken in double, the difference of the two floats is exact, so it is the step really
        // gained and not the nominal increment.
        const double step = (double) next - (double) phase;
        if (step <= 0.0)
            return phase; // the increment is under half a grid step here: the phase stays
        if ((double) afterNext - (double) next != step)
            continue;

        // Stays two grid steps and one whole step short of the limit. From 3.0 with a step of
        // 1/128, the room is just under 1, the quotient is cut to 127 and at most 126 additions
        // are taken at once, reaching 3.984375.
        const double room = std::min (upper, (double) twoPi) - 2.0 * grid - (double) phase;
        const auto run = std::min ((std::int64_t) (room / step) - 1, numSamples);
        if (run <= 0)
            continue;
        // The result is a whole number of grid steps below the upper power, so the cast back to
        // float rounds nothing.
        phase = (float) ((double) phase + (double) run * step);
        numSamples -= run;
    }
    return phase;
}

//==============================================================================
NimbralLfoEffect::NimbralLfoEffect (float initialDepth) noexcept : depth (initialDepth)
{
    dryWet.setMixingRule (juce::dsp::DryWetMixingRule::linear);
}

// `lfoRate` is in LFO steps per second, while the mixer uses the audio rate. The ramp lengths of
// the levels are set in resetShared, so a reset has to follow.
void NimbralLfoEffect::prepareShared (const juce::dsp::ProcessSpec& spec, double lfoRate)
{
    sampleRate = spec.sampleRate;
    dryWet.prepare (spec);
    feedbackVolume.resize (spec.numChannels);
    lastOutput.resize (spec.numChannels);
    osc.prepare (lfoRate);
}

void NimbralLfoEffect::resetShared (double lfoRate) noexcept
{
    std::fill (lastOutput.begin(), lastOutput.end(), 0.0f);
    osc.reset();
    dryWet.reset();
    // The LFO level advances once per LFO step and the feedback levels once per audio sample,
    // hence the two rates for the same 50 ms ramp.
    oscVolume.reset (lfoRate, 0.05);
    for (auto& volume : feedbackVolume)
        volume.reset (sampleRate, 0.05);
}

// Passes the plain settings on as targets. Halving the depth means that 0.5 gives an LFO swing of
// 0.25 either way.
void NimbralLfoEffect::update() noexcept
{
    osc.setFrequency (rate);
    oscVolume.setTargetValue (depth * 0.5f);
    dryWet.setWetMixProportion (mix);
    for (auto& volume : feedbackVolume)
        volume.setTargetValue (feedback);
}

// Returns true when the block is already dealt with and the caller must stop. The LFO, ramps and
// held sound stay where they are during bypass.
bool NimbralLfoEffect::passedBypassed (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! context.isBypassed)
        return false;
    context.getOutputBlock().copyFrom (context.getInputBlock());
    return true;
}

void NimbralLfoEffect::skipFeedback (int numSamples) noexcept
{
    for (auto& volume : feedbackVolume)
        volume.skip (numSamples);
}

//==============================================================================
void NimbralChorus::setCentreDelay (float newDelayMs) noexcept
{
    centreDelay = juce::jlimit (1.0f, maxCentreDelayMs, newDelayMs);
}

void NimbralChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareShared (spec, spec.sampleRate);

    // The LFO's level is half the depth.
    const auto maxPossibleDelay = std::ceil ((maximumDelayModulation * maxDepth * 0.5f + maxCentreDelayMs)
                                             * sampleRate / 1000.0);
    // Sized for the deepest swing on top of the longest centre delay, so the delays set in
    // `process` fit the line.
    delay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> { (int) maxPossibleDelay };
    delay.prepare (spec);
    // One row serves all channels; a block longer than `maximumBlockSize` would not fit.
    bufferDelayTimes.setSize (1, (int) spec.maximumBlockSize, false, false, true);

    // The targets go in before the reset, so the levels start at their settings instead of gliding
    // there from old values.
    update();
    reset();
}

void NimbralChorus::reset() noexcept
{
    delay.reset();
    resetShared (sampleRate);
}

void NimbralChorus::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (passedBypassed (context))
        return;
    const auto& inputBlock = context.getInputBlock();
    auto& outputBlock = context.getOutputBlock();
    const auto numChannels = outputBlock.getNumChannels();
    const auto numSamples = outputBlock.getNumSamples();
    jassert (numChannels == lastOutput.size());

    auto delayValuesBlock = juce::dsp::AudioBlock<float> (bufferDelayTimes).getSubBlock (0, numSamples);
    auto* delaySamples = bufferDelayTimes.getWritePointer (0);
    osc.render (delaySamples, (int) numSamples);
    delayValuesBlock.multiplyBy (oscVolume);

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Turns the LFO value into milliseconds, at least 1, and then into samples: 7 ms at 48000
        // Hz is 336.
        const auto lfo = juce::jmax (1.0f, maximumDelayModulation * delaySamples[i] + centreDelay);
        delaySamples[i] = static_cast<float> (lfo * sampleRate / 1000.0);
    }

    // The dry signal must be saved first, because input and output share memory here and the loop
    // overwrites it.
    dryWet.pushDrySamples (inputBlock);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* inputSamples = inputBlock.getChannelPointer (channel);
        auto* outputSamples = outputBlock.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
        {
            auto output = inputSamples[i] - lastOutput[channel];
            delay.pushSample ((int) channel, output);
            delay.setDelay (delaySamples[i]);
            output = delay.popSample ((int) channel);

            outputSamples[i] = output;
            // Kept per channel beyond the end of the block, so the feedback continues without a
            // break in the next one.
            lastOutput[channel] = output * feedbackVolume[channel].getNextValue();
        }
    }

    dryWet.mixWetSamples (outputBlock);
}

// Silences what the effect still holds but, unlike `reset`, leaves the LFO phase and the level
// ramps running.
void NimbralChorus::clearHeldSound() noexcept
{
    std::fill (lastOutput.begin(), lastOutput.end(), 0.0f);
    delay.reset();
}

// Moves the LFO and the ramps as far as `process` would over the same samples. The delay line and
// the last outputs are not touched.
void NimbralChorus::skip (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    osc.skip (numSamples);
    oscVolume.skip (numSamples);
    skipFeedback (numSamples);
}

//==============================================================================
NimbralPhaser::NimbralPhaser() noexcept : NimbralLfoEffect (0.5f)
{
    for (auto& filter : filters)
        filter.setType (juce::dsp::FirstOrderTPTFilterType::allpass);
}

void NimbralPhaser::setCentreFrequency (float newCentreHz) noexcept
{
    centreFrequency = newCentreHz;
    // Stores the centre as a position from 0 to 1 on a logarithmic scale, so the LFO swings by
    // equal ratios up and down. If the upper end were 20000 Hz, about 632 Hz would lie at 0.5.
    normCentreFrequency = juce::mapFromLog10 (centreFrequency, 20.0f, upperFrequency());
}

void NimbralPhaser::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareShared (spec, spec.sampleRate / (double) maxUpdateCounter);
    for (auto& filter : filters)
        filter.prepare (spec);
    // Room for the most corner updates one block can hold: with an interval of 4, a block of 10
    // samples can need 3, which is 10 / 4 + 1.
    bufferFrequency.setSize (1, (int) (spec.maximumBlockSize / (juce::uint32) maxUpdateCounter + 1), false, false, true);

    update();
    reset();
}

void NimbralPhaser::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
    resetShared (sampleRate / (double) maxUpdateCounter);
    // At zero, the first sample after a reset sets new corners.
    updateCounter = 0;
}

void NimbralPhaser::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (passedBypassed (context))
        return;
    const auto& inputBlock = context.getInputBlock();
    auto& outputBlock = context.getOutputBlock();
    const auto numChannels = outputBlock.getNumChannels();
    const auto numSamples = outputBlock.getNumSamples();
    jassert (numChannels == lastOutput.size());

    // The corners move once every maxUpdateCounter samples, counted across blocks.
    const int numSamplesDown = stepsOfCorners ((int) numSamples);
    auto* freqSamples = bufferFrequency.getWritePointer (0);
    // A short block may fall between two updates; the LFO must then stay where it is.
    if (numSamplesDown > 0)
    {
        osc.render (freqSamples, numSamplesDown);
        juce::dsp::AudioBlock<float> (bufferFrequency).getSubBlock (0, (size_t) numSamplesDown).multiplyBy (oscVolume);
    }

    // Limiting the position to 0 to 1 keeps each corner between 20 Hz and the upper frequency,
    // however far the LFO swings.
    for (int i = 0; i < numSamplesDown; ++i)
        freqSamples[i] = juce::mapToLog10 (juce::jlimit (0.0f, 1.0f, freqSamples[i] + normCentreFrequency), 20.0f,
                                           upperFrequency());

    // The corner left by the previous block. It has to be read before the loop, since all channels
    // share the filters and the first channel moves them to its last corner.
    const auto currentFrequency = filters[0].getCutoffFrequency();
    dryWet.pushDrySamples (inputBlock);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        // Each channel replays the block from the same counter and the first corner. The member
        // itself moves on once, after all channels are done.
        auto counter = updateCounter;
        int k = 0;
        const auto* inputSamples = inputBlock.getChannelPointer (channel);
        auto* outputSamples = outputBlock.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
        {
            auto output = inputSamples[i] - lastOutput[channel];

            // A block that begins between updates puts the old corner back, otherwise the second
            // channel would start with the corner at which the first one ended.
            if (i == 0 && counter != 0)
                for (auto& filter : filters)
                    filter.setCutoffFrequency (currentFrequency);

            if (counter == 0)
            {
                for (auto& filter : filters)
                    filter.setCutoffFrequency (freqSamples[k]);
                ++k;
            }

            for (auto& filter : filters)
                output = filter.processSample ((int) channel, output);

            outputSamples[i] = output;
            lastOutput[channel] = output * feedbackVolume[channel].getNextValue();

            if (++counter == maxUpdateCounter)
                counter = 0;
        }
    }

    dryWet.mixWetSamples (outputBlock);
    updateCounter = (updateCounter + (int) numSamples) % maxUpdateCounter;
}

// Clears the sound in the filters and the feedback. The LFO, the ramps and the update counter
// carry on.
void NimbralPhaser::clearHeldSound() noexcept
{
    std::fill (lastOutput.begin(), lastOutput.end(), 0.0f);
    for (auto& filter : filters)
        filter.reset();
}

void NimbralPhaser::skip (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    const int numSamplesDown = stepsOfCorners (numSamples);
    if (numSamplesDown > 0)
    {
        // The corners the last of the skipped LFO steps would have set.
        osc.skip (numSamplesDown - 1);
        oscVolume.skip (numSamplesDown - 1);
        float last = 0.0f;
        // Takes the last step by itself to get its value, with the level moved by the same number
        // of steps as the LFO.
        osc.render (&last, 1);
        last *= oscVolume.getNextValue();
        const auto corner = juce::mapToLog10 (juce::jlimit (0.0f, 1.0f, last + normCentreFrequency), 20.0f, upperFrequency());
        // The next `process` reads its starting corner from the filters, so they must hold what
        // processing the skipped samples would have left. With no update due, they already do.
        for (auto& filter : filters)
            filter.setCutoffFrequency (corner);
    }
    // The feedback levels and the counter run in audio samples, so they advance by the full count
    // even when no corner update falls in it.
    skipFeedback (numSamples);
    updateCounter = (updateCounter + numSamples) % maxUpdateCounter;
}
