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

namespace
{
/** Calls f (ringIndex, offset, length) for the one or two runs of a ring of ringSize samples
    that `count` samples from ringIndex `first` on (first < ringSize, count <= ringSize) take. */
template <typename Function>
inline void forEachRun (int first, int count, int ringSize, Function&& f) noexcept
{
    const int head = juce::jmin (count, ringSize - first);
    f (first, 0, head);
    if (count > head)
        f (0, head, count - head);
}
}

void OverlappingFFTProcessor::prepare (int maximumBlock, int numIn, int numOut)
{
    maximumBlockSize = juce::jmax (1, maximumBlock);
    numInputChannels = juce::jmax (0, numIn);
    numOutputChannels = juce::jmax (0, numOut);

    const int frameChannels = juce::jmax (numInputChannels, numOutputChannels);
    frameBuffer.setSize (frameChannels, frameSize);
    inputRing.setSize (numInputChannels, frameSize);

    // A frame that ends in a block begins its output within the block and reaches N - 1 beyond.
    outputRing.setSize (numOutputChannels, maximumBlockSize + frameSize - 1);

    resetFrames();
}

void OverlappingFFTProcessor::resetFrames() noexcept
{
    frameBuffer.clear();
    inputRing.clear();
    outputRing.clear();

    // The first frame takes `lead` samples of silence from the cleared input ring; its output,
    // like every frame's, lands N - 1 samples after its first input sample.
    const int lead = leadFor (workPhase, hopSize, maximumBlockSize);
    untilFrame = frameSize - lead;
    inputWrite = 0;
    outputRead = 0;
    silentInputSamples = 2 * (std::int64_t) frameSize;
    sleptSeen = workPhase.sleptSoFar();
    quietTailsSeen = workPhase.quietTailsSoFar();
}

void OverlappingFFTProcessor::skipSilence (std::int64_t numSamples) noexcept
{
    if (numSamples <= 0 || ! holdsSilence())
        return;

    // The input ring holds zeros and stays so; only where the next frame ends moves (its
    // output lands N - 1 samples after its first input sample, as always). Nothing else
    // needs touching: the output ring's pending samples (the next N - 1 out) come from
    // frames of the last 2N - 1 samples in, zeros, as the frames that passed would have
    // left them; the next frame adds only to those (it starts within a hop) and copies its
    // last hop beyond them, over whatever an earlier turn of the ring left there, and so on
    // frame after frame.
    std::int64_t frames = 0;
    if (untilFrame <= numSamples)
        frames = (numSamples - untilFrame) / hopSize + 1;
    untilFrame = (int) (untilFrame + frames * hopSize - numSamples);
    inputWrite = (int) ((inputWrite + numSamples) & (frameSize - 1));

    if (frames > 0)
        skippedSilentFrames (frames);
}

void OverlappingFFTProcessor::clearAfterQuietTail (bool tellSubclass) noexcept
{
    inputRing.clear();
    outputRing.clear();
    silentInputSamples = 2 * (std::int64_t) frameSize;
    if (tellSubclass)
        clearedAfterQuietTail();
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
    // were, its frames falling where they would have. In the block that completes the tail
    // all that comes in is what is left of it, and they go after each call, so that the
    // rings hold zeros while the instance sleeps and the block that wakes it clears nothing;
    // an engine that first runs after the tail (its instance did not run it then) may take
    // sound, and they go before it.
    const auto slept = workPhase.sleptSoFar();
    const auto tails = workPhase.quietTailsSoFar();
    const bool tailEnds = tails != quietTailsSeen;
    const bool clearsAfter = workPhase.inBlockCompletingQuietTail();
    quietTailsSeen = tails;
    if ((tailEnds && ! clearsAfter) || (slept != sleptSeen && ! holdsSilence()))
        clearAfterQuietTail (tailEnds);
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

    if (clearsAfter)
        clearAfterQuietTail (true);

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

    // A frame that ends at sample end - 1 of the piece lands N - 1 later: from sample end - 1 of
    // the piece's output on.
    for (; untilFrame <= numSamples; untilFrame += hopSize)
    {
        loadFrame (input, numIn, untilFrame);
        transformAndAccumulate (numIn, numOut, untilFrame - 1);
    }
    untilFrame -= numSamples;

    // The output is written last: input and output may be the same memory.
    keepInput (input, numIn, numSamples);
    emitOutput (output, numOut, numSamples);
}

void OverlappingFFTProcessor::loadFrame (const juce::dsp::AudioBlock<const float>& input, int numIn, int end) noexcept
{
    const int fromRing = juce::jmax (0, frameSize - end);
    const int ringMask = frameSize - 1;

    for (int ch = 0; ch < frameBuffer.getNumChannels(); ++ch)
    {
        auto* frame = frameBuffer.getWritePointer (ch);
        if (ch >= numIn)
        {
            juce::FloatVectorOperations::clear (frame, frameSize);
            continue;
        }

        const auto* ring = inputRing.getReadPointer (ch);
        const auto* w = window.data();
        forEachRun ((inputWrite - fromRing) & ringMask, fromRing, frameSize, [&] (int index, int offset, int length)
        {
            juce::FloatVectorOperations::multiply (frame + offset, ring + index, w + offset, length);
        });

        const auto* in = input.getChannelPointer ((size_t) ch) + (end - frameSize + fromRing);
        juce::FloatVectorOperations::multiply (frame + fromRing, in, w + fromRing, frameSize - fromRing);
    }
}

void OverlappingFFTProcessor::transformAndAccumulate (int numIn, int numOut, int start) noexcept
{
    processFrame (juce::jmax (numIn, numOut));

    // The frame's last hop reaches past every earlier frame: copied, not added (so what an
    // earlier turn of the ring left there needs no clearing).
    const int overlap = frameSize - hopSize;
    const int ringSize = outputRing.getNumSamples();
    int first = outputRead + start;
    first -= first >= ringSize ? ringSize : 0;
    int last = first + overlap;
    last -= last >= ringSize ? ringSize : 0;

    for (int ch = 0; ch < numOut; ++ch)
    {
        auto* ring = outputRing.getWritePointer (ch);
        const auto* frame = frameBuffer.getReadPointer (ch);
        forEachRun (first, overlap, ringSize, [&] (int index, int offset, int length)
        {
            juce::FloatVectorOperations::add (ring + index, frame + offset, length);
        });
        forEachRun (last, hopSize, ringSize, [&] (int index, int offset, int length)
        {
            std::memcpy (ring + index, frame + overlap + offset, sizeof (float) * (size_t) length);
        });
    }
}

void OverlappingFFTProcessor::keepInput (const juce::dsp::AudioBlock<const float>& input, int numIn, int numSamples) noexcept
{
    // Only the last N samples can reach a frame yet to come.
    const int kept = juce::jmin (numSamples, frameSize);
    const int first = (inputWrite + numSamples - kept) & (frameSize - 1);

    for (int ch = 0; ch < numIn; ++ch)
    {
        auto* ring = inputRing.getWritePointer (ch);
        const auto* in = input.getChannelPointer ((size_t) ch) + (numSamples - kept);
        forEachRun (first, kept, frameSize, [&] (int index, int offset, int length)
        {
            std::memcpy (ring + index, in + offset, sizeof (float) * (size_t) length);
        });
    }

    inputWrite = (inputWrite + numSamples) & (frameSize - 1);
}

void OverlappingFFTProcessor::emitOutput (const juce::dsp::AudioBlock<float>& output, int numOut, int numSamples) noexcept
{
    const int ringSize = outputRing.getNumSamples();

    for (int ch = 0; ch < numOut; ++ch)
    {
        const auto* ring = outputRing.getReadPointer (ch);
        auto* out = output.getChannelPointer ((size_t) ch);
        forEachRun (outputRead, numSamples, ringSize, [&] (int index, int offset, int length)
        {
            std::memcpy (out + offset, ring + index, sizeof (float) * (size_t) length);
        });
    }

    outputRead += numSamples;
    outputRead -= outputRead >= ringSize ? ringSize : 0;
}
}
