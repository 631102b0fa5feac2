#pragma once

// The power-amp and cabinet section ("P W R  /  I R"): IR ON, the power-amp knobs and
// voicings, the XY pad over four cabinet slots with their switches and, while expanded, each
// slot's choice among the stock responses of four packs and the user's file, the packs, a
// folder browser, EXPORT and the partner logo.
//
// Slots are 0-3 in operations and hooks (0 top-left of the pad, 1 top-right, 2 bottom-right,
// 3 bottom-left) and 1-4 in names. A slot's entry: 0 RHYTHM, 1 CLEANS, 2 LEADS, 3 the slot's
// user file, 4 BRENNIC DIGITAL; pack p stands for entry p of every slot.
//
// The section never touches the processor: the editor attaches the parameters
// (parameterBindings, and the pad's own attachParameters before the first layout), fills the
// hooks, calls connectCallbacks, and after a state or preset load calls selectSlotEntry for
// each slot, updatePadSlotSwitches and showUserFiles. Folder listings run in the background
// (WavFolderScanner). Message thread only.

#include "products/tessaro/editor/TessaroSectionBase.h"
#include "products/tessaro/editor/TessaroUserFiles.h"
#include "products/tessaro/views/CabinetPad.h"

#include <array>

namespace tessaro
{
/** The file list of the folder browser: one row per file name; a row dragged onto a slot
    hands it the file. */
class SourceItemListboxContents : public juce::ListBoxModel
{
public:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    SharedTessaroFontSet fontSet;
    SharedTessaroColourPalette palette;
    juce::StringArray names;
    juce::String folder;
};

/** The partner's logo, shown while it fades after the partner pack is chosen; never takes a
    click. */
class BrennicLogo : public TessaroComponent
{
public:
    BrennicLogo();
    void paint (juce::Graphics&) override;
    bool hitTest (int, int) override { return false; }

    juce::Image image;
};

class IRSection : public Section
{
public:
    static constexpr int numSlots = 4, numEntries = 5, numPacks = 5;
    static constexpr int customEntry = 3, partnerPack = 4;

    IRSection();
    ~IRSection() override;

    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;

    void connectCallbacks();
    /** Every switch and knob but the pad (which the editor attaches itself). */
    ParameterBindings parameterBindings();

    /** The slot switches into the pad's corners (slot 2, 3, 4, 1), then its glows. */
    void updatePadSlotSwitches();
    /** Chooses a slot's entry as its click does, at once, as the editor's refresh does with
        the stored "ir1ActiveNo" .. "ir4ActiveNo"; out-of-range values are ignored. */
    void selectSlotEntry (int slot, int entry);
    /** The editor's refresh of the user files from the processor's state: names and folders
        of the four slots, each slot's custom toggle, sibling lists, and the browser on the
        first slot folder. */
    void showUserFiles (const std::array<juce::String, numSlots>& names, const std::array<juce::String, numSlots>& folders);

    /** Accepts a user file for a slot; an unreadable file (or one the hook refuses) changes
        nothing. */
    void loadCustomImpulseResponse (int slot, const juce::File& file);
    void chooseCustomImpulseResponse (int slot);
    /** Where a slot's chooser opens: its folder, else the folder of the highest other slot
        that has one, else Documents. */
    juce::File chooserStartFolder (int slot) const;
    void stepCustomImpulseResponse (int slot, bool forward);
    /** Rebuilds the slot's list of short WAV files beside its file (in the background). */
    void collectSiblingFiles (int slot);
    /** Shows a folder's short WAV files in the browser (listed in the background). */
    void showFolder (const juce::File& folder);
    void updateCustomButton (int slot);
    /** Whether a folder listing is still on its way (tests). */
    bool isListing() const noexcept { return scanner.isBusy(); }

    std::function<void()> onExport, onPowerAmpChanged;
    std::function<void (int slot, int entry)> onImpulseResponseChosen;
    /** Has the processor read the file into the slot; returns whether it took it (an empty
        hook takes it). */
    std::function<bool (int slot, const juce::File&)> onCustomImpulseResponseLoaded;

    SourceItemListboxContents fileListModel;
    IRPadView pad;                                        // "irXValue", "irYValue" (the pad's attachment)
    juce::TextButton exportButton;
    juce::ToggleButton irOnButton;                        // "test1"
    MinimalSlider resonanceKnob, presenceKnob, hotKnob;   // "resonance", "presence", "pwrAmpHot"
    /** Slot-major: [slot x 4 + pack], packs RHYTHM, CLEANS, LEADS, BRENNIC DIGITAL. */
    std::array<juce::ToggleButton, 16> stockIrButtons;
    std::array<juce::TextButton, numSlots> externalButtons;
    std::array<juce::ToggleButton, numSlots> slotOnButtons;   // "irOn1" .. "irOn4"
    std::array<juce::ToggleButton, numSlots> customIrButtons;
    std::array<juce::TextButton, numSlots> previousButtons, nextButtons;
    /** Packs 0-4: RHYTHM, CLEANS, LEADS, CUSTOM, BRENNIC DIGITAL (index = entry). */
    std::array<juce::ToggleButton, numPacks> packButtons;
    /** FLAT, STUDIO, LIVE: "powerampFlat", "powerampStudio", "powerampLive". */
    std::array<juce::ToggleButton, 3> powerAmpModeButtons;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::AudioFormatManager formatManager;
    BrennicLogo partnerLogo;
    /** Slot targets take WAV files and browser rows; the side bar points at the pad. */
    std::array<TessaroDragAndDropTarget, numSlots> slotTargets { { { 0, true, false, false },
                                                                   { 1, true, true, false },
                                                                   { 2, true, true, true },
                                                                   { 3, true, false, true } } };
    TessaroDragAndDropTarget folderTarget { 0, false, false, false };
    juce::ListBox fileList { "files" };
    std::array<juce::StringArray, numSlots> slotFileLists;
    std::array<int, numSlots> slotFilePositions {};
    ShadowComponent dropHint { true };
    juce::Label resonanceLabel, presenceLabel, hotLabel;
    std::array<juce::Label, numSlots> partnerLabels, makerLabels;
    /** Per slot its five entry toggles, by entry. */
    std::array<std::array<juce::ToggleButton*, numEntries>, numSlots> slotGroups {};
    juce::Label packsLabel, powerAmpLabel;
    std::array<int, numSlots> activeEntries {};
    std::array<juce::String, numSlots> userIrFolders, userIrNames;

    static constexpr int packRadioGroup = 1240, firstSlotRadioGroup = 1241, powerAmpModeRadioGroup = 1260;
    static constexpr int partnerFadeMilliseconds = 2000;

private:
    void createPowerAmpControls();
    void createPowerAmpModeButtons();
    void choiceClicked (int slot, int entry);
    void packClicked (int pack);
    void takeChosenFile (int slot, const juce::File& file);

    WavFolderScanner scanner;
};
}
