/*
 * Adapts the framework's tone stack to three bands and two high-passes, with each band's Q derived
 * from its gain. The base class holds the filter designs, and the setters change them there;
 * process copies all five into one cascade and runs that in place of the base's own processing.
 * Filter history therefore lives in the cascade, which has to be prepared and reset along with the
 * base.
 */
#include "products/corvald/dsp/PelmarkToneStack.h"

#include "products/corvald/dsp/PelmarkFilterCascades.h"

namespace pelmark
{
// qFor is static, so it can be called before the base exists. At 0 dB the starting Q is 0.65 for
// bass and mid and 0.5 for treble. The high-mid slot repeats the mid's values but is switched off
// below.
PelmarkToneStack::PelmarkToneStack()
    : nimbral::NimbralToneStack (bassFrequency, midFrequencyOff, midFrequencyOff, trebleFrequency,
                                 qFor (0.0f, bassQSlope, bassQBase), qFor (0.0f, midQSlope, midQBase),
                                 qFor (0.0f, midQSlope, midQBase), qFor (0.0f, trebleQSlope, trebleQBase))
{
    highMidEnabled = false;
    numHighPasses = 2;
    highPassFrequency = 40.0f;
    highPassQ = 0.7f;
}

void PelmarkToneStack::prepare (const juce::dsp::ProcessSpec& spec)
{
    nimbral::NimbralToneStack::prepare (spec);
    cascade.prepare (spec.numChannels);
}

void PelmarkToneStack::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The constructor fixed the layout: no high-mid band, two high-passes.
    jassert (! highMidEnabled && numHighPasses == 2);

    // The section numbers must match the five designs here, and each block picks up whatever the
    // setters changed since the last.
    copySection (cascade, 0, lowFilter);
    copySection (cascade, 1, lowMidFilter);
    copySection (cascade, 2, highFilter);
    copySection (cascade, 3, highPassFilters[0]);
    copySection (cascade, 4, highPassFilters[1]);
    cascade.process (context.getOutputBlock());
}

void PelmarkToneStack::reset()
{
    nimbral::NimbralToneStack::reset();
    cascade.reset();
}

float PelmarkToneStack::qFor (float gainDecibels, float slope, float base) noexcept
{
    // The gain is not clamped, so a value outside -12..12 dB extends the line. For bass at +6 dB:
    // 18 / 24 x -0.3 + 0.8 = 0.575.
    return (gainDecibels - minimumGain) / (maximumGain - minimumGain) * slope + base;
}

void PelmarkToneStack::setBass (float decibels)
{
    setBand (Band::low, decibels, qFor (decibels, bassQSlope, bassQBase));
}

void PelmarkToneStack::setMid (float decibels)
{
    setBand (Band::lowMid, decibels, qFor (decibels, midQSlope, midQBase));
}

void PelmarkToneStack::setTreble (float decibels)
{
    setBand (Band::high, decibels, qFor (decibels, trebleQSlope, trebleQBase));
}

void PelmarkToneStack::setMidSwitch (bool on)
{
    midSwitch = on;
    // Only the frequency is passed on, so the switch can be set before or after the mid gain.
    setBandFrequency (Band::lowMid, on ? midFrequencyOn : midFrequencyOff);
}
}
