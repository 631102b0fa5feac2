#pragma once

// The sections of the signal path's ends: input (gain, gate, high-pass, character), preamp
// (five models, drive, tone stack, four pedals, mix, output, filters) and output (tight
// compressor, limiter, level, waveform).
//
// The editor binds every control to its parameter (the table beside each member gives the
// ID), fills the hooks and then calls connectCallbacks. Message thread only.

#include "products/tessaro/editor/TessaroSectionBase.h"
#include "products/tessaro/views/TessaroViews.h"

#include <array>

namespace tessaro
{
/** "I N": input gain, noise gate with its meter, high-pass filter, Smooth/Normal/Hot. */
class InputSection : public Section
{
public:
    InputSection();

    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;

    /** The filter slider shows its value in the label, then runs onFilterChanged; the gate
        sliders run onGateChanged; the gate switch enables its three controls. Ends by
        showing the filter's value and the gate's enablement as they stand. */
    void connectCallbacks();
    /** The standby switch and every control with its parameter. */
    ParameterBindings parameterBindings();
    /** Threshold, attack and release enabled exactly while the gate switch is on (also for
        the editor's refresh after a preset load). */
    void updateGateControls();
    /** The value label shows the filter slider's value. */
    void showFilterValue();

    std::function<void()> onFilterChanged, onGateChanged;

    MinimalSlider gainKnob;        // "inputGain"
    MinimalSlider filterSlider;    // "inputFilter"
    MinimalSlider slopeKnob;       // "inputFilterSlope"
    MinimalSlider gateSlider;      // "inputGateThreshold"
    MinimalSlider attackKnob;      // "inputGateAttack"
    MinimalSlider releaseKnob;     // "inputGateRelease"
    juce::ToggleButton smoothButton, normalButton, hotButton;   // "inputSmooth", "inputNormal", "inputHot"
    juce::ToggleButton gateOnButton;                            // "inputGateOn"
    SliderLevelIndicator gateMeter { false };
    ValueLabel filterValueLabel;
    juce::Label filterCaption, slopeCaption, gainCaption, characterHeader, gateCaption, attackCaption, releaseCaption;

    static constexpr int characterRadioGroup = 1235;
};

//==============================================================================
/** "P R E": the five preamp models, drive, tone stack and the pedals scream, brute, fuzz
    and push. A pedal's controls are enabled exactly while its switch is on. The model
    choice ("preamp") has no attachment: a click runs onModelSelected, and the editor
    mirrors the parameter back into the buttons in its refresh. */
class PreampSection : public Section
{
public:
    PreampSection();

    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;
    /** The selected model's second switch shows, the others hide; then refreshPedalStates. */
    void expandedHook() override;

    void connectCallbacks();
    /** The standby switch and every control but the model buttons with its parameter. */
    ParameterBindings parameterBindings();
    /** While expanded, shows model's second switch and hides the other four. */
    void showSecondSwitchFor (int model);
    void refreshPedalStates();
    /** The selected model (0..4), or -1 when no model button is on. */
    int selectedModel() const;

    std::function<void (int model)> onAccentChange, onModelSelected;
    std::function<void()> onScreamToneChanged, onFuzzBrightChanged, onBruteToneChanged, onPreampFiltersChanged,
        onPushChanged, onDriveChanged;

    static constexpr int numModels = 5;
    static constexpr int modelRadioGroup = 1234;

    std::array<juce::ToggleButton, numModels> modelButtons;     // no attachment ("preamp")
    std::array<juce::ToggleButton, numModels> secondSwitches;   // "preamp1G2" .. "preamp5G2"
    juce::ToggleButton screamOnButton, bruteOnButton, fuzzOnButton, pushOnButton;   // "screamOn" ...
    MinimalSlider screamToneKnob, screamGainKnob, screamLevelKnob, screamAmountFader;   // "screamTone" ...
    MinimalSlider bruteBassKnob, bruteTrebleKnob, bruteLevelKnob, bruteAmountFader;     // "bruteBass" ...
    MinimalSlider fuzzGainKnob, fuzzAmountFader;                                         // "fuzzGain", "fuzzAmount"
    juce::ToggleButton fuzzBrightButton;                                                 // "fuzzBrightOn"
    MinimalSlider pushCompKnob, pushAmountFader;                                         // "pushComp", "pushAmount"
    MinimalSlider driveKnob;          // "preampGain"
    MinimalSlider mixFader;           // "preampMix"
    MinimalSlider outputFader;        // "preampOutputGain"
    MinimalSlider highPassKnob;       // "preampHighPassFilter"
    MinimalSlider lowKnob, midKnob, trebleKnob;   // "formLow", "formMid", "formHigh"
    MinimalSlider lowPassKnob;        // "preampLowPassFilter"
    ValueLabel outputValueLabel;

    juce::Label modelCaption, toneStackCaption, amountCaption, outCaption, highPassCaption, lowPassCaption, driveCaption,
        mixCaption, compCaption, fuzzGainCaption, bassCaption, trebleCaption, bruteLevelCaption, toneCaption,
        screamGainCaption, screamLevelCaption;

    /** Model index of each layout position, left to right: model 5 first. */
    static constexpr std::array<int, numModels> displayOrder { 4, 0, 1, 2, 3 };

    std::array<juce::Component*, 7> screamGroup;
    std::array<juce::Component*, 7> bruteGroup;
    std::array<juce::Component*, 4> fuzzGroup;
    std::array<juce::Component*, 3> pushGroup;
    std::array<juce::Label*, 8> pedalCaptions;
    std::array<MinimalSlider*, 5> filterRow;

private:
    void namePedalSwitches (bool expandedNames);
};

//==============================================================================
/** "O U T": tight low-band compressor, limiter and output level; expanded, the limiter's
    release and the output waveform. */
class OutputSection : public Section
{
public:
    OutputSection();

    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;

    /** The switches enable their sliders; the tight slider runs onTightChanged, threshold and
        release onLimiterChanged. Ends by applying the switches' enablement as it stands. */
    void connectCallbacks();
    ParameterBindings parameterBindings();
    /** Tight level enabled exactly while its switch is on, threshold while the limiter's is. */
    void updateDynamicsControls();

    std::function<void()> onTightChanged, onLimiterChanged;

    MinimalSlider limiterThresholdSlider;   // "outputLimiterThreshold"
    MinimalSlider outputLevelSlider;        // "outputLevel"
    MinimalSlider tightLevelSlider;         // "outputBassCompLevel"
    MinimalSlider releaseKnob;              // "outputLimiterRelease"
    juce::ToggleButton tightSwitch;         // "outputBassCompOn"
    juce::ToggleButton limiterSwitch;       // "outputLimiterOn"
    WaveView waveView;
    SliderLevelIndicator levelIndicator { true };
    juce::Label limiterLabel, outLabel, tightLabel, releaseLabel;
    ValueLabel outputValueLabel;
};
}
