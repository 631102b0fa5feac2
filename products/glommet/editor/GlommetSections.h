#pragma once

// The six panels of the Glommet editor. Each attaches its controls to the processor's
// parameter tree by ID (an ID the tree lacks leaves its control unattached) and reports the
// clicks the editor acts on through its callbacks; the editor owns, places and wires them.
//
// Layout notation: W and H are the section's width and height, CX and CY its centre. Every
// position and size is computed in floating point and truncated to an integer when applied.
//
// Message thread only.

#include "products/glommet/editor/GlommetWidgets.h"

#include <array>
#include <functional>
#include <memory>

namespace glommet
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

/** Input gain and the crossover frequency. */
class InputSection : public GlommetSection
{
public:
    explicit InputSection (juce::AudioProcessorValueTreeState&);
    ~InputSection() override;

    void createAttachments() override;
    void addAndStyleComponents() override;
    void linkValueLabels() override;
    void layoutComponents() override;

    GlommetLabel inputCaption { "INPUT" };
    NimbralKnob inputKnob;
    GlommetValueLabel inputValue { true };
    GlommetUnitLabel inputUnit { "dB" };
    GlommetLabel xoverCaption { "XOVER" };
    NimbralKnob xoverKnob;
    GlommetValueLabel xoverValue { false };
    GlommetUnitLabel xoverUnit { "Hz" };

private:
    std::unique_ptr<SliderAttachment> inputAttachment, xoverAttachment;
};

/** The treble band: drive, drive model, HOT, MELT and BRUTE, the three-band tone, the drive
    mix, HQ, the cabinet response and the treble solo. The drive model and the response are
    held by hidden knobs attached to their parameters; the dots and the response buttons
    follow them. */
class TrebleSection : public GlommetSection
{
public:
    explicit TrebleSection (juce::AudioProcessorValueTreeState&);
    ~TrebleSection() override;

    void createAttachments() override;
    void addAndStyleComponents() override;
    void linkValueLabels() override;
    void setCallbacks() override;
    void layoutComponents() override;

    /** The CUSTOM toggle shows the file's name: cut before its first ".wav" (exact case), or
        "CUSTOM" for an empty name. */
    void setCustomImpulseResponseName (const juce::String& fileName);
    /** The CUSTOM toggle shows the text as it is. */
    void setCustomButtonName (const juce::String& text);
    /** setCustomImpulseResponseName, then both button groups follow their knobs. */
    void refreshButtons (const juce::String& fileName);
    /** Exactly the dot of the drive model's whole number is on (none outside 1-4). */
    void updateDriveModelButtons();
    /** Exactly the response button of the response's whole number is on. */
    void updateImpulseResponseButtons();

    std::function<void (int)> onImpulseResponseSelected = [] (int) {};
    std::function<void()> onImpulseResponseChanged = [] {};
    std::function<void()> onSoloClicked = [] {};
    std::function<void()> onLoadCustomImpulseResponse = [] {};

    GlommetToggleButton soloButton { "treble_solo" };

    NimbralCyberLookAndFeel cyberLook;
    NimbralBlenderLookAndFeel blenderLook;
    NimbralCyberCustomLookAndFeel cyberCustomLook;
    NimbralDriveDotLookAndFeel driveDotLook;

    GlommetLabel driveCaption { "D R I V E" };
    NimbralKnob driveKnob;
    GlommetValueLabel driveValue { true };
    GlommetToggleButton hotButton { "H O T" };
    GlommetLabel mixCaption { "M I X" };
    NimbralKnob mixKnob;
    GlommetValueLabel mixValue { false };
    GlommetUnitLabel mixUnit { "%" };
    GlommetToggleButton drive1 { "drive1" }, drive2 { "drive2" }, drive3 { "drive3" }, drive4 { "drive4" };
    NimbralKnob driveModelKnob;

    NimbralKnob lowKnob;
    GlommetLabel lowCaption { "L O W" };
    GlommetValueLabel lowValue { true };
    NimbralKnob midKnob;
    GlommetLabel midCaption { "M I D" };
    GlommetValueLabel midValue { true };
    NimbralKnob highKnob;
    GlommetLabel highCaption { "H I G H" };
    GlommetValueLabel highValue { true };

    GlommetToggleButton meltButton { "M E L T" }, bruteButton { "B R U T E" }, hqButton { "H Q" };
    GlommetToggleButton ir610 { "610" }, ir412 { "412" }, ir810 { "810" }, irCustom { "CUSTOM" };
    GlommetTextButton loadButton { "+" };
    NimbralKnob impulseResponseKnob;

    /** The dots in model order (drive1 first) and the response buttons in response order. */
    const std::array<GlommetToggleButton*, 4> driveDots;
    const std::array<GlommetToggleButton*, 4> impulseResponseButtons;

private:
    std::unique_ptr<SliderAttachment> driveAttachment, mixAttachment, driveModelAttachment, lowAttachment,
        midAttachment, highAttachment, impulseResponseAttachment;
    std::unique_ptr<ButtonAttachment> hotAttachment, meltAttachment, bruteAttachment, hqAttachment;
};

/** The bass band: level, growl and the bass solo. */
class BassSection : public GlommetSection
{
public:
    explicit BassSection (juce::AudioProcessorValueTreeState&);
    ~BassSection() override;

    void createAttachments() override;
    void addAndStyleComponents() override;
    void linkValueLabels() override;
    void setCallbacks() override;
    void layoutComponents() override;

    std::function<void()> onSoloClicked = [] {};

    GlommetToggleButton soloButton { "bass_solo" };
    NimbralCyberLookAndFeel cyberLook;
    GlommetLabel bassCaption { "B A S S" };
    NimbralKnob bassKnob;
    GlommetValueLabel bassValue { true };
    NimbralKnob growlKnob;
    GlommetLabel growlCaption { "G R O W L" };
    GlommetValueLabel growlValue { true };

private:
    std::unique_ptr<SliderAttachment> bassAttachment, growlAttachment;
};

/** The output column: the band blend, the output limiter's SLAM and the output level. */
class OutputSection : public GlommetSection
{
public:
    explicit OutputSection (juce::AudioProcessorValueTreeState&);
    ~OutputSection() override;

    void createAttachments() override;
    void addAndStyleComponents() override;
    void linkValueLabels() override;
    void layoutComponents() override;

    NimbralBlenderLookAndFeel blenderLook;
    NimbralLimiterLookAndFeel limiterLook;
    NimbralBaseLookAndFeel baseLook;

    GlommetLabel blendCaption { "BLEND" };
    NimbralKnob blendKnob;
    GlommetValueLabel blendValue { false };
    GlommetUnitLabel blendUnit { "%" };
    GlommetLabel slamCaption { "SLAM" };
    NimbralFader slamFader;
    GlommetValueLabel slamValue { true };
    GlommetUnitLabel slamUnit { "dB" };
    GlommetLabel outCaption { "OUT" };
    NimbralFader outFader;
    GlommetValueLabel outValue { true };
    GlommetUnitLabel outUnit { "dB" };

private:
    std::unique_ptr<SliderAttachment> blendAttachment, slamAttachment, outAttachment;
};

/** The centre plate: the wordmark behind the large "glommetGain" knob with the emblem. */
class CenterSection : public GlommetSection
{
public:
    explicit CenterSection (juce::AudioProcessorValueTreeState&);
    ~CenterSection() override;

    void createAttachments() override;
    void addAndStyleComponents() override;
    void layoutComponents() override;
    void paintContent (juce::Graphics&) override;

    /** Where the wordmark is drawn (fitted, centred, never enlarged). */
    juce::Rectangle<float> wordmarkArea() const;

    NimbralGlommetIconLookAndFeel iconLook;
    NimbralKnob knob;
    /** Parsed once; black shows in colour 8 and its white ground is transparent. */
    std::unique_ptr<juce::Drawable> wordmark;

private:
    void recolourWordmark();

    std::unique_ptr<SliderAttachment> attachment;
};

/** The preset bar: delete and previous, the preset box, next and save. The editor fills the
    box, listens to it and enables delete for user presets. */
class PresetsSection : public GlommetSection
{
public:
    explicit PresetsSection (juce::AudioProcessorValueTreeState&);
    ~PresetsSection() override;

    void addAndStyleComponents() override;
    void setCallbacks() override;
    void layoutComponents() override;

    std::function<void()> onSaveClicked = [] {};
    std::function<void()> onDeleteClicked = [] {};
    std::function<void()> onPreviousClicked = [] {};
    std::function<void()> onNextClicked = [] {};

    juce::ComboBox presetList;
    NimbralPresetButtonsLookAndFeel buttonsLook;
    GlommetTextButton previousButton { "previous" }, nextButton { "next" }, saveButton { "save" },
        deleteButton { "delete" };
};
}
