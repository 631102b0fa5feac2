#include "framework/dsp/utilities/PitchShiftProcessor.h"
#include "framework/dsp/NimbralVectorKernel.h"
#include "framework/dsp/NimbralVectorPolar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nimbral
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** Whether every sample of x[0 .. count) is finite and below 2^64 in magnitude: the exponent
    bits of a float below that stay below 127 + 64 (all set are infinities and NaN). */
bool allWithinRange (const float* x, int count) noexcept
{
    constexpr std::uint32_t exponent = 0x7f800000u, limit = (127u + 64u) << 23;
    std::uint32_t outside = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        __builtin_memcpy (&bits, x + i, sizeof (bits));
        outside |= (bits & exponent) >= limit;
    }
    return outside == 0;
}

/** The principal value of a phase, in [-pi, pi). It must be the principal value: an
    advance off by 2 pi is still off by pi after halving, which flips the octave-down
    voice's bins from frame to frame. */
inline double wrapPhase (double x) noexcept
{
    return x - twoPi * std::floor ((x + pi) / twoPi);
}

// The phase step runs in three passes over a channel's bins [0, count) (count a multiple of
// 8), each a short chain of arithmetic, so that the processor overlaps many bins at a time.

/** phase[k] = the argument of re[k] + i im[k]. */
NIMBRAL_VECTOR_KERNEL
void pitchShiftMeasurePhases (const float* __restrict re, const float* __restrict im, float* __restrict phase,
                              int count) noexcept
{
    using namespace nimbral::polar;
    for (int k = 0; k < count; k += 8)
    {
        Floats x, y, a;
        __builtin_memcpy (&x, re + k, sizeof (x));
        __builtin_memcpy (&y, im + k, sizeof (y));
        polar::atan2 (y, x, a);
        __builtin_memcpy (phase + k, &a, sizeof (a));
    }
}

/** Each bin's advance since the last frame to its principal value, the synthesis phase moved on
    by pitchFactor times it, and the rotation from the bin's phase to its synthesis phase. A bin
    whose advance lies within 1e-5 rad of +-pi (some ten times what the errors of two measured
    phases add up to), where it could fall on the other side, keeps its synthesis phase and is
    listed in nearBoundary for the caller to decide in double; returns how many. */
NIMBRAL_VECTOR_KERNEL
int pitchShiftAdvancePhases (const float* __restrict phase, float* __restrict lastPhase, double* __restrict synthesisPhase,
                             double* __restrict rotation, const double* __restrict expectedAdvance,
                             const double* __restrict shiftedExpectedAdvance, double pitchFactor, int count,
                             int* __restrict nearBoundary) noexcept
{
    using namespace nimbral::polar;
    const Longs magnitudeBits = Longs {} + 0x7fffffffffffffffLL;
    const double boundary = pi - 1.0e-5;
    int numNear = 0;

    for (int k = 0; k < count; k += 8)
    {
        Floats now, last;
        __builtin_memcpy (&now, phase + k, sizeof (now));
        __builtin_memcpy (&last, lastPhase + k, sizeof (last));
        __builtin_memcpy (lastPhase + k, &now, sizeof (now));
        Doubles nows[2], lasts[2];
        widen (now, nows[0], nows[1]);
        widen (last, lasts[0], lasts[1]);

        for (int h = 0; h < 2; ++h)
        {
            const int b = k + 4 * h;
            Doubles expected, shifted, synthesis;
            __builtin_memcpy (&expected, expectedAdvance + b, sizeof (expected));
            __builtin_memcpy (&shifted, shiftedExpectedAdvance + b, sizeof (shifted));
            __builtin_memcpy (&synthesis, synthesisPhase + b, sizeof (synthesis));

            Doubles advance = nows[h] - lasts[h] - expected;
            polar::wrapPhase (advance);
            const Longs near = (Doubles) ((Longs) advance & magnitudeBits) > boundary;

            Doubles next = synthesis + (advance * pitchFactor + shifted);
            polar::wrapPhase (next);
            next = near ? synthesis : next;
            const Doubles turn = next - nows[h];
            __builtin_memcpy (synthesisPhase + b, &next, sizeof (next));
            __builtin_memcpy (rotation + b, &turn, sizeof (turn));

            if ((near[0] | near[1] | near[2] | near[3]) != 0)
                for (int j = 0; j < 4; ++j)
                    if (near[j] != 0)
                        nearBoundary[numNear++] = b + j;
        }
    }

    return numNear;
}

/** Each bin rotated by its rotation, so that its magnitude is kept without being computed; the
    bins as they came in become the last bins. */
NIMBRAL_VECTOR_KERNEL
void pitchShiftRotateBins (float* __restrict re, float* __restrict im, float* __restrict lastRe, float* __restrict lastIm,
                           const double* __restrict rotation, int count) noexcept
{
    using namespace nimbral::polar;
    for (int k = 0; k < count; k += 8)
    {
        Doubles low, high;
        __builtin_memcpy (&low, rotation + k, sizeof (low));
        __builtin_memcpy (&high, rotation + k + 4, sizeof (high));
        Floats c, s, x, y;
        polar::cosSin (low, high, c, s);
        __builtin_memcpy (&x, re + k, sizeof (x));
        __builtin_memcpy (&y, im + k, sizeof (y));
        __builtin_memcpy (lastRe + k, &x, sizeof (x));
        __builtin_memcpy (lastIm + k, &y, sizeof (y));

        const Floats outRe = x * c - y * s;
        const Floats outIm = x * s + y * c;
        __builtin_memcpy (re + k, &outRe, sizeof (outRe));
        __builtin_memcpy (im + k, &outIm, sizeof (outIm));
    }
}

/** The exact octave down's resampling and fold, from the inverse transform of the even bins
    alone. The linear interpolator at half speed from its reset state stretches the N samples
    of the whole vocoder's (scaled) inverse transform to s[2j] = in[j - 1] and s[2j + 1] =
    in[j] / 2 + in[j - 1] / 2 (in[-1] = 0); the fold adds s[N + i] to s[i] (s[N] is left out)
    under the window, so every sample but the second takes only sums a[j] = in[j] +
    in[N / 2 + j]: the unscaled inverse transform of the even bins over N / 2 points, t, times
    2 / N. The second sample, s[1] + s[N + 1] = (a[0] + in[N / 2 - 1]) / 2, takes a[N / 2 - 1]
    for in[N / 2 - 1]. `window`: the synthesis window times 2 / N at even samples and 1 / N at
    odd ones; t: N / 2 samples. */
NIMBRAL_VECTOR_KERNEL
void pitchShiftOctaveDownFold (float* __restrict frame, const float* __restrict t, const float* __restrict window,
                               int n) noexcept
{
    const int half = n / 2;
    frame[0] = 0.0f * window[0];
    frame[1] = (t[0] + t[half - 1]) * window[1];

    for (int j = 1; j < half; ++j)
    {
        frame[2 * j] = t[j - 1] * window[2 * j];
        frame[2 * j + 1] = (t[j] + t[j - 1]) * window[2 * j + 1];
    }
}

/** The octave up's resampling and fold. The linear interpolator at double speed from its reset
    state squeezes the N samples to s[0] = 0 and s[i] = in[2i - 1]; the fold lays s down twice
    under the short window, then the frame's window. `in`: the unscaled inverse transform, the
    short window taking its 1 / N. */
NIMBRAL_VECTOR_KERNEL
void pitchShiftOctaveUpFold (float* __restrict frame, const float* __restrict in, const float* __restrict shortWindow,
                             const float* __restrict window, int n) noexcept
{
    const int half = n / 2;
    frame[0] = 0.0f * window[0];
    frame[half] = 0.0f * window[half];

    for (int i = 1; i < half; ++i)
    {
        const float s = in[2 * i - 1] * shortWindow[i];
        frame[i] = s * window[i];
        frame[half + i] = s * window[half + i];
    }
}
}

PhaseVocoderPitchShifter::PhaseVocoderPitchShifter (int fftOrder, double factor, int synthesisWindowLength,
                                                    bool evenBinsOnly)
    : OverlappingFFTProcessor (fftOrder),
      pitchFactor (factor),
      synthesisWindow (makeNormalisedHann (synthesisWindowLength)),
      expectedAdvancePerBin (twoPi * (double) hopSize / (double) frameSize),
      binStep (evenBinsOnly ? 2 : 1)
{
    jassert (factor > 0.0);
    jassert (! evenBinsOnly || (factor == 0.5 && (int) synthesisWindow.size() == frameSize));

    if (evenBinsOnly)
    {
        evenBinsFft = std::make_unique<SplitRealFft> (frameSize / 2);
        evenBinsWindow = synthesisWindow;
        for (int i = 0; i < frameSize; ++i)
            evenBinsWindow[(size_t) i] *= (i % 2 == 0 ? 2.0f : 1.0f) / (float) frameSize;   // exact
    }
}

void PhaseVocoderPitchShifter::keepEvenBins() noexcept
{
    // In place: bin 2j moves down to j, never over a bin still to move.
    auto* re = binsRe.data();
    auto* im = binsIm.data();
    for (int j = 1; j < numBins; ++j)
    {
        re[j] = re[2 * j];
        im[j] = im[2 * j];
    }
}

bool PhaseVocoderPitchShifter::resampleAndFold (float*, const float*) noexcept
{
    return false;
}

std::vector<float> PhaseVocoderPitchShifter::makeNormalisedHann (int length)
{
    std::vector<float> w ((size_t) juce::jmax (1, length));
    juce::dsp::WindowingFunction<float>::fillWindowingTables (w.data(), w.size(),
                                                              juce::dsp::WindowingFunction<float>::hann, true);
    return w;
}

void PhaseVocoderPitchShifter::prepare (const juce::dsp::ProcessSpec& spec)
{
    const int channels = (int) spec.numChannels;
    OverlappingFFTProcessor::prepare ((int) spec.maximumBlockSize, channels, channels);

    stateChannels = juce::jmax (1, channels);
    numBins = frameSize / 2 / binStep + 1;
    const auto bins = (size_t) numBins * (size_t) stateChannels;
    lastPhase.assign (bins, 0.0f);
    lastRe.assign (bins, 0.0f);
    lastIm.assign (bins, 0.0f);
    synthesisPhase.assign (bins, 0.0);
    binsInDouble.assign ((size_t) numBins, 0);
    phase.assign ((size_t) numBins, 0.0f);
    rotation.assign ((size_t) numBins, 0.0);

    expectedAdvance.resize ((size_t) numBins);
    shiftedExpectedAdvance.resize ((size_t) numBins);
    silentTurn.resize ((size_t) numBins);
    for (int k = 0; k < numBins; ++k)
    {
        const double expected = expectedAdvancePerBin * (double) (binStep * k);
        expectedAdvance[(size_t) k] = wrapPhase (expected);
        shiftedExpectedAdvance[(size_t) k] = wrapPhase (expected * pitchFactor);

        // A frame of silence measures every phase as 0: the advance is minus the expected
        // one, taken in double as shiftPhases takes it near +-pi and for the last bin.
        const double advance = wrapPhase (-expectedAdvance[(size_t) k]);
        const bool inDouble = k == numBins - 1 || std::abs (advance) > pi - 1.0e-5;
        silentTurn[(size_t) k] = inDouble ? (wrapPhase (-expected) + expected) * pitchFactor
                                          : advance * pitchFactor + shiftedExpectedAdvance[(size_t) k];
    }

    const int stretchedLength = juce::jmax (frameSize, (int) ((double) frameSize / pitchFactor));
    workFrame.setSize (stateChannels, frameSize);
    stretchedFrame.setSize (stateChannels, stretchedLength);
    resetState();
}

void PhaseVocoderPitchShifter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    OverlappingFFTProcessor::process (block, block);
}

void PhaseVocoderPitchShifter::reset() noexcept
{
    resetFrames();
    resetState();
}

void PhaseVocoderPitchShifter::resetState() noexcept
{
    skippedFrames = 0;
    silentSinceQuietTail = false;
    for (int ch = 0; ch < stateChannels; ++ch)
        clearPhaseHistory (ch);
    workFrame.clear();
    stretchedFrame.clear();
}

void PhaseVocoderPitchShifter::clearPhaseHistory (int channel) noexcept
{
    const auto first = (std::ptrdiff_t) channel * numBins;
    for (auto* state : { &lastPhase, &lastRe, &lastIm })
        std::fill (state->begin() + first, state->begin() + first + numBins, 0.0f);
    std::fill (synthesisPhase.begin() + first, synthesisPhase.begin() + first + numBins, 0.0);
}

void PhaseVocoderPitchShifter::shiftPhases (int channel) noexcept
{
    // A real frame: bins 0 to N/2 carry everything; the inverse transform rebuilds the rest.
    // The last bin, N/2 (N / 4 where only the even bins are kept), is worked out in double on its own.
    const int half = numBins - 1;
    jassert (half % 8 == 0);
    const auto state = (size_t) channel * (size_t) numBins;
    auto* re = binsRe.data();
    auto* im = binsIm.data();

    pitchShiftMeasurePhases (re, im, phase.data(), half);
    const int numNear = pitchShiftAdvancePhases (phase.data(), lastPhase.data() + state, synthesisPhase.data() + state,
                                                 rotation.data(), expectedAdvance.data(), shiftedExpectedAdvance.data(),
                                                 pitchFactor, half, binsInDouble.data());
    for (int i = 0; i < numNear; ++i)
    {
        const int k = binsInDouble[(size_t) i];
        rotation[(size_t) k] = advanceInDouble (channel, k) - (double) phase[(size_t) k];
    }
    pitchShiftRotateBins (re, im, lastRe.data() + state, lastIm.data() + state, rotation.data(), half);

    const double x = re[half], y = im[half];
    const double synthesis = advanceInDouble (channel, half);
    lastRe[state + (size_t) half] = (float) x;
    lastIm[state + (size_t) half] = (float) y;
    const double magnitude = std::sqrt (x * x + y * y);
    re[half] = (float) (magnitude * std::cos (synthesis));
    im[half] = (float) (magnitude * std::sin (synthesis));
}

double PhaseVocoderPitchShifter::advanceInDouble (int channel, int k) noexcept
{
    // Both phases measured in double from the bins: which side of +-pi the advance falls on is
    // decided as precisely as double allows.
    const auto index = (size_t) channel * (size_t) numBins + (size_t) k;
    const double phaseNow = std::atan2 ((double) binsIm[(size_t) k], (double) binsRe[(size_t) k]);
    const double last = std::atan2 ((double) lastIm[index], (double) lastRe[index]);
    const double expected = expectedAdvancePerBin * (double) (binStep * k);

    const double advance = wrapPhase (phaseNow - last - expected) + expected;
    return synthesisPhase[index] = wrapPhase (advance * pitchFactor + synthesisPhase[index]);
}

void PhaseVocoderPitchShifter::clearedAfterQuietTail() noexcept
{
    resetState();
    silentSinceQuietTail = true;
}

void PhaseVocoderPitchShifter::skippedSilentFrames (std::int64_t numFrames) noexcept
{
    skippedFrames += numFrames;
}

void PhaseVocoderPitchShifter::turnBySkippedFrames() noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        const double turn = wrapPhase ((double) skippedFrames * silentTurn[(size_t) k]);
        for (int ch = 0; ch < stateChannels; ++ch)
        {
            auto& synthesis = synthesisPhase[(size_t) ch * (size_t) numBins + (size_t) k];
            synthesis = wrapPhase (synthesis + turn);
        }
    }
    skippedFrames = 0;
}

void PhaseVocoderPitchShifter::processFrame (int numChannels) noexcept
{
    const int channels = juce::jmin (numChannels, stateChannels, frameBuffer.getNumChannels());

    // A frame of exact zeros after a quiet tail's clear shifts to zeros and would turn each
    // bin by its silent turn (in the kernel's rounding): counted as skipped instead, it turns
    // them as a sleep through it does.
    if (silentSinceQuietTail)
    {
        bool silent = true;
        for (int ch = 0; ch < channels && silent; ++ch)
        {
            const auto* frame = frameBuffer.getReadPointer (ch);
            silent = std::all_of (frame, frame + frameSize, [] (float x) { return x == 0.0f; });
        }
        if (silent)
        {
            ++skippedFrames;
            return;
        }
        silentSinceQuietTail = false;
    }

    if (skippedFrames != 0)
        turnBySkippedFrames();

    const int numStretched = juce::jmin (stretchedFrame.getNumSamples(), (int) ((double) frameSize / pitchFactor));

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* frame = frameBuffer.getWritePointer (ch);
        auto* work = workFrame.getWritePointer (ch);

        // A non-finite sample would make every phase its frame meets NaN for good, and
        // samples of 2^64 and more (far beyond any signal) can overflow the transforms to
        // infinities: such a frame plays as silence, and the channel's phases start again
        // from the next frame within range.
        if (! allWithinRange (frame, frameSize))
        {
            juce::FloatVectorOperations::clear (frame, frameSize);
            clearPhaseHistory (ch);
            continue;
        }

        fft.forward (frame, binsRe.data(), binsIm.data());

        if (evenBinsFft != nullptr)
        {
            keepEvenBins();
            shiftPhases (ch);
            evenBinsFft->inverse (binsRe.data(), binsIm.data(), work);
            pitchShiftOctaveDownFold (frame, work, evenBinsWindow.data(), frameSize);
            continue;
        }

        shiftPhases (ch);
        fft.inverse (binsRe.data(), binsIm.data(), work);
        if (resampleAndFold (frame, work))
            continue;

        juce::FloatVectorOperations::multiply (work, 1.0f / (float) frameSize, frameSize);   // the inverse is unscaled

        auto* stretched = stretchedFrame.getWritePointer (ch);
        interpolator.reset();
        interpolator.process (pitchFactor, work, stretched, numStretched, frameSize, 0);
        juce::FloatVectorOperations::clear (frame, frameSize);
        foldStretchedFrame (frame, stretched, numStretched);
    }
}

template <int FFTOrder>
void PitchShiftProcessor1<FFTOrder>::foldStretchedFrame (float* frame, const float* stretched, int numStretched) noexcept
{
    // Stretched sample i lands at i for i < N and the second half wraps around from 1:
    // sample N + j adds to position j. Sample N itself is dropped: the frame holds N samples.
    // A factor below 0.5 stretches past 2N: what lies beyond has nowhere to go.
    const int n = frameSize;
    for (int i = 0; i < juce::jmin (numStretched, 2 * n); ++i)
        if (i != n)
            frame[i < n ? i : i - n] += stretched[i];

    juce::FloatVectorOperations::multiply (frame, synthesisWindow.data(), juce::jmin (n, (int) synthesisWindow.size()));
}

template class PitchShiftProcessor1<11>;
template class PitchShiftProcessor1<12>;

PitchShiftProcessor2::PitchShiftProcessor2 (double factor)
    : PhaseVocoderPitchShifter (9, factor, 512),
      shortWindow (makeNormalisedHann ((int) (512.0 / factor))),
      scaledShortWindow (shortWindow)
{
    // 1 / N is a power of two: the scale moves into the window without changing a bit.
    juce::FloatVectorOperations::multiply (scaledShortWindow.data(), 1.0f / (float) frameSize, (int) scaledShortWindow.size());
}

void PitchShiftProcessor2::foldStretchedFrame (float* frame, const float* stretched, int numStretched) noexcept
{
    const int n = frameSize;
    const int r = juce::jmin (numStretched, (int) shortWindow.size());

    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < r && copy * r + i < n; ++i)
            frame[copy * r + i] += stretched[i] * shortWindow[(size_t) i];

    juce::FloatVectorOperations::multiply (frame, synthesisWindow.data(), juce::jmin (n, (int) synthesisWindow.size()));
}

bool PitchShiftProcessor2::resampleAndFold (float* frame, const float* work) noexcept
{
    if (pitchFactor != 2.0)
        return false;

    pitchShiftOctaveUpFold (frame, work, scaledShortWindow.data(), synthesisWindow.data(), frameSize);
    return true;
}
}
