#include "products/corvald/dsp/PelmarkEQ.h"

#include "framework/dsp/NimbralFilterBank.h"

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

    filters.prepare (spec.numChannels);

    designHighPass();
    designLowPass();
    for (int i = 0; i < numBands; ++i)
        designBand (i);
}

void PelmarkEQ::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! enabled)
        return;

    // The cascade flushes state values of magnitude 1e-8 or less to zero after every
    // block, so a silent tail decays to exact zeros instead of denormals.
    filters.process (context.getOutputBlock());
}

void PelmarkEQ::reset()
{
    filters.reset();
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

void PelmarkEQ::design (size_t section, int type, float frequency, float gainDecibels, float q) noexcept
{
    // Requests without a design (a rate below 1000 Hz before prepare) keep the old section.
    if (const auto c = designIIRCoefficients (type, sampleRate, frequency, gainDecibels, q))
        filters.setSection (section, *c);
}

void PelmarkEQ::designHighPass() noexcept
{
    design (0, IIRFilterType::highPass, highPassFrequency, 0.0f, filterQ);
}

void PelmarkEQ::designLowPass() noexcept
{
    design (1, IIRFilterType::lowPass, lowPassFrequency, 0.0f, filterQ);
}

void PelmarkEQ::designBand (int index) noexcept
{
    const auto i = (size_t) index;
    design (i + 2, IIRFilterType::peak, bandFrequencies[i], bandGains[i], bandQs[i]);
}
}
