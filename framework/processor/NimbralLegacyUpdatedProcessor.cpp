/*
 * Turns a product's form into a running processor base and keeps that base consistent across the
 * host, audio and message threads. The constructor builds the parameter tree, then the store on
 * top of it, then attaches both to the MIDI dispatch; the destructor undoes this in reverse. While
 * audio runs, samples are screened for NaN and infinity on the way in and out, and a bad output
 * posts a request that re-prepares the chain on the message thread. Mono availability reaches the
 * editor through a similar mailbox.
 */
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"

#include <cstring>

namespace
{
// The constructor calls this while initialising a base class, before the form is moved into its
// member, so it must only read the form.
std::optional<MidiMapSetup> midiMapSetupOf (const NimbralProcessorForm& form)
{
    // withMidiMap is true by default, so a form without a layout is turned away here as well.
    if (! form.withMidiMap || ! form.createParameterLayout)
        return std::nullopt;
    return MidiMapSetup { form.productName, form.midiMapRootName };
}
}

NimbralProcessorForm NimbralProcessorForm::newerProduct (const juce::String& name, LayoutFactory layout,
                                                         IdListFactory ids, StoreFactory store)
{
    // The bypass ID and map root name stay empty. A product that needs them sets them on the
    // returned form before constructing the processor, whose own copy is const.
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
      monoChanges ([this] (bool) { onMonoAvailabilityChanged(); }),
      recoveries ([this] (bool) { recoverFromNonFiniteOutput(); })
{
    if (form.createParameterLayout)
    {
        parameterTree = std::make_unique<juce::AudioProcessorValueTreeState> (*this, &undoManager,
                                                                              juce::Identifier ("PARAMETERS"),
                                                                              form.createParameterLayout());

        if (form.bypassParameterID.isNotEmpty())
        {
            // A plain pointer into the tree, which owns the parameter, so it is valid only while
            // the tree lives.
            bypassParameter = parameterTree->getParameter (form.bypassParameterID);
            jassert (bypassParameter != nullptr); // the layout must hold the named switch
        }

        // Nested under the layout check because the factory takes the tree by reference; a store
        // factory without a layout is never called.
        if (form.createStateAndPresetManager)
        {
            const auto ids = form.getAllParameterIDs ? form.getAllParameterIDs() : juce::StringArray();
            stateAndPresetManager = form.createStateAndPresetManager (*this, *parameterTree, ids, &undoManager);
            if (stateAndPresetManager != nullptr)
                stateAndPresetManager->initialise();
        }
    }

    // Runs last so that both objects exist; either pointer is null when the form did not ask for
    // that part.
    attachMidiTargets (parameterTree.get(), stateAndPresetManager.get());
}

NimbralLegacyUpdatedProcessor::~NimbralLegacyUpdatedProcessor()
{
    // Products take the hold first; this covers the base's own parts where one did not.
    holdMessageThread();
    // The dispatch drops its pointers before their objects are freed. The store goes before the
    // tree, since it was built with a reference to it.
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
    // Mono and disabled buses pass too: 1 in and 2 out is accepted, 2 in and 6 out is refused.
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
    tailWatch.wake();
}

const juce::String NimbralLegacyUpdatedProcessor::getProgramName (int)
{
    const auto name = stateAndPresetManager != nullptr ? stateAndPresetManager->storedPresetName() : juce::String();
    return name.isNotEmpty() ? name : juce::String ("Default");
}

//==============================================================================
namespace
{
/** True for NaN and both infinities: the exponent bits all set. Read as bits, so no
    floating-point mode or optimisation can hide it, and the loops vectorise. */
inline bool isNonFinite (float x) noexcept
{
    juce::uint32 bits;
    std::memcpy (&bits, &x, sizeof (bits));
    // Infinity is 0x7f800000 and a common NaN is 0x7fc00000; both keep the full mask whatever
    // their sign or mantissa.
    return (bits & 0x7f800000u) == 0x7f800000u;
}

bool containsNonFinite (const float* samples, int n) noexcept
{
    // An exponent field of all ones plus its lowest bit carries into the sign bit; any
    // other exponent does not. Or-ing those sums is a loop the compiler vectorises.
    juce::uint32 carries = 0;
    for (int i = 0; i < n; ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        // The mask drops the sign first, so negative samples cannot set the top bit. 1.0f gives
        // 0x3f800000 + 0x00800000 = 0x40000000, the largest finite exponent gives 0x7f800000, and
        // infinity or NaN gives 0x80000000.
        carries |= (bits & 0x7f800000u) + 0x00800000u;
    }
    return (carries & 0x80000000u) != 0;
}
}

void NimbralLegacyUpdatedProcessor::removeNonFiniteInput (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const int n = buffer.getNumSamples();
    for (int ch = 0; ch < juce::jmin (numInputs, buffer.getNumChannels()); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        // The quick scan comes first, so the per-sample rewrite runs only on a channel that holds
        // a bad value; its finite samples are kept.
        if (containsNonFinite (samples, n))
            for (int i = 0; i < n; ++i)
                if (isNonFinite (samples[i]))
                    samples[i] = 0.0f;
    }
}

bool NimbralLegacyUpdatedProcessor::clearNonFiniteOutput (juce::AudioBuffer<float>& buffer, int numOutputs) noexcept
{
    const int n = buffer.getNumSamples();
    bool found = false;
    for (int ch = 0; ch < juce::jmin (numOutputs, buffer.getNumChannels()); ++ch)
        found = found || containsNonFinite (buffer.getReadPointer (ch), n);

    if (! found)
        return false;

    // Silences every channel in the buffer, including those beyond numOutputs.
    buffer.clear();
    // The flag allows one outstanding request, so a run of bad blocks does not fill the mailbox.
    // If the post fails the flag is lowered again, and the next bad block retries.
    if (! recoveryPosted.exchange (true) && ! recoveries.post (true))
        recoveryPosted = false;
    return true;
}

void NimbralLegacyUpdatedProcessor::recoverFromNonFiniteOutput()
{
    // Lowered before the work starts, so a bad block found after this recovery can request
    // another.
    recoveryPosted = false;
    // Values the host has not set fall back to the last processSpec.
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : processSpec.sampleRate;
    const auto block = getBlockSize() > 0 ? getBlockSize() : (int) processSpec.maximumBlockSize;
    if (! (rate > 0.0) || block <= 0)
        return;

    // The wrappers play silence while suspended and never call processBlock then.
    const auto wasSuspended = isSuspended();
    // Suspending keeps blocks out while prepareToPlay rebuilds the stages. The earlier state is
    // restored afterwards, so a suspension already in force stays in force.
    suspendProcessing (true);
    prepareToPlay (rate, block);
    suspendProcessing (wasSuspended);
}

//==============================================================================
void NimbralLegacyUpdatedProcessor::prepareFrameworkState (double sampleRate, int maximumBlockSize)
{
    // The cast through int drops any fraction: 44100.5 becomes 44100.
    pitchDetector.sampleRate = (float) (int) sampleRate;
    setMonoAvailable (getTotalNumInputChannels() > 1);
    // The clamp matters because a negative size would turn into a huge unsigned one. With mono in
    // and stereo out the channel count is 2.
    processSpec = { sampleRate,
                    (juce::uint32) juce::jmax (0, maximumBlockSize),
                    (juce::uint32) juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()) };
}

void NimbralLegacyUpdatedProcessor::setMonoAvailable (bool available)
{
    // Stored before the callback is run or posted, because the callback gets no argument and has
    // to read the new value here.
    monoAvailable = available;

    if (nimbral::isMessageThread())
        onMonoAvailabilityChanged();
    else
        monoChanges.post (available);
}

void NimbralLegacyUpdatedProcessor::detachEditor()
{
    // Replaced by no-op lambdas rather than null, since the mono callback is invoked unchecked and
    // calling an empty std::function throws.
    onMidiLearned = [] (const juce::String&) {};
    onMonoAvailabilityChanged = [] {};
    learnProgramChange = false;
    learnController = false;
    tunerVisible = false;
}

void NimbralLegacyUpdatedProcessor::deliverPendingEditorEvents()
{
    // Recovery requests are not delivered here; they stay with their own mailbox.
    deliverPendingMidiEvents();
    monoChanges.deliverPending();
    if (stateAndPresetManager != nullptr)
        stateAndPresetManager->deliverPendingBrowserUpdates();
}
