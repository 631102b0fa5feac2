#pragma once

// Tessaro's window: the preset bar, seven collapsible sections in two rows of four columns
// around the central octaver element, under the older editor base's header (ABOUT, MANUAL
// and, in the standalone program, SETTINGS) and popups (about, tuner, save and remove preset
// panels, standalone settings).
//
// The sections never reach the processor: the editor binds their controls to the parameter
// tree (125 attachments and the cabinet pad's two), fills their hooks with calls of the
// processor's update operations, and after every bulk change (opening, a preset, a state the
// host restores, a recall or a section reset) runs refreshFromState, which brings everything
// no attachment drives in line. Its 50 ms timer moves what the audio and analyser threads
// publish (spectra, equaliser curve, waveform, meters, tuner, tone-match results) into the
// views; the processor's parameter listener reaches it through TessaroEditorInterface.
//
// Size: the stored width (state attribute "uiWidth", 1750 by default) within 95 % of the
// main display, height 0.41 x width, within 1000 x 110 to 4000 x 1500; resizing never
// writes the size back to the processor.
//
// Drawing goes through one OpenGL context where the display renders it in hardware (attached
// to the editor in a plug-in, to the main window in the standalone program); elsewhere,
// including displays whose OpenGL is a software rasteriser, JUCE's own renderer draws as
// usual.
//
// Message thread only.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
#include "products/tessaro/editor/TessaroPresets.h"
#include "products/tessaro/editor/TessaroSections.h"
#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"
#include "products/tessaro/views/TessaroLookAndFeel.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro
{
class NimbralGuitarAudioProcessorEditor : public NimbralLegacyUpdatedEditor,
                                          public juce::ComboBox::Listener,
                                          public juce::Timer,
                                          public TessaroEditorInterface
{
public:
    explicit NimbralGuitarAudioProcessorEditor (NimbralGuitarAudioProcessor&, std::optional<HostFacts> hostFacts = {});
    ~NimbralGuitarAudioProcessorEditor() override;

    static constexpr float heightToWidth = 0.41f;
    static constexpr int minimumWidth = 1000, minimumHeight = 110, maximumWidth = 4000, maximumHeight = 1500;
    static constexpr int timerIntervalMs = 50;
    static constexpr int numSections = 8;
    static constexpr int numListedSections = 7;

    //==============================================================================
    // Hooks of the editor base.
    void connectCallbacks() override;
    void layoutHeaderButtons() override;
    void savePreset (const juce::String& presetName) override;
    void removeCurrentPreset() override;
    void layoutContent() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override;

    // TessaroEditorInterface.
    void markPresetNameModified() override;
    void markSectionModified (const juce::String& parameterID) override;

    //==============================================================================
    // Construction steps and layout.
    void createAttachments();
    void addEditorComponents();
    void setSectionTitles();
    void setInitialSize();
    void layoutSections();
    /** Attaches the OpenGL context to the top-level component once it can be (the editor
        itself in a plug-in, the main window in the standalone program); true when it did. */
    bool attachOpenGLContext();

    //==============================================================================
    // Callbacks.

    /** Sets a parameter in its own units inside one change gesture (the host is told). */
    void setParameterFromEditor (const juce::String& parameterID, float plainValue);
    /** Band 1..4: the band's "eqNType", its filter and the view. */
    void setEqBandType (int band, float typeValue);
    /** The dimming layer's click: every expanded section back to its collapsed place. */
    void collapseAllSections();

    //==============================================================================
    // Refresh and snapshots.
    void refreshFromState();
    /** Restores one section list's IDs from a snapshot, in list order; an ID the snapshot
        lacks ends the restore there without a refresh. takeUndoSnapshot: the current state
        becomes the undo snapshot first (START VALUES, PRESET VALUES). */
    void restoreSectionValues (const juce::StringArray& parameterIDs, const juce::ValueTree& snapshot, bool takeUndoSnapshot);
    void recallStartValues();
    void undoWholeState();

    //==============================================================================
    // Theme and accent colours.
    void showTheme (bool dark);
    void setThemeDark (bool dark);
    void selectAccentSet (int index);
    void syncAccentToPreamp();

    //==============================================================================
    // Timer flows.
    void updateEqCurve();
    void renderAnalyserPaths();
    /** The equaliser view's level for a magnitude: 1 - (dB + 24) / 48, with dB not below -100
        (a magnitude of 0 or less counts as -100 dB). */
    static double curveLevelFor (double magnitude);

    //==============================================================================
    // Tone matching.
    void updateToneMatchingShown();
    void startToneCapture();
    void stopToneCapture();
    void resetToneCapture();
    void finishToneCapture();
    void selectToneMatchTarget (int target);
    void updateToneMatchCurve();
    /** From the stored capture: the match computed again and shown (without a new capture). */
    void restoreToneMatchDisplay();

    //==============================================================================
    // Impulse-response export.
    void exportMixedImpulseResponse();
    /** The save dialog's result: nothing for a cancelled dialog, else the mix written to the
        chosen file with the extension "wav" (replacing any other). */
    void exportChosenFile (const juce::URL& chosen);
    /** Writes the mixed cabinet response as a 24-bit WAV file at 44100 Hz; false (and an
        existing file untouched) when nothing could be written. */
    bool writeMixedImpulseResponse (const juce::File& file);

    //==============================================================================
    // Presets (the files and the loading rules are TessaroPresets').

    /** Refills the box without applying anything and shows the processor's choice. */
    void rebuildPresetList();
    /** Applies a chosen entry (the box's listener): REMOVE follows, the preset name shows
        unmodified. */
    void applyPresetById (int id);
    /** "switch_next" and "switch_previous": the box selects the next or previous entry,
        which then applies itself. */
    void stepPreset (bool forward);
    void takePresetValuesSnapshot();

    /** A typed preset name that cannot name a preset file (see savePreset). Shows a message
        unless replaced (tests). */
    std::function<void (const juce::String& name)> onPresetNameRefused;

    //==============================================================================
    NimbralGuitarAudioProcessor& tessaroProcessor;
    TessaroPresets presets;
    BaseLookAndFeel lookAndFeel;
    std::unique_ptr<juce::FileChooser> irFileChooser;

    TopSection topSection;
    InputSection inputSection;
    PreampSection preampSection;
    EQSection eqSection;
    TessaroSection tessaroSection;
    ModFXSection modFXSection;
    TimeFXSection timeFXSection;
    IRSection irSection;
    OutputSection outputSection;
    /** Input, preamp, equaliser, modulation, time, octaver, impulse response, output: the
        order in which they are added (and so stacked) and iterated. */
    std::array<Section*, numSections> sections;
    BackgroundGradientComponent background;
    ShadowComponent shadow { false };

    /** Collapsed and expanded rectangles of the seven sections, then the preset bar and the
        octaver element. */
    std::array<juce::Rectangle<int>, 16> sectionBounds;

    /** One slot per slider or button attachment, in creation order (deleted last first). */
    struct AttachmentSlot
    {
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> slider;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> button;
    };
    std::vector<AttachmentSlot> attachments;

    /** Per listed section (input, preamp, equaliser, modulation, time, impulse response,
        output) the IDs its reset buttons restore and whose change marks it modified. */
    std::array<juce::StringArray, numListedSections> sectionParameterIds;
    std::array<Section*, numListedSections> listedSections;

    juce::ValueTree startValuesSnapshot, presetValuesSnapshot, undoSnapshot;

    SharedTessaroFontSet fontSet;
    SharedTessaroColourPalette tessaroPalette;

    bool repaintPending = false;
    bool matchPending = false;
    std::array<double, NimbralGuitarAudioProcessor::numEqDisplayFrequencies> eqCurveMagnitudes {};

    bool openGLAttached = false;
    juce::OpenGLContext openGLContext;

private:
    float raw (const char* parameterID) const;
    bool isOn (const char* parameterID) const { return raw (parameterID) != 0.0f; }
    void refreshTimeSection();
    void refreshImpulseResponseSection();
    /** The processor's preset choice in the box (with "*" when modified), not applied. */
    void showStoredPresetSelection();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralGuitarAudioProcessorEditor)
};
}
