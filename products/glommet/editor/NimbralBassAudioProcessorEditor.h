#pragma once

// The Glommet window: six panels (input, treble, bass, output, the centre plate and the preset
// bar) under the older editor base's header (ABOUT, TUNER, MANUAL and, in the standalone
// program, SETTINGS) and popups. It keeps the aspect 0.43 within 1000 x 110 to 4000 x 1500
// pixels and 95 % of the display, turns the two solo buttons into the processor's band flags,
// chooses the user's cabinet file, and keeps the presets: twelve factory presets and the
// user's files in Documents/"Nimbral DSP"/"Glommet"/"Presets".
//
// Message thread only. It reads and writes the processor's editor bookkeeping there, the
// cabinet's file, location, name and user response under the processor's cabinet lock (a
// host may save or load a state on its own thread meanwhile); the processor reports the
// first parameter change after a load through onParameterChanged, which it always calls on
// the message thread and which the destructor hands back as a no-op.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
#include "products/glommet/NimbralBassAudioProcessor.h"
#include "products/glommet/editor/GlommetSections.h"

#include <functional>
#include <memory>
#include <optional>

namespace glommet
{
class NimbralBassAudioProcessorEditor : public NimbralLegacyUpdatedEditor,
                                        public juce::ComboBox::Listener,
                                        public juce::Timer
{
public:
    explicit NimbralBassAudioProcessorEditor (NimbralBassAudioProcessor&, std::optional<HostFacts> hostFacts = {});
    ~NimbralBassAudioProcessorEditor() override;

    static constexpr float heightToWidth = 0.43f;
    static constexpr int minimumWidth = 1000, minimumHeight = 110, maximumWidth = 4000, maximumHeight = 1500;
    static constexpr int timerIntervalMs = 33;

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox*) override;

    void connectCallbacks() override;
    void layoutHeaderButtons() override;
    void layoutContent() override;
    /** Leaves the size in the processor for its state and the next editor. */
    void layoutFinished() override;
    void savePreset (const juce::String& presetName) override;
    void removeCurrentPreset() override;

    //==============================================================================
    // Presets.

    /** The processor's userPresetNames from the presets folder, oldest first. */
    void scanUserPresets();
    /** Refills the preset box (headings "Nimbral", "Artist", "User") and selects the
        processor's selectedPresetId with the notification given (asynchronous, so that the
        selection loads the preset, unless told otherwise). */
    void refreshPresetList (juce::NotificationType selection = juce::sendNotificationAsync);
    void loadFactoryPreset (int id);
    void loadUserPreset (const juce::String& name);
    /** The previous or next preset, wrapping around; from no preset, the first or the last. */
    void selectAdjacentPreset (bool forward);
    void applySelectedPreset();
    /** "*" after the shown name. */
    void markPresetModified();
    /** The user preset files in the box's order. */
    const juce::Array<juce::File>& getUserPresetFiles() const noexcept { return userPresetFiles; }

    /** Called instead of saving for a name that could not be loaded again as a file (empty,
        with "*" or a path separator); shows a message unless replaced (tests). */
    std::function<void (const juce::String& name)> onPresetNameRefused;

    //==============================================================================
    // Bands and the cabinet.

    /** One solo button pressed plays its band only; none or both play both. */
    void updateBandFlags();
    /** The solo buttons follow the processor's band flags when only one band plays. */
    void syncSoloButtons();
    /** Opens the file chooser for the user's cabinet response. */
    void chooseCustomImpulseResponse();
    /** Where that chooser opens: the folder of the user's response when it still exists, else
        the user's Documents folder (none when that is missing too). */
    juce::File impulseResponseStartFolder() const;
    /** What the chooser does with a chosen file: refuses one no reader accepts, otherwise
        takes it as the user's response and selects response 4. */
    void customImpulseResponseChosen (const juce::File& file);
    /** Re-reads everything shown from the processor: solo buttons, the preset box with its
        marker, the cabinet buttons. Runs at construction and after a state restore. */
    void refreshFromProcessor();

    NimbralBassAudioProcessor& glommetProcessor;
    int firstFactoryCount = 0, secondFactoryCount = 0, factoryPresetCount = 0;
    bool isConstructed = false;
    bool restoreMarkerPending = true;

    NimbralBaseLookAndFeel lookAndFeel;
    InputSection inputSection;
    TrebleSection trebleSection;
    BassSection bassSection;
    OutputSection outputSection;
    CenterSection centerSection;
    PresetsSection presetsSection;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::AudioFormatManager formatManager;
    SharedColours colours;
    SharedFonts fonts;

private:
    int numUserPresets() const noexcept { return glommetProcessor.userPresetNames.size(); }
    void updateDeleteButton();
    /** The box shows the processor's selection without loading it, with "*" when modified. */
    void showStoredSelection();
    /** Lists every parameter the element leaves out at its default, so that loading it
        resets them. */
    void completeWithDefaults (juce::XmlElement& preset) const;
    void replaceParameters (juce::XmlElement& preset);
    void clearUserResponse();

    juce::Array<juce::File> userPresetFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralBassAudioProcessorEditor)
};
}
