#pragma once

// Murkvane's editor: a picture-like front panel with the logo at the top (a click on it
// switches Bypass), the scene under it whose frame follows the Level knob, and the control
// panel in the lower half with nine knobs, five switches, the preset browser and two logo
// buttons that open the firms' web pages. While bypassed a dark gradient covers the window,
// the logo is unlit and the scene runs back to its first frame.
//
// Message thread only. Parameters reach the controls through attachments; the 41 ms timer
// reads Level from the tree's atomic value and steps the animation one frame per tick.

#include "framework/processor/editor/NimbralLegacyUpdatedEditor.h"
#include "products/murkvane/BrackwellProcessor.h"
#include "products/murkvane/editor/BrackwellWidgets.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace murkvane
{
/** The firms' web pages the logo buttons open. */
inline const char* const makerWebPage = "https://www.nimbral-dsp.example/murkvane";
inline const char* const partnerWebPage = "https://www.ostrel-acoustics.example/";

/** The lower half: nine film-strip knobs with their value popups, five picture switches and
    the two logo buttons, over the panel picture. */
class BrackwellMainSection : public NimbralEditorSection
{
public:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    explicit BrackwellMainSection (juce::AudioProcessorValueTreeState& parameters);
    ~BrackwellMainSection() override;

    void createComponents() override;
    void layoutComponents() override;
    void createAttachments() override;
    void setButtonCallbacks() override;
    void paintBackground (juce::Graphics&) override;

    /** The attachment of the slider to the parameter, replacing the slot's; empty when the
        tree has no such parameter. */
    static void makeSliderAttachment (std::unique_ptr<SliderAttachment>& slot, juce::AudioProcessorValueTreeState& tree,
                                      const juce::String& parameterID, juce::Slider& slider);

    void openPartnerWebPage();
    void openMakerWebPage();
    /** How a page is opened: JUCE's default browser unless replaced (tests). */
    std::function<void (const juce::URL&)> openWebPage = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    void hideValuePopups();

    const juce::Image background;

    TwoPositionsRedSwitchKnob farSwitch { "far switch" };
    ThreePositionsRedSwitchKnob darkSwitch { "dark switch" };
    TwoPositionsRedSwitchKnob rawSwitch { "raw switch" };
    TwoPositionsMurkSwitchKnob murkSwitch { "murk switch" };
    TwoPositionsMurkSwitchKnob prePostFilterSwitch { "prePostFilter switch" };

    BrackwellBlackKnob decayKnob { "decay knob" };
    BrackwellRedKnob murkKnob { "murk knob" };
    BrackwellBlackKnob predelayKnob { "predelay knob" };
    BrackwellBlackKnob levelKnob { "level knob" };
    BrackwellRedKnob meatKnob { "meat knob" };
    BrackwellBlackKnob mixKnob { "mix knob" };
    BrackwellBlackKnob outKnob { "out knob" };
    BrackwellBlackKnob lowCutFrequencyKnob { "low cut frequency knob" };
    BrackwellBlackKnob highCutFrequencyKnob { "high cut frequency knob" };

    static constexpr int numKnobs = 9, numSwitches = 5, numControls = numKnobs + numSwitches;

    /** In the order of the knobs above. */
    std::array<BrackwellPopupValueLabel, numKnobs> valuePopups;

    OstrelLogoButton partnerLogoButton { "ostrel logo button", "ostrel_logo_button_off", "ostrel_logo_button_on" };
    NimbralLogoButton makerLogoButton { "nimbral logo button", "nimbral_logo_button_off", "nimbral_logo_button_on" };

    /** One control of the panel: where its centre and size lie (fractions of the section's
        width w and height h) and the parameter it moves. */
    struct Placement
    {
        juce::Slider* control;
        const juce::String* parameterID;
        float centreX, centreY;    // of w, of h
        float width, height;       // both of h
    };

    /** The fourteen controls: the five switches, then the nine knobs. */
    const std::array<Placement, numControls> placements;
    const std::array<BrackwellPngKnob*, numKnobs> knobs;

private:
    std::array<std::unique_ptr<SliderAttachment>, numControls> attachments;
    SharedColourTable colours;
    SharedFontSet fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackwellMainSection)
};

class BrackwellEditor : public NimbralLegacyUpdatedEditor,
                        private juce::Timer
{
public:
    explicit BrackwellEditor (BrackwellProcessor&, std::optional<HostFacts> hostFacts = {});
    ~BrackwellEditor() override;

    /** Height / width of the window. */
    static constexpr float heightToWidth = 0.8732f;
    static constexpr float topBarShare = 0.032f;
    static constexpr int timerIntervalMs = 41;
    static constexpr int maxAnimationFrame = 49;

    /** The animation frame for a Level (0 to 10): trunc (49 x Level / 10). */
    static int animationTargetFor (float level) noexcept;

    void paint (juce::Graphics&) override;

    void createAttachments() override;
    void layoutSections() override;
    void finishInitialisation() override;
    void refreshFromState() override;
    void onPopupsClosed() override;
    void layoutPresetManager() override;

    /** What the timer does every 41 ms (public for tests). */
    void timerCallback() override;

    /** After a click on the logo or a change of Bypass: the gradient, the logo's picture and
        the layout follow the switch when its state differs from the one shown. */
    void updateBypassView();

    BrackwellProcessor& reverbProcessor;
    SharedColourTable colours;
    SharedFontSet fonts;
    BrackwellBaseLookAndFeel lookAndFeel;
    BrackwellMainSection mainSection;
    BrackwellGradientComponent bypassGradientView { "bypassGradientView" };
    BrackwellLogoImageComponent logoImage { "logoImage", "logo_normal", "logo_bypassed" };
    BrackwellAnimationComponent animation;
    BrackwellLogoInvisibleSwitch bypassSwitch { "bypass" };
    const juce::Image backgroundTop;

    bool isBypassed = false;
    int animationFrame = 0;

private:
    void showBypassState (bool bypassed);

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::atomic<float>* const level;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrackwellEditor)
};
}
