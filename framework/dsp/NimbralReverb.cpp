/*
 * Each input sample is scaled, sent through eight parallel feedback combs whose outputs are
 * summed, then through four all-passes in series, and mixed with the dry signal in place.
 * Parameter changes set targets for smoothed values, which the sample loops step towards; the
 * input gain alone switches at once. Sizing the delays also empties them and ends running glides,
 * so it belongs before playback. The tail estimate works from the parameters it is given and
 * touches no reverb state.
 */
#include "framework/dsp/NimbralReverb.h"

#include "framework/dsp/NimbralTailTerms.h"

#include <limits>

namespace
{
// FreeVerb's delays in samples at 44.1 kHz, scaled to the rate.
constexpr int combTunings[] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[] { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;
constexpr float allPassFeedback = 0.5f;

constexpr float wetScale = 3.0f, dryScale = 2.0f;
constexpr float inputGain = 0.015f;
constexpr float roomScale = 0.28f, roomOffset = 0.7f, dampingScale = 0.4f;
constexpr double glideSeconds = 0.01;

bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }
}

//==============================================================================
void NimbralReverb::Delay::setSize (int size)
{
    // A new size restarts the index, which could otherwise lie past the end of a shorter buffer.
    // An assigned buffer has at least one sample, so the modulo in the process methods never
    // divides by zero.
    if (size != (int) buffer.size())
    {
        index = 0;
        buffer.assign ((size_t) juce::jmax (1, size), 0.0f);
    }

    clear();
}

void NimbralReverb::Delay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

float NimbralReverb::Comb::process (float input, float damp, float feedbackLevel) noexcept
{
    // The slot is read before it is overwritten, so the delay equals the buffer's length.
    const float output = buffer[(size_t) index];
    // A one-pole low-pass inside the loop: damp 0 feeds the output back unfiltered, higher values
    // lose treble on each pass.
    last = output * (1.0f - damp) + last * damp;
    buffer[(size_t) index] = input + last * feedbackLevel;
    index = (index + 1) % (int) buffer.size();
    return output;
}

float NimbralReverb::AllPass::process (float input) noexcept
{
    const float buffered = buffer[(size_t) index];
    // An impulse of 1 returns -1 at once, then 1, 0.5, 0.25 and so on, one buffer length apart.
    buffer[(size_t) index] = input + buffered * allPassFeedback;
    index = (index + 1) % (int) buffer.size();
    return buffered - input;
}

//==============================================================================
NimbralReverb::NimbralReverb()
{
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void NimbralReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wet = newParameters.wetLevel * wetScale;
    dryGain.setTargetValue (newParameters.dryLevel * dryScale);
    // The two gains add up to wet whatever the width. With wetLevel 0.5 and width 0.5, wet is 1.5
    // and the gains are 1.125 and 0.375; width 1 removes the cross-feed, width 0 makes both
    // channels' wet sound equal.
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // Frozen combs lose nothing, so further input would pile up in them; the dry signal still
    // passes.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : inputGain;
    // Stored before updateDamping, which reads the member.
    parameters = newParameters;
    updateDamping();
}

void NimbralReverb::updateDamping() noexcept
{
    if (isFrozen (parameters.freezeMode))
    {
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
        return;
    }

    damping.setTargetValue (parameters.damping * dampingScale);
    // Room sizes 0 to 1 give feedback 0.7 to 0.98, below 1, so the combs decay.
    feedback.setTargetValue (parameters.roomSize * roomScale + roomOffset);
}

void NimbralReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0.0);
    const int rate = (int) sampleRate;

    for (int i = 0; i < numCombs; ++i)
    {
        // Multiplying before dividing truncates just once: at 48000 Hz, 1116 becomes 1214. The int
        // product holds for rates up to about 1.3 MHz.
        combs[0][(size_t) i].setSize ((rate * combTunings[i]) / 44100);
        combs[1][(size_t) i].setSize ((rate * (combTunings[i] + stereoSpread)) / 44100);
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][(size_t) i].setSize ((rate * allPassTunings[i]) / 44100);
        allPasses[1][(size_t) i].setSize ((rate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    // SmoothedValue's reset also jumps to the target, so no glide carries over from the old rate.
    for (auto* glide : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        glide->reset (sampleRate, glideSeconds);

    // The filter memory lies outside the delay buffer, so setSize leaves it alone.
    for (auto& channel : combs)
        for (auto& comb : channel)
            comb.last = 0.0f;
}

void NimbralReverb::reset() noexcept
{
    for (auto& channel : combs)
        for (auto& comb : channel)
        {
            comb.clear();
            comb.last = 0.0f;
        }

    for (auto& channel : allPasses)
        for (auto& allPass : channel)
            allPass.clear();
}

void NimbralReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels' combs get the same mono sum; the stereo image comes from their different
        // delay lengths.
        const float input = (left[i] + right[i]) * gain;
        float outL = 0.0f, outR = 0.0f;

        // Stepped once per sample and shared by all combs; stepping inside the comb loop would
        // shorten the glide.
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (int j = 0; j < numCombs; ++j)
        {
            outL += combs[0][(size_t) j].process (input, damp, feedbackLevel);
            outR += combs[1][(size_t) j].process (input, damp, feedbackLevel);
        }

        for (int j = 0; j < numAllPasses; ++j)
        {
            outL = allPasses[0][(size_t) j].process (outL);
            outR = allPasses[1][(size_t) j].process (outR);
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();

        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

void NimbralReverb::processMono (float* samples, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = samples[i] * gain;
        float output = 0.0f;

        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        for (int j = 0; j < numCombs; ++j)
            output += combs[0][(size_t) j].process (input, damp, feedbackLevel);

        for (int j = 0; j < numAllPasses; ++j)
            output = allPasses[0][(size_t) j].process (output);

        const float dry = dryGain.getNextValue();
        // With no second channel to cross-feed, width scales the wet level here: width 0 gives
        // half that of width 1.
        const float wet1 = wetGain1.getNextValue();

        samples[i] = output * wet1 + samples[i] * dry;
    }
}

void NimbralReverb::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto n = (int) block.getNumSamples();

    // The context works in place, so returning leaves the dry signal; the delays keep their
    // contents meanwhile.
    if (context.isBypassed)
        return;

    if (block.getNumChannels() == 1)
        processMono (block.getChannelPointer (0), n);
    else if (block.getNumChannels() == 2)
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), n);
}

double NimbralReverb::tailSeconds (const Parameters& p, double decibels) noexcept
{
    if (isFrozen (p.freezeMode))
        return std::numeric_limits<double>::infinity();

    // The damping filter passes low frequencies at unity, so a comb's low end returns scaled
    // by its feedback on every pass. Before the combs decay the reverb can stand above its
    // input: the input gain, eight combs resonating at 1 / (1 - feedback), the wet gains.
    const double loopGain = p.roomSize * roomScale + roomOffset;
    const double longestComb = (combTunings[numCombs - 1] + stereoSpread) / 44100.0;
    const double wet = p.wetLevel * wetScale;
    // Room size 1 and wetLevel 1 give 0.12 * 3 / 0.02 = 18, about 25 dB more to fall. A loop gain
    // of 1 or more skips the division and adds nothing.
    const double resonance = loopGain < 1.0 ? inputGain * numCombs * wet / (1.0 - loopGain) : 1.0;
    // The inner floor keeps the logarithm finite at zero wet level; the outer one stops a quiet
    // reverb from shortening the fall.
    const double fall = decibels + juce::jmax (0.0, 20.0 * std::log10 (juce::jmax (resonance, 1.0e-12)));

    double seconds = tail::ofFeedbackLoop (longestComb, loopGain, fall);
    // The stages run in series, so each all-pass adds its own time for the full fall, using the
    // longer right-channel delay.
    for (auto tuning : allPassTunings)
        seconds += tail::ofFeedbackLoop ((tuning + stereoSpread) / 44100.0, allPassFeedback, fall);
    return seconds;
}
