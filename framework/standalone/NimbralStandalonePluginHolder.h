#pragma once

// The object that turns a product processor into a program playing through the computer's
// audio interface: it owns the processor, the device manager and the player, keeps the device
// setup, the input mute and the processor state in the settings store, and saves and loads
// state files.
//
// Threads: construction, destruction, the dialogs, the settings and the mute listener run on
// the message thread. The device thread runs the block-size guard and the block callback;
// muteInput is the only holder value it reads. Swapping the processor in and out of the
// player takes the player's lock, so it never overlaps a block.

#include "framework/standalone/NimbralStandaloneProgram.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class NimbralStandaloneSettingsProvider;

class NimbralStandalonePluginHolder : public juce::AudioIODeviceCallback,
                                      private juce::Timer,
                                      private juce::Value::Listener
{
public:
    /** A preferred channel layout (inputs, outputs). */
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    /** The processor is created, the devices opened with the stored setup and mute switch,
        the stored processor state restored (before any editor exists) and playing started.
        A null settings store saves and restores nothing. */
    NimbralStandalonePluginHolder (const NimbralStandaloneProgram& program,
                                   juce::PropertySet* settingsToUse,
                                   bool takeOwnershipOfSettings,
                                   const juce::String& preferredDefaultDeviceName = {},
                                   const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                                   const juce::Array<PluginInOuts>& channels = {},
                                   bool shouldAutoOpenMidiDevices = false);

    /** Stops and deletes the processor, saves the device setup and the mute switch, and
        closes the devices. The settings store is deleted only when owned. */
    ~NimbralStandalonePluginHolder() override;

    //==============================================================================
    // Device thread.
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceStopped() override;

    //==============================================================================
    // Message thread.

    /** A new product processor (reporting the standalone wrapper type) replaces the old one;
        only its main buses stay enabled; 44100 Hz and 512 samples until a device starts. */
    virtual void createProcessor();
    /** Stops playing, then deletes the processor. */
    virtual void deleteProcessor();

    void startProcessing();
    void stopProcessing();

    /** "filterState" = the processor state as base-64 text. */
    void saveProcessorState();
    /** "audioSetup" = the device manager's state XML, "shouldMuteInput" = the mute switch. */
    void saveDeviceState();

    /** The Options menu's "Audio Settings...": the newer shell runs audioSettingsCallback
        (nothing when it is empty), the older one shows its "Audio Settings" dialog. */
    void showAudioSettings();

    /** The state-file dialogs ("Save current state", "Load a saved state"); the suffix gives
        the file pattern. The older shell has none: both do nothing. */
    void chooseFileAndSaveState (const juce::String& fileSuffix = {});
    void chooseFileAndLoadState (const juce::String& fileSuffix = {});

    /** The dialogs' completions; an empty file is a cancelled dialog and changes nothing.
        The file holds exactly the bytes of the processor's state, without a header. */
    void saveStateToChosenFile (const juce::File& chosen);
    void loadStateFromChosenFile (const juce::File& chosen);

    /** The file named by "lastStateFile", or the user's Documents folder. */
    juce::File getLastStateFile() const;
    void rememberStateFile (const juce::File& chosen);

    static juce::String getFilePatterns (const juce::String& fileSuffix);

    /** The main buses' channel counts, or those of the first preferred layout. */
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    struct ChannelCounts
    {
        int inputs = 0, outputs = 0;
    };

    /** How many inputs and outputs the audio settings offer: the first preferred layout's,
        replaced by the main buses' default layouts where those buses exist (none below 0). */
    ChannelCounts getSettingsChannelCounts() const;

    NimbralStandaloneGeneration getGeneration() const noexcept    { return program.generation; }

    /** The holder of the program's main window; nullptr outside the standalone wrapper and
        when no main window is among the desktop's windows. */
    static NimbralStandalonePluginHolder* getInstance();

    /** State files larger than this are refused as unreadable. */
    static constexpr juce::int64 maximumStateFileBytes = 64 * 1024 * 1024;

    //==============================================================================
    /** What "Audio Settings..." runs in the newer shell; the main window points it at its
        editor's settings window (openStandaloneSettingsWindow). Empty does nothing. */
    std::function<void()> audioSettingsCallback;

    /** Shows a warning alert (title, message); replaceable so that tests can see it. */
    std::function<void (const juce::String&, const juce::String&)> showWarning;

    juce::OptionalScopedPointer<juce::PropertySet> settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;

    /** The processor has both audio inputs and outputs, so it could feed itself. */
    bool hasPotentialFeedbackLoop = true;
    /** Device thread's copy of muteInputValue (which it must not touch). */
    std::atomic<bool> muteInput { true };
    /** The mute switch as the settings store and the user interface see it. */
    juce::Value muteInputValue;
    /** Silence that replaces the device input while muted; sized when a device starts. */
    juce::AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices;

    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> setupOptions;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    std::unique_ptr<juce::FileChooser> stateFileChooser;

private:
    /** Forwards device blocks to the holder in pieces no longer than the buffer size the
        device announced when it started, with the channel pointers advanced. Allocates
        nothing per block. A device announcing 0 or less gets its blocks through whole. */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& holder) : inner (holder) {}

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override;
        void audioDeviceAboutToStart (juce::AudioIODevice*) override;
        void audioDeviceStopped() override;

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumBlockSize = 0;
        std::vector<const float*> inputPointers;
        std::vector<float*> outputPointers;
    };

    void initialiseAudio (bool enableAudioInput, const juce::String& preferredDefaultDeviceName);
    void restoreProcessorState();
    void showOlderAudioSettingsDialog();
    /** The older shell has no state dialogs. */
    void launchStateFileChooser (const juce::String& title, const juce::String& fileSuffix, int flags,
                                 void (NimbralStandalonePluginHolder::*completion) (const juce::File&));
    juce::AudioIODeviceCallback& deviceCallback() noexcept;

    void valueChanged (juce::Value&) override;
    void timerCallback() override;

    const NimbralStandaloneProgram program;
    /** Gives the editors their settings window while this holder lives. */
    std::unique_ptr<NimbralStandaloneSettingsProvider> settingsProvider;
    CallbackMaxSizeEnforcer blockSizeGuard { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralStandalonePluginHolder)
};

/** Decodes "filterState" text (JUCE's base-64 form: the byte count, a dot, 6-bit characters)
    after checking that the count is a plain number the text can actually hold, so broken
    text cannot make JUCE reserve an arbitrary amount of memory. False when it does not
    decode. */
bool nimbralDecodeStateText (const juce::String& text, juce::MemoryBlock& destination);
