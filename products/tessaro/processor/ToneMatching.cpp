/*
 * Gathers played audio into a held spectrum and turns the ratio between target tones and that
 * spectrum into filters and display curves. Full buffers pass from the audio thread to the message
 * thread through one frame guarded by an atomic flag, and each frame read is folded into the held
 * spectrum. Finishing a capture smooths that spectrum in place and then designs every target from
 * it, so frames must be gathered, or a stored spectrum restored, beforehand. Each design shares
 * one working array per target and amount, which holds levels first and filter samples after the
 * inverse transform.
 */
#include "products/tessaro/processor/ToneMatching.h"

namespace tessaro
{
namespace
{
/** A captured value this small (or not finite, from a damaged state) counts as no signal:
    dividing by it would turn the design into infinities. */
bool isSignal (float value) noexcept
{
    return std::isfinite (value) && std::abs (value) > 1.0e-30f;
}
}

ToneMatching::ToneMatching()
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (toneMatchCaptureWindow.data(), (size_t) captureLength,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
    toneMatchTargetWindow.fill (1.0f);
    buildToneMatchCurveBins();
    updateToneMatchCurveFrequencies (44100.0);

    for (auto& target : toneMatchCurves)
        for (auto& curve : target)
            curve.fill (1.0f);
    toneMatchTargetCurve.fill (1.0f);
}

void ToneMatching::buildToneMatchCurveBins() noexcept
{
    // Points, first centre, centre step, half width.
    struct Run { int points, firstCentre, step, halfWidth; };
    // The runs add up to 200 points and widen towards the top: centres go 0..87, 88..118,
    // 120..196, 200..398, 400..590 and 600..1020. From the second run on, a half width of half the
    // step makes neighbours within a run share their edge value.
    constexpr Run runs[] = { { 88, 0, 1, 0 }, { 16, 88, 2, 1 }, { 20, 120, 4, 2 },
                             { 34, 200, 6, 3 }, { 20, 400, 10, 5 }, { 22, 600, 20, 10 } };
    size_t point = 0;
    for (const auto& run : runs)
        for (int i = 0; i < run.points; ++i, ++point)
        {
            toneMatchCurveCentre[point] = run.firstCentre + i * run.step;
            toneMatchCurveHalfWidth[point] = run.halfWidth;
        }
    jassert (point == (size_t) numPoints);
}

void ToneMatching::updateToneMatchCurveFrequencies (double sampleRate) noexcept
{
    for (size_t i = 0; i < (size_t) numPoints; ++i)
    {
        // At 44100 Hz, centre 1 gives about 21.5 Hz and a position near 0.011, and centre 1020
        // about 21964 Hz and 1.01. Centre 0 is 0 Hz, whose logarithm would be minus infinity, so
        // it is placed at 0.
        const double f = toneMatchCurveCentre[i] * sampleRate / 2048.0;
        toneMatchCurveX[i] = f > 0.01 ? (float) (std::log2 (f / 20.0) * 0.1) : 0.0f;
    }
}

//==============================================================================
void ToneMatching::capture (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // The test comes before the write, so a full buffer is handed over only when the next
        // sample arrives, and the index never passes the end.
        if (toneMatchCaptureCount == captureLength)
        {
            if (! toneMatchFrameReady.load (std::memory_order_acquire))
            {
                std::copy (toneMatchCaptureBuffer.begin(), toneMatchCaptureBuffer.end(), toneMatchFrame.begin());
                std::fill (toneMatchFrame.begin() + captureLength, toneMatchFrame.end(), 0.0f);
                // The release store comes after the copy and the zero fill, so a reader that sees
                // the flag set also sees the whole frame.
                toneMatchFrameReady.store (true, std::memory_order_release);
            }
            toneMatchCaptureCount = 0;
        }
        toneMatchCaptureBuffer[(size_t) toneMatchCaptureCount++] = samples[i];
    }
}

//==============================================================================
void ToneMatching::accumulateToneMatchFrame() noexcept
{
    if (! toneMatchFrameReady.load (std::memory_order_acquire))
        return;

    // The transform works in place, so it runs on a copy. The ready flag stays set here, and
    // capture drops full buffers until it is cleared.
    toneMatchWork = toneMatchFrame;
    for (size_t i = 0; i < (size_t) captureLength; ++i)
        toneMatchWork[i] *= toneMatchCaptureWindow[i];
    toneMatchForwardFft.performRealOnlyForwardTransform (toneMatchWork.data(), false);

    for (size_t k = 0; k < (size_t) designedValues; ++k)
    {
        // The comparison is signed: from a cleared spectrum, negative values are never taken and
        // the held values stay at or above zero. A held value that nothing exceeds halves in about
        // 346 frames.
        if (toneMatchWork[k] > toneMatchSignalSpectrum[k])
            toneMatchSignalSpectrum[k] = toneMatchWork[k];
        else
            toneMatchSignalSpectrum[k] *= 0.998f;
    }
}

void ToneMatching::resetToneMatchSignalSpectrum() noexcept
{
    // Finished filters, curves and the per-target ready flags stay as they are.
    toneMatchResultReady = false;
    toneMatchSignalSpectrum.fill (0.0f);
    toneMatchWork.fill (0.0f);
}

void ToneMatching::storeToneMatchSignalSpectrum()
{
    toneMatchSignalStore.setSize (1, spectrumLength);
    toneMatchSignalStore.copyFrom (0, 0, toneMatchSignalSpectrum.data(), spectrumLength);
}

void ToneMatching::restoreToneMatchSignalSpectrum() noexcept
{
    if (toneMatchSignalStore.getNumChannels() < 1 || toneMatchSignalStore.getNumSamples() < 1)
        return;

    const int n = juce::jmin (spectrumLength, toneMatchSignalStore.getNumSamples());
    const auto* stored = toneMatchSignalStore.getReadPointer (0);
    for (int i = 0; i < n; ++i)
        toneMatchSignalSpectrum[(size_t) i] = std::isfinite (stored[i]) ? stored[i] : 0.0f;
}

// One-pole smoothing from low to high index, moving a quarter of the way each step from a start of
// 0: input 1, 1, 1 becomes 0.25, 0.4375, 0.578. With absolute set, signs are dropped first.
void ToneMatching::smooth (float* values, int count, bool absolute) noexcept
{
    float s = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float v = absolute ? std::abs (values[i]) : values[i];
        s += (v - s) * 0.25f;
        values[i] = s;
    }
}

void ToneMatching::finishToneMatchCapture (const std::array<Spectrum, numTargets>& targetSpectra)
{
    // This changes the held spectrum itself, so a second call without a reset smooths it again.
    toneMatchSignalSpectrum[0] = 0.0f;
    smooth (toneMatchSignalSpectrum.data(), designedValues, true);

    for (int target = 0; target < numTargets; ++target)
        computeToneMatchFilters (target, targetSpectra[(size_t) target]);
}

void ToneMatching::analyseTargetSpectrum (Spectrum& targetSpectrum) noexcept
{
    for (size_t i = 0; i < (size_t) captureLength; ++i)
        targetSpectrum[i] *= toneMatchTargetWindow[i];
    toneMatchForwardFft.performRealOnlyForwardTransform (targetSpectrum.data(), false);
}

void ToneMatching::computeToneMatchFilters (int target, const Spectrum& targetSpectrum)
{
    if (! juce::isPositiveAndBelow (target, numTargets))
        return;

    const auto& c = toneMatchSignalSpectrum;
    std::array<float, numPoints> level {};

    for (int h = 0; h < numAmounts; ++h)
    {
        // Steps 0..9 become amounts 0.1 to 1.0.
        const float t = (float) (h + 1) / 10.0f;
        auto& x = toneMatchDesign[(size_t) target][(size_t) h];

        x = targetSpectrum;
        smooth (x.data(), designedValues, true);

        for (size_t k = 1; k < (size_t) filterLength; ++k)
            if (isSignal (c[k]))
                x[k] /= std::abs (c[k]);

        // The ratio at value 204 is the pivot the amount scales around. It is saved first because
        // the loop turns x[204] itself into 0. Smoothing aside, a ratio of 3 with pivot 2 and
        // amount 0.5 becomes (3 - 2) * 0.5 + 2 = 2.5.
        const float u = x[204];
        for (size_t k = 1; k < (size_t) filterLength; ++k)
            if (isSignal (c[k]))
                x[k] -= u;

        smooth (x.data(), designedValues, false);

        for (size_t k = 1; k < (size_t) filterLength; ++k)
            x[k] *= t;

        // The same test as in the subtraction, on an unchanged spectrum, so the pivot returns only
        // where it was taken out.
        for (size_t k = 1; k < (size_t) filterLength; ++k)
            if (isSignal (c[k]))
                x[k] += u;

        x[0] = 0.0f;

        // Display curve: the mean level of each point's values, scaled so that points 4..149
        // span (t + 0.2) around 0.4 - 0.6 t.
        for (size_t i = 0; i < (size_t) numPoints; ++i)
        {
            const int w = toneMatchCurveHalfWidth[i];
            // Averages start 10 values above the point's lower edge and stop before value 1023.
            // The last point, centre 1020 and half width 10, starts at 1020 and is cut from 21
            // values to 3.
            const int start = juce::jmin (juce::jmax (toneMatchCurveCentre[i] - w, 0), 1021) + 10;
            int count = 2 * w + 1;
            if (start + count > 1023)
                count = juce::jmax (1, 1023 - start);

            double sum = 0.0;
            for (int k = start; k < start + count; ++k)
                sum += x[(size_t) k];
            const double mean = sum / count;
            // Subtracting the pivot can leave a mean at or below zero, which has no logarithm, so
            // it takes the -100 dB floor.
            level[i] = mean > 0.0 && std::isfinite (mean) ? (float) juce::jmax (-100.0, 20.0 * std::log10 (mean)) : -100.0f;
        }

        float lo = level[4], hi = level[4];
        for (size_t i = 4; i <= 149; ++i)
        {
            lo = juce::jmin (lo, level[i]);
            hi = juce::jmax (hi, level[i]);
        }
        // A flat design (hi = lo) draws as a flat line at its offset.
        const float span = hi > lo ? (t + 0.2f) / (hi - lo) : 0.0f;
        // At amount 0.5 the lowest of points 4..149 lands on 0.1 and the highest on 0.8; points
        // outside that range can go beyond both.
        auto& curve = toneMatchCurves[(size_t) target][(size_t) h];
        for (size_t i = 0; i < (size_t) numPoints; ++i)
            curve[i] = (level[i] - lo) * span + (0.4f - 0.6f * t);

        // Overwrites the levels with time samples, so the curve has to be drawn before this.
        toneMatchInverseFft.performRealOnlyInverseTransform (x.data());

        // Normalised to its largest value. A design with no positive value (or a damaged
        // one) is normalised by its largest magnitude instead, and one without any finite,
        // non-zero value becomes a unit impulse, so the filter never carries infinities.
        float largest = 0.0f, largestMagnitude = 0.0f;
        // Tracked separately because a NaN loses every jmax comparison and would leave the maxima
        // looking normal.
        bool finite = true;
        for (size_t k = 0; k < (size_t) designedValues; ++k)
        {
            finite = finite && std::isfinite (x[k]);
            largest = juce::jmax (largest, x[k]);
            largestMagnitude = juce::jmax (largestMagnitude, std::abs (x[k]));
        }

        const float divisor = largest > 0.0f ? largest : largestMagnitude;
        if (finite && divisor > 0.0f && std::isfinite (divisor))
        {
            for (size_t k = 0; k < (size_t) designedValues; ++k)
                x[k] /= divisor;
        }
        else
        {
            std::fill (x.begin(), x.begin() + designedValues, 0.0f);
            x[0] = 1.0f;
        }

        auto& filter = toneMatchFilters[(size_t) target][(size_t) h];
        // Later designs reuse the buffer, so a pointer from getFilter sees its contents change.
        if (filter.getNumChannels() != 1 || filter.getNumSamples() != filterLength)
            filter.setSize (1, filterLength);
        filter.copyFrom (0, 0, x.data(), filterLength);
    }

    toneMatchTargetReady[(size_t) target] = true;
    // Target 2 is the last one finishToneMatchCapture designs, so these flags rise once the other
    // two are done.
    if (target == 2)
    {
        toneMatchDone = true;
        toneMatchResultReady = true;
    }
}

const juce::AudioBuffer<float>* ToneMatching::getFilter (int target, int amount) const noexcept
{
    if (! juce::isPositiveAndBelow (target, numTargets) || amount < 1 || amount > numAmounts)
        return nullptr;

    const auto& filter = toneMatchFilters[(size_t) target][(size_t) (amount - 1)];
    // A default-constructed buffer has no samples, which is how an undesigned filter is
    // recognised.
    return filter.getNumSamples() > 1 ? &filter : nullptr;
}
}
