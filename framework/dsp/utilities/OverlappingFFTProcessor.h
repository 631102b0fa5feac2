#pragma once

#include "framework/dsp/NimbralSplitFft.h"
#include "framework/dsp/NimbralWorkPhase.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <vector>

namespace nimbral
{
/** Short-time Fourier frame engine: cuts the input into Hann-windowed frames of N samples
    every N / 8 samples (from a point its WorkPhase sets), lets a subclass transform each
    frame in place (processFrame), and overlap-adds the frames into the output. The output lags the input by N - 1 samples;
    with an empty processFrame it is the input, delayed, times the sum of eight overlapping
    windows (close to 1).

    Thread: audio thread after prepare (message thread or the owner's prepare). process
    allocates nothing and takes any block size: blocks longer than the prepared maximum are
    cut into pieces.
*/
class OverlappingFFTProcessor
{
public:
    explicit OverlappingFFTProcessor (int fftOrder);
    virtual ~OverlappingFFTProcessor() = default;

    /** Sizes every buffer and starts from silence. Allocates. */
    void prepare (int maximumBlockSize, int numInputChannels, int numOutputChannels);

    /** Input and output may be the same memory. Channels are limited to the prepared counts;
        output channels beyond them are cleared. */
    void process (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output) noexcept;

    /** Forgets the waiting input and the pending output: as just after prepare. */
    void resetFrames() noexcept;

    /** Whether all it holds comes from exact zeros: its input has been exact zeros since a
        reset, or for two frames. */
    bool holdsSilence() const noexcept   { return silentInputSamples >= 2 * (std::int64_t) frameSize; }

    /** Where it holds silence (see holdsSilence), moves its frames on as that many samples
        of exact zeros would, in O(1), with the same output from then on (the subclass is
        told how many frames passed); otherwise does nothing. The samples its instance slept
        through are skipped so at its next process (see WorkPhase). */
    void skipSilence (std::int64_t numSamples) noexcept;

    /** Where the frames fall (see WorkPhase): from the next prepare or reset on, the first
        frame begins leadFor samples before the first sample (as if silence preceded it), so
        that instances with other phases run their frames in other host blocks, and an
        instance's frames fall in other host blocks than its convolutions' stage
        completions. The latency stays N - 1. */
    void setWorkPhase (WorkPhase phase) noexcept   { workPhase = phase; }

    /** The samples of silence before the first frame, for a phase, a hop and the prepared
        maximum block size: the phase's frameLead beside the convolution engines that an
        instance prepared for those blocks makes. */
    static int leadFor (WorkPhase phase, int hop, int maximumBlockSize) noexcept;

    int getFrameSize() const noexcept      { return frameSize; }
    int getHopSize() const noexcept        { return hopSize; }
    int getLatencyInSamples() const noexcept { return frameSize - 1; }

protected:
    /** Transforms the first numChannels channels of frameBuffer in place; each holds the
        windowed frame in its N samples and has room for no more. Audio thread. */
    virtual void processFrame (int numChannels) noexcept;

    /** That many frames of exact zeros passed without processFrame (see skipSilence).
        Audio thread; it must cost no more than a frame does. */
    virtual void skippedSilentFrames (std::int64_t numFrames) noexcept;

    /** After a quiet tail of its instance (see WorkPhase), before the next frame: the state
        the frames carry goes, so that the instance goes on from the same silence whether it
        slept or not. Audio thread. */
    virtual void clearedAfterQuietTail() noexcept;

    SplitRealFft fft;                  // unscaled both ways: forward then inverse gives N times the frame
    std::vector<float> binsRe, binsIm; // one channel's N / 2 + 1 bins for fft, reused channel after channel
    const int frameSize;
    const int hopSize;
    std::vector<float> window;
    juce::AudioBuffer<float> frameBuffer;
    int numInputChannels = 0, numOutputChannels = 0;

private:
    void processPiece (const juce::dsp::AudioBlock<const float>& input, const juce::dsp::AudioBlock<float>& output,
                       int numIn, int numOut) noexcept;
    /** Windows into frameBuffer the frame whose last sample is sample end - 1 of the piece
        (1 <= end <= its length): what comes before the piece from the input ring. */
    void loadFrame (const juce::dsp::AudioBlock<const float>& input, int numIn, int end) noexcept;
    /** Runs processFrame and adds its output to the output ring, from `start` samples after the
        next sample out on. */
    void transformAndAccumulate (int numIn, int numOut, int start) noexcept;
    void keepInput (const juce::dsp::AudioBlock<const float>& input, int numIn, int numSamples) noexcept;
    void emitOutput (const juce::dsp::AudioBlock<float>& output, int numOut, int numSamples) noexcept;
    /** Drops the waiting input and the pending output, and tells the subclass where asked. */
    void clearAfterQuietTail (bool tellSubclass) noexcept;

    WorkPhase workPhase;
    // Rings, so that a block moves only its own samples in and out. inputRing: the last N
    // samples in, per channel (N a power of two); outputRing: the overlap-added output from the
    // next sample out on, as far as a block's frames reach (a block plus N - 1).
    juce::AudioBuffer<float> inputRing, outputRing;
    int maximumBlockSize = 0;
    int inputWrite = 0;    // inputRing index of the next sample in
    int outputRead = 0;    // outputRing index of the next sample out
    int untilFrame = 0;    // samples in up to and including the next frame's last, at least 1
    std::int64_t silentInputSamples = 0;   // exact zeros in, since the last other sample or a reset
    std::int64_t sleptSeen = 0;            // the phase's slept samples when it last ran
    std::uint32_t quietTailsSeen = 0;      // and its quiet tails
};
}
