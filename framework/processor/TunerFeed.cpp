/*
 * Turns channel 0 of the input into half-rate blocks on the audio thread and runs pitch detection
 * on them on the message thread, with one atomic flag deciding which side may touch the shared
 * block.
 */
#include "framework/processor/TunerFeed.h"

TunerFeed::TunerFeed() : tunerBuffer (1, tunerBlockSize)
{
    tunerBuffer.clear();
}

void TunerFeed::collectTunerSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! tunerVisible.load())
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto peak = (buffer.getNumChannels() > 0 && numSamples > 0) ? buffer.getMagnitude (0, numSamples) : 0.0f;
    // The negated comparison makes a NaN peak count as silent as well.
    const auto silent = ! (peak > 1.0e-4f);
    tunerInputSilent = silent;
    if (silent && ! collectsSilentInput)
        return;

    const auto* input = buffer.getReadPointer (0);
    for (int i = 0; i < numSamples; ++i)
    {
        tunerFifo[(size_t) tunerFifoIndex++] = input[i];

        // Full: hand the block over at once, unless the display still holds the last one,
        // in which case these 4096 samples are dropped.
        if (tunerFifoIndex >= tunerFifoSize)
        {
            if (! tunerBlockReady.load (std::memory_order_acquire))
            {
                auto* block = tunerBuffer.getWritePointer (0);
                // Sample k comes from FIFO position 2k, so the last one, 2047, reads position
                // 4094.
                for (int k = 0; k < tunerBlockSize; ++k)
                    block[k] = tunerFifo[(size_t) (2 * k)];
                tunerFifo.fill (0.0f);
                tunerBlockReady.store (true, std::memory_order_release);
            }
            tunerFifoIndex = 0;
        }
    }

    if (tunerMuted.load())
        buffer.clear();
}

bool TunerFeed::takeTunerPitch (float& frequency)
{
    if (! tunerBlockReady.load (std::memory_order_acquire))
        return false;

    frequency = pitchDetector.detectPitch (tunerBuffer.getReadPointer (0));
    // Lowered after detection has finished reading, because the audio thread may overwrite the
    // block once it sees the flag down.
    tunerBlockReady.store (false, std::memory_order_release);
    return true;
}
