#pragma once

// Glommet's visual language: the product's colour table and font set, its vector drawings,
// the base of every editor section, and the look-and-feel classes that draw the controls.
//
// The colour table, the font set and the parsed drawings are process-wide: the first holder
// builds them and the last one deletes them (juce::SharedResourcePointer). The framework's
// own palette and font set are separate objects that only the editor base's popups use.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace glommet
{
//==============================================================================
/** The product's 57 ARGB colours, addressed by index. Roles: 6 section outline, 7 section
    panel and knob mask, 8 wordmark, 9 bright red (value arcs, active states), 10 dark red
    (pressed and toggled states, fader value track), 11 maroon (blend arc, menu highlight),
    12-15 preset icon states, 16 knob and fader track, 27 white text, 28 caption text,
    33 value text, 34 unit text, 47-56 drive-dot states. */
class GlommetColourPalette
{
public:
    static constexpr int numColours = 57;

    GlommetColourPalette();

    /** An entry; an index outside the table gives transparent black. */
    juce::Colour operator[] (int index) const noexcept;

private:
    std::array<juce::Colour, numColours> colours;

    JUCE_DECLARE_NON_COPYABLE (GlommetColourPalette)
};

/** Font 0: the text face (a regular humanist sans). Fonts 1-10: the display face (a regular
    geometric sans); 5, 6, 7 and 8, 9, 10 with extra kerning 0.05, 0.1 and 0.2. Copy a font
    and give it a height at the point of use. */
class GlommetFontSet
{
public:
    static constexpr int numFonts = 11;

    GlommetFontSet();

    /** A font by index; out of range gives font 0. */
    const juce::Font& operator[] (int index) const noexcept;

    /** A copy of font `index` at the height. */
    juce::Font withHeight (int index, float height) const;

private:
    juce::Typeface::Ptr textFace, displayFace;
    std::array<juce::Font, numFonts> fonts;

    JUCE_DECLARE_NON_COPYABLE (GlommetFontSet)
};

/** A holder of the process-wide colour table; colours[n] reads entry n. */
struct SharedColours : juce::SharedResourcePointer<GlommetColourPalette>
{
    juce::Colour operator[] (int index) const noexcept   { return get()[index]; }
};

/** A holder of the process-wide font set. */
using SharedFonts = juce::SharedResourcePointer<GlommetFontSet>;

//==============================================================================
/** The embedded drawings. */
enum class Drawing
{
    octagonMask,      // a square with an octagonal hole, black
    octagonOutline,   // a regular octagon's outline, black
    emblem,           // the bull's head: white, ARGB ff1e1e1c and pure green (the eyes)
    wordmark,         // the product's name, black on white
    iconPrevious,     // brush-stroke chevron pointing left, black
    iconNext,         // chevron pointing right
    iconDelete,       // cross
    iconSave          // caret pointing up
};

/** One exact colour of a drawing replaced by another. */
struct ColourSwap
{
    juce::Colour from, to;
};

/** The drawings, each parsed once per process from its embedded SVG document. Painting
    recolours a working copy in place (only when the colours asked for differ from the ones it
    shows) and draws it with a transform: no parsing and no copying per paint. */
class GlommetDrawings
{
public:
    GlommetDrawings();
    ~GlommetDrawings();

    /** A copy of the drawing in its original colours, for an owner that keeps one. */
    std::unique_ptr<juce::Drawable> createCopy (Drawing) const;

    /** Draws the drawing with its colours swapped, turned by `rotation` radians about the
        centre of its own bounds, fitted into area keeping its aspect ratio, centred and never
        enlarged, at full opacity. */
    void draw (juce::Graphics&, Drawing, std::initializer_list<ColourSwap> swaps, juce::Rectangle<float> area,
               float rotation = 0.0f);

    /** The drawing's bounds in its own units. */
    juce::Rectangle<float> boundsOf (Drawing) const;

    /** Whether every drawing was found and parsed. */
    bool allParsed() const noexcept;

private:
    struct Entry
    {
        std::unique_ptr<juce::Drawable> master, working;
        /** The colours swapped in the working copy: original and current. */
        std::vector<std::pair<juce::Colour, juce::Colour>> swapped;
    };

    void applySwaps (Entry&, std::initializer_list<ColourSwap> swaps);

    std::array<Entry, 8> entries;

    JUCE_DECLARE_NON_COPYABLE (GlommetDrawings)
};

using SharedDrawings = juce::SharedResourcePointer<GlommetDrawings>;

/** Draws a drawable fitted into area keeping its aspect ratio, centred, never enlarged, at
    full opacity (the placement every Glommet drawing uses). */
void drawFitted (juce::Graphics&, const juce::Drawable&, juce::Rectangle<float> area);

//==============================================================================
/** The base of the editor's six sections: a panel in colour 7 with corners that follow the
    editor's height (so that every section of one editor shares them), or, with drawOutline, a
    colour 6 rim of borderThickness around it. Subclasses build their children and call their
    own hooks from their constructors. */
class GlommetSection : public juce::Component
{
public:
    explicit GlommetSection (juce::AudioProcessorValueTreeState& parameters);
    ~GlommetSection() override;

    void paint (juce::Graphics&) override;
    /** Stores the size and centre, then layoutComponents. */
    void resized() override;

    virtual void createAttachments() {}
    virtual void addAndStyleComponents() {}
    virtual void layoutComponents() {}
    virtual void paintContent (juce::Graphics&) {}
    virtual void linkValueLabels() {}
    virtual void setCallbacks() {}

    /** The panel's corner radius: 0.02 x the parent's height, or 0.01 x its own without one. */
    float cornerRadius() const;

    SharedColours colours;
    SharedFonts fonts;
    float width = 0.0f, height = 0.0f, centreX = 0.0f, centreY = 0.0f;
    float borderThickness = 1.0f;
    juce::AudioProcessorValueTreeState& parameters;
    bool drawOutline = false;
    bool drawBackground = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlommetSection)
};

//==============================================================================
/** The knob face of the base, blender and emblem looks: a dark track arc, the value in red
    (one arc, or in two-tone a maroon left half that shrinks towards the middle and a red right
    half that grows from it) and the panel-coloured octagon mask over it. Angles are radians
    clockwise from twelve o'clock. */
void drawOctagonKnob (juce::Graphics&, float x, float y, float width, float height, float verticalOffset,
                      float proportion, float startAngle, float endAngle, bool twoTone);

/** The geometry drawOctagonKnob uses, for the knob's area and position. */
struct OctagonKnobGeometry
{
    float diameter, thickness, centreX, centreY, arcRadius, strokeWidth;

    struct Arc
    {
        float from, to;
        int colour;
    };
    /** The value arcs, in drawing order (already offset by -6.28, as drawn). */
    std::vector<Arc> valueArcs;
    Arc track;

    static OctagonKnobGeometry of (float x, float y, float width, float height, float verticalOffset, float proportion,
                                   float startAngle, float endAngle, bool twoTone);
};

/** The fader of the base and limiter looks: a dark track, the dark-red value part from the
    thumb down to the bottom end (with valueAboveThumb from the top end down to the thumb) and
    the red thumb. `thumb` is the thumb's position in pixels. */
void drawFader (juce::Graphics&, const GlommetColourPalette&, int x, int y, int width, int height, float thumb,
                juce::Slider::SliderStyle, bool valueAboveThumb);

/** The Cyber knob's five octagon layers at a knob angle (radians): red value, rotation and
    inset in pixels, largest first. */
struct CyberLayer
{
    int red;
    float rotation, inset;
};
std::array<CyberLayer, 5> cyberLayers (float angle);

/** The emblem knob's eye colour at a proportion of its travel. */
juce::Colour emblemEyeColour (float proportion);

/** The drive-dot colour entry for a dot named "drive" + n in a state. */
int driveDotColour (const juce::String& componentName, bool on, bool pressed, bool over);

//==============================================================================
/** The look of everything in the editor without a look of its own: installed as JUCE's
    default while the editor lives. */
class NimbralBaseLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralBaseLookAndFeel();
    ~NimbralBaseLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The filled button: a rounded plate in colour 45 (46 disabled), a red overlay while
        pressed, toggled or hovered, and the text in upper case. */
    void drawFilledButton (juce::Graphics&, float width, float height, const juce::String& text, bool enabled,
                           bool over, bool down, bool toggled);

    SharedColours colours;
    SharedFonts fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NimbralBaseLookAndFeel)
};

//==============================================================================
// The section looks. Each falls back to JUCE's defaults for anything it does not draw.

/** DRIVE, BASS and GROWL knobs: five octagon outlines that turn at five speeds and redden with
    the value; and the cut-corner toggle. */
class NimbralCyberLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralCyberLookAndFeel();
    ~NimbralCyberLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    SharedColours colours;
    SharedFonts fonts;
    SharedDrawings drawings;
};

/** MELT, BRUTE, the impulse-response buttons and "+": outlined buttons with a cut corner
    chosen by the name. */
class NimbralCyberCustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralCyberCustomLookAndFeel();
    ~NimbralCyberCustomLookAndFeel() override;

    enum class Cut { topLeft, bottomRight, none };
    static Cut toggleCutFor (const juce::String& name);
    static Cut textButtonCutFor (const juce::String& name);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    SharedColours colours;
    SharedFonts fonts;

private:
    void drawOutlinedButton (juce::Graphics&, juce::Button&, Cut, bool down, bool on);
};

/** MIX and BLEND: the two-tone octagon knob. */
class NimbralBlenderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralBlenderLookAndFeel();
    ~NimbralBlenderLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    SharedColours colours;
};

/** The centre knob: the octagon knob with the emblem over it, its eyes glowing redder with the
    value. */
class NimbralGlommetIconLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralGlommetIconLookAndFeel();
    ~NimbralGlommetIconLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    SharedColours colours;
    SharedDrawings drawings;
};

/** The four drive-model dots: a square in the model's colour when chosen. */
class NimbralDriveDotLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralDriveDotLookAndFeel();
    ~NimbralDriveDotLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    SharedColours colours;
};

/** SLAM: the base fader with its red part above the thumb (a limiter's threshold pulls
    down). */
class NimbralLimiterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralLimiterLookAndFeel();
    ~NimbralLimiterLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    SharedColours colours;
};

/** The preset bar's icon buttons, the icon chosen by the button's name. */
class NimbralPresetButtonsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NimbralPresetButtonsLookAndFeel();
    ~NimbralPresetButtonsLookAndFeel() override;

    static Drawing iconFor (const juce::String& name);
    /** The icon's colour entry and the fill entry (-1: none) in a state. */
    static std::pair<int, int> stateColours (bool enabled, bool down, bool over);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;

    SharedColours colours;
    SharedFonts fonts;
    SharedDrawings drawings;
};
}
