#pragma once

// Brontak's panels. Left column: input gain, the band splitter's two crossovers and the
// octave-down and octave-up blends (InputSection). Middle: one row per band, each with its
// amount knob and a solo toggle "s": the treble row holds the preamp and the tone stack
// (TrebleSection with DriveSubSection and ToneStackSubSection), the middle and bass rows a
// maximizer and a growl knob (MiddleSection, BassSection). Right column: the cabinet pad with
// the user-response buttons (TessaroCabSubSection with TessaroIRPad) and the limiter and
// output faders (OutputSection). Over the gap of the lower two rows: the character filters'
// amount on a framed plate with the logo (CenterSection).
//
// Every parameter-bound control has its MIDI menu, shown by a right click (or all at once in
// MIDI MAP mode); its Learn button starts MIDI learn through the editor. Message thread only.

#include "products/brontak/editor/BrontakEditorSection.h"
#include "products/brontak/editor/ExternalIRManagers.h"

#include <functional>
#include <memory>

namespace brontak
{
//==============================================================================
class InputSection : public BrontakEditorSection
{
public:
    explicit InputSection (juce::AudioProcessorValueTreeState&);
    ~InputSection() override;

    void updateControlStates() override;
    void createComponents() override;
    void layoutComponents() override;
    void setButtonCallbacks() override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    GlommetSliderTitleLabel gainCaption { "I N P U T" };
    GlommetGainKnob gainKnob;
    GlommetValueLabel gainValue { true };
    GlommetUnitLabel gainUnit { "dB" };
    GlommetSliderTitleLabel octaveDownCaption { "- O C T" };
    LogoKnob octaveDownKnob;
    GlommetValueLabel octaveDownValue { false };
    GlommetUnitLabel octaveDownUnit { "%" };
    BrontakStandbyButton octaveDownSwitch { "octaveDownOn" };
    GlommetSliderTitleLabel octaveUpCaption { "+ O C T" };
    LogoKnob octaveUpKnob;
    GlommetValueLabel octaveUpValue { false };
    GlommetUnitLabel octaveUpUnit { "%" };
    BrontakStandbyButton octaveUpSwitch { "octaveUpOn" };
    GlommetSliderTitleLabel lowCrossoverCaption { "B A S S  |  M I D" };
    GlommetCrossoverKnob lowCrossoverKnob;
    GlommetValueLabel lowCrossoverValue { false };
    GlommetUnitLabel lowCrossoverUnit { "Hz" };
    GlommetSliderTitleLabel highCrossoverCaption { "M I D  |  T R E B L E" };
    GlommetCrossoverKnob highCrossoverKnob;
    GlommetValueLabel highCrossoverValue { false };
    GlommetUnitLabel highCrossoverUnit { "Hz" };

    NimbralMidiMenu inputMenu { "inputMidiMenu" };
    NimbralMidiMenu lowCrossoverMenu { "bassMidCrossoverMidiMenu" };
    NimbralMidiMenu highCrossoverMenu { "midTrebleCrossoverMidiMenu" };
    NimbralMidiMenu octaveDownMenu { "octaveDownMidiMenu" };
    NimbralMidiMenu octaveUpMenu { "octaveUpMidiMenu" };
    NimbralMidiMenu octaveDownOnMenu { "octaveDownOnMidiMenu" };
    NimbralMidiMenu octaveUpOnMenu { "octaveUpOnMidiMenu" };

    SliderSlot gainAttachment, lowCrossoverAttachment, highCrossoverAttachment, octaveDownAttachment, octaveUpAttachment;
    ButtonSlot octaveDownOnAttachment, octaveUpOnAttachment;

    bool octaveDownOn = true, octaveUpOn = true;
};

//==============================================================================
/** The preamp: drive, HOT and CLEAN, mix, the three model dots and its power switch. */
class DriveSubSection : public BrontakEditorSection
{
public:
    explicit DriveSubSection (juce::AudioProcessorValueTreeState&);
    ~DriveSubSection() override;

    void updateControlStates() override;
    void createComponents() override;
    void layoutComponents() override;
    void setButtonCallbacks() override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    GlommetSliderTitleLabel driveCaption { "P R E A M P" };
    LogoKnob driveKnob;
    GlommetValueLabel driveValue { true };
    GlommetMeltBruteButton hotSwitch { "H O T" };
    GlommetCleanDriveButton cleanSwitch { "CLEAN" };
    GlommetSliderTitleLabel mixCaption { "M I X" };
    GlommetBlenderKnob mixKnob;
    GlommetValueLabel mixValue { false };
    GlommetUnitLabel mixUnit { "%" };
    GlommetPreampDotButton dot1 { "drive1" }, dot2 { "drive2" }, dot3 { "drive3" };
    BrontakStandbyButton preampSwitch { "preampOn" };
    juce::Array<juce::Button*> radioDots { &dot1, &dot2, &dot3 };
    juce::Array<GlommetPreampDotButton*> layoutDots { &dot1, &dot2, &dot3 };

    NimbralMidiMenu driveMenu { "driveMidiMenu" };
    NimbralMidiMenu hotMenu { "hotDriveMidiMenu" };
    NimbralMidiMenu cleanMenu { "cleanDriveMidiMenu" };
    NimbralMidiMenu mixMenu { "driveMixMidiMenu" };
    NimbralMidiMenu preampOnMenu { "preampOnMidiMenu" };

    SliderSlot driveAttachment, mixAttachment;
    ButtonSlot hotAttachment, cleanAttachment, preampOnAttachment;
    std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment> modelAttachment;

    /** Moves the drive and mix knobs right (the treble section sets it). */
    float knobOffset = 0.0f;
    bool preampOn = true;
};

/** The tone stack: four band knobs whose captions turn into their values while used, GENTLE,
    BRIGHT and its power switch. */
class ToneStackSubSection : public BrontakEditorSection
{
public:
    explicit ToneStackSubSection (juce::AudioProcessorValueTreeState&);
    ~ToneStackSubSection() override;

    void updateControlStates() override;
    void createComponents() override;
    void layoutComponents() override;
    void setButtonCallbacks() override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    struct Band
    {
        GlommetToneStackKnob knob;
        GlommetSliderTitleLabel caption;
        GlommetValueLabel value { true };
        NimbralMidiMenu menu;
        SliderSlot attachment;
        const juce::String parameterID;

        Band (const juce::String& captionText, const juce::String& menuName, const juce::String& id)
            : caption (captionText), menu (menuName), parameterID (id) {}
    };

    GlommetSliderTitleLabel heading { "T O N E S T A C K" };
    Band low { "L O W", "tsLowMidiMenu", "ToneStackLow" };
    Band lowMid { "L O M I D", "tsLowMidMidiMenu", "ToneStackLowMid" };
    Band highMid { "H I M I D", "tsHighMidMidiMenu", "ToneStackHighMid" };
    Band high { "H I G H", "tsHighMidiMenu", "ToneStackHigh" };
    GlommetMeltBruteButton gentleSwitch { "G E N T L E" };
    GlommetMeltBruteButton brightSwitch { "B R I G H T" };
    BrontakStandbyButton toneStackSwitch { "toneStackOn" };

    NimbralMidiMenu gentleMenu { "gentleMidiMenu" };
    NimbralMidiMenu brightMenu { "brightMidiMenu" };
    NimbralMidiMenu toneStackOnMenu { "toneStackOnMidiMenu" };
    ButtonSlot gentleAttachment, brightAttachment, toneStackOnAttachment;

    bool toneStackOn = true;

    /** Low, low-mid, high-mid, high. */
    std::array<Band*, 4> bands() { return { &low, &lowMid, &highMid, &high }; }
};

//==============================================================================
/** What the three band rows share: the solo toggle and the amount group. */
class BandSectionBase : public BrontakEditorSection
{
public:
    using BrontakEditorSection::BrontakEditorSection;

    /** Run by a click on "s"; the editor applies its band-solo rule here. */
    std::function<void()> onSoloClicked = [] {};

    void setButtonCallbacks() override;

    GlommetRoundedBorderToggleButton soloToggle { "s" };

protected:
    void placeSoloToggle();
};

class TrebleSection : public BandSectionBase
{
public:
    explicit TrebleSection (juce::AudioProcessorValueTreeState&);
    ~TrebleSection() override;

    void updateControlStates() override;
    void createComponents() override;
    void layoutComponents() override;
    void paintContent (juce::Graphics&) override;
    void scaleChanged() override;
    void setMidiMenusVisible (bool shown) override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    DriveSubSection drive;
    ToneStackSubSection toneStack;
    LogoKnob amountKnob;
    GlommetSliderTitleLabel amountCaption { "A M O U N T" };
    GlommetValueLabel amountValue { false };
    GlommetUnitLabel amountUnit { "%" };
    NimbralMidiMenu amountMenu { "trebleAmountMidiMenu" };
    SliderSlot amountAttachment;
};

/** The middle and bass rows: maximizer, growl and amount; the bass row also takes the bass
    around the preamp. */
class LowerBandSection : public BandSectionBase
{
public:
    struct Names
    {
        juce::String title, growlCaption, maximizerID, growlID, amountID;
        juce::String amountMenu, maximizerMenu, growlMenu;
        bool isBass = false;
    };

    LowerBandSection (juce::AudioProcessorValueTreeState&, Names);
    ~LowerBandSection() override;

    void createComponents() override;
    void layoutComponents() override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    const Names names;
    GlommetSliderTitleLabel maximizerCaption { "M A X I M I Z E R" };
    LogoKnob maximizerKnob;
    GlommetValueLabel maximizerValue { true };
    LogoKnob growlKnob;
    GlommetSliderTitleLabel growlCaption;
    GlommetValueLabel growlValue { true };
    LogoKnob amountKnob;
    GlommetSliderTitleLabel amountCaption { "A M O U N T" };
    GlommetValueLabel amountValue { false };
    GlommetUnitLabel amountUnit { "%" };
    /** Bass row only. */
    GlommetMeltBruteButton bypassSwitch { "B Y P A S S   P R E A M P" };

    NimbralMidiMenu bypassMenu { "bassPreampBypassMidiMenu" };
    NimbralMidiMenu amountMenu, maximizerMenu, growlMenu;
    SliderSlot maximizerAttachment, growlAttachment, amountAttachment;
    ButtonSlot bypassAttachment;
};

class MiddleSection : public LowerBandSection
{
public:
    explicit MiddleSection (juce::AudioProcessorValueTreeState&);
};

class BassSection : public LowerBandSection
{
public:
    explicit BassSection (juce::AudioProcessorValueTreeState&);
};

//==============================================================================
/** The cabinet pad: four glowing arcs, one for each stock response, that grow and brighten
    as the puck nears them; dragging the puck (kept inside the disc) sets "CabX" and "CabY". */
class TessaroIRPad : public nimbral::ui::FloatPrecisionComponent
{
public:
    TessaroIRPad();
    ~TessaroIRPad() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The puck follows the parameters; the glows are recomputed. */
    void updateFromParameters();
    void updatePolePoints();
    void updateGlows();
    void constrainPuck();

    /** A glow's strength (0..1) for a puck at this distance from its pole. */
    static float glowStrength (float distance, float radius, bool dragging) noexcept;

    std::function<void (float)> valueCallback;
    bool glowFlags[4] { true, true, true, true };
    juce::Point<float> puck { 1.0f, 1.0f };
    float range = 0.0f, radius = 0.0f, margin = 0.0f;
    juce::Point<float> poles[4];
    juce::ColourGradient gradients[4];
    float glowAlphas[4] {};
    juce::Path arcs[4];
    juce::Path cross;
    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
    std::unique_ptr<juce::ParameterAttachment> xAttachment, yAttachment;
    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* yParameter = nullptr;
    bool dragging = false;
};

/** The cabinet: heading, the pad with the numbers of its four responses, the cab switch and
    the user-response row (previous, the toggle, next, "+"). */
class TessaroCabSubSection : public BrontakEditorSection
{
public:
    explicit TessaroCabSubSection (juce::AudioProcessorValueTreeState&);
    ~TessaroCabSubSection() override;

    void updateControlStates() override;
    void createComponents() override;
    void layoutComponents() override;
    void createAttachments() override;
    void setButtonCallbacks() override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    bool cabOn = true, customOn = false;
    GlommetCabButton irToggle { "CUSTOM" };
    GlommetIRLoaderButton loadButton { "+" };
    BrontakIRPreviousNextButton previousButton { 0 }, nextButton { 1 };
    TessaroIRPad pad;
    BrontakStandbyButton cabSwitch { "cabOn" };
    GlommetSliderTitleLabel left { "4" }, right { "2" }, top { "1" }, bottom { "3" };
    ButtonSlot cabOnAttachment, customAttachment;
    GlommetSliderTitleLabel heading { "C A B / I R" };
    NimbralMidiMenu cabOnMenu { "cabOnMidiMenu" };
    NimbralMidiMenu customMenu { "externalIROnMidiMenu" };
    ExternalIRButtonsManager irButtons { { &irToggle }, { &loadButton }, { &previousButton }, { &nextButton } };
};

class OutputSection : public BrontakEditorSection
{
public:
    explicit OutputSection (juce::AudioProcessorValueTreeState&);
    ~OutputSection() override;

    void updateControlStates() override;
    void createComponents() override;
    void layoutComponents() override;
    void scaleChanged() override;
    void setMidiMenusVisible (bool shown) override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    TessaroCabSubSection cab;
    GlommetFader limiterFader { true };
    GlommetSliderTitleLabel limiterCaption { "L M T" };
    GlommetValueLabel limiterValue { true };
    GlommetUnitLabel limiterUnit { "dB" };
    GlommetFader outputFader { false };
    GlommetSliderTitleLabel outputCaption { "O U T" };
    GlommetValueLabel outputValue { true };
    GlommetUnitLabel outputUnit { "dB" };
    NimbralMidiMenu limiterMenu { "limiterMidiMenu" };
    NimbralMidiMenu outLevelMenu { "outLevelMidiMenu" };
    SliderSlot limiterAttachment, outputAttachment;
};

/** The framed plate with the character filters' amount, the lettering and the logo over it. */
class CenterSection : public BrontakEditorSection
{
public:
    /** The logo may be null (then only the knob, the lettering and the frame show). */
    CenterSection (juce::AudioProcessorValueTreeState&, juce::Image logo);
    ~CenterSection() override;

    /** The frame's outline, over the knob's edge. */
    void paintOverChildren (juce::Graphics&) override;
    void createComponents() override;
    void layoutComponents() override;
    void createAttachments() override;
    void setMidiMenuCallbacks() override;
    void setupMidiMenus() override;

    /** The lettering and the logo across the knob. */
    void paintArtwork (juce::Graphics&);

    /** Paints the artwork over the knob and under the MIDI menu, whose key and "Midi Learn"
        stay readable over the logo; the mouse goes through it to the knob. */
    struct Artwork : juce::Component
    {
        explicit Artwork (CenterSection& s) : section (s)    { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override              { section.paintArtwork (g); }
        CenterSection& section;
    };

    juce::Image logo;
    LogoKnob amountKnob;
    Artwork artwork { *this };
    NimbralMidiMenu amountMenu { "brontakMidiMenu" };
    SliderSlot amountAttachment;
};

/** A sub-section's Learn buttons start MIDI learn through the section that holds it. */
void forwardMidiLearn (NimbralEditorSection& subSection, NimbralEditorSection& parent);
}
