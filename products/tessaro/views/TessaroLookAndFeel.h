#pragma once

// Tessaro's look-and-feel: draws every button, toggle, slider, knob, combo box, popup item and
// text editor of the editor from the shared palette and font set. Most controls carry no
// style object: the component name is both the caption and the style key.
//
// Name keys (case-sensitive substring tests unless stated; the first match wins):
//  text buttons      "picker" filter-type icon; "eq" "<" icon ">"; "external" a large "+";
//                    "+" expand icon; "-" collapse icon; "quit" a cross; "tuner" tuning fork;
//                    "switch" chevron (right with "next"); else the name as centred text
//                    ("UNMUTE" larger; "M A T C H I N G" / "M A T C H E D" fixed colours).
//                    Filter types in the name: "LowCut", "HighCut", "LowShelf", "HighShelf",
//                    "Bell", "Notch".
//  toggle buttons    "standby" power symbol; equals "theme" sun or moon; "T O N E" / "fx"
//                    light dot with caption; starts "preamp" selector dot (digit 1-5 picks the
//                    preview colour); starts "add" effect button ("scream", "fuzz", "brute",
//                    "push" icons; "vertical", "expanded" layouts); "_ir_button" caption up to
//                    the first "."; else the caption up to the first "_", on two lines at
//                    "_spc_", in the second accent with "_secondary_color". Toggles starting
//                    "preamp" or holding "fx", "T O N E", "_ios_toolbar" get no hover shade.
//  linear sliders    "mix" percentage block (0..100); "amount", or equal to "limiter" or
//                    "gate": level bar ("preamp" rises from the bottom, no unit); else a line
//                    slider by style.
//  knobs             sought in the lower-cased name: "minimal", "eq_q", "drive", "octaver",
//                    "tonestack", "notes", "freq", "no_unit", "lfo", "add", "gain", "slope",
//                    "tone_match_amount", "adsr", else a dB knob; further keys in the name as
//                    written: "eq", "_q", "bars", "_long", "_superlong", "_secondary_color",
//                    "release_out", "Time", "nolabel".
//  popup items       "category": the text up to the first "_" and a chevron.
//
// The editor owns one, installs it on itself and as JUCE's default while it lives, and after
// every theme or accent change updates the palette, sets isDarkTheme and calls
// applyPaletteColours. Message thread only.

#include "products/tessaro/views/TessaroLook.h"

#include <array>
#include <memory>

namespace tessaro
{
/** The number formats of value texts: digits are cut, never rounded. */
namespace valueText
{
    /** Truncated toward zero: -2.9 gives "-2". */
    juce::String integer (double value);
    /** Printed with six decimals, cut after one: 2.78 gives "2.7". */
    juce::String oneDecimal (double value);
    /** Printed with six decimals, cut after two: 0.256 gives "0.25". */
    juce::String twoDecimals (double value);
    /** The note length a "notes" knob shows for its value (as an integer), with or without
        "bars" in its name; empty outside the table. */
    juce::String noteLength (double value, bool bars);
}

class BaseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BaseLookAndFeel();
    ~BaseLookAndFeel() override;

    /** Sets JUCE's colour identifiers (lists, scroll bars, combo boxes, popup menus, text
        editors) from the palette's active colours. */
    void applyPaletteColours();

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    //==============================================================================
    /** The style key of a knob: the first of the knob keys in its lower-cased name, or empty
        for the plain dB knob. */
    static juce::String knobStyleKey (const juce::String& name);

    /** The value text and unit a knob of that name shows at a value (empty when it shows
        none); dragging matters to tone-stack knobs, which show their name until dragged. */
    struct KnobText
    {
        juce::String value, unit;
    };
    static KnobText knobText (const juce::String& name, double value, bool dragging);

    /** Parsed once at construction and recoloured: black becomes base colour 10, 1, 11 or
        stays black (Light, White, Slate, Black); the sun becomes base 11, the moon base 10. */
    std::unique_ptr<juce::Drawable> expandIconLight, collapseIconLight, expandIconWhite, collapseIconWhite,
        expandIconSlate, collapseIconSlate, expandIconBlack, collapseIconBlack, sunIcon, moonIcon;

    SharedTessaroFontSet fontSet;
    SharedTessaroColourPalette palette;

    /** Chooses between theme variants of colours and icons; false until the editor's first
        theme switch. */
    bool isDarkTheme = false;

protected:
    /** Where the mouse is, as a slider's drawing sees it. */
    struct MouseState
    {
        bool over = false;      // over the slider (or one of its children)
        bool down = false;      // a button is held down on it
        bool dragging = false;  // its thumb is being dragged
    };

    virtual MouseState mouseStateOf (const juce::Slider&) const;

private:
    void drawFilterTypeIcon (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area);
    void drawEffectIcon (juce::Graphics&, const juce::String& name, juce::Rectangle<float> area);
    void drawTuningFork (juce::Graphics&, juce::Button&, bool highlighted, bool down);
    void drawSwitchChevron (juce::Graphics&, juce::Button&, bool down);
    void drawPowerSymbol (juce::Graphics&, juce::Button&, bool highlighted, bool down);
    void drawLightDot (juce::Graphics&, juce::ToggleButton&, bool highlighted);
    void drawSelectorDot (juce::Graphics&, juce::ToggleButton&, bool highlighted);
    void drawEffectButton (juce::Graphics&, juce::ToggleButton&);
    void drawImpulseResponseButton (juce::Graphics&, juce::ToggleButton&);
    void drawCaptionToggle (juce::Graphics&, juce::ToggleButton&);

    void drawPercentageBlock (juce::Graphics&, juce::Slider&, float brightness, bool trackHovered);
    void drawLevelBar (juce::Graphics&, juce::Slider&, float brightness, bool trackHovered);
    void drawLineSlider (juce::Graphics&, juce::Slider&, bool vertical, float brightness, bool trackHovered);

    struct Knob;
    void drawOctagonSwirl (juce::Graphics&, const Knob&, juce::Slider&, const juce::String& key);
    void drawKnobValueText (juce::Graphics&, const Knob&, juce::Slider&, const juce::String& key);

    /** The swirl layers: one drawable each, parsed once from the octagon drawing. */
    std::array<std::unique_ptr<juce::Drawable>, 4> octagonLayers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseLookAndFeel)
};
}
