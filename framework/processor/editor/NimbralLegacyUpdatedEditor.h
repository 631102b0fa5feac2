#pragma once

// The editor base of every product on NimbralLegacyUpdatedProcessor. It gives the product
// editor its top bar or header (ABOUT, MANUAL, SETTINGS, TUNER, and in the newer products
// MONO, MIDI MAP and the preset browser), the popups these open over one dimming veil (about,
// tuner, standalone settings, MIDI learn, or the older products' save and remove panels),
// MIDI learn with the preset MIDI menus, fixed-aspect resizing, and the order in which the
// product's hooks run. The product editor derives from it, owns its sections and
// look-and-feel, and overrides the hooks of its generation.
//
// Message thread only. The processor is reached through its atomics and its two editor
// callbacks, which the destructor hands back (detachEditor): the processor runs on.

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "framework/processor/editor/NimbralAboutWindow.h"
#include "framework/processor/editor/NimbralEditorSection.h"
#include "framework/processor/editor/NimbralMidiLearnWidgets.h"
#include "framework/processor/editor/NimbralStandaloneSettingsService.h"
#include "framework/processor/editor/NimbralTunerWindow.h"
#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/older/PresetPopupPanels.h"
#include "framework/ui/presets/PresetManagerComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

/** What a product's editor base holds and in which order it runs the hooks. */
struct NimbralEditorForm
{
    enum class Generation
    {
        newer,  // top bar, preset browser, MIDI learn; hooks createEditorComponents ... layoutPresetManager
        older   // header buttons and the save and remove panels; hooks connectCallbacks ... layoutContent
    };

    Generation generation = Generation::newer;

    bool withTuner = true;        // TUNER and the tuner window
    bool showTunerButton = true;  // false: the tuner window only (the product opens it itself)
    bool withManual = true;       // MANUAL
    bool withMidiLearn = true;    // newer: MIDI MAP, MONO, the MIDI menus and the learn popup
    bool withPresetBrowser = true;// newer: the store's preset browser in the top bar

    /** Murkvane: initialiseEditor runs createEditorComponents, addSections, createAttachments,
        the top bar, layoutSections, refreshFromState, setCallbacks; resized runs
        finishInitialisation before the top bar. */
    bool reverbHookOrder = false;

    /** The settings window 0.9 x the editor's width by 0.65 x its height (no product with a
        standalone program uses it). */
    bool alternativePopupProportions = false;

    /** Older products: the save and remove panels scale with the editor's height alone
        (Tessaro, Glommet) instead of its shorter side (Velmar). */
    bool presetPanelsSizedByHeight = false;

    NimbralTunerWindow::Options tuner;

    /** The about window's lines; an empty product name takes the processor's. */
    NimbralAboutDetails about;

    /** Brontak. */
    static NimbralEditorForm newerProduct();
    /** Murkvane: ABOUT and SETTINGS, the preset browser, no tuner and no MIDI learn. */
    static NimbralEditorForm withoutMidi();
    /** Tessaro and Glommet: ABOUT, TUNER, MANUAL, SETTINGS and the preset panels. */
    static NimbralEditorForm olderProduct();
    /** Velmar: ABOUT and SETTINGS; the panels exist but are never opened. */
    static NimbralEditorForm olderWithoutTuner();
};

/** The wrapper and host an editor runs in, taken once at construction. */
struct NimbralEditorHostFacts
{
    bool isVst3 = false;
    bool isStandalone = false;
    bool isAbletonLive = false;
    bool isCubase = false;

    /** The main display's user area in pixels. Unset: asked of the desktop at each use (no
        limit when there is no display). */
    std::optional<juce::Rectangle<int>> displayUserArea;

    /** From the processor's wrapper type and JUCE's host detection (made once per process). */
    static NimbralEditorHostFacts of (const juce::AudioProcessor&);
};

class NimbralLegacyUpdatedEditor : public juce::AudioProcessorEditor
{
public:
    using Form = NimbralEditorForm;
    using HostFacts = NimbralEditorHostFacts;

    /** Builds the members of the form; nothing is added as a child yet. */
    NimbralLegacyUpdatedEditor (NimbralLegacyUpdatedProcessor& processor,
                                juce::AudioProcessorValueTreeState& parameters,
                                Form form = Form::newerProduct(),
                                std::optional<HostFacts> hostFacts = {});
    ~NimbralLegacyUpdatedEditor() override;

    /** Keeps the aspect ratio within 95 % of the main display, then lays out by the hooks of
        the generation and places the preset MIDI menus over the browser's controls; the newer
        products' store keeps the size for the host's state. */
    void resized() override;

    //==============================================================================
    // Hooks of the newer products, empty in the base.
    virtual void createEditorComponents() {}
    /** Fills `sections` and adds them as visible children. */
    virtual void addSections() {}
    virtual void createAttachments() {}
    virtual void layoutSections() {}
    virtual void layoutAdditionalComponents() {}
    virtual void finishInitialisation() {}
    virtual void setCallbacks() {}
    /** After construction and after every state or preset load. */
    virtual void refreshFromState() {}
    /** After the veil closed every popup (both generations). */
    virtual void onPopupsClosed() {}
    /** Places the top bar's buttons (newer products). */
    virtual void layoutTopBar();
    /** Places the preset browser in the top bar (newer products). */
    virtual void layoutPresetManager();

    // Hooks of the older products, empty in the base.
    virtual void connectCallbacks() {}
    virtual void layoutHeaderButtons() {}
    /** The save panel's SAVE with the name typed (possibly empty: the product decides). */
    virtual void savePreset (const juce::String& presetName) {}
    /** The remove panel's REMOVE. */
    virtual void removeCurrentPreset() {}
    virtual void layoutContent() {}
    /** The last step of the older products' resized (Velmar keeps its size here). */
    virtual void layoutFinished() {}

    //==============================================================================
    /** Newer products, from the product constructor: the ratio (height / width), a width of
        the store's stored width but at most 95 % of the main display, host resizing with
        JUCE's corner and limits of 1000 to 4000 by 100 to 2000 pixels. */
    void setInitialSize (float heightToWidthRatio);

    /** Newer products, at the end of the product constructor: the hooks, the top bar and the
        sections' MIDI-learn requests, in the form's order. */
    void initialiseEditor();
    /** Part of initialiseEditor: callbacks, top-bar buttons, veil, popups, the preset browser
        and the preset MIDI menus, added in this order (which is their stacking). */
    void initialiseTopBar();

    /** Older products, from the product constructor: callbacks, header buttons, veil and
        popups. */
    void initialise();

    /** Older products, before their first size: the width a stored one opens at, within 95 %
        of the main display and within the limits at the aspect ratio (a damaged or foreign
        state still gives a window that can be seen). */
    int openingWidth (int storedWidth, int minimumWidth, int maximumWidth, int maximumHeight) const;

    void setAspectRatio (float heightToWidthRatio) noexcept   { aspectRatio = heightToWidthRatio; }
    void setTopBarFraction (float fractionOfHeight) noexcept  { topBarFraction = fractionOfHeight; }

    //==============================================================================
    // MIDI learn (newer products).

    /** Waits for a program change (switches and preset actions) or a controller (any other
        target) for the target; an empty target does nothing. */
    void startMidiLearn (const juce::String& target, NimbralMidiMenu* menu, bool learnProgramChange);
    /** Ends learning without a change: flags cleared, the pending menu hidden (unless MIDI MAP
        keeps it), the popup and the veil hidden. */
    void stopMidiLearn();
    /** The top bar's menus: always learn a program change. */
    void registerMidiMenu (NimbralMidiMenu& menu, const juce::String& target);
    /** MIDI MAP: every section's menus and the three preset menus stay shown, or all hide. */
    void setMidiMenusVisible (bool shouldBeVisible);
    /** refreshFromState, then the current preset's MIDI menu follows the preset. */
    void onPresetChanged();

    bool isLearningMidi() const noexcept                    { return pendingTarget.isNotEmpty(); }
    const juce::String& getPendingMidiTarget() const noexcept { return pendingTarget; }

    //==============================================================================
    /** The veil's click: every open popup closes (MIDI learn ends), then onPopupsClosed; an
        open preset browser popup closes without its callbacks. */
    void closeAllPopups();

    /** Shows a popup as every opener does: visible, its onOpen, its popupShown. */
    static void showPopup (nimbral::ui::NimbralPopupWindow& popup);
    /** Older products' openers of the preset panels. */
    void showSavePanel();
    void showRemovePanel();

    /** Documents/"Nimbral DSP"/<product>/<product with "_" for blanks>_Manual.pdf. */
    juce::File getManualFile() const;
    /** Opens the manual when it exists; nothing otherwise. */
    void openManual();
    /** How the manual is opened; JUCE's File::startAsProcess unless replaced (tests). */
    std::function<bool (const juce::File&)> openDocument = [] (const juce::File& f) { return f.startAsProcess(); };

    /** Older products: the about window's own notice line. */
    void setAboutExtraLine (const juce::String& text);
    /** Tessaro: the framework palette, the about window's logo and labels and the tuner's
        labels follow the theme. */
    void setTheme (bool dark);

    /** From the product's timer: the tuner window shows the next detected pitch, or counts a
        silent tick; nothing while it is hidden. */
    void updateTunerDisplay();
    /** From the product's timer: once per editor in a VST3 host, at the first tick after the
        host has put it in its window, width + 1, - 1 and back, so that hosts that miss the
        first layout catch up. */
    void nudgeVst3Layout();

    /** Places the open popups, the veil and the sections' scale. */
    void layoutOverlays();

    /** The main display's user area (the host facts' when given; empty without a display):
        editors size themselves within 95 % of it. */
    juce::Rectangle<int> mainDisplayUserArea() const;

    //==============================================================================
    NimbralLegacyUpdatedProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const Form form;
    const HostFacts hostFacts;
    const bool isVst3, isAbletonLive, isCubase, isStandalone;
    bool vst3NudgeDone = false;
    float aspectRatio = 0.5f;
    float topBarFraction = 0.05f;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;

    /** Non-owning; filled by addSections. */
    juce::Array<NimbralEditorSection*> sections;

    nimbral::ui::NimbralBackgroundVeil veil;
    NimbralAboutWindow aboutWindow;
    nimbral::ui::NimbralTopBarButton aboutButton { "ABOUT" };
    nimbral::ui::NimbralTopBarButton settingsButton { "SETTINGS" };
    /** Only in the standalone program (the shell's window). */
    std::unique_ptr<nimbral::ui::NimbralPopupWindow> settingsWindow;
    /** The older products' preset panels. */
    std::unique_ptr<nimbral::ui::SavePresetPanel> savePanel;
    std::unique_ptr<nimbral::ui::RemovePresetPanel> removePanel;
    std::unique_ptr<NimbralTunerWindow> tunerWindow;
    nimbral::ui::NimbralTopBarButton tunerButton { "TUNER" };
    std::unique_ptr<juce::ButtonParameterAttachment> monoAttachment;
    NimbralTopBarToggleButton monoButton { "MONO" };
    nimbral::ui::NimbralTopBarButton manualButton { "MANUAL" };
    float sectionScale = 1.0f;
    NimbralTopBarToggleButton midiMapButton { "MIDI MAP" };
    NimbralMidiMenu previousPresetMidiMenu { "PreviousPresetMidiMenu" };
    NimbralMidiMenu nextPresetMidiMenu { "NextPresetMidiMenu" };
    NimbralMidiMenu currentPresetMidiMenu { "CurrentPresetMidiMenu" };
    /** The menu whose target is being learned; cleared if it goes away first. */
    juce::Component::SafePointer<NimbralMidiMenu> pendingMenu;
    juce::String pendingTarget;
    std::unique_ptr<NimbralMidiLearnPopup> midiLearnPopup;
    std::optional<MidiManager::Holder> midiManager;
    std::unique_ptr<PresetManagerComponent> presetComponent;

private:
    bool isNewer() const noexcept   { return form.generation == Form::Generation::newer; }
    bool hasMidiLearn() const noexcept;
    bool showsSettings() const noexcept { return isStandalone && settingsWindow != nullptr; }

    void applySizeRule();
    void installCommonCallbacks();
    void installTopBarCallbacks();
    void installPresetBrowserCallbacks();
    void addHeaderButtons();
    void addPopups();
    void openSettings();
    void completeMidiLearn (const juce::String& key);
    bool isSwitchParameter (const juce::String& parameterID) const;
    void placePresetMidiMenus();
    void placeCentred (juce::Component& popup, float width, float height);
    MidiManager* getMidiManager() const noexcept { return midiManager ? midiManager->get() : nullptr; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralLegacyUpdatedEditor)
};
