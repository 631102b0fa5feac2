#pragma once

// The user impulse response from the editor's side: the row of buttons under the cabinet pad
// (the user-response toggle named after the loaded file, "+" to choose a file, previous and
// next to step through the file's folder), and the manager that runs the file chooser, keeps
// the folder's list of short WAV files and steps through it.
//
// Message thread, except the folder scan: the folder named in a state or a preset is outside
// input and may be huge, slow or gone, so its files are listed and measured on a background
// thread and the list is handed back to the message thread; nothing waits for it.

#include "products/brontak/ExternalIRStore.h"
#include "products/brontak/editor/BrontakControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace brontak
{
/** The user-response buttons of each slot (this product has one) and their enable rules. The
    buttons belong to the cabinet sub-section. */
class ExternalIRButtonsManager : public juce::Component
{
public:
    ExternalIRButtonsManager (juce::Array<GlommetCabButton*> irToggles, juce::Array<GlommetIRLoaderButton*> loadButtons,
                              juce::Array<BrontakIRPreviousNextButton*> previousButtons,
                              juce::Array<BrontakIRPreviousNextButton*> nextButtons);
    ~ExternalIRButtonsManager() override;

    /** The toggle's caption becomes the name up to its first "." ("CUSTOM" for an empty name);
        it is enabled when named and the manager is enabled. */
    void setCustomIRButtonName (int slot, const juce::String& name);
    /** Previous and next are enabled when the folder holds several files and the manager is
        enabled. */
    void setSwitchButtonsEnabled (int slot, bool severalFiles);
    /** Turns the slot's toggle on as a click would (asynchronously); nothing when it is on. */
    void clickIRButton (int slot);
    /** Runs onIRButtonStateChanged with the toggle's state. */
    void notifyButtonClicked (int slot);

    std::function<void (int slot)> onLoadButtonClicked = [] (int) {};
    std::function<void (int slot, bool next)> onSwitchButtonClicked = [] (int, bool) {};
    /** Every state change of a toggle (hover and press included): compare with the last one. */
    std::function<void (int slot, bool on)> onIRButtonStateChanged = [] (int, bool) {};

    int slotCount = 1;
    bool enabled = true;
    bool severalFiles = false;
    bool named = false;

    juce::Array<GlommetCabButton*> irToggles;
    juce::Array<GlommetIRLoaderButton*> loadButtons;
    juce::Array<BrontakIRPreviousNextButton*> previousButtons, nextButtons;

private:
    void connectButtons();
};

/** The file side of the user response: the chooser, the folder's list and stepping. */
class ExternalIREditorManager : public juce::Component,
                                private juce::AsyncUpdater
{
public:
    ExternalIREditorManager (ExternalIRButtonsManager& buttons, ExternalIRStore& store);
    ~ExternalIREditorManager() override;

    /** Opens the chooser at the slot's folder (another slot's, or Documents). */
    void chooseImpulseResponseFile (int slot);
    /** The chooser's completion: loads the first result, if any. */
    void onImpulseResponseFileChosen (int slot, const juce::FileChooser& chooser);
    /** What a chosen file does: into the store, the toggle named and switched on, the folder
        listed again. A file that is no audio changes nothing. */
    void loadChosenFile (int slot, const juce::File& file);
    /** The previous or next file of the list, wrapping; neither clicks the toggle nor lists the
        folder again. */
    void stepImpulseResponse (int slot, bool next);
    /** Lists the slot's folder again in the background (a folder that is no existing local
        folder lists nothing); the list arrives on the message thread later. */
    void refreshFolderFiles (int slot);

    /** Message thread, for callers that need the list now (tests): waits until the scans
        started so far have delivered. */
    void waitForFolderScans();

    /** The names (without extension) of the folder's WAV files shorter than one second,
        sorted ignoring case; and the number of WAV files in it (counted up to the limit). */
    struct FolderListing
    {
        juce::StringArray names;
        int wavFileCount = 0;
    };
    /** Lists a folder (any thread); stops early when shouldStop returns true. */
    static FolderListing listFolder (const juce::File& folder, const std::function<bool()>& shouldStop);
    /** A folder named in a state: absolute, existing, a directory on a local disk. */
    static bool isUsableFolder (const juce::String& path);

    /** At most this many WAV files of a folder are looked at. */
    static constexpr int maximumListedFiles = 2000;

    int slotCount = 1;
    juce::Array<juce::StringArray> fileLists;
    juce::Array<int> currentPositions;
    ExternalIRButtonsManager& buttonsManager;
    ExternalIRStore& store;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::AudioFormatManager formatManager;

private:
    class FolderScan;
    struct ScanResult
    {
        int slot = 0, generation = 0;
        FolderListing listing;
    };

    void handleAsyncUpdate() override;
    void applyScan (const ScanResult&);
    juce::String storedFolder (int slot) const;
    juce::String storedName (int slot) const;

    juce::Array<int> scanGenerations;
    juce::CriticalSection resultsLock;
    std::vector<ScanResult> finishedScans;   // guarded by resultsLock
    juce::ThreadPool scanThread { 1 };
};
}
