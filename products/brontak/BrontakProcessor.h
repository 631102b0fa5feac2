#pragma once

#include "products/brontak/BrontakBandStages.h"
#include "products/brontak/BrontakFiltersProcessor.h"
#include "products/brontak/BrontakIRProcessor.h"
#include "products/brontak/BrontakInputProcessor.h"
#include "products/brontak/BrontakOutputProcessor.h"
#include "products/brontak/BrontakParameters.h"
#include "products/brontak/BrontakPreampProcessor.h"
#include "products/brontak/BrontakSagSlewProcessor.h"
#include "products/brontak/BrontakSplitterProcessor.h"
#include "products/brontak/BrontakToneStackProcessor.h"
#include "products/brontak/ExternalIRStore.h"
#include "products/brontak/PluginStateAndPresetManager.h"
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"

#include <array>
#include <atomic>

namespace brontak
{
/** The bass amplifier: eleven parameter-bound stages run in a fixed order on a work buffer
    that holds one or two channels.

    Threads: processBlock on the audio thread takes no lock and, once prepared, allocates
    nothing; the band switches are written by the editor on the message thread and read once
    per block; the user impulse-response store is written by state loads and the editor's file
    loaders, never read by the audio path; the cabinet takes the user's response through its own
    hand-over. */
class BrontakProcessor : public NimbralLegacyUpdatedProcessor
{
public:
    BrontakProcessor();
    ~BrontakProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using NimbralLegacyUpdatedProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;

    PluginStateAndPresetManager& getPluginStateManager() { return getStateAndPresetManagerAs<PluginStateAndPresetManager>(); }

    ExternalIRStore externalIRStore;

    // The editor's band solo controls; all bands are heard while no editor is open.
    std::atomic<bool> trebleBandEnabled { true }, bassBandEnabled { true }, midBandEnabled { true };

    juce::AudioBuffer<float> bassBandBuffer, midBandBuffer, trebleBandBuffer;
    juce::AudioBuffer<float> bypassCleanBuffer, bypassPreampBuffer;
    juce::AudioBuffer<float> userImpulseResponseBuffer;

    BrontakInputProcessor inputStage;
    BrontakPreampProcessor preampStage;
    BrontakSagSlewProcessor sagSlewStage;
    BrontakToneStackProcessor toneStackStage;
    BrontakFiltersProcessor filtersStage;
    BrontakSplitterProcessor splitterStage;
    BrontakBassProcessor bassStage;
    BrontakMidProcessor midStage;
    BrontakMixerProcessor mixerStage;
    BrontakIRProcessor cabStage;
    BrontakOutputProcessor outputStage;

private:
    /** The tail of the current settings at a rate (see TailWatch); any thread. */
    double tailSeconds (double rate) const noexcept;

    /** The stages in the order they are prepared and run. */
    std::array<ParameterConnectedProcessor*, 11> stagesInOrder() noexcept;

    void foldOrCopyInput (const juce::AudioBuffer<float>& buffer, int numInputs);
    void runPreampWithBassBypass();
    void runBands();
    void copyBack (juce::AudioBuffer<float>& buffer, int numOutputs);

    std::atomic<float>* monoSwitch = nullptr;
    std::atomic<float>* bassPreampBypass = nullptr;
    /** The longest preamp model's sound past its input at the prepared rate, for the tail. */
    std::atomic<double> preampTailSeconds { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrontakProcessor)
};
}
