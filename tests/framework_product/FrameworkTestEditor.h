#pragma once

#include "FrameworkTestProduct.h"

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"

/** The test product's editors: a newer-generation editor with two sections, built the way a
    product editor is (sections, setInitialSize, initialiseEditor, a 33 ms timer feeding the
    tuner), and an older-generation one with the header and preset panels. Both record the
    hooks the base runs. */
namespace frameworkproduct
{
/** A knob (Gain) and a switch (Boost), each with its MIDI menu. */
class ControlsSection : public NimbralEditorSection
{
public:
    explicit ControlsSection (juce::AudioProcessorValueTreeState& tree, juce::StringArray& hookLog);

    void createComponents() override;
    void setupMidiMenus() override;
    void setMidiMenuCallbacks() override;
    void setButtonCallbacks() override;
    void createAttachments() override;
    void layoutComponents() override;
    void refreshFromState() override;
    void paintBackground (juce::Graphics&) override;
    void paintContent (juce::Graphics&) override;

    nimbral::ui::FloatPrecisionRotarySlider gainKnob { "gain" };
    nimbral::ui::FloatPrecisionToggleButton boostSwitch { "boost" };
    NimbralMidiMenu gainMenu { "GainMidiMenu" };
    NimbralMidiMenu boostMenu { "BoostMidiMenu" };
    std::unique_ptr<juce::SliderParameterAttachment> gainAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> boostAttachment;

    juce::StringArray& hooks;
    int refreshes = 0;
};

class FrameworkTestEditor : public NimbralLegacyUpdatedEditor,
                            private juce::Timer
{
public:
    static constexpr float ratio = 0.48f;

    explicit FrameworkTestEditor (FrameworkTestProcessor&, std::optional<HostFacts> facts = {});
    ~FrameworkTestEditor() override;

    void addSections() override;
    void layoutSections() override;
    void setCallbacks() override;
    void refreshFromState() override;
    void onPopupsClosed() override;
    void paint (juce::Graphics&) override;

    /** One tick of the product's timer. */
    void tick() { timerCallback(); }

    juce::StringArray hookLog;
    ControlsSection controls;
    ControlsSection moreControls;

private:
    void timerCallback() override;
};

/** Tessaro's and Glommet's form of the base over the test product. */
class OlderFormTestEditor : public NimbralLegacyUpdatedEditor
{
public:
    OlderFormTestEditor (FrameworkTestProcessor&, Form form, std::optional<HostFacts> facts = {});

    void connectCallbacks() override            { hookLog.add ("connectCallbacks"); }
    void layoutHeaderButtons() override;
    void savePreset (const juce::String& name) override { savedNames.add (name); }
    void removeCurrentPreset() override         { ++removals; }
    void onPopupsClosed() override              { hookLog.add ("onPopupsClosed"); }
    void layoutContent() override               { hookLog.add ("layoutContent"); }
    void layoutFinished() override              { hookLog.add ("layoutFinished"); }

    juce::StringArray hookLog;
    juce::StringArray savedNames;
    int removals = 0;
};

/** The older form with the test product's reference-pitch parameter. */
NimbralEditorForm olderTestForm();
}
