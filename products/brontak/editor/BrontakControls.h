#pragma once

// Brontak's controls: the buttons (captioned boxes with olive frames, the power switches, the
// band solo toggles, the preamp selector dots, the user-response row), the ring knobs in four
// drawing modes and the logo knob of turning octagons, the vertical fader, and the labels that
// caption a knob, show its value and its unit. Every one paints itself from its float block
// with the product's colours (BrontakColourPalette indices) and fonts (BrontakFontSet slots);
// a button's component name is its caption. Message thread only.

#include "framework/ui/FloatPrecision.h"
#include "framework/ui/NimbralWidgets.h"
#include "products/brontak/editor/BrontakLook.h"

#include <functional>
#include <memory>

namespace brontak
{
//==============================================================================
// Buttons

/** How a captioned box is drawn: its frame and caption colours follow the state; the captions
    "G E N T L E" and "B R I G H T" cut the top-left and the bottom-right corner. */
struct CaptionBoxState
{
    bool over = false, down = false, on = false, enabled = true;

    /** Palette index of the frame: disabled 123, down 129, on 127, over 126, else 124. */
    int frameColour() const noexcept;
    /** Palette index of the caption: disabled 123, down 129, on 127, else 24. */
    int captionColour() const noexcept;
};

/** The frame's outline (the centre line of its stroke) for a box at (x, y, w, h). */
juce::Path captionBoxOutline (float x, float y, float w, float h, const juce::String& caption);

void drawCaptionBox (juce::Graphics&, const BrontakColourPalette&, const BrontakFontSet&,
                     float x, float y, float w, float h, const juce::String& caption, CaptionBoxState);

/** The toggle base: its name is its caption. */
class GlommetToggleButton : public nimbral::ui::FloatPrecisionToggleButton
{
public:
    explicit GlommetToggleButton (const juce::String& caption);
    ~GlommetToggleButton() override;

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** The text-button base: its name is its caption. */
class GlommetTextButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    explicit GlommetTextButton (const juce::String& caption);
    ~GlommetTextButton() override;

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** A captioned box that shows its on state (the cabinet's user-response toggle). */
class GlommetCabButton : public GlommetToggleButton
{
public:
    using GlommetToggleButton::GlommetToggleButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

/** The same box for the HOT, GENTLE, BRIGHT and bypass switches. */
class GlommetMeltBruteButton : public GlommetCabButton
{
public:
    using GlommetCabButton::GlommetCabButton;
};

/** Shows its state by its caption: "C L E A N" on, "D R I V E" off. */
class GlommetCleanDriveButton : public GlommetToggleButton
{
public:
    using GlommetToggleButton::GlommetToggleButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

/** An outlined frame with its caption; the band solo toggles (named "s") are square. */
class GlommetRoundedBorderToggleButton : public GlommetToggleButton
{
public:
    using GlommetToggleButton::GlommetToggleButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

/** A coloured dot for one preamp model; the name's last digit (1 to 3) picks its colours. */
class GlommetPreampDotButton : public GlommetToggleButton
{
public:
    using GlommetToggleButton::GlommetToggleButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    /** Palette index of the dot for a model number (any other number: the fallback column). */
    static int dotColour (int model, bool enabled, bool on, bool over, bool down) noexcept;
};

/** A power symbol. */
class BrontakStandbyButton : public GlommetToggleButton
{
public:
    using GlommetToggleButton::GlommetToggleButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    /** Palette index: down 129; over 128 on, 125 off; else 127 on, 124 off. */
    static int symbolColour (bool on, bool over, bool down) noexcept;
};

/** The "+" that opens the file chooser. */
class GlommetIRLoaderButton : public GlommetTextButton
{
public:
    using GlommetTextButton::GlommetTextButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;
};

/** A captioned box with a chevron: direction 0 points left (previous), 1 right (next). */
class BrontakIRPreviousNextButton : public GlommetTextButton
{
public:
    explicit BrontakIRPreviousNextButton (int direction);
    ~BrontakIRPreviousNextButton() override;

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    const int direction;
    juce::Path chevron;
};

//==============================================================================
// Knobs and faders

/** The ring knob base: a vertical-drag rotary from 1.2 pi to 2.8 pi. A left press runs
    onMouseDown, a left release onMouseUp, a left double click onDoubleClick only (no return to
    a default); the right button never moves it, and its release runs onRightClick. */
class BrontakKnob : public nimbral::ui::FloatPrecisionRotarySlider
{
public:
    static constexpr float startAngle = 3.7699112f, endAngle = 8.7964592f;

    BrontakKnob();
    ~BrontakKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The proportion of the travel the value stands at (0..1). */
    float proportion();

    std::function<void()> onDoubleClick = [] {};
    std::function<void()> onMouseDown = [] {};
    std::function<void()> onMouseUp = [] {};

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** What the value arc of a ring knob shows. */
enum class RingKnobMode
{
    blend,      // two arcs meeting at the top: the left one shrinks, the right one grows
    marker,     // a short arc moving along the travel
    fromTop     // an arc from twelve o'clock to the value (bipolar)
};

/** One arc of a ring knob, JUCE arc angles (radians clockwise from twelve o'clock). */
struct RingArc
{
    float from = 0.0f, to = 0.0f;
    int colour = 0;
};

/** The geometry of a ring knob drawn at (x, y, w, h). */
struct RingKnobGeometry
{
    float diameter = 0.0f, thickness = 0.0f, radius = 0.0f;
    juce::Point<float> centre;
    RingArc track;
    RingArc values[2];
    int numValues = 0;

    static RingKnobGeometry compute (float x, float y, float w, float h, float proportion, RingKnobMode, bool enabled);
};

/** A ring knob: the track, its value arcs and the octagon frame over them. */
class RingKnob : public BrontakKnob
{
public:
    explicit RingKnob (RingKnobMode);
    ~RingKnob() override;

    void paint (juce::Graphics&) override;

    const RingKnobMode mode;

private:
    std::unique_ptr<juce::Drawable> octagonFrame;
};

class GlommetBlenderKnob : public RingKnob
{
public:
    GlommetBlenderKnob() : RingKnob (RingKnobMode::blend) {}
};

class GlommetCrossoverKnob : public RingKnob
{
public:
    GlommetCrossoverKnob() : RingKnob (RingKnobMode::marker) {}
};

class GlommetGainKnob : public RingKnob
{
public:
    GlommetGainKnob() : RingKnob (RingKnobMode::fromTop) {}
};

class GlommetToneStackKnob : public RingKnob
{
public:
    GlommetToneStackKnob() : RingKnob (RingKnobMode::fromTop) {}
};

/** Three octagons that grow by 7 % and turn at different speeds as the value rises. */
class LogoKnob : public BrontakKnob
{
public:
    LogoKnob();
    ~LogoKnob() override;

    void paint (juce::Graphics&) override;

    /** Octagon k (0..2): its corner radius and the angle of its first corner. */
    struct Octagon
    {
        float radius = 0.0f, firstCornerAngle = 0.0f;
    };
    Octagon octagon (int k, float proportion) const;
    /** The width of the octagons' coloured line. */
    float lineWidth (float proportion) const;

    juce::Colour enabledColour, disabledColour;
    juce::Path paths[3];
};

/** A vertical slider whose double click runs onDoubleClick, then (while enabled) JUCE's
    return to the double-click value. */
class GlommetVerticalSlider : public nimbral::ui::FloatPrecisionVerticalSlider
{
public:
    GlommetVerticalSlider();
    ~GlommetVerticalSlider() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void()> onDoubleClick = [] {};

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** A fader: a rounded track, its fill (from the top to the thumb, or from the thumb down) and
    a hexagonal thumb. */
class GlommetFader : public GlommetVerticalSlider
{
public:
    explicit GlommetFader (bool fillsFromTop);
    ~GlommetFader() override;

    void paint (juce::Graphics&) override;

    struct Geometry
    {
        juce::Rectangle<float> track, fill;
        juce::Point<float> thumbCentre;
        float thumbRadius = 0.0f, lineWidth = 0.0f;
    };
    Geometry geometry (float proportion) const;

    const bool fromTop;
    juce::Path thumb;
};

//==============================================================================
// Labels

/** A knob caption in palette 59; clicks go through it. */
class GlommetSliderTitleLabel : public nimbral::ui::NimbralCentredLabel
{
public:
    explicit GlommetSliderTitleLabel (const juce::String& caption);
    ~GlommetSliderTitleLabel() override;

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** The value of a knob or fader, in whole numbers or with one decimal (truncated). It opens
    its text editor only when code asks (a double click on its knob). */
class GlommetValueLabel : public nimbral::ui::FloatPrecisionLabel
{
public:
    explicit GlommetValueLabel (bool showsOneDecimal);
    ~GlommetValueLabel() override;

    /** The text for a value: the integer part with its sign, and the first decimal when
        showsOneDecimal ("%f" cut, not rounded: 2.99 gives "2" or "2.9", -0.5 "-0" or "-0.5"). */
    static juce::String textFor (double value, bool showsOneDecimal);
    void setValueText (double value);

    /** Centred on the knob, 0.55 x its width wide, in font slot 15 at fontHeight (0: 0.18 x
        the knob's height). */
    void placeOnKnob (const nimbral::ui::FloatPrecisionRotarySlider& knob, float fontHeight = 0.0f);

    const bool decimal;
    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** The unit after a value ("dB", "%", "Hz"). */
class GlommetUnitLabel : public nimbral::ui::FloatPrecisionLabel
{
public:
    explicit GlommetUnitLabel (const juce::String& unit);
    ~GlommetUnitLabel() override;

    /** Just after the end of the value label's centred text, at 0.45 x its font height. */
    void placeBesideValueLabel (const GlommetValueLabel& value);

    /** Closer spacing after the value. */
    bool tight = false;
    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
};

/** Wires a knob to a value label and a caption in one place: the caption shows at rest, the
    value while the knob is pressed or its value is typed (a double click opens the editor);
    typing sets the knob. */
void connectKnobLabels (BrontakKnob& knob, GlommetValueLabel& value, GlommetSliderTitleLabel& title);

/** Opens the value label's text editor with its text centred. */
void openValueEditor (GlommetValueLabel& value);

/** Gives a one-line label whose font is as high as the label a smaller height where its
    text's outlines would stand out of the label (the stencil face's bars and slashes run
    taller than its letters); a text that fits keeps its font. */
void keepOutlinesWithinLabel (juce::Label& label);
}
