#include "products/corvald/dsp/PelmarkEQ.h"

#include <cmath>

namespace pelmark
{
PelmarkEQ::PelmarkEQ()
{
    bandQs.fill (0.2f);
}

PelmarkEQ::BandDesign PelmarkEQ::bandDesignFor (float value) noexcept
{
    const auto b = std::abs (value) / 12.0f;
    return { value * b * b, 0.2f + 0.4f * b * b * b };
}

void PelmarkEQ::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    prepareIIRFilter (highPass, spec);
    prepareIIRFilter (lowPass, spec);
    for (auto& band : bands)
        prepareIIRFilter (band, spec);

    designHighPass();
    designLowPass();
    for (int i = 0; i < numBands; ++i)
        designBand (i);
}

void PelmarkEQ::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    // JUCE's filters flush state values of magnitude 1e-8 or less to zero after every
    // sample, so a silent tail decays to exact zeros instead of denormals.
    const auto& block = context.getOutputBlock();
    processIIRFilter (highPass, block);
    processIIRFilter (lowPass, block);
    for (auto& band : bands)
        processIIRFilter (band, block);
}

void PelmarkEQ::reset()
{
    highPass.reset();
    lowPass.reset();
    for (auto& band : bands)
        band.reset();
}

void PelmarkEQ::setHighPass (float hz)
{
    highPassFrequency = hz;
    designHighPass();
}

void PelmarkEQ::setLowPass (float hz)
{
    lowPassFrequency = hz;
    designLowPass();
}

void PelmarkEQ::setBand (int index, float value)
{
    if (index < 0 || index >= numBands)
        return;

    const auto design = bandDesignFor (value);
    bandGains[(size_t) index] = design.gainDecibels;
    bandQs[(size_t) index] = design.q;
    designBand (index);
}

void PelmarkEQ::designHighPass() noexcept
{
    setIIRFilterCoefficients (highPass, IIRFilterType::highPass, sampleRate, highPassFrequency, 0.0f, filterQ);
}

void PelmarkEQ::designLowPass() noexcept
{
    setIIRFilterCoefficients (lowPass, IIRFilterType::lowPass, sampleRate, lowPassFrequency, 0.0f, filterQ);
}

void PelmarkEQ::designBand (int index) noexcept
{
    const auto i = (size_t) index;
    setIIRFilterCoefficients (bands[i], IIRFilterType::peak, sampleRate, bandFrequencies[i], bandGains[i], bandQs[i]);
}
}
