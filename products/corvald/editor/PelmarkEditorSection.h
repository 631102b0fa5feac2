#pragma once

// The base of every panel of the Mr Corvald editor (the two bars, the four main sections and
// their pedals, cabinet slots and effect panels) and the two bars that frame the editor: the
// top bar (MANUAL, SETTINGS, ABOUT, the MIDI-map toggle, the level meters, the maker's logo
// and the mono switch) and the bottom bar (input, gate and output knobs, the section
// selectors with their standby switches, the tuner button). Message thread only.

#include "framework/processor/editor/NimbralEditorSection.h"
#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/editor/PelmarkWidgets.h"

#include <array>

namespace pelmark
{
/** A section of the editor. Concrete sections build their children and then call
    constructSection, which runs the hooks in this order: createAttachments, setCallbacks,
    addComponents, initialiseState, refreshFromParameters. resized() runs layoutComponents.

    Layout convention: x0, y0, W, H are the section's float block; controls are placed with
    setControlBounds at the scale controlScale() (one MIDI-menu row). */
class PelmarkEditorSection : public NimbralCoordInspectionComponent<NimbralEditorSection>
{
public:
    PelmarkEditorSection (juce::AudioProcessorValueTreeState& parameters, const juce::String& name, bool hasBackground);
    ~PelmarkEditorSection() override;

    /** The background picture stretched over the float rectangle (when the section has one
        and the picture exists), then paintContent. */
    void paint (juce::Graphics&) override;

    void constructSection();

    virtual void setMidiMenusPinned (bool pinned) {}
    virtual void setCallbacks() {}
    virtual void addComponents() {}
    virtual void initialiseState() {}
    virtual void refreshFromParameters() {}

    /** 0.022 x the parent's height, or 22 without a parent. */
    float controlScale() const;

    /** The wrapper's button bound to the parameter: the wrapper takes the ID, shows the key
        the MIDI map holds for it and follows later changes; its "Midi Learn" asks the
        onMidiLearnRequested current at the click. */
    void attachButton (std::unique_ptr<juce::ButtonParameterAttachment>& slot, NimbralToggleButtonComponent& wrapper,
                       const juce::String& parameterID);
    void attachSlider (std::unique_ptr<juce::SliderParameterAttachment>& slot, NimbralSliderComponent& wrapper,
                       const juce::String& parameterID);
    /** Button i stands for choice i of the parameter. */
    void attachRadioGroup (std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment>& slot,
                           const juce::Array<juce::Button*>& buttons, const juce::String& parameterID, int radioGroupId);

    /** The parameter's present value in its own range (0 for an ID the tree lacks). */
    float rawValue (const juce::String& parameterID) const;
    /** Switches count as on above 0.5. */
    bool isOn (const juce::String& parameterID) const   { return rawValue (parameterID) > 0.5f; }

    /** This product's form of the request: the target and the control wrapper that asked.
        (It stands in for the framework base's menu form, which this product does not use.) */
    std::function<void (const juce::String& target, NimbralComponent* control)> onMidiLearnRequested
        = [] (const juce::String&, NimbralComponent*) {};

    nimbral::ui::SharedColourPalette colours;
    nimbral::ui::SharedFontSet fonts;
    LazyImage backgroundImage;
    const bool hasBackground;

private:
    void registerWrapper (NimbralComponent& wrapper, const juce::String& parameterID);
};

//==============================================================================
class PelmarkTopSection : public PelmarkEditorSection
{
public:
    PelmarkTopSection (juce::AudioProcessorValueTreeState&, bool showSettings);
    ~PelmarkTopSection() override;

    void createAttachments() override;
    void addComponents() override;
    void layoutComponents() override;
    void paint (juce::Graphics&) override;

    /** Shows or hides the mono switch and its label by the processor's input channels. */
    void setStereo (bool hasStereoInput);

    juce::Rectangle<float> logoArea() const;

    nimbral::ui::NimbralMinimalButton manualButton { "MANUAL" };
    nimbral::ui::NimbralMinimalButton settingsButton { "SETTINGS" };
    nimbral::ui::NimbralMinimalButton aboutButton { "ABOUT" };
    NimbralMinimalTwoTextToggleButton midiMapToggle { "HIDE MIDI MAP" };
    PelmarkLevelMeter inputMeter { false }, outputMeter { true };
    nimbral::ui::NimbralLabel inputLabel { "INPUT", juce::Justification::centredLeft };
    nimbral::ui::NimbralLabel outputLabel { "OUTPUT", juce::Justification::centredRight };
    nimbral::ui::NimbralCentredLabel presetsLabel { "presets" };
    nimbral::ui::NimbralCentredLabel inputModeLabel { "input mode" };
    PelmarkMonoCyberToggleButtonComponent monoSwitch { "MONO" };
    juce::Image logo;
    bool stereo = false;
    const bool showSettings;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> monoAttachment;
};

//==============================================================================
class PelmarkBottomSection : public PelmarkEditorSection
{
public:
    explicit PelmarkBottomSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkBottomSection() override;

    void createAttachments() override;
    void addComponents() override;
    void layoutComponents() override;
    void setMidiMenusPinned (bool pinned) override;

    nimbral::ui::NimbralCentredLabel tunerLabel { "tunerButtonLabel", "T U N E R" };
    PelmarkTunerButton tunerButton { "OPEN_TUNER" };
    PelmarkFlatRotarySliderComponent inputKnob { "I N P U T" }, gateKnob { "G A T E" }, outputKnob { "O U T P U T" };
    std::array<PelmarkSectionButtonComponent, 4> sectionButtons { PelmarkSectionButtonComponent { "STOMP" },
                                                                  PelmarkSectionButtonComponent { "AMP" },
                                                                  PelmarkSectionButtonComponent { "CAB" },
                                                                  PelmarkSectionButtonComponent { "FX" } };
    std::array<PelmarkStandbyButtonComponent, 4> standbySwitches { PelmarkStandbyButtonComponent { "stndby_STOMP" },
                                                                   PelmarkStandbyButtonComponent { "stndby_AMP" },
                                                                   PelmarkStandbyButtonComponent { "stndby_CAB" },
                                                                   PelmarkStandbyButtonComponent { "stndby_FX" } };
    juce::Array<juce::Button*> sectionButtonList, standbyButtonList;
    std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment> sectionAttachment;

    static constexpr int sectionRadioGroup = 155;

private:
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 4> standbyAttachments;
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 3> knobAttachments;
};
}
