/*
 * Runs the processor behind the window: it connects the processor to the audio and MIDI devices
 * through the player, and keeps its state, the device setup and the mute switch in the settings.
 * Device audio enters through deviceCallback, which is this object for the older generation and
 * blockSizeGuard otherwise. This class's own callback replaces muted input with silence and hands
 * the block to the player. createProcessor has to run before initialiseAudio, which reads the
 * channel counts, opens the device, restores the state and only then gives the processor to the
 * player.
 */
#include "framework/standalone/NimbralStandalonePluginHolder.h"

#include "framework/standalone/NimbralStandaloneFilterWindow.h"
#include "framework/standalone/settings/NimbralStandaloneSettingsProvider.h"

namespace
{
/** The older shell's "Audio Settings" content: JUCE's device selector and, for a processor
    that could feed itself, the "Mute audio input" switch in a strip above it. */
class OlderAudioSettingsContent : public juce::Component
{
public:
    // The minimum channel counts are 0, so the user may switch channels off entirely. The four
    // false arguments leave out the MIDI input and output choices, list channels singly and keep
    // the advanced options in view.
    OlderAudioSettingsContent (NimbralStandalonePluginHolder& holder, int maxInputs, int maxOutputs)
        : owner (holder),
          deviceSelector (holder.deviceManager, 0, maxInputs, 0, maxOutputs,
                          false, false, false, false),
          muteLabel ("Feedback Protection:", "Feedback Protection:"),
          muteToggle ("Mute audio input")
    {
        setOpaque (true);

        muteToggle.setClickingTogglesState (true);
        // The toggle shares the holder's value instead of copying it: a click changes the mute
        // switch directly, and a change made elsewhere shows here.
        muteToggle.getToggleStateValue().referTo (owner.muteInputValue);

        addAndMakeVisible (deviceSelector);

        if (owner.hasPotentialFeedbackLoop)
        {
            addAndMakeVisible (muteToggle);
            addAndMakeVisible (muteLabel);
            // An attached label follows its component, here on its left, which is why resized does
            // not place it.
            muteLabel.attachToComponent (&muteToggle, true);
        }
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        auto area = getLocalBounds();

        if (owner.hasPotentialFeedbackLoop)
        {
            const auto itemHeight = deviceSelector.getItemHeight();
            // With an item height of 24 the strip takes 24 and the gap 12. The toggle sits from y
            // 12 to 36, and the selector starts at 36, just below it.
            const auto strip = area.removeFromTop (itemHeight);
            const auto gap = itemHeight / 2;
            muteToggle.setBounds (strip.proportionOfWidth (0.35f), gap,
                                  strip.proportionOfWidth (0.60f), itemHeight);
            area.removeFromTop (gap);
        }

        deviceSelector.setBounds (area);
    }

private:
    NimbralStandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label muteLabel;
    juce::ToggleButton muteToggle;
};

bool isDecimalCount (const juce::String& text)
{
    // The empty text needs its own check because containsOnly accepts it. Twelve digits stay far
    // inside the 64-bit range of getLargeIntValue.
    return text.isNotEmpty() && text.length() <= 12 && text.containsOnly ("0123456789");
}
}

//==============================================================================
bool nimbralDecodeStateText (const juce::String& text, juce::MemoryBlock& destination)
{
    // The text is what toBase64Encoding writes: the byte count in decimal, a dot, then the encoded
    // characters. Text refused by the checks below, such as the empty value of a missing setting,
    // leaves the destination untouched.
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return false;

    const auto countText = text.substring (0, dot);

    if (! isDecimalCount (countText))
        return false;

    // Each character carries 6 bits; JUCE would reserve whatever the count says.
    const auto declared = countText.getLargeIntValue();
    const auto encodedChars = (juce::int64) (text.length() - dot - 1);

    // The bits are rounded up to whole bytes. Four characters carry 24 bits, and (24 + 7) / 8 is
    // 3, so a count of 3 passes and a count of 4 is refused before any memory is reserved.
    if (declared > (encodedChars * 6 + 7) / 8)
        return false;

    destination.reset();
    return destination.fromBase64Encoding (text);
}

//==============================================================================
void NimbralStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The announced block size becomes the limit for splitting. The pointer lists get their size
    // here so that the audio callback does not have to allocate.
    maximumBlockSize = device->getCurrentBufferSizeSamples();
    inputPointers.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    outputPointers.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());
    inner.audioDeviceAboutToStart (device);
}

void NimbralStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputChannels,
    float* const* outputChannelData, int numOutputChannels,
    int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    if (numSamples <= 0)
        return;

    // A device that announced no usable size gets its blocks through whole rather than
    // splitting into pieces of no length, which would never advance.
    const auto limit = maximumBlockSize > 0 ? maximumBlockSize : numSamples;

    // The device passes its active channels; never read more pointers than it gave.
    const auto numIns = juce::jmin ((int) inputPointers.size(), juce::jmax (0, numInputChannels));
    const auto numOuts = juce::jmin ((int) outputPointers.size(), juce::jmax (0, numOutputChannels));

    for (int position = 0; position < numSamples;)
    {
        // With a limit of 512, a block of 1200 samples goes on as 512, 512 and 176.
        const auto length = juce::jmin (limit, numSamples - position);

        // The samples are not copied; the pointers are moved forward to where this piece starts in
        // the device's buffers.
        for (int ch = 0; ch < numIns; ++ch)
            inputPointers[(size_t) ch] = inputChannelData[ch] + position;

        for (int ch = 0; ch < numOuts; ++ch)
            outputPointers[(size_t) ch] = outputChannelData[ch] + position;

        inner.audioDeviceIOCallbackWithContext (inputPointers.data(), numIns,
                                                outputPointers.data(), numOuts,
                                                length, context);
        position += length;
    }
}

void NimbralStandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

//==============================================================================
NimbralStandalonePluginHolder::NimbralStandalonePluginHolder (const NimbralStandaloneProgram& programToRun,
                                                              juce::PropertySet* settingsToUse,
                                                              bool takeOwnershipOfSettings,
                                                              const juce::String& preferredDefaultDeviceName,
                                                              const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                              const juce::Array<PluginInOuts>& channels,
                                                              bool shouldAutoOpenMidiDevices)
    : showWarning ([] (const juce::String& title, const juce::String& message)
                   {
                       juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
                   }),
      settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices),
      program (programToRun)
{
    // The program must supply this function, as createProcessor calls it without a check.
    jassert (program.createPluginFilter != nullptr);

    // Copied, so the caller's setup need not outlive this call.
    if (preferredSetupOptions != nullptr)
        setupOptions = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    // The program's own device types have to be in the device manager before initialiseAudio opens
    // a device.
    if (program.createDeviceTypes != nullptr)
        for (auto& type : program.createDeviceTypes())
            deviceManager.addAudioDeviceType (std::move (type));

    // The listener is added before the value is first set, so that valueChanged passes on this
    // default as well as the stored choice that initialiseAudio reads.
    muteInputValue.addListener (this);
    muteInputValue = true;

    settingsProvider = std::make_unique<NimbralStandaloneSettingsProvider> (*this);

    createProcessor();

    // A given channel configuration takes precedence over what the processor reports, and only its
    // first entry counts.
    const auto inputs = channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                                       : (int) channelConfiguration.getReference (0).numIns;
    initialiseAudio (inputs > 0, preferredDefaultDeviceName);
}

NimbralStandalonePluginHolder::~NimbralStandalonePluginHolder()
{
    // The timer goes first because its callback switches MIDI inputs in the device manager. The
    // setup is saved before the callbacks are removed.
    stopTimer();
    deleteProcessor();
    saveDeviceState();

    // The device manager must not call the player or this object once they are gone.
    // deviceCallback chooses by the program's generation, so it names the same object that
    // initialiseAudio added.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&deviceCallback());
    muteInputValue.removeListener (this);
}

juce::AudioIODeviceCallback& NimbralStandalonePluginHolder::deviceCallback() noexcept
{
    if (program.generation == NimbralStandaloneGeneration::older)
        return *this;

    return blockSizeGuard;
}

//==============================================================================
void NimbralStandalonePluginHolder::createProcessor()
{
    // The player must never hold a processor that is about to go.
    if (processor != nullptr)
        stopProcessing();

    // JUCE's AudioProcessor constructor takes its wrapper type from this setting. It is put back
    // right after the creation, so that a processor made later for another purpose is not marked
    // as the standalone one.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<juce::AudioProcessor> created (program.createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor = std::move (created);
    jassert (processor != nullptr);

    processor->disableNonMainBuses();
    // Provisional values, so that the processor has a valid rate and block size before a device
    // has started.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    // Worked out for each new processor: one without inputs, such as a pure instrument, cannot
    // feed its output back into itself.
    hasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void NimbralStandalonePluginHolder::deleteProcessor()
{
    // The audio thread may be inside the processor. The player changes processors under its lock,
    // so after this call it no longer uses the old one and it can be deleted. An editor has to be
    // gone by then, which the window sees to.
    stopProcessing();
    processor = nullptr;
}

void NimbralStandalonePluginHolder::startProcessing()
{
    player.setProcessor (processor.get());
}

void NimbralStandalonePluginHolder::stopProcessing()
{
    player.setProcessor (nullptr);
}

int NimbralStandalonePluginHolder::getNumInputChannels() const
{
    // No processor counts as no channels, even when a channel configuration is given.
    if (processor == nullptr)
        return 0;

    return channelConfiguration.isEmpty() ? processor->getMainBusNumInputChannels()
                                          : (int) channelConfiguration.getReference (0).numIns;
}

int NimbralStandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;

    return channelConfiguration.isEmpty() ? processor->getMainBusNumOutputChannels()
                                          : (int) channelConfiguration.getReference (0).numOuts;
}

NimbralStandalonePluginHolder::ChannelCounts NimbralStandalonePluginHolder::getSettingsChannelCounts() const
{
    ChannelCounts counts;

    if (! channelConfiguration.isEmpty())
    {
        counts.inputs = juce::jmax (0, (int) channelConfiguration.getReference (0).numIns);
        counts.outputs = juce::jmax (0, (int) channelConfiguration.getReference (0).numOuts);
    }

    if (processor == nullptr)
        return counts;

    // A main bus overrides the configuration with the size of its default layout, not its current
    // one. With one configured input and a bus that is stereo by default, the result is 2; without
    // an input bus it stays 1.
    if (auto* bus = processor->getBus (true, 0))
        counts.inputs = juce::jmax (0, bus->getDefaultLayout().size());

    if (auto* bus = processor->getBus (false, 0))
        counts.outputs = juce::jmax (0, bus->getDefaultLayout().size());

    return counts;
}

//==============================================================================
void NimbralStandalonePluginHolder::initialiseAudio (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    // The callbacks may be registered this early because the player has no processor until
    // startProcessing. Blocks that arrive once the device is open cannot reach a processor whose
    // state is still being restored.
    deviceManager.addAudioCallback (&deviceCallback());
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    std::unique_ptr<juce::XmlElement> savedSetup;

    if (settings != nullptr)
    {
        savedSetup = settings->getXmlValue ("audioSetup");
        // Without a stored choice the input starts muted.
        muteInputValue = settings->getBoolValue ("shouldMuteInput", true);
    }

    const auto inputs = getNumInputChannels();
    auto outputs = getNumOutputChannels();

    // A MIDI effect gets one output so that the device calls it at all.
    if (program.generation == NimbralStandaloneGeneration::newer
        && inputs == 0 && outputs == 0 && processor->isMidiEffect())
        outputs = 1;

    // A missing or unusable setup (or none tagged "DEVICESETUP") opens the default devices;
    // with no device at all the program runs silently, as JUCE leaves it.
    deviceManager.initialise (enableAudioInput ? inputs : 0, outputs, savedSetup.get(), true,
                              preferredDefaultDeviceName, setupOptions.get());

    // Restoring comes before starting, so the first block the processor renders already uses the
    // stored state.
    restoreProcessorState();
    startProcessing();

    // Polls twice a second for MIDI inputs that were plugged in or removed.
    if (autoOpenMidiDevices)
        startTimer (500);
}

void NimbralStandalonePluginHolder::restoreProcessorState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;

    // A missing value reads as empty text, which the decoder refuses, so a first start keeps the
    // processor's defaults. The text "0." decodes to no bytes and is skipped by the size check.
    if (nimbralDecodeStateText (settings->getValue ("filterState"), data) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void NimbralStandalonePluginHolder::saveProcessorState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    // Written in the form that nimbralDecodeStateText reads. This only changes the settings
    // object; the application's shutdown writes the file.
    settings->setValue ("filterState", data.toBase64Encoding());
}

void NimbralStandalonePluginHolder::saveDeviceState()
{
    if (settings == nullptr)
        return;

    // createStateXml returns null as long as no setup was chosen explicitly. The next start then
    // finds no usable setup and opens the default devices.
    const auto setup = deviceManager.createStateXml();
    settings->setValue ("audioSetup", setup.get());
    settings->setValue ("shouldMuteInput", (bool) muteInputValue.getValue());
}

void NimbralStandalonePluginHolder::valueChanged (juce::Value& value)
{
    // The juce::Value belongs to the message thread. The audio callback reads this atomic copy
    // instead.
    muteInput = (bool) value.getValue();
}

void NimbralStandalonePluginHolder::timerCallback()
{
    // lastMidiDevices is empty at the first poll unless it was filled before, so inputs already
    // plugged in count as new and are enabled.
    const auto available = juce::MidiInput::getAvailableDevices();

    if (available == lastMidiDevices)
        return;

    // Only differences from the last poll are acted on. If a keyboard and a pad were there and now
    // the pad and a foot controller are, the keyboard is disabled, the foot controller enabled and
    // the pad left as the user set it.
    for (const auto& device : lastMidiDevices)
        if (! available.contains (device))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, false);

    for (const auto& device : available)
        if (! lastMidiDevices.contains (device))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

    lastMidiDevices = available;
}

//==============================================================================
void NimbralStandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The silence buffer is allocated here, before blocks arrive, and sized for the active inputs
    // and the announced block size, so the audio callback never has to grow it.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                         juce::jmax (0, device->getCurrentBufferSizeSamples()));
    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    // The processor's MIDI goes to the default output only while the device runs;
    // audioDeviceStopped takes the output away again before it stops the player.
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void NimbralStandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

void NimbralStandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                                      float* const* outputChannelData, int numOutputChannels,
                                                                      int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Nothing else is passed along with this flag, so relaxed order is enough. A change of the
    // switch takes effect with a later block.
    if (muteInput.load (std::memory_order_relaxed))
    {
        // With a buffer of 512 samples and 2 channels, a block of 480 samples with 2 inputs is
        // swapped for silence here, while one of 1024 samples takes the other branch.
        if (numSamples <= emptyBuffer.getNumSamples() && numInputChannels <= emptyBuffer.getNumChannels())
        {
            emptyBuffer.clear (0, juce::jmax (0, numSamples));
            inputChannelData = emptyBuffer.getArrayOfReadPointers();
        }
        else
        {
            // A block longer than the silence buffer (the older shell passes device blocks
            // through unsplit): hand the player no inputs, which silences the processor's
            // inputs just the same without reading past the buffer.
            inputChannelData = nullptr;
            numInputChannels = 0;
        }
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                             outputChannelData, numOutputChannels,
                                             numSamples, context);
}

//==============================================================================
void NimbralStandalonePluginHolder::showAudioSettings()
{
    if (program.generation == NimbralStandaloneGeneration::older)
    {
        showOlderAudioSettingsDialog();
        return;
    }

    // The window sets this callback in its constructor; without one the request does nothing.
    if (audioSettingsCallback != nullptr)
        audioSettingsCallback();
}

void NimbralStandalonePluginHolder::showOlderAudioSettingsDialog()
{
    if (processor == nullptr)
        return;

    // These counts are the most channels the selector lets the user switch on.
    const auto channels = getSettingsChannelCounts();
    auto content = std::make_unique<OlderAudioSettingsContent> (*this, channels.inputs, channels.outputs);
    // The dialog takes its size from the content, so the content needs one before the launch.
    content->setSize (500, 550);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The content is released only now because its colours were read above. From here on the
    // dialog owns and deletes it.
    options.content.setOwned (content.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

//==============================================================================
juce::String NimbralStandalonePluginHolder::getFilePatterns (const juce::String& fileSuffix)
{
    if (fileSuffix.isEmpty())
        return {};

    // The suffix works with or without its dot: "abc" and ".abc" both give "*.abc". The empty
    // suffix returned above sets no pattern, so the chooser does not filter by extension.
    return (fileSuffix.startsWithChar ('.') ? "*" : "*.") + fileSuffix;
}

juce::File NimbralStandalonePluginHolder::getLastStateFile() const
{
    juce::File last;

    if (settings != nullptr)
    {
        const auto path = settings->getValue ("lastStateFile");

        // juce::File expects an absolute path. An empty or relative value is passed over, and the
        // documents folder is used below.
        if (juce::File::isAbsolutePath (path))
            last = juce::File (path);
    }

    if (last == juce::File())
        last = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    return last;
}

void NimbralStandalonePluginHolder::rememberStateFile (const juce::File& chosen)
{
    if (settings != nullptr)
        settings->setValue ("lastStateFile", chosen.getFullPathName());
}

void NimbralStandalonePluginHolder::launchStateFileChooser (const juce::String& title, const juce::String& fileSuffix,
                                                            int flags, void (NimbralStandalonePluginHolder::*completion) (const juce::File&))
{
    // The older generation offers no state files: the call ends before a chooser is made.
    if (program.generation == NimbralStandaloneGeneration::older)
        return;

    // launchAsync returns at once, so the chooser is kept in a member to outlive this call. A
    // second launch replaces the first chooser.
    stateFileChooser = std::make_unique<juce::FileChooser> (title, getLastStateFile(), getFilePatterns (fileSuffix));
    stateFileChooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                                   [this, completion] (const juce::FileChooser& chooser) { (this->*completion) (chooser.getResult()); });
}

void NimbralStandalonePluginHolder::chooseFileAndSaveState (const juce::String& fileSuffix)
{
    launchStateFileChooser ("Save current state", fileSuffix,
                            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                            &NimbralStandalonePluginHolder::saveStateToChosenFile);
}

void NimbralStandalonePluginHolder::chooseFileAndLoadState (const juce::String& fileSuffix)
{
    launchStateFileChooser ("Load a saved state", fileSuffix, juce::FileBrowserComponent::openMode,
                            &NimbralStandalonePluginHolder::loadStateFromChosenFile);
}

void NimbralStandalonePluginHolder::saveStateToChosenFile (const juce::File& chosen)
{
    // A cancelled chooser gives an empty File. Returning before rememberStateFile keeps the last
    // path that was really chosen.
    if (chosen == juce::File())
        return;

    rememberStateFile (chosen);

    juce::MemoryBlock data;

    if (processor != nullptr)
        processor->getStateInformation (data);

    // The file holds the processor's raw bytes, without the text encoding used in the settings.
    // replaceWithData writes a temporary file and then swaps it in, so a failed write does not
    // destroy an earlier file.
    if (processor == nullptr || ! chosen.replaceWithData (data.getData(), data.getSize()))
        showWarning ("Error whilst saving", "Couldn't write to the specified file!");
}

void NimbralStandalonePluginHolder::loadStateFromChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    rememberStateFile (chosen);

    juce::MemoryBlock data;
    // The order matters: the size is checked before loadFileAsData, so a file above the limit is
    // never read into memory.
    const auto readable = processor != nullptr
                       && chosen.existsAsFile()
                       && chosen.getSize() <= maximumStateFileBytes
                       && chosen.loadFileAsData (data);

    // Only the processor takes the state here. The settings get it the next time
    // saveProcessorState runs.
    if (readable)
        processor->setStateInformation (data.getData(), (int) data.getSize());
    else
        showWarning ("Error whilst loading", "Couldn't read from the specified file!");
}

//==============================================================================
NimbralStandalonePluginHolder* NimbralStandalonePluginHolder::getInstance()
{
    // The application object sets this wrapper type when it is constructed. In a plug-in host the
    // type differs, and callers get null without a search of the desktop.
    if (juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone)
        return nullptr;

    auto& desktop = juce::Desktop::getInstance();

    // The holder is looked up through its window at each call instead of being kept in a global,
    // so no pointer is left behind when the window is deleted. The first matching window wins.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<NimbralStandaloneFilterWindow*> (desktop.getComponent (i)))
            return window->getPluginHolder();

    return nullptr;
}
