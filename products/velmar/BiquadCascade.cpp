/*
 * Turns a filter type, frequency, gain and Q into the five numbers one biquad section runs on.
 * JUCE designs the filter, and dividing by a0 makes that coefficient 1, so it is not stored. An
 * empty result means no section could be designed.
 */
#include "products/velmar/BiquadCascade.h"

namespace velmar
{
std::optional<SectionCoefficients> makeSectionCoefficients (SectionType type, double sampleRate, float frequency,
                                                            float gainDecibels, float q)
{
    using Array = juce::dsp::IIR::ArrayCoefficients<float>;

    if (sampleRate < 1000.0)
        return std::nullopt;

    // The shelves and the peak take a linear factor: 6 dB gives about 1.995, and -100 dB or less
    // gives exactly 0.
    const float gainFactor = gainDecibels > -100.0f ? std::pow (10.0f, gainDecibels * 0.05f) : 0.0f;
    // Keeps the design at or below half the sample rate: 30000 Hz at 44100 becomes 22050.
    const float f = juce::jmin (frequency, (float) (sampleRate * 0.5));
    std::array<float, 6> raw {};

    switch (type)
    {
        case SectionType::highPass:  raw = Array::makeHighPass (sampleRate, f, q); break;
        case SectionType::lowShelf:  raw = Array::makeLowShelf (sampleRate, f, q, gainFactor); break;
        case SectionType::peak:      raw = Array::makePeakFilter (sampleRate, f, q, gainFactor); break;
        case SectionType::highShelf: raw = Array::makeHighShelf (sampleRate, f, q, gainFactor); break;
        case SectionType::lowPass:   raw = Array::makeLowPass (sampleRate, f, q); break;
        default:                     return std::nullopt;
    }

    // Normalised as juce::dsp::IIR::Coefficients does, so the sections match its filters.
    const float a0Inv = raw[3] != 0.0f ? 1.0f / raw[3] : 0.0f;
    return SectionCoefficients { raw[0] * a0Inv, raw[1] * a0Inv, raw[2] * a0Inv, raw[4] * a0Inv, raw[5] * a0Inv };
}
}
