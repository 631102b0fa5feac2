/*
 * Turns a block of samples into a frequency in steps that hand their results on through member
 * vectors. A similarity curve over lag goes into nsdf, the peak lag of each positive region into
 * keyMaxima, and those peaks, refined between lags, yield the period. detectPitch empties the
 * lists and runs the steps in that order, so one instance serves one call at a time.
 */
#include "framework/dsp/utilities/PitchDetector.h"

#include <cmath>
#include <limits>

namespace nimbral
{
namespace
{
// Key maxima below this height are not periods; of those left, the first within this
// fraction of the highest wins (prefers the fundamental over its multiples).
constexpr float minimumPeakHeight = 0.5f;
constexpr double peakThresholdFactor = 0.93;
constexpr float lowestReportedFrequency = 42.0f;
}

PitchDetector::PitchDetector()
    : nsdf ((size_t) bufferSize, 0.0f)
{
    // A non-positive lag separates neighbouring key maxima, so half the lags is room enough and
    // push_back never reallocates.
    keyMaxima.reserve ((size_t) bufferSize / 2);
    periodEstimates.reserve ((size_t) bufferSize / 2);
    amplitudeEstimates.reserve ((size_t) bufferSize / 2);
}

// Both sums run over the same n - lag pairs, so values stay within -1 to 1 (bar rounding) however
// short the overlap gets.
void PitchDetector::computeNormalisedSquareDifference (const float* x)
{
    constexpr int n = bufferSize;

    for (int lag = 0; lag < n; ++lag)
    {
        double correlation = 0.0, energy = 0.0;

        for (int j = 0; j < n - lag; ++j)
        {
            const double a = x[j], b = x[j + lag];
            correlation += a * b;
            energy += a * a + b * b;
        }

        // Silence gives no positive region and so no pitch.
        const double value = energy > 0.0 ? 2.0 * correlation / energy : 0.0;
        nsdf[(size_t) lag] = (float) value;
    }
}

void PitchDetector::findKeyMaxima()
{
    constexpr int n = bufferSize;
    int pos = 0;
    int currentMax = 0;

    // Skip the positive lobe around lag 0, then the first non-positive stretch.
    while (pos < (n - 1) / 3 && nsdf[(size_t) pos] > 0.0f)
        ++pos;
    while (pos < n - 1 && nsdf[(size_t) pos] <= 0.0f)
        ++pos;
    // The loop below reads pos - 1.
    if (pos == 0)
        pos = 1;

    while (pos < n - 1)
    {
        const float v = nsdf[(size_t) pos];

        // Strict on the left only, so a flat top counts once, at its first lag.
        if (v > nsdf[(size_t) pos - 1] && v >= nsdf[(size_t) pos + 1])
            if (currentMax == 0 || v > nsdf[(size_t) currentMax])
                currentMax = pos;

        ++pos;

        if (pos < n - 1 && nsdf[(size_t) pos] <= 0.0f)
        {
            if (currentMax > 0)
            {
                keyMaxima.push_back (currentMax);
                currentMax = 0;
            }

            while (pos < n - 1 && nsdf[(size_t) pos] <= 0.0f)
                ++pos;
        }
    }

    // The last region may still be positive where the lags run out; its peak counts too.
    if (currentMax > 0)
        keyMaxima.push_back (currentMax);
}

float PitchDetector::detectPitch (const float* samples)
{
    keyMaxima.clear();
    periodEstimates.clear();
    amplitudeEstimates.clear();

    if (samples == nullptr)
        return -1.0f;

    // A block from a misbehaving host (NaN or infinity) carries no pitch.
    for (int i = 0; i < bufferSize; ++i)
        if (! std::isfinite (samples[i]))
            return -1.0f;

    computeNormalisedSquareDifference (samples);
    findKeyMaxima();

    float highest = std::numeric_limits<float>::lowest();

    for (const int t : keyMaxima)
    {
        const float b = nsdf[(size_t) t];
        highest = std::max (highest, b);

        if (! (b > minimumPeakHeight) || t < 1 || t + 1 >= bufferSize)
            continue;

        const float a = nsdf[(size_t) t - 1];
        const float c = nsdf[(size_t) t + 1];
        // Parabola through three neighbours: a = 0.8, b = c = 0.9 at t = 100 give d = -0.1, so the
        // peak lies at lag 100.5 with height 0.9125.
        const float d = a + c - 2.0f * b;

        if (d != 0.0f)
        {
            turningPointY = b - (a - c) * (a - c) / (8.0f * d);
            turningPointX = (float) t + (a - c) / (2.0f * d);
        }
        else
        {
            turningPointY = b;
            turningPointX = (float) t;
        }

        periodEstimates.push_back (turningPointX);
        amplitudeEstimates.push_back (turningPointY);
        highest = std::max (highest, turningPointY);
    }

    if (periodEstimates.empty())
        return -1.0f;

    // With peaks of 0.92 at lag 100 and 0.98 at lag 200 the threshold is about 0.911, so lag 100
    // wins: 441 Hz at a rate of 44100, not 220.5.
    const auto threshold = (float) ((double) highest * peakThresholdFactor);
    size_t chosen = 0;

    for (size_t i = 0; i < amplitudeEstimates.size(); ++i)
    {
        if (amplitudeEstimates[i] >= threshold)
        {
            chosen = i;
            break;
        }
    }

    const float period = periodEstimates[chosen];
    const float frequency = period > 0.0f ? sampleRate.load (std::memory_order_relaxed) / period : -1.0f;
    return frequency > lowestReportedFrequency ? frequency : -1.0f;
}
}
