#pragma once

// The frame of Tessaro's editor panels (Section), the central logo panel with the octaver
// knob (TessaroSection) and the preset bar along the top (TopSection).
//
// A section only lays out its controls and forwards their changes: every change that must
// reach the processor or open a dialog goes through a hook, a std::function member that the
// editor fills before the section is shown. An empty hook does nothing. The editor also binds
// the controls to their parameters (JUCE attachments, which set the parameter before any
// hook runs), hands each section three of its components (logoSection, editorVeil,
// editorBackground) and sets collapsedBounds, expandedBounds and resetButtonHeight at every
// layout of its own.
//
// Captions: a button's or slider's component name is both its caption and its style key
// for the look-and-feel ("standby", "+", "CHORUS_fx_button_2", ...).
//
// Message thread only.

#include "products/tessaro/views/TessaroWidgets.h"

#include <functional>
#include <vector>

namespace tessaro
{
/** Runs a hook the editor may have left empty. */
template <typename Hook, typename... Args>
void callHook (const Hook& hook, Args&&... args)
{
    if (hook)
        hook (std::forward<Args> (args)...);
}

/** A rectangle of fractional layout values, each truncated to an integer (the sections'
    rule). */
inline juce::Rectangle<int> truncatedBounds (float x, float y, float w, float h)
{
    return { (int) x, (int) y, (int) w, (int) h };
}

/** Sets a button's component name and its text to the same caption (the look-and-feel
    paints the name; the text serves accessibility). */
void nameButton (juce::Button& button, const juce::String& name);

/** A control and the ID of the parameter the editor binds it to (a button or slider
    attachment, by the control's kind). */
struct ParameterBinding
{
    juce::Component* control;
    const char* parameterID;
};

using ParameterBindings = std::vector<ParameterBinding>;

/** Where placeCaption puts a caption of n characters at a size beside a target rectangle,
    by placement code (0..15; any other code is taken as 11). */
struct CaptionPlacement
{
    juce::Rectangle<float> bounds;
    juce::Justification justification { juce::Justification::centred };
    bool keepsJustification = false;
};

CaptionPlacement placeCaptionAt (juce::Rectangle<float> target, int code, int numCharacters, float size);

//==============================================================================
/** The base of the collapsible panels: standby switch and veil, title, "+" and "-", the
    three reset buttons shown while expanded, the list of controls shown only while
    expanded, and caption placement. Subclasses add their controls, call
    createExpandedControls, addExpandedControls and (last) addBaseControls in their
    constructors, and give the two layouts. */
class Section : public TessaroComponent
{
public:
    Section();
    ~Section() override;

    /** Run by START VALUES, PRESET VALUES and UNDO before the buttons change state. */
    std::function<void()> onStartValues, onPresetValues, onUndo;

    juce::ToggleButton standbyButton;
    bool expanded = false;
    /** Height of the reset buttons; the editor sets it at every layout. */
    float resetButtonHeight = 20.0f;
    juce::Rectangle<int> collapsedBounds, expandedBounds;
    BackgroundComponent mainBackground { true };
    juce::String sectionName;
    BackgroundComponent standbyVeil { false };
    juce::TextButton expandButton { "+" }, collapseButton { "-" };
    /** The editor's logo panel (faded while MOD FX or TIME FX is expanded; its height sizes
        the panels' notch), dimming layer and background. Not owned. */
    juce::Component* logoSection = nullptr;
    juce::Component* editorVeil = nullptr;
    juce::Component* editorBackground = nullptr;
    juce::Label titleLabel;
    juce::TextButton startValuesButton, presetValuesButton, undoButton;
    /** Controls shown only while expanded (owned by the subclass). */
    juce::Array<juce::Component*> expandedOnlyControls;

    void resized() override;

    /** Forwards a display flag to a view (the equaliser section). */
    virtual void setViewFlag (bool) {}
    /** Fills expandedOnlyControls and configures those controls. */
    virtual void createExpandedControls() {}
    virtual void layoutMainControls() {}
    virtual void layoutExpandedControls() {}
    /** Runs at the end of expand. */
    virtual void expandedHook() {}

    /** Adds the frame's controls above the subclass's (the veil, then title, "+", "-", the
        standby switch and the reset buttons). */
    void addBaseControls();
    /** Adds every entry of expandedOnlyControls as a hidden child. */
    void addExpandedControls();

    /** Title and layout rules; "T E S S A R O" (the logo panel) never shows "+". */
    void setSectionName (const juce::String& name);

    /** The "+" and "-" actions: animate to expandedBounds (300 ms) or collapsedBounds
        (200 ms); MOD FX and TIME FX also fade the logo panel out (and back in) over 500 ms. */
    void expand();
    void collapse();

    /** Places a caption beside a target by placement code; the size is the font height in
        pixels (the third typeface). */
    void placeCaption (juce::Label& caption, const juce::Component& target, int code, int size);

    static constexpr int expandMilliseconds = 300, collapseMilliseconds = 200, logoFadeMilliseconds = 500;

protected:
    /** The enabled or disabled caption colour, by the label's own enablement (parents
        included). */
    void colourCaption (juce::Label& caption);

    bool fadesLogo() const;
};

//==============================================================================
/** The central panel: the product emblem with the octaver knob set into its lower left.
    Takes clicks only inside the knob's circle. */
class TessaroSection : public Section
{
public:
    TessaroSection();

    void resized() override;
    bool hitTest (int x, int y) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The octaver knob: "tessaro". */
    ParameterBindings parameterBindings();

    /** The knob's alpha from its value; the crescent follows at the next paint. */
    void updateKnobGlow();

    /** clamp (v x 0.05, 0.05, 1). */
    static float knobAlphaFor (double value);
    /** The crescent's alpha byte: 0.5 x clamp (v x 0.01, 0.01, 1), as a byte. */
    static juce::uint8 crescentAlphaFor (double value);
    /** The crescent over the emblem in a panel of that size. */
    static juce::Path crescentPath (float width, float height);

    float knobRadius = 0.0f, knobCentreX = 0.0f, knobCentreY = 0.0f;
    MinimalSlider knob;
    juce::Image logo;
};

//==============================================================================
/** The bar along the top: maker's logo, preset box with arrows, SAVE, REMOVE, RECALL, UNDO,
    MONO, theme switch and tuner. It only lays out and forwards clicks to its hooks. */
class TopSection : public TessaroComponent
{
public:
    TopSection();

    /** Installs the click handlers; the editor calls it after filling the hooks. */
    void connectCallbacks();
    /** MONO: "monoOn". */
    ParameterBindings parameterBindings();

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (bool dark)> onThemeChanged;
    std::function<void (bool next)> onPresetStep;
    std::function<void()> onSave, onRemove, onTuner, onRecall, onUndo;

    TessaroPresetList presetList;
    juce::ToggleButton monoButton;
    juce::TextButton previousButton, nextButton, saveButton, removeButton;
    juce::ToggleButton themeButton;
    juce::TextButton tunerButton, recallButton, undoButton;
    juce::Image logoImage;
};
}
