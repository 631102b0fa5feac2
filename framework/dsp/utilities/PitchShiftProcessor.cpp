#include "framework/dsp/utilities/PitchShiftProcessor.h"

#include <cmath>

namespace nimbral
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** The principal value of a phase, in [-pi, pi). It must be the principal value: an
    advance off by 2 pi is still off by pi after halving, which flips the octave-down
    voice's bins from frame to frame. */
inline double wrapPhase (double x) noexcept
{
    return x - twoPi * std::floor ((x + pi) / twoPi);
}
}

PhaseVocoderPitchShifter::PhaseVocoderPitchShifter (int fftOrder, double factor, int synthesisWindowLength)
    : OverlappingFFTProcessor (fftOrder),
      pitchFactor (factor),
      synthesisWindow (makeNormalisedHann (synthesisWindowLength))
{
    jassert (factor > 0.0);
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
    const auto bins = (size_t) (frameSize / 2 + 1) * (size_t) stateChannels;
    lastPhase.assign (bins, 0.0);
    trueAdvance.assign (bins, 0.0);
    synthesisPhase.assign (bins, 0.0);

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
    std::fill (lastPhase.begin(), lastPhase.end(), 0.0);
    std::fill (trueAdvance.begin(), trueAdvance.end(), 0.0);
    std::fill (synthesisPhase.begin(), synthesisPhase.end(), 0.0);
    workFrame.clear();
    stretchedFrame.clear();
}

void PhaseVocoderPitchShifter::shiftPhases (int channel) noexcept
{
    // A real frame: bins 0 to N/2 carry everything; the inverse transform rebuilds the rest.
    auto* re = binsRe.data();
    auto* im = binsIm.data();
    const int numBins = frameSize / 2 + 1;
    const double expectedPerBin = twoPi * (double) hopSize / (double) frameSize;

    for (int k = 0; k < numBins; ++k)
    {
        const auto index = (size_t) k * (size_t) stateChannels + (size_t) channel;
        const double x = re[k], y = im[k];
        const double magnitude = std::sqrt (x * x + y * y);
        const double phase = std::atan2 (y, x);
        const double expected = expectedPerBin * (double) k;

        const double advance = wrapPhase (phase - lastPhase[index] - expected) + expected;
        lastPhase[index] = phase;
        trueAdvance[index] = advance;
        synthesisPhase[index] = wrapPhase (advance * pitchFactor + synthesisPhase[index]);

        re[k] = (float) (magnitude * std::cos (synthesisPhase[index]));
        im[k] = (float) (magnitude * std::sin (synthesisPhase[index]));
    }
}

void PhaseVocoderPitchShifter::processFrame (int numChannels) noexcept
{
    const int channels = juce::jmin (numChannels, stateChannels, frameBuffer.getNumChannels());
    const int numStretched = juce::jmin (stretchedFrame.getNumSamples(), (int) ((double) frameSize / pitchFactor));

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* frame = frameBuffer.getWritePointer (ch);
        auto* work = workFrame.getWritePointer (ch);
        auto* stretched = stretchedFrame.getWritePointer (ch);

        fft.forward (frame, binsRe.data(), binsIm.data());
        shiftPhases (ch);
        fft.inverse (binsRe.data(), binsIm.data(), work);
        juce::FloatVectorOperations::multiply (work, 1.0f / (float) frameSize, frameSize);   // the inverse is unscaled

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
      shortWindow (makeNormalisedHann ((int) (512.0 / factor)))
{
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
}
