#pragma once

// The controls and displays of the Mr Corvald editor: film-strip knobs, equaliser faders,
// flat knobs and faders and the tuner's fine-tune control; image switches, the standby
// switch, the angular "cyber" buttons, the tap, load and tuner buttons and the drop-down
// selector built from them; each with the wrapper that adds its MIDI menu. Then the level
// meter, lamps, the cabinet picture and the limiter's diode columns. Pictures come from the
// product's image getter. Message thread only.

#include "products/corvald/editor/PelmarkImages.h"
#include "products/corvald/editor/PelmarkKit.h"

#include <array>
#include <memory>
#include <vector>

namespace pelmark
{
//==============================================================================
// Sliders.

/** A knob drawn from a film strip of square frames stacked top to bottom. */
class PelmarkKnobStripSlider : public PelmarkSlider
{
public:
    PelmarkKnobStripSlider (const juce::String& name, const juce::String& imageName);
    ~PelmarkKnobStripSlider() override;

    void valueChanged() override;
    void paint (juce::Graphics&) override;

    /** The frame that shows a value: the travel split into frameCount equal steps, the last
        value on the last frame. */
    static int frameIndexFor (double value, double minimum, double maximum, int frameCount);

    /** The strip, fetched when the knob first draws (or is asked). */
    const juce::Image& getStrip();
    int getFrameSize()          { getStrip(); return frameSize; }
    int getFrameCount()         { getStrip(); return frameCount; }
    /** The frame index and picture for the present value. */
    int getCurrentFrameIndex()  { updateFrame(); return currentFrameIndex; }
    const juce::Image& getCurrentFrame() { updateFrame(); return currentFrame; }

    bool lit = true;

private:
    void updateFrame();

    LazyImage strip;
    int frameSize = 0, frameCount = 0;
    int currentFrameIndex = -1;
    juce::Image currentFrame;
};

/** A horizontal equaliser fader: only its thumb picture, moving along the length. */
class PelmarkEQSlider : public PelmarkSlider
{
public:
    PelmarkEQSlider (const juce::String& name, const juce::String& imageName);
    ~PelmarkEQSlider() override;

    void paint (juce::Graphics&) override;
    /** The thumb's rectangle at the present value. */
    juce::Rectangle<float> thumbArea() const;

    juce::Image thumbImage;
};

/** A flat knob: a dark ring with a dot at the value's angle (radians, 0 pointing right,
    growing clockwise). */
class PelmarkFlatSlider : public PelmarkSlider
{
public:
    explicit PelmarkFlatSlider (const juce::String& name = {});
    ~PelmarkFlatSlider() override;

    void paint (juce::Graphics&) override;
    juce::Point<float> dotCentre() const;

    float startAngle = 0.8f * juce::MathConstants<float>::pi;
    float endAngle = 2.2f * juce::MathConstants<float>::pi;
};

/** A flat horizontal fader: a line with a hexagonal thumb. */
class PelmarkFlatHorizontalSlider : public PelmarkSlider
{
public:
    explicit PelmarkFlatHorizontalSlider (const juce::String& name = {});
    ~PelmarkFlatHorizontalSlider() override;

    void valueChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void rebuildShape();
    float thumbCentreX() const;

    juce::Path shape;
};

/** The tuner's reference control: a box with the value in Hz. */
class PelmarkFineTuneSlider : public PelmarkSlider
{
public:
    PelmarkFineTuneSlider();
    ~PelmarkFineTuneSlider() override;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** "%g" followed by " Hz". */
    static juce::String valueText (double value);
};

//==============================================================================
// Slider wrappers.

class PelmarkKnobStripComponent : public NimbralRotarySliderComponent
{
public:
    PelmarkKnobStripComponent (const juce::String& name, const juce::String& imageName);
    PelmarkKnobStripSlider knob;
};

struct PelmarkAmpSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkAmpSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "amp_knob_strip") {}
};
struct PelmarkOverdriveSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkOverdriveSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "overdrive_knob_strip") {}
};
struct PelmarkTCSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkTCSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "tc_knob_strip") {}
};
struct PelmarkToneShaperSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkToneShaperSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "tone_shaper_knob_strip") {}
};
struct PelmarkLimiterSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkLimiterSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "limiter_knob_strip") {}
};
struct PelmarkSmallFXSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkSmallFXSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "fx_small_knob_strip") {}
};
struct PelmarkBigFXSliderComponent : PelmarkKnobStripComponent
{
    explicit PelmarkBigFXSliderComponent (const juce::String& name) : PelmarkKnobStripComponent (name, "fx_big_knob_strip") {}
};

/** A flat knob with its title below and its value over the centre. */
class PelmarkFlatRotarySliderComponent : public NimbralRotarySliderComponent
{
public:
    explicit PelmarkFlatRotarySliderComponent (const juce::String& title);
    PelmarkFlatSlider knob;
};

class PelmarkFlatHorizontalSliderComponent : public NimbralLinearSliderComponent
{
public:
    explicit PelmarkFlatHorizontalSliderComponent (const juce::String& name);
    PelmarkFlatHorizontalSlider fader;
};

class PelmarkEQFaderComponent : public NimbralLinearSliderComponent
{
public:
    PelmarkEQFaderComponent (const juce::String& name, const juce::String& imageName);
    PelmarkEQSlider fader;
};

struct PelmarkEQWhiteFaderComponent : PelmarkEQFaderComponent
{
    explicit PelmarkEQWhiteFaderComponent (const juce::String& name) : PelmarkEQFaderComponent (name, "eq_fader_white") {}
};
struct PelmarkEQRedFaderComponent : PelmarkEQFaderComponent
{
    explicit PelmarkEQRedFaderComponent (const juce::String& name) : PelmarkEQFaderComponent (name, "eq_fader_red") {}
};

//==============================================================================
// Buttons.

/** A switch drawn from two pictures: by its toggle state, or (showsPress) by whether a mouse
    button is held on it. Dimmed with two black shapes while not lit. */
class PelmarkSwitchButton : public PelmarkToggleButton
{
public:
    PelmarkSwitchButton (const juce::String& name, const juce::String& offImageName, const juce::String& onImageName,
                         bool showsPress);
    ~PelmarkSwitchButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    /** The picture the switch shows now. */
    const juce::Image& shownImage (bool down) const;

    juce::Image onImage, offImage;
    const bool showsPress;
    bool lit = true;
};

/** The section standby switch: a power symbol, white and glowing while on, grey while off. */
class PelmarkStandbyButton : public PelmarkToggleButton
{
public:
    explicit PelmarkStandbyButton (const juce::String& name);
    ~PelmarkStandbyButton() override;

    void rebuildShape() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Path powerSymbol;
};

/** The cyber shape rule: a hexagon-like outline with two opposite corners cut (top left and
    bottom right, or with slantRight top right and bottom left), a square side optional;
    outline: the variant inset by one pixel that is stroked. */
juce::Path cyberShape (float x, float y, float w, float h, bool slantRight, bool squareLeft, bool squareRight, bool outline);

/** An angular toggle: filled while on (outlined while off), its name or one of two texts. */
class PelmarkCyberToggleButton : public PelmarkToggleButton
{
public:
    PelmarkCyberToggleButton (const juce::String& name, bool slantRight, bool squareRight, bool altFont);
    PelmarkCyberToggleButton (const juce::String& name, const juce::String& text1, const juce::String& text2, bool slantRight);
    ~PelmarkCyberToggleButton() override;

    void rebuildShape() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** What the button shows now (text1 / text2 by the toggle with twoTexts, else its name). */
    juce::String shownText() const;
    /** Mono never fills: it shows its state by its text. */
    bool fillsWhenOn() const;
    juce::Rectangle<float> textArea() const;

    bool slantRight, squareLeft = false, squareRight, altFont;
    bool twoTexts = false;
    juce::String text1, text2;
    bool indentText = false;
    bool marked = false;
    juce::Path outline, body;
};

/** A tap button: the shape filled, the name spaced out with two blanks between letters. */
class PelmarkCyberTapButton : public PelmarkTextButton
{
public:
    PelmarkCyberTapButton (const juce::String& name, bool slantRight);
    ~PelmarkCyberTapButton() override;

    void rebuildShape() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    static juce::String spacedOut (const juce::String& text);

    bool slantRight, squareLeft = false, squareRight = false;
    juce::Path body;
};

/** The load button: the shape with a square left side and a folder icon, recoloured white
    while pressed or under the mouse and grey otherwise. */
class PelmarkLoadIRButton : public PelmarkTextButton
{
public:
    PelmarkLoadIRButton (const juce::String& name, bool slantRight);
    ~PelmarkLoadIRButton() override;

    void rebuildShape() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void setIcon (std::unique_ptr<juce::Drawable>);
    juce::Rectangle<float> iconArea() const;

    bool slantRight;
    std::unique_ptr<juce::Drawable> icon, hotIcon;
    juce::Path body;
};

/** The tuner button: its icon fitted into the button. */
class PelmarkTunerButton : public PelmarkTextButton
{
public:
    explicit PelmarkTunerButton (const juce::String& name);
    ~PelmarkTunerButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    std::unique_ptr<juce::Drawable> icon;
};

/** A drop-down of three or four angular toggles under a tap button that shows the current
    choice. The toggles are the choice parameter's radio group (attached by the owner). */
class PelmarkCyberButtonSelector : public nimbral::ui::FloatPrecisionComponent
{
public:
    PelmarkCyberButtonSelector (const juce::String& name, bool slantRight, const juce::StringArray& texts, int count);
    ~PelmarkCyberButtonSelector() override;

    void open();
    void close();
    void select (int index);
    /** Centred on (cx, cy), items w x h with gaps of 0.2 h. */
    void place (float cx, float cy, float w, float h);

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;

    juce::Array<juce::Button*> itemButtons() const;

    PelmarkCyberTapButton openButton;
    std::vector<std::unique_ptr<PelmarkCyberToggleButton>> items;
    const juce::StringArray texts;
    const bool slantRight;
    int selected = 0;
    bool isOpen = false;
    nimbral::ui::SharedColourPalette palette;
};

//==============================================================================
// Button wrappers.

class PelmarkSwitchComponent : public NimbralToggleButtonComponent
{
public:
    PelmarkSwitchComponent (const juce::String& name, const juce::String& offImage, const juce::String& onImage, bool showsPress);
    PelmarkSwitchButton button;
};

struct PelmarkAmpSmallSwitchComponent : PelmarkSwitchComponent
{
    explicit PelmarkAmpSmallSwitchComponent (const juce::String& name) : PelmarkSwitchComponent (name, "amp_switch_off", "amp_switch_on", false) {}
};
struct PelmarkAmpRedSwitchComponent : PelmarkSwitchComponent
{
    explicit PelmarkAmpRedSwitchComponent (const juce::String& name) : PelmarkSwitchComponent (name, "amp_red_switch_off", "amp_red_switch_on", false) {}
};
struct PelmarkAmpBlackSwitchComponent : PelmarkSwitchComponent
{
    explicit PelmarkAmpBlackSwitchComponent (const juce::String& name) : PelmarkSwitchComponent (name, "amp_black_switch_off", "amp_black_switch_on", false) {}
};
struct PelmarkSilverSwitchComponent : PelmarkSwitchComponent
{
    explicit PelmarkSilverSwitchComponent (const juce::String& name) : PelmarkSwitchComponent (name, "silver_switch_off", "silver_switch_on", true) {}
};
struct PelmarkFXLedSwitchComponent : PelmarkSwitchComponent
{
    explicit PelmarkFXLedSwitchComponent (const juce::String& name) : PelmarkSwitchComponent (name, "fx_led_off", "fx_led_on", false) {}
};
struct PelmarkDelaySwitchComponent : PelmarkSwitchComponent
{
    explicit PelmarkDelaySwitchComponent (const juce::String& name) : PelmarkSwitchComponent (name, "delay_switch_off", "delay_switch_on", false) {}
};

class PelmarkStandbyButtonComponent : public NimbralToggleButtonComponent
{
public:
    explicit PelmarkStandbyButtonComponent (const juce::String& name);
    PelmarkStandbyButton button;
};

class PelmarkCyberToggleButtonComponent : public NimbralToggleButtonComponent
{
public:
    PelmarkCyberToggleButtonComponent (const juce::String& name, bool slantRight, bool squareRight, bool altFont);
    /** The two-text form ("IR ON" / "IR OFF"). */
    PelmarkCyberToggleButtonComponent (const juce::String& name, const juce::String& text1, const juce::String& text2, bool slantRight);
    PelmarkCyberToggleButton button;
};

struct PelmarkSectionButtonComponent : PelmarkCyberToggleButtonComponent
{
    explicit PelmarkSectionButtonComponent (const juce::String& name);
};

struct PelmarkMonoCyberToggleButtonComponent : PelmarkCyberToggleButtonComponent
{
    explicit PelmarkMonoCyberToggleButtonComponent (const juce::String& name)
        : PelmarkCyberToggleButtonComponent (name, juce::String ("Mono"), juce::String ("Stereo"), true) {}
};

//==============================================================================
// Meters and indicators.

/** The top bar's level meter: a chamfered trough and a glowing bar from -60 dB (empty) to
    +2.5 dB (full); the shown level falls by 5 % per call while the input is lower. */
class PelmarkLevelMeter : public nimbral::ui::FloatPrecisionComponent
{
public:
    explicit PelmarkLevelMeter (bool leftToRight);
    ~PelmarkLevelMeter() override;

    void setLevel (float linearLevel);
    void resized() override;
    void paint (juce::Graphics&) override;

    /** The bar's position on the scale for a linear level. */
    static float fillFor (float linearLevel);
    /** The bar's brightness for a fill. */
    static float brightnessFor (float fill);

    float peak = 0.0f, fill = 0.0f;
    const bool leftToRight;
    float chamfer = 0.0f, halfHeight = 0.0f;
    juce::Path trough, glow0, glow12, glow22, core;

private:
    void rebuildTrough();
    void rebuildBars();
    juce::Path barLayer (float inset) const;
};

/** Two pictures, one while lit. */
class PelmarkIndicator : public nimbral::ui::FloatPrecisionComponent
{
public:
    PelmarkIndicator();
    ~PelmarkIndicator() override;
    void paint (juce::Graphics&) override;

    juce::Image offImage, onImage;
    bool lit = false;
};

class PelmarkLed : public PelmarkIndicator
{
public:
    PelmarkLed();
};

/** The cabinet picture: imageA (2x12) or imageB (the larger cabinet). */
class PelmarkCabImage : public nimbral::ui::FloatPrecisionComponent
{
public:
    PelmarkCabImage();
    ~PelmarkCabImage() override;
    void paint (juce::Graphics&) override;

    LazyImage imageA, imageB;
    bool showB = false;
};

/** Two columns of diodes that light from the top by gain reduction over 24 dB. */
class PelmarkGainReductionIndicator : public nimbral::ui::FloatPrecisionComponent
{
public:
    explicit PelmarkGainReductionIndicator (int diodesPerColumn);
    ~PelmarkGainReductionIndicator() override;

    void setGainReduction (float decibels);
    void paint (juce::Graphics&) override;

    /** The number of lit diodes for a reduction. */
    int activeFor (float decibels) const;

    float shown = 0.0f, offset = 0.0f, step = 0.0f;
    const float range = 24.0f;
    const int count;
    int active = 0;
    juce::Image offImage, onImage;
};
}
