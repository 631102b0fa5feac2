#pragma once

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "products/murkvane/BrackwellMainProcessor.h"
#include "products/murkvane/MurkvaneParameters.h"
#include "products/murkvane/PluginStateAndPresetManager.h"

namespace murkvane
{
/** The convolution reverb "Murkvane": the processor base's parameter tree and store, and one
    chain object. No MIDI, no tuner, no mono switch. Bypass passes the input through untouched
    and freezes the chain, so a tail held in the pre-delay and the convolutions resumes when
    Bypass goes off again.

    Threads: processBlock on the audio thread takes no lock and, once prepared, allocates
    nothing (host blocks longer than the prepared maximum are processed in pieces of it);
    prepareToPlay and reset come from the wrapper; `editorWasOpened` belongs to the message
    thread. */
class BrackwellProcessor : public NimbralLegacyUpdatedProcessor
{
public:
    BrackwellProcessor();
    ~BrackwellProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using NimbralLegacyUpdatedProcessor::processBlock;

    /** "Bypass" is the processor's bypass parameter, so the wrappers call processBlock with it
        on rather than this; a caller that bypasses this way gets the same pass-through. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using NimbralLegacyUpdatedProcessor::processBlockBypassed;

    /** What hosts are told: the length of the reverb's response buffers, whatever the rate
        or Decay. The tail of the settings themselves (no longer) is tailWatch's. */
    double getTailLengthSeconds() const override    { return SulmereReverb::impulseResponseSeconds; }
    bool acceptsMidi() const override               { return false; }
    bool producesMidi() const override              { return false; }

    /** Clears the pre-delay line and the main reverb tail. */
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;

    BrackwellMainProcessor mainProcessor;
    /** Set by the first editor that opens on this processor. */
    bool editorWasOpened = false;

private:
    struct Channels { int inputs = 0, outputs = 0; };

    /** The bypassed output in place: the input stays, outputs beyond it are cleared,
        non-finite input samples become 0. Both counts 0 when there is nothing to do. */
    Channels passInputThrough (juce::AudioBuffer<float>& buffer) noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int length, int numInputs, int numOutputs) noexcept;

    std::atomic<float>* bypass = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackwellProcessor)
};
}
