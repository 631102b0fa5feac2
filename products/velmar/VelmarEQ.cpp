/*
 * Turns fader settings into peak-filter coefficients for a cascade of bands, and sets the
 * constants and make-up law of the drive stage. setBandGain stores a band's bent gain and Q, then
 * updateBand designs from those and the rate. prepareBands repeats that design for each band, so
 * stored settings survive a change of rate.
 */
#include "products/velmar/VelmarEQ.h"

namespace velmar
{
BandShape bandShapeFor (float v) noexcept
{
    // At v = 6, a is 0.5: the gain is 6 · 0.25 = 1.5 dB and Q is 0.2 + 0.4 · 0.125 = 0.25. The
    // factor v keeps the sign that abs drops.
    const float a = std::abs (v) / bandRangeDecibels;
    return { v * a * a, 0.2f + 0.4f * a * a * a };
}

EQ::EQ()
{
    bandQs.fill (0.2f);
}

void EQ::prepareBands (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    bandFilters.prepare (spec.numChannels);

    for (size_t band = 0; band < numBands; ++band)
        updateBand (band);
}

void EQ::setBandGain (int band, float settingDecibels)
{
    if (! juce::isPositiveAndBelow (band, numBands))
    {
        jassertfalse;
        return;
    }

    const auto shape = bandShapeFor (settingDecibels);
    bandGains[(size_t) band] = shape.gainDecibels;
    bandQs[(size_t) band] = shape.q;
    updateBand ((size_t) band);
}

void EQ::updateBand (size_t band)
{
    // Below a 1000 Hz rate the band keeps its previous coefficients.
    if (const auto c = designIIRCoefficients (IIRFilterType::peak, sampleRate, bandFrequencies[band], bandGains[band], bandQs[band]))
        bandFilters.setSection (band, *c);
}

void EQ::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    bandFilters.process (context.getOutputBlock());
}

Preamp::Preamp()
{
    maxDrive = 20.0f;
    makeUpDepth = 0.8f;
    preGainScale = 1.0f;
    preStageOn = false;
    postStageOn = false;
    makeUpOn = true;
    gainRamps = false;
}

float Preamp::updateMakeUpGain()
{
    // At drive 2 of 20, tanh (1) = 0.762 gives k = 0.609 and a make-up gain of 0.391.
    const float k = makeUpDepth * std::tanh (10.0f * drive / maxDrive);
    makeUpGain = 1.0f - k;
    return k;
}
}
