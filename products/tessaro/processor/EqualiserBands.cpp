/*
 * Gives the glides two callbacks: one turns a band's current values into its section's design, the
 * other runs all sections in series over a stretch of the block. A design is either one type's own
 * or a weighted mean over several types.
 */
#include "products/tessaro/processor/EqualiserBands.h"

namespace tessaro
{
void EqualiserBands::prepare (double sampleRate) noexcept
{
    glides.prepare (sampleRate);
    for (auto& s : sections)
        s.reset();
}

void EqualiserBands::setBand (size_t band, int type, float frequency, float gainDecibels, float q) noexcept
{
    glides.glideTo (band, type, frequency, gainDecibels, q);
}

void EqualiserBands::design (size_t band, const SectionGlide& b) noexcept
{
    const double sampleRate = glides.getSampleRate();
    const float f = b.frequency.getCurrentValue(), gain = b.gain.getCurrentValue(), q = b.q.getCurrentValue();

    if (! b.isBlendingTypes())
    {
        // The type alone: its design as the still band plays it.
        if (const auto d = designIIRCoefficients (b.type, sampleRate, f, gain, q))
            sections[band].follow (normaliseBiquadDesign (*d));
        return;
    }

    // The mean is taken over prototype values, not over the biquad coefficients.
    StateVariableSection::Prototype mean { 0.0, 0.0, 0.0, 0.0, 0.0 };
    double total = 0.0;
    for (int t = 0; t < numTypes; ++t)
    {
        const double w = b.typeWeights[(size_t) t].getCurrentValue();
        if (w <= 0.0)
            continue;
        if (const auto d = designIIRCoefficients (t, sampleRate, f, gain, q))
            if (const auto p = StateVariableSection::prototypeOf (normaliseBiquadDesign (*d)))
            {
                mean.g += w * p->g;
                mean.k += w * p->k;
                mean.input += w * p->input;
                mean.band += w * p->band;
                mean.low += w * p->low;
                total += w;
            }
    }

    // Types without a design or prototype add nothing to total, so the division also rescales the
    // rest: weights 0.25 and 0.75 with the first type missing and g = 0.2 for the second give 0.15
    // / 0.75 = 0.2. At total 0 the section keeps its previous setting.
    if (total > 0.0)
    {
        // The weights sum to 1 but for rounding; dividing keeps g and k within the types'.
        for (auto* v : { &mean.g, &mean.k, &mean.input, &mean.band, &mean.low })
            *v /= total;
        sections[band].play (mean);
    }
}

void EqualiserBands::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    // Sub-blocks refer to the block's own samples, so the result lands in place.
    glides.process (
        block.getNumSamples(), [this] (size_t band, const SectionGlide& glide) { design (band, glide); },
        [this, &block] (size_t start, size_t length)
        { StateVariableSection::processSeries (sections, block.getSubBlock (start, length)); });
}
}
