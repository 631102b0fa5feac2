#pragma once

// Mr Corvald's editor: the top and bottom bars around one of four exchangeable sections
// (STOMP, AMP, CAB, FX), the preset browser with the MIDI menus of the preset actions, the
// tuner, about and (standalone) settings popups over a dimming veil, MIDI learn from the
// editor side, the user impulse-response dialogs and the export of the cabinet response.
//
// Message thread only. The processor is reached through its parameter tree, its callbacks
// (all delivered on the message thread) and the atomics that the 33 ms timer takes: the three
// level peaks, the limiter's two reductions and the tuner's flags. The destructor hands the
// callbacks back (detachEditor): the processor runs on, keeping the shown section, the
// editor's width and the export toggle.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
#include "framework/ui/BaseLookAndFeel.h"
#include "products/corvald/editor/PelmarkPopups.h"
#include "products/corvald/editor/PelmarkSections.h"
#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace pelmark
{
class PelmarkAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    explicit PelmarkAudioProcessorEditor (PelmarkAudioProcessor&, std::optional<NimbralEditorHostFacts> hostFacts = {});
    ~PelmarkAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    void layoutComponents();
    void layoutPopups();
    void updateSectionSelection();
    void refreshSelectedSection();
    void closeAllPopups();
    void setVeilVisible (bool shouldBeVisible);
    /** The processor's input has more than one channel: the mono switch shows. */
    void applyChannelConfiguration (bool stereo);

    void startMidiLearnForControl (const juce::String& target, NimbralComponent* control);
    void startMidiLearnForMenu (const juce::String& target, NimbralMidiMenu* menu);
    void storeLearnedMidiKey (const juce::String& key);
    void clearLearnedMidiKey();
    void stopMidiLearn();
    void setMidiMapMode (bool on);
    bool isLearningMidi() const noexcept   { return learning; }

    /** Slot 1 or 2. */
    void chooseImpulseResponse (int slot);
    void exportImpulseResponse();
    void openManual();
    void openSettings();

    /** What the dialogs do with their result (an empty file: cancelled). */
    void impulseResponseChosen (const juce::File& file, int slot);
    void exportTargetChosen (const juce::File& file);

    /** The folder a dialog for the slot (1 or 2) opens in: the slot's stored folder, else the
        other slot's, else Documents, else none. */
    juce::File impulseResponseStartFolder (int slot) const;
    juce::File getManualFile() const;

    /** The width a new editor opens at, from the stored width and the main display. */
    int initialWidth() const;
    /** The main display's user area (empty without a display: no limit). */
    juce::Rectangle<int> mainDisplayUserArea() const;

    int shownSection() const;
    PelmarkEditorSection* sectionAt (int index) const;

    //==============================================================================
    PelmarkAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const NimbralEditorHostFacts hostFacts;
    const bool isStandalone, limitToParentHeight;

    static constexpr float aspectRatio = 0.53125f;
    static constexpr int minimumWidth = 900, maximumWidth = 3200, minimumHeight = 100, maximumHeight = 1000;
    static constexpr int timerIntervalMs = 33;

private:
    // Selects the fonts and colours of this product's widgets before any of them is built.
    const bool lookSelected;

public:
    nimbral::ui::NimbralBackgroundVeil veil;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::AudioFormatManager formatManager;
    nimbral::ui::SharedColourPalette colours;
    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::BaseLookAndFeel lookAndFeel;

    PelmarkTopSection topBar;
    PelmarkBottomSection bottomBar;
    PelmarkStompSection stompSection;
    PelmarkAmpSection ampSection;
    PelmarkCabSection cabSection;
    PelmarkFXSection fxSection;
    const std::array<PelmarkEditorSection*, 4> sections;

    std::unique_ptr<nimbral::ui::NimbralPopupWindow> settingsWindow;
    PelmarkAboutWindow aboutWindow;
    PelmarkTunerWindow tunerWindow;
    std::unique_ptr<PresetManagerComponent> presetBrowser;
    NimbralMidiMenu previousPresetMidiMenu { "PreviousPresetMidiMenu" };
    NimbralMidiMenu nextPresetMidiMenu { "NextPresetMidiMenu" };
    NimbralMidiMenu setPresetMidiMenu { "SetPresetMidiMenu" };

    juce::Component::SafePointer<NimbralComponent> learnControl;
    juce::Component::SafePointer<NimbralMidiMenu> learnMenu;
    juce::String learnTarget;
    std::optional<MidiManager::Holder> midiManager;

    nimbral::ui::NimbralMinimalButton cancelButton { "CANCEL" };
    nimbral::ui::NimbralMinimalButton clearButton { "CLEAR" };
    nimbral::ui::NimbralCentredLabel waitingLabel { "WAITING FOR INPUT" };

    juce::Image backgroundImage;
    // After the tuner window, whose mute button it attaches, so that it is destroyed first.
    std::unique_ptr<juce::ButtonParameterAttachment> tunerMuteAttachment;
    int limiterTick = 0, ampTick = 0;

    /** How a dialog is run: JUCE's asynchronous native chooser unless replaced (tests). The
        result goes to onResult on the message thread; an empty file means cancelled. */
    std::function<void (juce::FileChooser&, int flags, std::function<void (const juce::File&)> onResult)> launchFileChooser;
    /** How the manual is opened; JUCE's File::startAsProcess unless replaced (tests). */
    std::function<bool (const juce::File&)> openDocument = [] (const juce::File& f) { return f.startAsProcess(); };

private:
    void connectMidiLearnRequests();
    void createAttachments();
    void setCallbacks();
    void addSections();
    void addBars();
    void createPresetBrowser();
    void addPopups();
    void bindPresetMidiMenu (NimbralMidiMenu& menu, const juce::String& target);
    void showPopup (nimbral::ui::NimbralPopupWindow& popup);
    /** The veil with "WAITING FOR INPUT", CANCEL and CLEAR over it, or none of them. */
    void showLearnPrompt (bool shown);
    void placeCentred (juce::Component& popup, float width, float height);
    PelmarkStateAndPresetManager& store() const  { return processor.getStore(); }

    bool learning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelmarkAudioProcessorEditor)
};
}
