/*
 * Runs test signals through a processor in blocks, as a host would, and writes the output over the
 * input. For each rate and block size the processor is prepared afresh, then the signal is widened
 * to the channels it needs and cut into blocks. State inside the processor carries over from block
 * to block within one render.
 */
#include "tests/support/ProcessorHarness.h"

namespace nimbral::test
{
void renderBlocks (juce::AudioBuffer<float>& signal, int blockSize,
                   const std::function<void (juce::AudioBuffer<float>&)>& processBlock)
{
    const int channels = signal.getNumChannels();
    juce::AudioBuffer<float> block (channels, blockSize);

    // Ten samples in blocks of 4 give 4, 4 and 2. The block size must be positive, or start would
    // never advance.
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, signal.getNumSamples() - start);
        // Shortens the last block within the memory already allocated; old contents need not be
        // kept, as the copies below overwrite them.
        block.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, signal, ch, start, n);

        processBlock (block);

        for (int ch = 0; ch < channels; ++ch)
            signal.copyFrom (ch, start, block, ch, 0, n);
    }
}

void renderProcessor (juce::AudioProcessor& processor, juce::AudioBuffer<float>& signal, int blockSize,
                      juce::MidiBuffer* midiForFirstBlock)
{
    // Input and output share one buffer, so it needs the larger count: a mono signal through a
    // 1-in, 2-out processor gets a silent second channel, and only the first output is copied
    // back.
    const int needed = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> work (juce::jmax (needed, signal.getNumChannels()), signal.getNumSamples());
    work.clear();
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        work.copyFrom (ch, 0, signal, ch, 0, signal.getNumSamples());

    juce::MidiBuffer empty;
    bool first = true;

    renderBlocks (work, blockSize, [&] (juce::AudioBuffer<float>& block)
    {
        // Refers to the block's own memory, limited to the processor's channels; further signal
        // channels come back unchanged.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), needed, block.getNumSamples());
        juce::MidiBuffer midi;
        // Handed over whole, so event positions count from the start of the first block.
        if (first && midiForFirstBlock != nullptr)
            midi = *midiForFirstBlock;
        first = false;
        processor.processBlock (view, midi);
    });

    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
        signal.copyFrom (ch, 0, work, ch, 0, signal.getNumSamples());
}

bool prepareWithLayout (juce::AudioProcessor& processor, double rate, int block, int inputChannels, int outputChannels)
{
    processor.releaseResources();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));

    // A refused layout leaves the processor released and unprepared.
    if (! processor.setBusesLayout (layout))
        return false;

    // Sets what getSampleRate() and getBlockSize() report, which prepareToPlay() may read.
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    return true;
}

void forEachRateAndBlock (juce::AudioProcessor& processor,
                          const std::function<juce::AudioBuffer<float> (double, int, int)>& makeSignal,
                          const std::function<void (double, int, const juce::AudioBuffer<float>&)>& check,
                          double seconds, const std::vector<double>& rates, const std::vector<int>& blocks,
                          int inputChannels, int outputChannels)
{
    for (auto rate : rates)
        for (auto block : blocks)
        {
            // Refused layouts are skipped silently, so check may never run.
            if (! prepareWithLayout (processor, rate, block, inputChannels, outputChannels))
                continue;

            // At 44100 Hz, 0.2 seconds make 8820 samples: four blocks of 2048 and one of 628.
            auto signal = makeSignal (rate, juce::jmax (inputChannels, outputChannels), (int) (rate * seconds));
            renderProcessor (processor, signal, block);
            check (rate, block, signal);
        }
}
}
