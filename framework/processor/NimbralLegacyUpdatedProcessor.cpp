#include "framework/processor/NimbralLegacyUpdatedProcessor.h"

namespace
{
std::optional<MidiMapSetup> midiMapSetupOf (const NimbralProcessorForm& form)
{
    if (! form.withMidiMap || ! form.createParameterLayout)
        return std::nullopt;
    return MidiMapSetup { form.productName, form.midiMapRootName };
}
}

NimbralProcessorForm NimbralProcessorForm::newerProduct (const juce::String& name, LayoutFactory layout,
                                                         IdListFactory ids, StoreFactory store)
{
    NimbralProcessorForm form;
    form.productName = name;
    form.createParameterLayout = std::move (layout);
    form.getAllParameterIDs = std::move (ids);
    form.createStateAndPresetManager = std::move (store);
    return form;
}

NimbralProcessorForm NimbralProcessorForm::withoutMidi (const juce::String& name, LayoutFactory layout,
                                                        IdListFactory ids, StoreFactory store)
{
    auto form = newerProduct (name, std::move (layout), std::move (ids), std::move (store));
    form.withMidiMap = false;
    return form;
}

NimbralProcessorForm NimbralProcessorForm::busesOnly (const juce::String& name)
{
    NimbralProcessorForm form;
    form.productName = name;
    form.withMidiMap = false;
    return form;
}

//==============================================================================
NimbralLegacyUpdatedProcessor::NimbralLegacyUpdatedProcessor (Form formToUse)
    : juce::AudioProcessor (createBusesProperties()),
      MidiLearnDispatch (midiMapSetupOf (formToUse)),
      form (std::move (formToUse)),
      monoChanges ([this] (bool) { onMonoAvailabilityChanged(); })
{
    if (form.createParameterLayout)
    {
        parameterTree = std::make_unique<juce::AudioProcessorValueTreeState> (*this, &undoManager,
                                                                              juce::Identifier ("PARAMETERS"),
                                                                              form.createParameterLayout());

        if (form.createStateAndPresetManager)
        {
            const auto ids = form.getAllParameterIDs ? form.getAllParameterIDs() : juce::StringArray();
            stateAndPresetManager = form.createStateAndPresetManager (*this, *parameterTree, ids, &undoManager);
            if (stateAndPresetManager != nullptr)
                stateAndPresetManager->initialise();
        }
    }

    attachMidiTargets (parameterTree.get(), stateAndPresetManager.get());
}

NimbralLegacyUpdatedProcessor::~NimbralLegacyUpdatedProcessor()
{
    attachMidiTargets (nullptr, nullptr);
    stateAndPresetManager.reset();
    parameterTree.reset();
}

juce::AudioProcessor::BusesProperties NimbralLegacyUpdatedProcessor::createBusesProperties()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

bool NimbralLegacyUpdatedProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainOutputChannels() <= 2 && layout.getMainInputChannels() <= 2;
}

void NimbralLegacyUpdatedProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (stateAndPresetManager != nullptr)
        stateAndPresetManager->getState (destination, true);
}

void NimbralLegacyUpdatedProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (stateAndPresetManager != nullptr)
        stateAndPresetManager->setState (data, sizeInBytes, true);
}

//==============================================================================
void NimbralLegacyUpdatedProcessor::prepareFrameworkState (double sampleRate, int maximumBlockSize)
{
    pitchDetector.sampleRate = (float) (int) sampleRate;
    setMonoAvailable (getTotalNumInputChannels() > 1);
    processSpec = { sampleRate,
                    (juce::uint32) juce::jmax (0, maximumBlockSize),
                    (juce::uint32) juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()) };
}

void NimbralLegacyUpdatedProcessor::setMonoAvailable (bool available)
{
    monoAvailable = available;

    if (nimbral::isMessageThread())
        onMonoAvailabilityChanged();
    else
        monoChanges.post (available);
}

void NimbralLegacyUpdatedProcessor::detachEditor()
{
    onMidiLearned = [] (const juce::String&) {};
    onMonoAvailabilityChanged = [] {};
    learnProgramChange = false;
    learnController = false;
    tunerVisible = false;
}

void NimbralLegacyUpdatedProcessor::deliverPendingEditorEvents()
{
    deliverPendingMidiEvents();
    monoChanges.deliverPending();
    if (stateAndPresetManager != nullptr)
        stateAndPresetManager->deliverPendingBrowserUpdates();
}
