/*
 * Estimates in seconds how long a feedback loop or a second-order filter section keeps sounding
 * after its input stops, for a given fall in decibels. Both divide the decibels to lose by the
 * loss per step, a loop pass or a sample, and give infinity when nothing decays. A filter request
 * is first turned into section coefficients. No state is kept between calls.
 */
#include "framework/dsp/NimbralTailTerms.h"

#include "framework/dsp/NimbralFilterBank.h"

#include <cmath>
#include <complex>
#include <limits>

namespace tail
{
double ofFeedbackLoop (double periodSeconds, double loopGain, double decibels) noexcept
{
    const auto gain = std::abs (loopGain);

    // Negated so that a NaN gain also counts as a loop that never decays.
    if (! (gain < 1.0))
        return std::numeric_limits<double>::infinity();

    const auto period = periodSeconds > 0.0 ? periodSeconds : 0.0;

    if (gain == 0.0 || decibels <= 0.0)
        return period;

    // A gain of 0.5 loses 6.02 dB a pass, so 60 dB takes ceil (9.97) = 10 passes and the result is
    // 11 periods.
    return period * (1.0 + std::ceil (decibels / (-20.0 * std::log10 (gain))));
}

double ofSection (const std::array<float, 6>& design, double sampleRate, double decibels) noexcept
{
    const double a0 = design[3];
    if (! (sampleRate > 0.0) || a0 == 0.0 || ! std::isfinite (a0))
        return 0.0;

    const double b0 = design[0] / a0, b1 = design[1] / a0, b2 = design[2] / a0;
    const double a1 = design[4] / a0, a2 = design[5] / a0;

    // What the section adds to its input is (B - A) / A.
    const double c0 = b0 - 1.0, c1 = b1 - a1, c2 = b2 - a2;
    // Comes before the pole test, so a section that changes nothing gives 0 whatever its poles.
    if (std::abs (c0) + std::abs (c1) + std::abs (c2) < 1.0e-7)
        return 0.0;

    // The poles' radius: how fast the ringing decays per sample.
    const double discriminant = a1 * a1 - 4.0 * a2;
    // A complex pair has the product a2 = radius squared, positive whenever the discriminant is
    // negative; of two real poles the slower to decay counts.
    const double radius = discriminant < 0.0 ? std::sqrt (a2)
                                             : juce::jmax (std::abs (-a1 + std::sqrt (discriminant)),
                                                           std::abs (-a1 - std::sqrt (discriminant))) * 0.5;
    if (! (radius < 1.0))
        return std::numeric_limits<double>::infinity();
    // With both poles at zero only the two delayed input samples remain, and the logarithm below
    // would be infinite.
    if (radius <= 0.0)
        return 2.0 / sampleRate;

    // The ringing's largest steady level over the band, at the poles' own frequency among
    // others, four times over: the level it may start its decay from.
    double largest = 0.0;
    const auto level = [&] (double w)
    {
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        const auto ringing = (c0 + c1 * z1 + c2 * z2) / (1.0 + a1 * z1 + a2 * z2);
        largest = juce::jmax (largest, std::abs (ringing));
    };

    if (discriminant < 0.0)
        level (std::acos (juce::jlimit (-1.0, 1.0, -a1 / (2.0 * radius))));
    // 65 frequencies evenly spaced in octaves, from pi / 16384 up to pi.
    for (int k = 0; k <= 64; ++k)
        level (juce::MathConstants<double>::pi * std::pow (2.0, -14.0 * (1.0 - k / 64.0)));

    const auto startDecibels = 20.0 * std::log10 (juce::jmax (4.0 * largest, 1.0e-12));
    // Radius 0.999 loses 0.00869 dB a sample: 120 dB from a start of 12 dB takes about 15200
    // samples.
    const auto samples = (decibels + startDecibels) / (-20.0 * std::log10 (radius));
    return juce::jmax (0.0, samples) / sampleRate;
}

double ofFilter (int type, double sampleRate, float frequency, float gainDecibels, float q, double decibels) noexcept
{
    const auto design = designIIRCoefficients (type, sampleRate, frequency, gainDecibels, q);
    return design ? ofSection (*design, sampleRate, decibels) : 0.0;
}
}
