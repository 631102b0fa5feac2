/*
 * Convolves by keeping the spectra of the latest input blocks in a ring and multiplying each by
 * the response partition of matching age. Input fills the second half of a two-block window, which
 * is transformed, summed against the partitions and transformed back; once the block is full, its
 * spectrum enters the ring and the window slides on. Both transform directions share timeBuffer,
 * so a result must be used before the next transform overwrites it.
 */
#include "products/tessaro/processor/PartitionedConvolver.h"

namespace tessaro
{
namespace
{
// Rounds up to the next power of two. The constructor passes twice the block, so a block of 16
// gives 32 and order 5.
int orderOf (int powerOfTwo)
{
    int order = 0;
    while ((1 << order) < powerOfTwo)
        ++order;
    return order;
}
}

// The partition count rounds up: 100 samples in blocks of 32 give (100 + 31) / 32 = 4, the last
// holding 4 samples. An empty response still gets one all-zero partition, so the ring always has a
// slot. The size members must stay declared ahead of the FFT and vectors, whose initialisers use
// them.
PartitionedConvolver::PartitionedConvolver (const float* response, int responseLength, int block, bool onTime)
    : blockSize (block),
      numBins (block + 1),
      numPartitions (juce::jmax (1, (responseLength + block - 1) / block)),
      zeroDelay (onTime),
      fft (orderOf (2 * block)),
      responseRe ((size_t) (numPartitions * numBins)), responseIm ((size_t) (numPartitions * numBins)),
      delayRe ((size_t) (numPartitions * numBins)), delayIm ((size_t) (numPartitions * numBins)),
      history ((size_t) (2 * block)), timeBuffer ((size_t) (4 * block)),
      spectrumRe ((size_t) numBins), spectrumIm ((size_t) numBins),
      sumRe ((size_t) numBins), sumIm ((size_t) numBins),
      laterRe ((size_t) numBins), laterIm ((size_t) numBins),
      outputBlock ((size_t) block)
{
    jassert (juce::isPowerOfTwo (block) && block >= 16);

    // Each partition: B response samples followed by B zeros, transformed.
    for (int p = 0; p < numPartitions; ++p)
    {
        std::fill (timeBuffer.begin(), timeBuffer.end(), 0.0f);
        const int offset = p * blockSize;
        const int count = juce::jlimit (0, blockSize, responseLength - offset);
        if (count > 0)
            std::copy (response + offset, response + offset + count, timeBuffer.begin());
        // The real-only transform works in place and needs twice its size in floats, hence 4 *
        // block. It leaves interleaved real and imaginary parts, of which bins 0 to blockSize are
        // kept.
        fft.performRealOnlyForwardTransform (timeBuffer.data(), true);
        for (int k = 0; k < numBins; ++k)
        {
            responseRe[(size_t) (p * numBins + k)] = timeBuffer[(size_t) (2 * k)];
            responseIm[(size_t) (p * numBins + k)] = timeBuffer[(size_t) (2 * k + 1)];
        }
    }
    reset();
}

// Clears the signal state and keeps the response spectra. With position at 0, the next zero-delay
// call rebuilds the later sums before using them.
void PartitionedConvolver::reset() noexcept
{
    std::fill (delayRe.begin(), delayRe.end(), 0.0f);
    std::fill (delayIm.begin(), delayIm.end(), 0.0f);
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (outputBlock.begin(), outputBlock.end(), 0.0f);
    std::fill (laterRe.begin(), laterRe.end(), 0.0f);
    std::fill (laterIm.begin(), laterIm.end(), 0.0f);
    newestSpectrum = 0;
    position = 0;
}

void PartitionedConvolver::transformHistory() noexcept
{
    // Works on a copy because the transform is in place and history is still needed for the rest
    // of the block.
    std::copy (history.begin(), history.end(), timeBuffer.begin());
    fft.performRealOnlyForwardTransform (timeBuffer.data(), true);
    const float* t = timeBuffer.data();
    for (int k = 0; k < numBins; ++k)
    {
        spectrumRe[(size_t) k] = t[2 * k];
        spectrumIm[(size_t) k] = t[2 * k + 1];
    }
}

// Adds a complex product to the running sums, so the caller clears them first.
void PartitionedConvolver::multiplyAccumulate (int partition, int spectrumIndex, float* __restrict re,
                                               float* __restrict im) const noexcept
{
    const float* __restrict hr = responseRe.data() + partition * numBins;
    const float* __restrict hi = responseIm.data() + partition * numBins;
    const float* __restrict xr = delayRe.data() + spectrumIndex * numBins;
    const float* __restrict xi = delayIm.data() + spectrumIndex * numBins;
    for (int k = 0; k < numBins; ++k)
    {
        re[k] += xr[k] * hr[k] - xi[k] * hi[k];
        im[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}

void PartitionedConvolver::pushSpectrum() noexcept
{
    // With 4 partitions the slot runs 1, 2, 3, 0; with a single one it stays at 0.
    newestSpectrum = newestSpectrum + 1 == numPartitions ? 0 : newestSpectrum + 1;
    std::copy (spectrumRe.begin(), spectrumRe.end(), delayRe.begin() + newestSpectrum * numBins);
    std::copy (spectrumIm.begin(), spectrumIm.end(), delayIm.begin() + newestSpectrum * numBins);
}

void PartitionedConvolver::inverseInto (const float* re, const float* im) noexcept
{
    float* t = timeBuffer.data();
    for (int k = 0; k < numBins; ++k)
    {
        t[2 * k] = re[k];
        t[2 * k + 1] = im[k];
    }
    // Only the non-negative bins are filled in; the real-only inverse derives the others by
    // conjugate symmetry.
    fft.performRealOnlyInverseTransform (t);
}

void PartitionedConvolver::finishBlock() noexcept
{
    // The current block becomes the previous one of the next window.
    std::copy (history.begin() + blockSize, history.end(), history.begin());
    std::fill (history.begin() + blockSize, history.end(), 0.0f);
    position = 0;
}

void PartitionedConvolver::processAdding (const float* input, float* output, int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples)
    {
        // A piece never crosses a block edge: with blockSize 32, position 20 and 50 samples to go,
        // the pieces are 12, 32 and 6.
        const int count = juce::jmin (numSamples - done, blockSize - position);

        if (zeroDelay)
        {
            if (position == 0)
            {
                // Everything but the newest block's own partition is known for the whole block.
                std::fill (laterRe.begin(), laterRe.end(), 0.0f);
                std::fill (laterIm.begin(), laterIm.end(), 0.0f);
                // The current block is not in the ring yet, so partition 1 pairs with the newest
                // stored spectrum. With 4 partitions and newestSpectrum 0, partitions 1, 2 and 3
                // read slots 0, 3 and 2.
                for (int p = 1; p < numPartitions; ++p)
                    multiplyAccumulate (p, (newestSpectrum - (p - 1) + numPartitions) % numPartitions, laterRe.data(), laterIm.data());
            }
            std::copy (input + done, input + done + count, history.begin() + blockSize + position);
            transformHistory();

            // Copied rather than added to directly, because later calls within the same block need
            // the unmodified sums again.
            std::copy (laterRe.begin(), laterRe.end(), sumRe.begin());
            std::copy (laterIm.begin(), laterIm.end(), sumIm.begin());
            const float* hr = responseRe.data();
            const float* hi = responseIm.data();
            for (int k = 0; k < numBins; ++k)
            {
                sumRe[(size_t) k] += spectrumRe[(size_t) k] * hr[k] - spectrumIm[(size_t) k] * hi[k];
                sumIm[(size_t) k] += spectrumRe[(size_t) k] * hi[k] + spectrumIm[(size_t) k] * hr[k];
            }
            inverseInto (sumRe.data(), sumIm.data());
            // Only the second half of the window is valid output: each sample there needs at most
            // blockSize - 1 earlier inputs, all inside the window. The first half is corrupted by
            // circular wrap-around.
            juce::FloatVectorOperations::add (output + done, timeBuffer.data() + blockSize + position, count);

            position += count;
            if (position == blockSize)
            {
                // The last transform already covered the full block, so its spectrum is stored
                // without another one. This must precede finishBlock, which moves position back to
                // 0 and lets the later sums be rebuilt from the ring.
                pushSpectrum();
                finishBlock();
            }
        }
        else
        {
            std::copy (input + done, input + done + count, history.begin() + blockSize + position);
            // Plays the result of the previous block at the position where new input is stored,
            // which makes the delay exactly blockSize.
            juce::FloatVectorOperations::add (output + done, outputBlock.data() + position, count);
            position += count;

            if (position == blockSize)
            {
                transformHistory();
                pushSpectrum();
                std::fill (sumRe.begin(), sumRe.end(), 0.0f);
                std::fill (sumIm.begin(), sumIm.end(), 0.0f);
                // Here the current block was pushed just above, so partition 0 pairs with the
                // newest slot, unlike the zero-delay path.
                for (int p = 0; p < numPartitions; ++p)
                    multiplyAccumulate (p, (newestSpectrum - p + numPartitions) % numPartitions, sumRe.data(), sumIm.data());
                inverseInto (sumRe.data(), sumIm.data());
                std::copy (timeBuffer.begin() + blockSize, timeBuffer.begin() + 2 * blockSize, outputBlock.begin());
                finishBlock();
            }
        }
        done += count;
    }
}
}
