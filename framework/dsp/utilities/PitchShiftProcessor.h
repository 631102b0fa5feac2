#pragma once

#include "framework/dsp/utilities/OverlappingFFTProcessor.h"

#include <vector>

namespace nimbral
{
/** Phase-vocoder pitch shifter on the overlapping-FFT engine: each frame's bins keep their
    magnitudes and advance their phases by pitchFactor times the measured advance; the frame
    is then resampled by pitchFactor with a two-point linear interpolator and folded back to
    N samples under the synthesis window. Latency N - 1 samples, like its engine.

    The folding differs by direction, hence two classes: PitchShiftProcessor1 (an octave
    down, frames of 2^11 or 2^12) and PitchShiftProcessor2 (an octave up, frames of 2^9).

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
    PhaseVocoderPitchShifter (int fftOrder, double pitchFactor, int synthesisWindowLength);

    /** Writes the numStretched resampled samples back into the frame's first N samples. */
    virtual void foldStretchedFrame (float* frame, const float* stretched, int numStretched) noexcept = 0;

    static std::vector<float> makeNormalisedHann (int length);

    const double pitchFactor;
    const std::vector<float> synthesisWindow;

private:
    void processFrame (int numChannels) noexcept override;
    void shiftPhases (int channel) noexcept;

    int stateChannels = 0;
    // Per bin, channels interleaved: index = bin * stateChannels + channel.
    std::vector<double> lastPhase, trueAdvance, synthesisPhase;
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
        : PhaseVocoderPitchShifter (FFTOrder, factor, 1 << FFTOrder) {}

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

    const std::vector<float> shortWindow;
};

extern template class PitchShiftProcessor1<11>;
extern template class PitchShiftProcessor1<12>;
}
