#include "products/corvald/dsp/PelmarkToneStack.h"

namespace pelmark
{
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

float PelmarkToneStack::qFor (float gainDecibels, float slope, float base) noexcept
{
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
    setBandFrequency (Band::lowMid, on ? midFrequencyOn : midFrequencyOff);
}
}
