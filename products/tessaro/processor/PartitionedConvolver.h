#pragma once

// One channel of uniformly partitioned FFT convolution (overlap-save, frequency-domain delay
// line). The response is cut into partitions of one block; each block of input costs one
// forward and one inverse transform of twice the block plus one complex multiply-add per
// partition.
//
// Two timings:
//  - fixed latency: output is exactly `blockSize` samples late and the transforms run once
//    per completed block (cheapest);
//  - zero delay: every call transforms the partial block, so output is on time; the
//    partitions after the first are summed once per block.
// Construction allocates (build it off the audio thread); processing does not.

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace tessaro
{
class PartitionedConvolver
{
public:
    /** blockSize must be a power of two of at least 16. */
    PartitionedConvolver (const float* response, int responseLength, int blockSize, bool zeroDelay);

    int getBlockSize() const noexcept   { return blockSize; }
    int getLatency() const noexcept     { return zeroDelay ? 0 : blockSize; }
    void reset() noexcept;

    /** Adds the convolution of numSamples of input to output (input and output must not
        overlap). Any numSamples is allowed. */
    void processAdding (const float* input, float* output, int numSamples) noexcept;

private:
    void transformHistory() noexcept;                  // history -> spectrum (split form)
    void multiplyAccumulate (int partition, int spectrumIndex, float* re, float* im) const noexcept;
    void pushSpectrum() noexcept;                      // spectrum becomes the newest delay-line entry
    void inverseInto (const float* re, const float* im) noexcept;   // -> timeBuffer
    void finishBlock() noexcept;

    const int blockSize, numBins, numPartitions;
    const bool zeroDelay;
    juce::dsp::FFT fft;

    std::vector<float> responseRe, responseIm;   // numPartitions x numBins
    std::vector<float> delayRe, delayIm;         // numPartitions x numBins, circular
    int newestSpectrum = 0;

    std::vector<float> history;       // previous block | current block
    std::vector<float> timeBuffer;    // transform work area (2 x the transform size)
    std::vector<float> spectrumRe, spectrumIm, sumRe, sumIm, laterRe, laterIm;
    std::vector<float> outputBlock;   // fixed latency: the block being played out
    int position = 0;
};
}
