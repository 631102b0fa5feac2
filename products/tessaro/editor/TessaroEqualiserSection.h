#pragma once

// The equaliser section ("E Q"): four bands over the equaliser view, a filter-type picker per
// band, an output gain and, while expanded, the tone-matching panel.
//
// The tone-matching panel guides capture, match and target choice; the work behind its
// buttons is the editor's and the processor's, reached through its hooks. Its states:
//  initial   GET TONE shown, disabled; RESET, MATCH, TONE 1-3, amount disabled
//  armed     GET TONE enabled (the editor, when "toneMatchingOn" is switched on)
//  capturing GET TONE hidden; DONE shown and enabled; RESET, MATCH, amount disabled
//  captured  GET TONE shown, disabled; RESET enabled; MATCH enabled unless "M A T C H E D"
//  matching  MATCH "M A T C H I N G", disabled
//  matched   (setMatched) GET TONE disabled; RESET, TONE 1-3, amount enabled; "M A T C H E D"
//  reset     GET TONE enabled; RESET, MATCH, amount disabled; MATCH "M A T C H"
//
// Message thread only.

#include "products/tessaro/editor/TessaroSectionBase.h"
#include "products/tessaro/views/TessaroViews.h"

#include <array>

namespace tessaro
{
class ToneMatchSection : public TessaroComponent
{
public:
    ToneMatchSection();

    void paint (juce::Graphics&) override;
    void resized() override;
    virtual void layoutControls();

    /** True: the match is done (see the state table); false only stores the flag. */
    void setMatched (bool isMatched);
    /** DONE, RESET, MATCH and the amount knob, and the amount caption's colour. */
    void setControlsEnabled (bool on);
    void connectCallbacks();

    std::function<void()> onAmountChanged, onToneMatchToggled;
    std::function<void (int target)> onTargetChosen;
    std::function<void()> onGetTone, onDone, onReset, onMatch;

    juce::ToggleButton onButton;   // "toneMatchingOn"
    juce::TextButton getToneButton, doneButton, resetButton, matchButton;
    std::array<juce::ToggleButton, 3> toneButtons;
    MinimalSlider amountKnob;      // "toneMatchingAmount"
    juce::Label titleLabel, amountLabel;
    bool capturing = false;
    bool matched = false;

    static constexpr int toneRadioGroup = 1236;
    static constexpr const char* matchName = "M A T C H";
    static constexpr const char* matchingName = "M A T C H I N G";
    static constexpr const char* matchedName = "M A T C H E D";

private:
    void colourAmountCaption (bool enabledColour);
};

//==============================================================================
class EQSection : public Section
{
public:
    EQSection();

    void setViewFlag (bool) override;
    void createExpandedControls() override;
    void layoutMainControls() override;
    void layoutExpandedControls() override;

    /** Names a band's type button after the type (0 low cut .. 4 high cut); any other type
        only repaints it. */
    void setTypeButtonName (juce::TextButton& button, int type);
    /** The picker, its cover and every band control; the tone-match panel has its own. */
    void connectCallbacks();
    /** The standby switch, every band control but the type buttons, the output gain and the
        tone-match panel's ON and amount. */
    ParameterBindings parameterBindings();
    /** Opens the picker for band 1..4 under its type button. */
    void openPicker (int band);

    static constexpr int numBands = 4;
    static const std::array<const char*, 5> typeNames;

    std::function<void (int band, int type)> onBandTypeChosen;
    std::function<void (int band)> onBandChanged;

    ToneMatchSection toneMatchPanel;
    EQView eqView;
    FilterTypePicker typePicker;
    std::array<MinimalSlider, numBands> qKnobs;           // "eq1Q" ..
    std::array<MinimalSlider, numBands> frequencyKnobs;   // "eq1Frequency" ..
    std::array<juce::TextButton, numBands> typeButtons;   // shows "eq1Type" .. (no attachment)
    std::array<MinimalSlider, numBands> gainKnobs;        // "eq1Gain" ..
    MinimalSlider outputGainKnob;                         // "eqOutGain"
    ShadowComponent pickerCover { false };
    juce::Label outputGainLabel;
};
}
