#pragma once

// The four exchangeable main sections of the Mr Corvald editor: STOMP (three pedals), AMP (the
// amplifier with its channel logic and tube glow), CAB (two cabinet slot panels with their
// pads, the cabinet size, the slot mix, "air" and the response export) and FX (equaliser,
// limiter, delay and reverb panels). Each control is bound to one of the processor's
// parameters; the captions are parts of the pictures. Message thread only.

#include "products/corvald/editor/PelmarkEditorSection.h"

#include <array>
#include <memory>

namespace pelmark
{
//==============================================================================
// STOMP.

/** A pedal: its picture, an LED that mirrors its on switch, the foot switch and its knobs. */
class PelmarkPedalSubSection : public PelmarkEditorSection
{
public:
    struct Knob
    {
        juce::String name, parameterID;
        float centreX, centreY, size;   // fractions of the pedal; size of its height
    };

    enum class KnobKind { overdrive, toneShaper, toneControl };

    PelmarkPedalSubSection (juce::AudioProcessorValueTreeState&, const juce::String& name, const juce::String& imageName,
                            const juce::String& switchName, const juce::String& onParameterID, KnobKind,
                            std::vector<Knob> knobs, juce::Point<float> ledCentre);
    ~PelmarkPedalSubSection() override;

    void createAttachments() override;
    void setCallbacks() override;
    void addComponents() override;
    void refreshFromParameters() override;
    void setMidiMenusPinned (bool pinned) override;
    void layoutComponents() override;

    PelmarkLed led;
    PelmarkSilverSwitchComponent footSwitch;
    std::vector<std::unique_ptr<PelmarkKnobStripComponent>> knobs;
    const juce::String onParameterID;

private:
    const std::vector<Knob> knobSpots;
    const juce::Point<float> ledCentre;
    std::unique_ptr<juce::ButtonParameterAttachment> switchAttachment;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
};

struct Pelmark808SubSection : PelmarkPedalSubSection
{
    explicit Pelmark808SubSection (juce::AudioProcessorValueTreeState&);
};
struct PelmarkToneShaperSubSection : PelmarkPedalSubSection
{
    explicit PelmarkToneShaperSubSection (juce::AudioProcessorValueTreeState&);
};
struct PelmarkTCSubSection : PelmarkPedalSubSection
{
    explicit PelmarkTCSubSection (juce::AudioProcessorValueTreeState&);
};

class PelmarkStompSection : public PelmarkEditorSection
{
public:
    explicit PelmarkStompSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkStompSection() override;

    void addComponents() override;
    void setMidiMenusPinned (bool pinned) override;
    void refreshFromParameters() override;
    void layoutComponents() override;

    Pelmark808SubSection overdrive;
    PelmarkToneShaperSubSection toneShaper;
    PelmarkTCSubSection toneControl;
};

//==============================================================================
// AMP.

/** One layer of the tube window: the picture centred and only ever scaled down, or black. */
class TubesImageComponent : public nimbral::ui::FloatPrecisionComponent
{
public:
    TubesImageComponent();
    void paint (juce::Graphics&) override;

    /** Fetches the picture when the layer first draws. */
    std::function<juce::Image()> provideImage;
    juce::Image image;
    bool solidFill = false;
};

/** The amplifier picture with the glowing tubes behind its window: black, the last frame of
    the tube strip at an opacity that follows the power-up (glow) and the signal level, then
    the amplifier with its see-through window. */
class PelmarkAnimatedAmp : public nimbral::ui::FloatPrecisionComponent
{
public:
    PelmarkAnimatedAmp();
    ~PelmarkAnimatedAmp() override;

    void updateTubeAlpha();
    void resized() override;

    /** max (0.4 glow, min (1, glow (b + 60) / 60)) with b the level in dB within -60..0. */
    static float tubeAlphaFor (float glow, float level);

    TubesImageComponent tubesBackground, tubesGlow, ampPicture;
    float glow = 0.0f, level = 0.0f;
};

class PelmarkAmpSection : public PelmarkEditorSection
{
public:
    explicit PelmarkAmpSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkAmpSection() override;

    void createAttachments() override;
    void setCallbacks() override;
    void addComponents() override;
    void initialiseState() override;
    void refreshFromParameters() override;
    void setMidiMenusPinned (bool pinned) override;
    void layoutComponents() override;

    /** A higher level shows at once; a lower one makes the shown level fall by 8 per call. */
    void setTubeLevel (float level);
    /** One step of the editor's animation (every 66 ms): powered (and the section on) the
        glow rises and the level follows the taken peak, otherwise both fade. */
    void stepAnimation (bool powered, float takenLevel);

    PelmarkAnimatedAmp animatedAmp;
    PelmarkAmpRedSwitchComponent power { "POWER" };
    PelmarkAmpBlackSwitchComponent diodeTube { "DIODE_|_TUBE" };
    PelmarkAmpSmallSwitchComponent channel { "CHANNEL" };
    PelmarkAmpSliderComponent master { "MASTER" }, volume { "VOLUME" }, lead { "LEAD" };
    PelmarkAmpSmallSwitchComponent leadBright { "LEAD_BRIGHT" };
    PelmarkAmpSliderComponent clean { "CLEAN" };
    PelmarkAmpSmallSwitchComponent cleanBright { "CLEAN_BRIGHT" };
    PelmarkAmpSliderComponent bass { "BASS" }, mid { "MID" }, treble { "TREBLE" };
    PelmarkAmpSmallSwitchComponent midSwitch { "MID_SWITCH" };
    PelmarkAmpSmallSwitchComponent leadHighGain { "LEAD_HIGH_GAIN" }, cleanHighGain { "CLEAN_HIGH_GAIN" };

    /** Every wrapper, in the order of the parameter table. */
    std::vector<NimbralComponent*> wrappers() ;

private:
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 8> buttonAttachments;
    std::array<std::unique_ptr<juce::SliderParameterAttachment>, 7> sliderAttachments;
};

//==============================================================================
// CAB.

/** The marker on a pad: a dot with a ring that grows with the distance. */
class PelmarkIRPadIndicator : public juce::Component
{
public:
    explicit PelmarkIRPadIndicator (bool secondSlot);
    void paint (juce::Graphics&) override;

    float z = 0.5f;
    const bool secondSlot;
};

/** The microphone's place over the speaker: x across (from the slot's outer edge to the pad's
    middle), z (distance) down the lower half; the wheel changes the distance. */
class PelmarkIRPad : public juce::Component
{
public:
    explicit PelmarkIRPad (bool mirrored);
    ~PelmarkIRPad() override;

    void attach (juce::RangedAudioParameter& xParameter, juce::RangedAudioParameter& zParameter);
    void refresh();
    void placeMarker();
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The normalised (x, z) a pointer position in a pad of the given size stands for. */
    static juce::Point<float> valuesAt (juce::Point<float> position, int width, int height, bool mirrored);

    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* zParameter = nullptr;
    float x = 0.5f, z = 0.5f;
    const bool mirrored;
    bool wheelEnabled = true;
    PelmarkIRPadIndicator marker;

private:
    void setParameter (juce::RangedAudioParameter*, float normalised);
    bool gestureOpen = false;

    // After everything their callbacks reach (the marker), so that they are destroyed first.
    std::unique_ptr<juce::ParameterAttachment> xAttachment, zAttachment;
};

/** The box over the stock controls while a user response plays: "STOCK CAB OFF". A click
    switches the user response off. */
class InvisibleTextButton : public nimbral::ui::NimbralMinimalButton
{
public:
    explicit InvisibleTextButton (const juce::String& name);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    nimbral::ui::SharedColourPalette ownPalette;
    nimbral::ui::SharedFontSet ownFonts;
};

/** One cabinet slot: on switch, speaker and microphone choices, the pad, the distance fader
    and the user response (custom button, load button, the stock-off box). Slot 2 mirrors
    slot 1. */
class PelmarkSingleCabSubSection : public PelmarkEditorSection
{
public:
    PelmarkSingleCabSubSection (juce::AudioProcessorValueTreeState&, const juce::String& name, bool secondSlot, int radioGroupBase);
    ~PelmarkSingleCabSubSection() override;

    void createAttachments() override;
    void setCallbacks() override;
    void addComponents() override;
    void refreshFromParameters() override;
    void setMidiMenusPinned (bool pinned) override;
    void layoutComponents() override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The processor reports a user file (activate: it was just loaded) or the editor
        refreshes (activate false). An empty name means no user response. */
    void setIRName (const juce::String& name, bool activate);
    void setStockControlsEnabled (bool enabled);
    void closeSelectors();

    juce::String slotID (const char* slot1ID, const char* slot2ID) const   { return secondSlot ? slot2ID : slot1ID; }

    const bool secondSlot;
    const int radioGroupBase;

    PelmarkLoadIRButton loadButton;
    PelmarkCyberToggleButtonComponent onOffButton;
    nimbral::ui::NimbralCentredLabel speakerLabel { "SPEAKER" }, micLabel { "MIC" }, distanceLabel { "DISTANCE" },
        customLabel { "CUSTOM" };
    PelmarkCyberButtonSelector speakers2x12, speakers4x12, mics;
    PelmarkFlatHorizontalSliderComponent distanceFader { "distance" };
    PelmarkCyberToggleButtonComponent customButton;
    PelmarkIRPad pad;
    InvisibleTextButton stockOffBox { "backToStockIRButton" };
    juce::String userIRName;
    bool hasUserIR = false;

private:
    void updateCustomButtonName();

    std::unique_ptr<juce::ButtonParameterAttachment> customAttachment, onOffAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> distanceAttachment;
    std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment> speaker212Attachment, speaker412Attachment, micAttachment;
};

class PelmarkCabSection : public PelmarkEditorSection
{
public:
    explicit PelmarkCabSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkCabSection() override;

    void createAttachments() override;
    void setCallbacks() override;
    void addComponents() override;
    void refreshFromParameters() override;
    void setMidiMenusPinned (bool pinned) override;
    void layoutComponents() override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintContent (juce::Graphics&) override;

    void setImpulseResponseName1 (const juce::String& name, bool loaded)   { firstSlotPanel.setIRName (name, loaded); }
    void setImpulseResponseName2 (const juce::String& name, bool loaded)   { secondSlotPanel.setIRName (name, loaded); }

    PelmarkCabImage cabImage;
    PelmarkSingleCabSubSection firstSlotPanel, secondSlotPanel;
    PelmarkCyberToggleButtonComponent twoByTwelveToggle { "2x12", false, false, true };
    PelmarkCyberToggleButtonComponent largeCabToggle { "3x12", false, false, true };
    PelmarkFlatHorizontalSliderComponent mixFader { "MIX" };
    PelmarkFlatRotarySliderComponent airKnob { "A I R" };
    nimbral::ui::NimbralCentredLabel exportLabel { "EXPORT" };
    PelmarkCyberTapButton exportButton { "Export IR", true };
    PelmarkCyberToggleButton exportEqToggle { "EQ + AIR", true, false, true };

    std::function<void()> onExportIR = [] {}, onLoadIR1 = [] {}, onLoadIR2 = [] {};

private:
    std::unique_ptr<juce::ButtonParameterAttachment> largeCabAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> mixAttachment, airAttachment;
};

//==============================================================================
// FX.

/** An effect panel: its picture, an LED on switch and its knobs and faders. */
class PelmarkFXPanel : public PelmarkEditorSection
{
public:
    PelmarkFXPanel (juce::AudioProcessorValueTreeState&, const juce::String& name, const juce::String& imageName,
                    const juce::String& switchName, const juce::String& onParameterID);
    ~PelmarkFXPanel() override;

    void setMidiMenusPinned (bool pinned) override;
    /** Every control of controls(), shown. */
    void addComponents() override;

    /** A control square of `size` (of the panel's height) centred on (cx, cy) of the panel. */
    struct Spot
    {
        NimbralComponent* control;
        float centreX, centreY, size;
    };
    void placeKnobs (std::initializer_list<Spot> spots);

    /** The slider attachments of a panel. Each panel holds its own, declared after the
        sliders they attach (its own members), so that they are destroyed first. */
    using SliderAttachments = std::vector<std::unique_ptr<juce::SliderParameterAttachment>>;

    /** The on switch bound to its parameter, then each slider wrapper to its parameter, the
        attachments in `slots` in the order of `sliders`. */
    void attachControls (SliderAttachments& slots, std::initializer_list<std::pair<NimbralSliderComponent*, const char*>> sliders);

    /** The on switch and every knob wrapper. */
    virtual std::vector<NimbralComponent*> controls();

    PelmarkFXLedSwitchComponent onSwitch;
    const juce::String onParameterID;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> onAttachment;
};

class PelmarkEQSubSection : public PelmarkFXPanel
{
public:
    explicit PelmarkEQSubSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkEQSubSection() override;

    void createAttachments() override;
    void layoutComponents() override;
    std::vector<NimbralComponent*> controls() override;

    PelmarkSmallFXSliderComponent highPass { "EQ_HP" }, lowPass { "EQ_LP" };
    /** In band order, "EQ_31" first; "EQ_1k" is the red fader. */
    std::array<std::unique_ptr<PelmarkEQFaderComponent>, 10> faders;

private:
    SliderAttachments sliderAttachments;
};

class PelmarkLimiterSubSection : public PelmarkFXPanel
{
public:
    explicit PelmarkLimiterSubSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkLimiterSubSection() override;

    void createAttachments() override;
    void addComponents() override;
    void layoutComponents() override;
    std::vector<NimbralComponent*> controls() override;

    /** The readings of the last 66 ms (dB): shown at once when higher, otherwise the held value
        falls by 4 (limiter) or 6 (band) while it is at least 1, and below 1 becomes 0. */
    void showGainReduction (float limiterReduction, float bandReduction);

    PelmarkLimiterSliderComponent input { "LIMITER_INPUT" }, ceiling { "LIMITER_CEILING" }, lowEnd { "LIMITER_LOW_END" };
    PelmarkGainReductionIndicator shortColumn { 3 }, longColumn { 10 };
    float heldLimiter = 0.0f, heldBand = 0.0f;

private:
    SliderAttachments sliderAttachments;
};

class PelmarkDelaySubSection : public PelmarkFXPanel
{
public:
    explicit PelmarkDelaySubSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkDelaySubSection() override;

    void createAttachments() override;
    void setCallbacks() override;
    void addComponents() override;
    void initialiseState() override;
    void refreshFromParameters() override;
    void layoutComponents() override;
    std::vector<NimbralComponent*> controls() override;

    PelmarkBigFXSliderComponent mix { "DELAY_MIX" }, feedback { "DELAY_FEEDBACK" }, time { "DELAY_TIME" }, note { "DELAY_NOTE" };
    PelmarkSmallFXSliderComponent highPass { "DELAY_HP" }, lowPass { "DELAY_LP" };
    PelmarkDelaySwitchComponent type { "DELAY_TYPE" };
    nimbral::ui::NimbralCentredLabel syncLabel { "syncLabel", "S Y N C" };

private:
    SliderAttachments sliderAttachments;
    std::unique_ptr<juce::ButtonParameterAttachment> typeAttachment;
};

class PelmarkReverbSubSection : public PelmarkFXPanel
{
public:
    explicit PelmarkReverbSubSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkReverbSubSection() override;

    void createAttachments() override;
    void layoutComponents() override;
    std::vector<NimbralComponent*> controls() override;

    PelmarkBigFXSliderComponent size { "REVERB_SIZE" }, preDelay { "REVERB_PRE_DELAY" }, mix { "REVERB_MIX" },
        width { "REVERB_WIDTH" };
    PelmarkSmallFXSliderComponent highPass { "REVERB_HP" }, lowPass { "REVERB_LP" };

private:
    SliderAttachments sliderAttachments;
};

class PelmarkFXSection : public PelmarkEditorSection
{
public:
    explicit PelmarkFXSection (juce::AudioProcessorValueTreeState&);
    ~PelmarkFXSection() override;

    void addComponents() override;
    void setMidiMenusPinned (bool pinned) override;
    void refreshFromParameters() override;
    void layoutComponents() override;

    PelmarkEQSubSection eqPanel;
    PelmarkLimiterSubSection limiterPanel;
    PelmarkDelaySubSection delayPanel;
    PelmarkReverbSubSection reverbPanel;
};
}
