#pragma once

#include "framework/ui/state/MessageThreadMailbox.h"
#include "framework/ui/state/PresetBrowser.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class PresetManagerComponent;

/** How a product's store differs from the newer products' form. */
struct StateAndPresetManagerOptions
{
    /** The folder under Documents/"Nimbral DSP"; empty means the processor's name. */
    juce::String productFolderName;
    int defaultUIWidth = 1800;
    int defaultUIHeight = 1000;
    /** Host state carries lastUIHeight (the older store keeps the width only). */
    bool keepsUIHeight = true;
    /** A host state without presetWasModified counts as modified (the older store: not). */
    bool missingModifiedMarkMeansModified = true;
    /** The stored name ends at the first "*" instead of the last (the older store). */
    bool presetNameEndsAtFirstMark = false;
};

/** The state and preset store of the newer products. One lives in each processor; it writes
    and reads the plug-in state blob (parameters, preset name, editor size, modified mark and
    the product's own attributes), keeps the user presets (one file per preset under
    Documents/"Nimbral DSP"/<product>/"Presets", sub-folders as categories, one list shared
    by every live store of the product in the process), loads factory presets through a
    product hook, and marks the current preset modified when a parameter changes.

    A product derives its PluginStateAndPresetManager and overrides the five hooks. Products
    whose store differs (an older generation keeps no editor height) set Options.

    Threads: host state calls on the host's thread; parameterChanged on the thread that
    changed the parameter (the audio thread for automation and MIDI) and is real-time safe
    there; everything else on the message thread. The preset browser is only ever touched on
    the message thread: updates that arise elsewhere go through a MessageThreadMailbox.
    Lock order: the process-wide preset list lock, then presetLock, then stateLock, then the
    parameter tree's own lock. */
class StateAndPresetManager : public juce::AudioProcessorValueTreeState::Listener
{
public:
    using Options = StateAndPresetManagerOptions;

    struct UserPreset
    {
        juce::String name;
        juce::String path;
    };

    StateAndPresetManager (juce::AudioProcessor& processor,
                           juce::AudioProcessorValueTreeState& parameters,
                           const juce::StringArray& parameterIDs,
                           juce::UndoManager* undoManager,
                           Options options = {});
    ~StateAndPresetManager() override;

    //==============================================================================
    // Product hooks.

    /** Any thread that changes a parameter; real-time safe. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Called once, first thing in initialise(): append to factoryPresetNames. */
    virtual void addFactoryPresetNames() {}

    /** Creates the product's browser for the editor (the caller owns it) and registers it
        with setPresetBrowser. The base creates the framework's PresetManagerComponent. */
    virtual PresetManagerComponent* createPresetManagerComponent (juce::Component& parent, bool showUndoRedo);

    /** Under presetLock, after the name was set and the mark cleared: find the embedded blob
        and call setState on it with the host flag clear. Unknown names do nothing. */
    virtual void loadFactoryPreset (const juce::String& presetName) {}

    /** Adds the product's attributes to every state written (host and preset files). */
    virtual void writeProductState (juce::XmlElement& root) {}

    /** Reads them back from every state accepted, before the parameter tree is replaced. */
    virtual void readProductState (const juce::XmlElement& root) {}

    //==============================================================================
    /** Once, after construction of the complete object (the processor base calls it):
        factory names, presets folder, user preset scan, registration. */
    void initialise();

    /** Writes the state blob. With forHost the editor size and modified mark go in too. */
    void getState (juce::MemoryBlock& destination, bool forHost);

    /** Reads a state blob; a blob that fails its checks, or whose root is not the tree's
        state type, changes nothing. */
    void setState (const void* data, int sizeInBytes, bool fromHost);

    void setPresetModified();

    void loadPreset (const juce::String& presetName);
    void loadUserPreset (const juce::String& presetName);

    /** true only when the preset file now holds the current state. false when the preset is
        still marked modified (callers clear the mark first), when onlyIfNew and the preset
        exists, when the name cannot be a file name (empty, a path separator, "." or ".."),
        or when the file cannot be created or written; the current name then stays as it was. */
    bool saveUserPreset (const juce::String& presetName, bool onlyIfNew);
    bool saveUserPresetInCategory (const juce::String& category, const juce::String& presetName);

    /** Deletes the file of the current user preset; true when it was removed. */
    bool deletePreset();

    bool isFixedPreset (const juce::String& presetName) const;
    juce::String findPresetPath (const juce::String& presetName) const;
    juce::StringArray getPresetNamesInCategory (const juce::String& category) const;
    void rebuildUserPresetList();

    //==============================================================================
    // What the editor and the browser read and set.

    /** The current preset's name, ending in "*" while it is modified. Not for the audio thread. */
    juce::String getCurrentPresetName() const;
    bool isPresetModified() const noexcept          { return modifiedState.load() != notModified; }
    /** The current preset's name without the modified mark, as states store it (and hosts
        list it as the program's name). Not for the audio thread. */
    juce::String storedPresetName() const;
    /** The browser clears the mark before a save. */
    void setPresetWasModified (bool modified);

    juce::Array<UserPreset> getUserPresets() const;
    juce::File getPresetsFolder() const             { return presetsFolder; }

    /** Message thread. The browser registers itself here once created, and unregisters in its
        destructor (presetBrowserClosing); every update checks the pointer first. */
    void setPresetBrowser (PresetBrowser* browser);
    void presetBrowserClosing (PresetBrowser* browser);

    /** Message thread: runs fn with the open browser, if any. */
    void withPresetBrowser (const std::function<void (PresetBrowser&)>& fn);
    bool hasPresetBrowser() const noexcept          { return presetComponent.load() != nullptr; }

    /** Message thread: delivers browser updates that other threads queued. */
    void deliverPendingBrowserUpdates()             { browserUpdates.deliverPending(); }

    juce::AudioProcessor& getProcessor() noexcept   { return processor; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    const Options& getOptions() const noexcept      { return options; }

    //==============================================================================
    std::atomic<bool> loadingHostState { false };
    std::atomic<bool> loadingPreset { false };
    juce::StringArray factoryPresetNames;

    /** Written by the editor on resize, read into every host state. */
    std::atomic<int> lastUIWidth;
    const int defaultUIWidth;
    std::atomic<int> lastUIHeight;
    const int defaultUIHeight;

    /** For product hooks that keep audio in the state. */
    juce::WavAudioFormat wavFormat;

    juce::UndoManager* const undoManager;

    /** While true, parameter changes do not mark the preset modified. */
    std::atomic<bool> ignoreParameterChanges { false };

    /** Run on the loading thread after every accepted state, after readProductState and
        before the parameter tree takes the new state. */
    std::function<void()> onStateLoaded = [] {};

private:
    enum ModifiedState { notModified, modifiedMarkPending, modifiedMarkShown };

    enum class BrowserUpdate : juce::uint8 { presetLoaded, stateLoaded, modified, undo, refresh, deleted };
    struct BrowserMessage
    {
        BrowserUpdate update;
        bool flag;
    };

    void setCurrentPresetName (const juce::String& name, bool modified);
    bool writePresetFile (const juce::File& file, const juce::MemoryBlock& blob) const;
    bool savePreset (const juce::String& presetName, const juce::File& newFile, bool onlyIfNew);
    void notifyBrowser (BrowserUpdate update, bool flag = false);
    void applyBrowserUpdate (const BrowserMessage& message);
    static void rebuildAllManagers (const juce::String& folderKey);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const juce::StringArray parameterIDs;
    const Options options;
    const juce::File presetsFolder;

    std::atomic<PresetBrowser*> presetComponent { nullptr };
    juce::CriticalSection presetLock;
    juce::CriticalSection stateLock;

    juce::Array<UserPreset> userPresets;        // guarded by presetLock

    // The name as set by loads and saves, without the mark that a later parameter change
    // adds; the mark itself is modifiedState, which the audio thread may move from
    // notModified to modifiedMarkPending without a lock or an allocation.
    mutable juce::CriticalSection nameLock;
    mutable juce::String currentPresetName { "Default" };
    mutable std::atomic<int> modifiedState { notModified };

    bool registered = false;
    std::atomic<bool> undoUpdatePending { false };

    nimbral::MessageThreadMailbox<BrowserMessage, 64> browserUpdates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateAndPresetManager)
};
