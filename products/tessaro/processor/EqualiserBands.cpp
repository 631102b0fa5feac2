#include "products/tessaro/processor/EqualiserBands.h"

namespace tessaro
{
bool EqualiserBands::Band::isGliding() const noexcept
{
    if (frequency.isSmoothing() || gain.isSmoothing() || q.isSmoothing())
        return true;
    for (const auto& w : typeWeights)
        if (w.isSmoothing())
            return true;
    return false;
}

void EqualiserBands::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    designInterval = juce::jmax (1, juce::roundToInt (designSeconds * sampleRate));
    const auto steps = (int) std::floor (glideSeconds * sampleRate);
    for (auto& b : bands)
    {
        // reset() also ends a glide: the band stands at its setting.
        b.forEachRamp ([steps] (auto& ramp) { ramp.reset (steps); });
        b.needsDesign = b.hasSetting;
    }
    for (auto& s : sections)
        s.reset();
    untilNextDesign = 0;
}

void EqualiserBands::setBand (size_t band, int type, float frequency, float gainDecibels, float q) noexcept
{
    if (band >= numBands || type < 0 || type >= numTypes || ! (frequency > 0.0f && q > 0.0f)
        || ! designIIRCoefficients (type, sampleRate, frequency, gainDecibels, q).has_value())
        return;

    auto& b = bands[band];
    b.type = type;
    const auto to = [first = ! b.hasSetting] (auto& ramp, float value)
    {
        if (first)
            ramp.setCurrentAndTargetValue (value);
        else
            ramp.setTargetValue (value);
    };
    to (b.frequency, frequency);
    to (b.gain, gainDecibels);
    to (b.q, q);
    for (int t = 0; t < numTypes; ++t)
        to (b.typeWeights[(size_t) t], t == type ? 1.0f : 0.0f);

    b.hasSetting = true;
    b.needsDesign = true;
}

void EqualiserBands::settle() noexcept
{
    for (auto& b : bands)
        if (b.isGliding())
        {
            b.forEachRamp ([] (auto& ramp) { ramp.setCurrentAndTargetValue (ramp.getTargetValue()); });
            b.needsDesign = true;
        }
    untilNextDesign = 0;
}

void EqualiserBands::skip (size_t numSamples) noexcept
{
    for (auto& b : bands)
        if (b.isGliding())
        {
            b.forEachRamp ([numSamples] (auto& ramp) { ramp.skip ((int) numSamples); });
            b.needsDesign = true;
        }
    untilNextDesign = 0;
}

void EqualiserBands::design (size_t band) noexcept
{
    auto& b = bands[band];
    b.needsDesign = false;
    const float f = b.frequency.getCurrentValue(), gain = b.gain.getCurrentValue(), q = b.q.getCurrentValue();

    bool blending = false;
    for (const auto& w : b.typeWeights)
        blending = blending || w.isSmoothing();

    if (! blending)
    {
        // The type alone: its design as the still band plays it.
        if (const auto d = designIIRCoefficients (b.type, sampleRate, f, gain, q))
            sections[band].follow (normaliseBiquadDesign (*d));
        return;
    }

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
    const auto n = block.getNumSamples();
    for (size_t done = 0; done < n;)
    {
        if (untilNextDesign == 0)
        {
            // Each gliding band takes the setting it glides to by the end of the next
            // interval; one that gets there plays exactly its setting's design from then on.
            bool gliding = false;
            for (size_t k = 0; k < numBands; ++k)
            {
                auto& b = bands[k];
                if (b.isGliding())
                {
                    b.forEachRamp ([this] (auto& ramp) { ramp.skip (designInterval); });
                    b.needsDesign = true;
                }
                if (b.needsDesign)
                    design (k);
                gliding = gliding || b.isGliding();
            }

            if (! gliding)
            {
                StateVariableSection::processSeries (sections, block.getSubBlock (done));
                return;
            }
            untilNextDesign = designInterval;
        }

        const auto length = juce::jmin ((size_t) untilNextDesign, n - done);
        StateVariableSection::processSeries (sections, block.getSubBlock (done, length));
        done += length;
        untilNextDesign -= (int) length;
    }
}
}
