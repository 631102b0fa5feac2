#pragma once

#include "framework/dsp/utilities/OverlappingFFTProcessor.h"

#include <memory>
#include <vector>

namespace nimbral
{
/** Phase-vocoder pitch shifter on the overlapping-FFT engine: each frame's bins keep their
    magnitudes and advance their phases by pitchFactor times the measured advance; the frame
    is then resampled by pitchFactor with a two-point linear interpolator and folded back to
    N samples under the synthesis window. Latency N - 1 samples, like its engine.

    The folding differs by direction, hence two classes: PitchShiftProcessor1 (an octave
    down, frames of 2^11 or 2^12) and PitchShiftProcessor2 (an octave up, frames of 2^9).

    Cost: a frame runs whole in the block where its hop completes (its output is due at once).
    The bins' phases and their rotation to the new phases are worked out eight bins at a time
    in single precision (within 4e-7 rad), so the output is that of the same vocoder in double
    to within rounding (below -130 dB); the phase bookkeeping stays in double, so that nothing
    drifts over a long run. A bin whose measured advance lies within 1e-5 rad of +-pi, where
    the octave down's halving depends on the side it falls, has its advance decided in double
    from the bins: rare in music, but one bin in eight or four in digital silence or a
    constant input. For the exact octaves the resampler and fold are closed forms of the linear
    interpolator's output.

    An exact octave down folds the stretched frame onto N samples, adding each sample to the one
    half a frame on: that sum holds only the even bins. So only the even bins are shifted (each
    bin's phases depend on that bin alone, so they are decided on the same bins as in the whole
    vocoder) and transformed back by a transform of N / 2: about half the per-bin work and half
    the inverse transform. The output differs from the whole vocoder's by rounding, and in one
    sample beyond it: the fold's second sample takes the sample before the middle alone, here
    with the frame's last sample added (under the synthesis window's second value, some 1e-6,
    far below the rounding of the rest).

    Frames of exact silence skipped while the instance slept (see OverlappingFFTProcessor::
    skipSilence) turn the synthesis phases as they would have: the first frame after them
    turns each bin by its turn per frame of silence times their count. From a quiet tail's
    clear on, frames of exact silence that run are counted the same way, so that an instance
    kept awake through a silence lands on the same phases as one that slept through it.

    A frame that holds a non-finite sample, or one of 2^64 or more (where the transforms could
    overflow), plays as silence and clears its channel's phases, so the output stays finite
    and the first frame of finite input within range after it is shifted anew.

    Thread: audio thread after prepare; process allocates nothing.
*/
class PhaseVocoderPitchShifter : public OverlappingFFTProcessor
{
public:
    using OverlappingFFTProcessor::prepare;
    using OverlappingFFTProcessor::process;

    /** Prepares with the spec's maximum block size and channel count (in and out). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Shifts the block in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Clears the phase history and work buffers and the frames in flight: as after prepare. */
    void reset() noexcept;

    /** Clears the phase history and the work buffers, keeping the frames in flight; for
        example when the owner switches the voice back on. */
    void resetState() noexcept;

    double getPitchFactor() const noexcept { return pitchFactor; }

protected:
    /** evenBinsOnly: the exact octave down's half-size transforms (see above). */
    PhaseVocoderPitchShifter (int fftOrder, double pitchFactor, int synthesisWindowLength, bool evenBinsOnly = false);

    /** Writes the numStretched resampled samples back into the frame's first N samples. */
    virtual void foldStretchedFrame (float* frame, const float* stretched, int numStretched) noexcept = 0;

    static std::vector<float> makeNormalisedHann (int length);

    /** For the subclass's exact octave up: writes the frame's N samples from the N samples of
        the unscaled inverse transform as the linear interpolator and foldStretchedFrame would
        from the scaled one, without the stretched copy. Returns false, doing nothing, for other
        factors. */
    virtual bool resampleAndFold (float* frame, const float* work) noexcept;

    const double pitchFactor;
    const std::vector<float> synthesisWindow;

private:
    void processFrame (int numChannels) noexcept override;
    void skippedSilentFrames (std::int64_t numFrames) noexcept override;
    void clearedAfterQuietTail() noexcept override;
    /** The synthesis phases turned as the frames of silence skipped would have turned them. */
    void turnBySkippedFrames() noexcept;
    void shiftPhases (int channel) noexcept;
    /** The channel's last frame and synthesis phases back to their state after prepare. */
    void clearPhaseHistory (int channel) noexcept;
    /** Moves the bin's synthesis phase on as the double-precision vocoder does; returns it. */
    double advanceInDouble (int channel, int bin) noexcept;
    void keepEvenBins() noexcept;   // bins 0, 2, .. N / 2 to 0, 1, .. numBins - 1

    const double expectedAdvancePerBin;   // of a steady partial at a bin's centre, per bin, in rad
    // The exact octave down's: the inverse transform of the even bins (N / 2 points), and the
    // synthesis window times 2 / N at even samples and 1 / N at odd ones (the inverse is unscaled).
    std::unique_ptr<SplitRealFft> evenBinsFft;
    std::vector<float> evenBinsWindow;
    const int binStep;                    // 2 where only the even bins are shifted, else 1

    int stateChannels = 0, numBins = 0;   // numBins: the bins shifted, bin j being the frame's bin binStep * j
    // Per channel and bin: index = channel * numBins + bin. The last frame's bins (their phase,
    // and the bins themselves for the bins decided in double) and the synthesis phase.
    std::vector<float> lastPhase, lastRe, lastIm;
    std::vector<double> synthesisPhase;
    // Per bin: the advance of a steady partial at the bin's centre, and that times pitchFactor,
    // each as a principal value.
    std::vector<double> expectedAdvance, shiftedExpectedAdvance;
    // Per bin: how far a frame of silence turns the synthesis phase (its bins' phases measure
    // 0 frame after frame, and the advance a partial at the bin's centre would have, halved
    // or doubled, need not be a whole turn), and the frames of silence skipped since the
    // last frame.
    std::vector<double> silentTurn;
    std::int64_t skippedFrames = 0;
    // Only frames of exact silence have come since a quiet tail's clear: they count as skipped.
    bool silentSinceQuietTail = false;
    // One channel's work: the bins' phases, rotations and the bins to decide in double.
    std::vector<float> phase;
    std::vector<double> rotation;
    std::vector<int> binsInDouble;
    juce::AudioBuffer<float> workFrame, stretchedFrame;
    juce::Interpolators::Linear interpolator;
};

/** An octave down (pitchFactor 0.5): the frame stretched to 2N samples is wrapped onto N. */
template <int FFTOrder>
class PitchShiftProcessor1 final : public PhaseVocoderPitchShifter
{
public:
    static_assert (FFTOrder == 11 || FFTOrder == 12, "octave-down frames are 2048 or 4096 samples");

    explicit PitchShiftProcessor1 (double factor = 0.5)
        : PhaseVocoderPitchShifter (FFTOrder, factor, 1 << FFTOrder, factor == 0.5) {}

private:
    void foldStretchedFrame (float* frame, const float* stretched, int numStretched) noexcept override;
};

/** An octave up (pitchFactor 2): the frame squeezed to N / 2 samples is windowed and laid
    down twice in succession. */
class PitchShiftProcessor2 final : public PhaseVocoderPitchShifter
{
public:
    explicit PitchShiftProcessor2 (double factor = 2.0);

private:
    void foldStretchedFrame (float* frame, const float* stretched, int numStretched) noexcept override;
    bool resampleAndFold (float* frame, const float* work) noexcept override;

    const std::vector<float> shortWindow;
    std::vector<float> scaledShortWindow;   // times 1 / N, for the unscaled inverse transform
};

extern template class PitchShiftProcessor1<11>;
extern template class PitchShiftProcessor1<12>;
}
