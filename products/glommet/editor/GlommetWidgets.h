#pragma once

// The small widgets the Glommet sections are built from: caption, value and unit labels, the
// toggle and text buttons that carry their caption in their component name (the looks draw
// it), the rotary knob and vertical fader with their mouse events as callbacks, and the
// connect functions that show a control's value in its labels and let the player type one.
//
// Plain JUCE widgets placed in whole pixels. Message thread only.

#include "products/glommet/editor/GlommetLook.h"

#include <functional>

namespace glommet
{
class GlommetLabel : public juce::Label
{
public:
    explicit GlommetLabel (const juce::String& caption);
    ~GlommetLabel() override;

    /** Font 0 at height h, centred on (x, y). */
    void placeCentred (int x, int y, int w, int h);

    SharedColours colours;
    SharedFonts fonts;
};

/** Centred on (x, y) in a copy of the font at height h (the sections pass font 1). */
void placeCentredWithFont (juce::Label&, int x, int y, int w, int h, const juce::Font&);

class GlommetValueLabel;

class GlommetUnitLabel : public juce::Label
{
public:
    explicit GlommetUnitLabel (const juce::String& unit);
    ~GlommetUnitLabel() override;

    /** Just right of the value's centred text, its top level with the top of the value's
        line, in font 1 at 0.45 of the value's font height. */
    void placeBesideValueLabel (const GlommetValueLabel&);

    /** Sits 0.6 of its height further left (after a narrow value such as a percentage). */
    bool tight = false;

    SharedColours colours;
    SharedFonts fonts;
};

class GlommetValueLabel : public juce::Label
{
public:
    explicit GlommetValueLabel (bool showsOneDecimal);
    ~GlommetValueLabel() override;

    /** The value with its digits cut, not rounded: no decimals, or one with showsOneDecimal
        (12.79 shows 12 or 12.7, -0.5 shows -0 or -0.5). */
    void setValueText (float value);
    static juce::String valueText (float value, bool oneDecimal);

    /** Inside a knob, centred on its centre: 0.65 x 0.3 of the knob with font 1 at 0.15 of
        its height, or in the large form 0.7 x 0.3 at 0.23 in ARGB ff708090. */
    void placeOnKnob (const juce::Component& knob, bool large);

    /** At a fader's foot, 4 s x s in font 1 at 0.95 s, to its right or its left. */
    void placeBesideFader (const juce::Component& fader, bool rightSide, float s);

    /** Opens the text editor with its text centred (the connect functions' double click). */
    void openEditor();

    const bool decimal;
    SharedColours colours;
    SharedFonts fonts;
};

/** A toggle button whose caption is its component name (the button text stays empty). */
class GlommetToggleButton : public juce::ToggleButton
{
public:
    explicit GlommetToggleButton (const juce::String& caption);
};

class GlommetTextButton : public juce::TextButton
{
public:
    explicit GlommetTextButton (const juce::String& caption);
};

/** A rotary knob that reports mouse down, mouse up and double click. A double click only
    calls onDoubleClick: the knob never jumps to a double-click value. */
class NimbralKnob : public juce::Slider
{
public:
    NimbralKnob();
    ~NimbralKnob() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void()> onDoubleClick = [] {};
    std::function<void()> onMouseDown = [] {};
    std::function<void()> onMouseUp = [] {};
};

/** A vertical fader; a double click runs the slider's own handling when enabled (a reset only
    where a double-click value is set) and then onDoubleClick. */
class NimbralFader : public juce::Slider
{
public:
    NimbralFader();
    ~NimbralFader() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void()> onDoubleClick = [] {};
};

/** The control's value in its value label with the unit beside it; a double click opens the
    value for typing, and a typed number (its leading number, 0 without one) moves the
    control. */
void connectValueLabels (NimbralKnob&, GlommetValueLabel&, GlommetUnitLabel&);
void connectValueLabels (NimbralFader&, GlommetValueLabel&, GlommetUnitLabel&);
/** The same without a unit. */
void connectValueLabel (NimbralKnob&, GlommetValueLabel&);
/** The caption shows until the knob is touched: while pressed or typed into, the value
    takes the caption's place. */
void connectKnobLabels (NimbralKnob&, GlommetValueLabel&, GlommetLabel& caption);
}
