#pragma once

// The modulation effects ("M O D   F X": flanger, chorus, phaser in three columns) and the
// time effects ("T I M E   F X": echo or delay, algorithmic or convolution reverb with the
// stock responses and the user's reverb file).
//
// The editor binds the controls (parameterBindings), fills the hooks, calls
// connectCallbacks, and after a state or preset load calls refreshControls (and, for the
// time effects, the operations listed with TimeFXSection). Message thread only.

#include "products/tessaro/editor/TessaroSectionBase.h"
#include "products/tessaro/editor/TessaroUserFiles.h"
#include "products/tessaro/views/CabinetPad.h"

#include <array>

namespace tessaro
{
class ModFXSection : public Section
{
public:
    ModFXSection();

    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;
    /** Shows each column's rate or note knob by its SYNC switch. */
    void expandedHook() override;

    void connectCallbacks();
    ParameterBindings parameterBindings();

    /** Each column's controls enabled by its effect switch, and its captions coloured. */
    void refreshControls();
    void updateEnablement();
    /** While expanded: the column's rate knob while SYNC is off, its note knob while on. */
    void updateRateControls (int column);

    std::function<void()> onFlangerChanged, onChorusChanged, onPhaserChanged;

    static constexpr int numColumns = 3;
    /** Knob order within a column. */
    enum Knob
    {
        timeKnob,   // centre for the phaser
        depthKnob,
        rateKnob,
        noteKnob,
        feedbackKnob,
        numKnobs
    };

    std::array<juce::ToggleButton, numColumns> effectSwitches;   // "flangerOn", "chorusOn", "phaserOn"
    std::array<MinimalSlider, numColumns> mixSliders;            // "flangerMix", ...
    std::array<juce::ToggleButton, numColumns> syncButtons;      // "flangerRateMode", ...
    std::array<std::array<MinimalSlider, numKnobs>, numColumns> knobs;
    std::array<juce::Label, numColumns> mixCaptions;
    /** TIME (CENTER), DEPTH, RATE, FEEDBACK of each column. */
    std::array<std::array<juce::Label, 4>, numColumns> knobCaptions;

private:
    const std::function<void()>& hookOf (int column) const;
};

//==============================================================================
/** The delay (echo, or delay of three types) and the reverb (algorithmic, or convolution on
    a stock response or the user's file). Besides the attachments, the editor's refresh after
    a state or preset load sets ECHO/DELAY, CLASSIC/CONV and the delay type from the
    parameters, calls refreshControls, updateEchoTimeControls and updateDelayTimeControls,
    sets suppressListChange when "revActiveIR" is on before it selects the stored stock
    response in the list (asynchronously), and calls setReverbImpulseResponseFile. */
class TimeFXSection : public Section, private juce::ComboBox::Listener
{
public:
    explicit TimeFXSection (bool hostIsFlStudio = juce::PluginHostType().isFruityLoops());
    ~TimeFXSection() override;

    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;
    /** The echo and delay time controls by their switches. */
    void expandedHook() override;

    void connectCallbacks();
    ParameterBindings parameterBindings();

    void refreshControls();
    void updateEnablement();
    /** While expanded: echo time while its SYNC is off, echo note while on. */
    void updateEchoTimeControls();
    /** While expanded: SLAPBACK shows only its time; otherwise SYNC and time or note. */
    void updateDelayTimeControls();
    /** The user reverb file by name and folder, as the processor's state holds them. */
    void setReverbImpulseResponseFile (const juce::String& name, const juce::String& folder);
    /** Takes a user reverb file; an unreadable one (or one the hook refuses) changes nothing. */
    void loadReverbImpulseResponse (const juce::File& file);
    void chooseReverbImpulseResponse();
    juce::File chooserStartFolder() const;
    void stepReverbImpulseResponse (bool forward);
    /** Rebuilds the list of WAV files beside the user reverb file (in the background). */
    void collectSiblingFiles();
    void updateExternalButton();
    void updateExternalEnabled();
    /** Whether a folder listing is still on its way (tests). */
    bool isListing() const noexcept { return scanner.isBusy(); }

    std::function<void (bool on)> onExternalReverbSwitched;
    std::function<void (int type)> onDelayTypeChosen;
    /** Has the processor read the file; returns whether it took it (an empty hook takes it). */
    std::function<bool (const juce::File&)> onReverbFileLoaded;
    std::function<void()> onEchoChanged, onDelayChanged, onAlgorithmicReverbChanged;
    std::function<void (int id)> onStockReverbChosen;

    juce::StringArray siblingFiles;
    int siblingPosition = 0;
    RevIRList reverbList;
    juce::ToggleButton delaySwitch, reverbSwitch;   // "delayOn", "reverbOn"
    juce::ToggleButton echoButton, delayButton;     // DELAY: "delayMode"
    juce::ToggleButton classicButton, convButton;   // CONV: "reverbMode"
    MinimalSlider delayMix, reverbMix;              // "delayMix", "reverbMix"
    juce::ToggleButton echoSync;                    // "echoTimeMode"
    MinimalSlider echoTime, echoNote, echoFeedback, echoSpace;
    std::array<juce::ToggleButton, 3> delayTypeButtons;   // CLASSIC, SLAPBACK, PING PONG ("delayType" by hook)
    juce::ToggleButton delaySync;                         // "delayTimeMode"
    MinimalSlider slapbackTime, delayTime, delayNote, delayFeedback;
    MinimalSlider reverbSize, reverbWidth, reverbDamping;
    juce::ToggleButton externalButton;                    // "revActiveIR"
    juce::TextButton fileButton, previousButton, nextButton;
    ConvIRDragAndDropTarget reverbDropTarget;
    juce::String reverbFileName, reverbFolder;
    juce::Label delayMixCaption, reverbMixCaption, echoTimeCaption, echoFeedbackCaption, echoSpaceCaption,
        delayTimeCaption, delayFeedbackCaption, sizeCaption, widthCaption, dampingCaption;
    /** Skips the next list change: set by the editor's refresh while the user file is active. */
    bool suppressListChange = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::AudioFormatManager formatManager;
    juce::Label flStudioNotice;
    const bool showsFlStudioNotice;

    static constexpr int delayModeRadioGroup = 1251, reverbModeRadioGroup = 1252, delayTypeRadioGroup = 1256;

    std::array<juce::Component*, 6> mainControls;
    std::array<MinimalSlider*, 11> rotaryKnobs;
    std::array<juce::Component*, 25> expandedList;
    std::array<juce::Component*, 8> echoGroup;
    std::array<juce::Component*, 10> delayGroup;
    std::array<juce::Component*, 6> algorithmicGroup;
    std::array<juce::Component*, 6> convolutionGroup;
    std::array<juce::Label*, 8> knobCaptions;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void nameControls();
    void createCaptions();
    void createReverbImpulseResponseControls();
    void takeChosenFile (const juce::File& file);

    WavFolderScanner scanner;
};
}
