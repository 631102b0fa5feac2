#include "framework/dsp/utilities/OverlappingFFTProcessor.h"

#include "framework/dsp/NimbralConvolutionEngine.h"
#include "framework/dsp/NimbralDspBlocks.h"

#include <cmath>
#include <cstring>

namespace nimbral
{
OverlappingFFTProcessor::OverlappingFFTProcessor (int fftOrder)
    : fft (1 << fftOrder),
      binsRe ((size_t) (1 << fftOrder) / 2 + 1),
      binsIm ((size_t) (1 << fftOrder) / 2 + 1),
      frameSize (1 << fftOrder),
      hopSize (frameSize / 8),
      window ((size_t) frameSize)
{
    // Hann over N - 1, scaled so that eight overlapping windows sum to about 1.
    const float scale = 1.0f / (float) ((frameSize / hopSize) / 2);
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) (frameSize - 1))) * scale;
}

void OverlappingFFTProcessor::processFrame (int) noexcept {}

void OverlappingFFTProcessor::skippedSilentFrames (std::int64_t) noexcept {}

void OverlappingFFTProcessor::clearedAfterQuietTail() noexcept {}

int OverlappingFFTProcessor::leadFor (WorkPhase phase, int hop, int maximumBlockSize) noexcept
{
    return phase.frameLead (hop, PartitionedConvolutionEngine::firstBlockSizeFor (maximumBlockSize), maximumBlockSize);
}

void OverlappingFFTProcessor::prepare (int maximumBlock, int numIn, int numOut)
{
    maximumBlockSize = juce::jmax (1, maximumBlock);
    numInputChannels = juce::jmax (0, numIn);
    numOutputChannels = juce::jmax (0, numOut);

    const int frameChannels = juce::jmax (numInputChannels, numOutputChannels);
    frameBuffer.setSize (frameChannels, frameSize);
    inputFifo.setSize (numInputChannels, frameSize - 1);

    // Room for one block plus every frame a block can start, each reaching N - 1 beyond.
    const int framesPerBlock = (maximumBlockSize - 1) / hopSize + 1;
    outputBuffer.setSize (numOutputChannels, maximumBlockSize + hopSize * (framesPerBlock - 1) + frameSize - 1);

    resetFrames();
}

void OverlappingFFTProcessor::resetFrames() noexcept
{
    frameBuffer.clear();
    inputFifo.clear();
    outputBuffer.clear();

    // The first frame takes `lead` samples of silence from the cleared fifo; its output, like
    // every frame's, lands N - 1 samples after its first input sample.
    const int lead = leadFor (workPhase, hopSize, maximumBlockSize);
    outputPosition = frameSize - 1 - lead;
    fifoCount = lead;
    accumulatorEnd = 0;
    silentInputSamples = 2 * (std::int64_t) frameSize;
    sleptSeen = workPhase.sleptSoFar();
    quietTailsSeen = workPhase.quietTailsSoFar();
}

void OverlappingFFTProcessor::skipSilence (std::int64_t numSamples) noexcept
{
    if (numSamples <= 0 || ! holdsSilence())
        return;

    // The waiting input and the accumulated output are zeros: only where the next frame
    // begins moves (it lands N - 1 samples after its first input sample, as always), and
    // the input now waiting is zeros too.
    const auto waiting = (std::int64_t) fifoCount + numSamples;
    std::int64_t frames = 0;
    if (waiting >= frameSize)
        frames = (waiting - frameSize) / hopSize + 1;

    const int waitedBefore = juce::jmax (0, fifoCount);
    fifoCount = (int) (waiting - frames * hopSize);
    outputPosition = frameSize - 1 - fifoCount;
    for (int ch = 0; ch < numInputChannels && fifoCount > waitedBefore; ++ch)
        juce::FloatVectorOperations::clear (inputFifo.getWritePointer (ch) + waitedBefore, fifoCount - waitedBefore);
    accumulatorEnd = 0;

    if (frames > 0)
        skippedSilentFrames (frames);
}

void OverlappingFFTProcessor::process (const juce::dsp::AudioBlock<const float>& input,
                                       const juce::dsp::AudioBlock<float>& output) noexcept
{
    const int numSamples = (int) juce::jmin (input.getNumSamples(), output.getNumSamples());
    const int numIn = juce::jmin (numInputChannels, (int) input.getNumChannels());
    const int numOut = juce::jmin (numOutputChannels, (int) output.getNumChannels());

    if (maximumBlockSize == 0)
    {
        output.clear();
        return;
    }

    // After a quiet tail the waiting input, the pending output and what the subclass holds,
    // below -120 dBFS at the instance's output by then, go, and so does what came in after
    // it where the instance then slept; the blocks it slept through pass as the silence they
    // were, its frames falling where they would have.
    const auto slept = workPhase.sleptSoFar();
    const auto tails = workPhase.quietTailsSoFar();
    if (tails != quietTailsSeen || (slept != sleptSeen && ! holdsSilence()))
    {
        inputFifo.clear();
        outputBuffer.clear();
        silentInputSamples = 2 * (std::int64_t) frameSize;
        if (tails != quietTailsSeen)
            clearedAfterQuietTail();
        quietTailsSeen = tails;
    }
    if (slept != sleptSeen)
    {
        skipSilence (slept - sleptSeen);
        sleptSeen = slept;
    }

    if (holdsExactZeros (input.getSubBlock (0, (size_t) numSamples), (size_t) numIn))
        silentInputSamples = juce::jmin (2 * (std::int64_t) frameSize, silentInputSamples + numSamples);
    else
        silentInputSamples = 0;

    for (int start = 0; start < numSamples; start += maximumBlockSize)
    {
        const auto n = (size_t) juce::jmin (maximumBlockSize, numSamples - start);
        processPiece (input.getSubBlock ((size_t) start, n), output.getSubBlock ((size_t) start, n), numIn, numOut);
    }

    for (auto ch = (size_t) numOut; ch < output.getNumChannels(); ++ch)
        output.getSingleChannelBlock (ch).clear();
    if (output.getNumSamples() > (size_t) numSamples)
        output.getSubBlock ((size_t) numSamples).clear();
}

void OverlappingFFTProcessor::processPiece (const juce::dsp::AudioBlock<const float>& input,
                                            const juce::dsp::AudioBlock<float>& output,
                                            int numIn, int numOut) noexcept
{
    const int numSamples = (int) input.getNumSamples();
    bool allInFifo = false;

    if (fifoCount > 0)
    {
        // Frames that begin in the waiting samples and end in this block.
        int fifoOffset = 0;
        while (fifoCount > 0 && numSamples + fifoCount >= frameSize)
        {
            loadFrameFromFifoAndBlock (input, numIn, fifoOffset);
            transformAndAccumulate (numIn, numOut);
            fifoCount -= hopSize;
            fifoOffset += hopSize;
        }

        if (fifoCount > 0)
        {
            // Not enough for another frame: keep the rest and append the whole block.
            for (int ch = 0; ch < numIn; ++ch)
            {
                auto* fifo = inputFifo.getWritePointer (ch);
                std::memmove (fifo, fifo + fifoOffset, sizeof (float) * (size_t) fifoCount);
                std::memcpy (fifo + fifoCount, input.getChannelPointer ((size_t) ch), sizeof (float) * (size_t) numSamples);
            }
            fifoCount += numSamples;
            allInFifo = true;
        }
    }

    if (! allInFifo)
    {
        // Frames inside the block; a negative count skips the start of the block.
        int offset = -fifoCount;
        while (numSamples - offset >= frameSize)
        {
            loadFrameFromBlock (input, numIn, offset);
            transformAndAccumulate (numIn, numOut);
            offset += hopSize;
        }

        fifoCount = numSamples - offset;
        for (int ch = 0; ch < numIn && fifoCount > 0; ++ch)
            std::memcpy (inputFifo.getWritePointer (ch), input.getChannelPointer ((size_t) ch) + offset,
                         sizeof (float) * (size_t) fifoCount);
    }

    emitOutput (output, numOut, numSamples);
}

void OverlappingFFTProcessor::loadFrameFromFifoAndBlock (const juce::dsp::AudioBlock<const float>& input,
                                                         int numIn, int fifoOffset) noexcept
{
    const int fromFifo = fifoCount;
    for (int ch = 0; ch < frameBuffer.getNumChannels(); ++ch)
    {
        auto* frame = frameBuffer.getWritePointer (ch);
        if (ch < numIn)
        {
            std::memcpy (frame, inputFifo.getReadPointer (ch) + fifoOffset, sizeof (float) * (size_t) fromFifo);
            std::memcpy (frame + fromFifo, input.getChannelPointer ((size_t) ch), sizeof (float) * (size_t) (frameSize - fromFifo));
            juce::FloatVectorOperations::multiply (frame, window.data(), frameSize);
        }
        else
        {
            juce::FloatVectorOperations::clear (frame, frameSize);
        }
    }
}

void OverlappingFFTProcessor::loadFrameFromBlock (const juce::dsp::AudioBlock<const float>& input,
                                                  int numIn, int blockOffset) noexcept
{
    for (int ch = 0; ch < frameBuffer.getNumChannels(); ++ch)
    {
        auto* frame = frameBuffer.getWritePointer (ch);
        if (ch < numIn)
            juce::FloatVectorOperations::multiply (frame, input.getChannelPointer ((size_t) ch) + blockOffset, window.data(), frameSize);
        else
            juce::FloatVectorOperations::clear (frame, frameSize);
    }
}

void OverlappingFFTProcessor::transformAndAccumulate (int numIn, int numOut) noexcept
{
    processFrame (juce::jmax (numIn, numOut));

    // The frame's last hop reaches past every earlier frame: copied, not added.
    const int overlap = frameSize - hopSize;
    for (int ch = 0; ch < numOut; ++ch)
    {
        auto* acc = outputBuffer.getWritePointer (ch) + outputPosition;
        const auto* frame = frameBuffer.getReadPointer (ch);
        juce::FloatVectorOperations::add (acc, frame, overlap);
        std::memcpy (acc + overlap, frame + overlap, sizeof (float) * (size_t) hopSize);
    }

    accumulatorEnd = outputPosition + frameSize;
    jassert (outputPosition >= 0 && accumulatorEnd <= outputBuffer.getNumSamples());
    outputPosition += hopSize;
}

void OverlappingFFTProcessor::emitOutput (const juce::dsp::AudioBlock<float>& output, int numOut, int numSamples) noexcept
{
    const int remaining = accumulatorEnd - numSamples;

    for (int ch = 0; ch < numOut; ++ch)
    {
        auto* acc = outputBuffer.getWritePointer (ch);
        std::memcpy (output.getChannelPointer ((size_t) ch), acc, sizeof (float) * (size_t) numSamples);

        if (remaining > 0)
        {
            std::memmove (acc, acc + numSamples, sizeof (float) * (size_t) remaining);
            juce::FloatVectorOperations::clear (acc + remaining, numSamples);
        }
        else
        {
            juce::FloatVectorOperations::clear (acc, juce::jmin (accumulatorEnd, numSamples));
        }
    }

    accumulatorEnd = juce::jmax (0, remaining);
    outputPosition -= numSamples;
}
}
