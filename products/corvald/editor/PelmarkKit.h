#pragma once

// The widget kit of the Mr Corvald editor: the control families every knob, fader and switch
// belongs to (`PelmarkSlider`, `PelmarkToggleButton`, `PelmarkTextButton`), the wrapper that
// gives each control its MIDI menu (the mapped key and a "Midi Learn" button) and, for
// sliders, a title and a value label; the maker's small kit buttons (sharp, two-text,
// minimal, dark and preset-arrow buttons); and the coordinate inspection overlay that every
// section of the editor carries (inert unless switched on).
//
// Geometry follows the float-precision widget family: every widget draws and lays out from
// its float block (sub-pixel offset x0, y0 and float size W, H). Message thread only.

#include "framework/processor/MidiManager.h"
#include "framework/processor/editor/NimbralMidiLearnWidgets.h"
#include "framework/ui/ColourPalette.h"
#include "framework/ui/FloatPrecision.h"
#include "framework/ui/FontSet.h"
#include "framework/ui/NimbralWidgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace pelmark
{
// Entries of the older generation's font set that the editor's sections and popups letter with.
constexpr int blackFont = 0, mediumFont = 1, regularFont = 2, blackKerned04 = 3, regularKerned04 = 5,
              mediumKerned01 = 7, mediumKerned005 = 10, regularKerned005 = 11;

//==============================================================================
// Control families.

/** The older generation's empty slider and toggle bases. */
class NimbralSlider : public nimbral::ui::FloatPrecisionMinimalSlider
{
public:
    using FloatPrecisionMinimalSlider::FloatPrecisionMinimalSlider;
};

class NimbralToggleButton : public nimbral::ui::FloatPrecisionToggleButton
{
public:
    using FloatPrecisionToggleButton::FloatPrecisionToggleButton;
};

class NimbralTextButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    using FloatPrecisionTextButton::FloatPrecisionTextButton;
};

/** True when the point lies outside the bounds shrunk by 10 pixels on every side (the size
    floored at 0): the pointer has left a control's centre. */
bool isOutsideCentre (juce::Rectangle<int> localBounds, juce::Point<float> position);

/** The sliders of the editor. A right press runs onRightClick and nothing else (no drag
    starts); a pointer move outside the centre runs onPointerLeftCentre. While mouseBlocked
    (the MIDI menu pinned) presses do nothing. */
class PelmarkSlider : public NimbralSlider
{
public:
    explicit PelmarkSlider (juce::Slider::SliderStyle style, const juce::String& componentName = {});
    ~PelmarkSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** x0, y0, W, H of the float block. */
    float x0() const noexcept { return floatBounds.getX(); }
    float y0() const noexcept { return floatBounds.getY(); }
    float W() const noexcept  { return floatBounds.getWidth(); }
    float H() const noexcept  { return floatBounds.getHeight(); }

    std::function<void()> onRightClick = [] {};
    std::function<void()> onPointerLeftCentre = [] {};
    bool mouseBlocked = false;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;

private:
    bool pressIgnored = false;
};

/** The toggles of the editor. A right press runs onRightClick and then goes on to the
    button's ordinary press handling (so it toggles too); a pointer move outside the centre
    runs onPointerLeftCentre. While mouseBlocked, presses and moves are ignored. Drawn text
    uses textHeight pixels whatever the button's size. resized() runs rebuildShape. */
class PelmarkToggleButton : public NimbralToggleButton
{
public:
    explicit PelmarkToggleButton (const juce::String& componentName = {});
    ~PelmarkToggleButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void resized() override;

    virtual void rebuildShape() {}

    std::function<void()> onPointerLeftCentre = [] {};
    bool mouseBlocked = false;
    float textHeight = 15.0f;
    /** True while a click that a mouse release over the button made is being delivered (a
        click that a parameter change sends through the toggle state leaves it false). */
    bool pointerClickInProgress = false;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;

private:
    bool pressIgnored = false;
};

/** The text buttons of the editor (tap, load and tuner buttons): no mouse block, no MIDI
    menu; resized() runs rebuildShape. */
class PelmarkTextButton : public NimbralTextButton
{
public:
    explicit PelmarkTextButton (const juce::String& componentName = {});
    ~PelmarkTextButton() override;

    void resized() override;
    virtual void rebuildShape() {}

    float textHeight = 15.0f;
    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

//==============================================================================
// Control wrappers.

/** A control with its MIDI menu. The concrete wrapper owns the control, points `control` at
    it and calls initialiseComponent. Sections place it with setControlBounds; the menu is
    closed, open (a right press on the control; closed when the pointer leaves the wrapper or
    the control's centre) or pinned (MIDI-map mode; the control then ignores the mouse). */
class NimbralComponent : public nimbral::ui::FloatPrecisionComponent,
                         public MidiKeyDisplay
{
public:
    NimbralComponent();
    ~NimbralComponent() override;

    void initialiseComponent();
    void connectControlCallbacks();

    /** (x, y, w, h): where the control shall lie in the parent; scale: the height of one
        MIDI-menu row. The control's left edge lands on x and its top on y - 0.075 h. */
    void setControlBounds (float x, float y, float w, float h, float scale);

    void resized() override;
    void mouseExit (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

    void setMidiMenuShown (bool show);
    void setMidiMenuPinned (bool pin);
    void setMidiLabelText (const juce::String& text);
    void clearMidiLabelText();
    void setParameterID (const juce::String& id)   { parameterID = id; }

    /** The MIDI map shows the key here when it changes elsewhere. */
    void showMidiKeyText (const juce::String& keyText) override   { setMidiLabelText (keyText); }

    /** Registered under the parameter ID with the map, which updates the label from then on;
        unregistered when the wrapper goes. */
    void registerWithMidiManager (const std::optional<MidiManager::Holder>& manager, const juce::String& id);

    virtual void reserveLabelRoom (float controlHeight) {}
    virtual void layoutLabels() {}
    virtual void connectValueCallbacks() {}

    juce::Component* control = nullptr;
    NimbralMidiLabel midiLabel { "midiLabel" };
    NimbralMidiLearnButton midiLearnButton;
    std::function<void()> onMidiLearnClicked = [] {};
    juce::String parameterID;

    float controlX = 0.0f, controlMargin = 0.0f, controlWidth = 0.0f, controlHeight = 0.0f;
    float labelRoomAbove = 0.0f, labelRoomBelow = 0.0f;
    float menuScale = 1.0f;

    bool labelShown = false, buttonShown = false;
    bool midiMenuDisabled = false;
    bool menuOnLeft = false;
    bool menuPinned = false;

    /** While pinned, as arrangePinnedMenus sets them: how far the menu moves along x, and
        whether its learn button is only as wide as its key. */
    float pinnedMenuShift = 0.0f;
    bool narrowLearnButton = false;

private:
    void showMenuParts (bool show);
    /** How far the menu parts move along x so that they lie inside the wrapper's parent,
        which clips them: 0 where they do already. */
    float menuShiftIntoParent() const;
    float menuShift() const;
    void placeMidiLabel();
    void placeLearnButton();
    void setControlMouseBlocked (bool blocked);

    std::optional<MidiManager::Holder> midiManager;

    JUCE_DECLARE_NON_COPYABLE (NimbralComponent)
};

/** A centred title in the medium typeface at 0.95 x its height. */
class NimbralSliderTitleLabel : public nimbral::ui::FloatPrecisionLabel
{
public:
    NimbralSliderTitleLabel();
    ~NimbralSliderTitleLabel() override;
    void resized() override;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

/** A slider's value as text, cut after the first decimal; a double click edits it. Single
    presses and drags pass through to the slider under it. */
class NimbralSliderValueLabel : public nimbral::ui::FloatPrecisionComponent
{
public:
    NimbralSliderValueLabel();
    ~NimbralSliderValueLabel() override;

    void resized() override;
    void updateText();
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** "%f" cut after the first digit behind the point: 12.38 shows 12.3, -3.5 shows -3.5. */
    static juce::String formatValue (float value);

    nimbral::ui::FloatPrecisionLabel valueText, unitText;
    float value = 0.0f;
    juce::String unit;
    std::function<void()> onTextEdited = [] {};
    /** Where single presses go (the owning slider). */
    juce::Component* passThrough = nullptr;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

/** Label modes: 0 above the control, 1 over its centre (value only), 2 below, 3 not shown. */
class NimbralSliderComponent : public NimbralComponent
{
public:
    NimbralSliderComponent (const juce::String& title, int titleMode, int valueMode);
    ~NimbralSliderComponent() override;

    void reserveLabelRoom (float controlHeight) override;
    void layoutLabels() override;
    void connectValueCallbacks() override;

    juce::Slider* getSlider() const noexcept   { return dynamic_cast<juce::Slider*> (control); }

    NimbralSliderTitleLabel titleLabel;
    NimbralSliderValueLabel valueLabel;
    const int titleMode, valueMode;
    float titleHeight = 0.0f, valueHeight = 0.0f;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

class NimbralRotarySliderComponent : public NimbralSliderComponent
{
public:
    using NimbralSliderComponent::NimbralSliderComponent;
};

class NimbralLinearSliderComponent : public NimbralSliderComponent
{
public:
    NimbralLinearSliderComponent() : NimbralSliderComponent ({}, 3, 3) {}
};

class NimbralToggleButtonComponent : public NimbralComponent
{
public:
    juce::Button* getButton() const noexcept   { return dynamic_cast<juce::Button*> (control); }
};

/** Makes every non-null component visible and a child of parent. */
void addAllVisible (juce::Component& parent, std::initializer_list<juce::Component*> components);

/** MIDI-map mode, after every layout: the pinned menus of the wrappers that share a parent
    and a row are kept inside that parent and clear of one another (where controls stand
    closer than a menu is wide, a menu's learn button narrows to the width of its key and the
    menu moves left, within its wrapper, as far as its neighbour on the right needs), and the
    wrappers come to the front of their parent, those further left last, so that what
    overlap remains leaves each key at its menu's right end in sight. */
void arrangePinnedMenus (juce::Component& root);

/** A JUCE button attachment in the holder (the previous one goes first); an ID the tree lacks
    leaves the holder empty. */
void attachButtonToParameter (std::unique_ptr<juce::ButtonParameterAttachment>& holder,
                              juce::AudioProcessorValueTreeState& parameters,
                              const juce::String& parameterID, juce::Button& button);

//==============================================================================
// Kit buttons.

/** The base the popups of this product build on: a float-precision component holding the
    shared fonts and colours. */
class NimbralLibraryComponent : public nimbral::ui::FloatPrecisionComponent
{
public:
    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

/** A square-cornered toggle: filled grey while on, outlined while off, its name in capitals. */
class NimbralSharpToggleButton : public nimbral::ui::NimbralBaseToggleButton
{
public:
    explicit NimbralSharpToggleButton (const juce::String& name);
    ~NimbralSharpToggleButton() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    nimbral::ui::SharedFontSet ownFonts;
    nimbral::ui::SharedColourPalette ownPalette;
};

/** A rounded toggle that shows onText while on and offText while off. */
class NimbralBaseTwoTextToggleButton : public nimbral::ui::NimbralBaseToggleButton
{
public:
    explicit NimbralBaseTwoTextToggleButton (const juce::String& name);
    ~NimbralBaseTwoTextToggleButton() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::String onText, offText;
};

/** Two texts as above with a background only while pressed or under the mouse. */
class NimbralMinimalTwoTextToggleButton : public nimbral::ui::NimbralBaseToggleButton
{
public:
    explicit NimbralMinimalTwoTextToggleButton (const juce::String& name);
    ~NimbralMinimalTwoTextToggleButton() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::String onText, offText;
    nimbral::ui::SharedFontSet ownFonts;
    nimbral::ui::SharedColourPalette ownPalette;
};

/** A dark text button showing its name in capitals. */
class NimbralBaseDarkButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    explicit NimbralBaseDarkButton (const juce::String& name);
    ~NimbralBaseDarkButton() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    nimbral::ui::SharedColourPalette palette;
    nimbral::ui::SharedFontSet fonts;
};

/** The preset bar's triangle: pointing left (previous) or right (next). A right press runs
    onRightClick and then goes on to the ordinary press handling. */
class NimbralPreviousNextButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    explicit NimbralPreviousNextButton (bool isNext);
    ~NimbralPreviousNextButton() override;

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent&) override;

    const bool isNext;
    juce::Path triangle;
    nimbral::ui::SharedColourPalette palette;
};

//==============================================================================
// Coordinate inspection overlay.

/** What the overlay shows for one mouse position: readout texts (fractions of the section)
    and their boxes. */
struct CoordInspectionReadout
{
    juce::String xText, yText, wText, hText;
    juce::Rectangle<float> xBox, yBox, wBox, hBox;
    juce::Rectangle<float> dragRectangle;
    bool rectangleShown = false;
    juce::Justification justification { juce::Justification::left };

    /** mouse and press in whole pixels of a section of the given size; dragging: the mouse
        has been dragged since the press. */
    static CoordInspectionReadout compute (juce::Point<int> mouse, juce::Point<int> press, bool dragging,
                                           int sectionWidth, int sectionHeight);

    /** "%f" cut after the third decimal (an eighth shows as 0.125). */
    static juce::String fraction (float value);
};

/** A layout aid every section carries: with tracking and showing on, the mouse position as
    fractions of the section's size and, while dragging, the dragged rectangle's origin and
    size; with alphaWheel on the wheel changes the section's opacity. All off at
    construction, and no control switches them on: in normal use only the mouse-up step (the
    cursor back to the arrow) has an effect. */
template <typename Base>
class NimbralCoordInspectionComponent : public Base
{
public:
    using Base::Base;

    void mouseMove (const juce::MouseEvent& e) override  { inspect (e); }
    void mouseDrag (const juce::MouseEvent& e) override  { inspect (e); }

    void mouseUp (const juce::MouseEvent&) override
    {
        tracking = false;
        this->setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        if (! alphaWheel)
            return;

        const auto current = this->getAlpha();
        const auto next = juce::jlimit (0.0f, 1.0f, current + 0.5f * wheel.deltaY);
        if (next != current)
            this->setAlpha (next);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (! showing)
            return;

        g.setFont ((*inspectionFonts)[2].withHeight (15.0f));

        if (readout.rectangleShown)
        {
            const juce::Colour green (0xFF90EE90);
            g.setColour (green.withAlpha ((juce::uint8) 31));
            g.fillRect (readout.dragRectangle);
            g.setColour (green.withAlpha ((juce::uint8) 76));
            g.drawRect (readout.dragRectangle, 1.0f);
            g.setColour (green);
            g.drawText ("w: " + readout.wText, readout.wBox, readout.justification, false);
            g.drawText ("h: " + readout.hText, readout.hBox, readout.justification, false);
        }

        g.setColour (juce::Colour (0xFFADD8E6));
        g.drawText ("x: " + readout.xText, readout.xBox, readout.justification, false);
        g.drawText ("y: " + readout.yText, readout.yBox, readout.justification, false);
    }

    bool tracking = false, showing = false, alphaWheel = false;
    CoordInspectionReadout readout;
    nimbral::ui::SharedFontSet inspectionFonts;
    nimbral::ui::SharedColourPalette inspectionPalette;

private:
    void inspect (const juce::MouseEvent& e)
    {
        if (! tracking)
            return;

        const auto dragging = e.mouseWasDraggedSinceMouseDown();
        auto next = CoordInspectionReadout::compute (e.getPosition(), e.getMouseDownPosition(), dragging,
                                                     this->getWidth(), this->getHeight());
        if (! dragging && readout.rectangleShown)
        {
            // The last rectangle stays until the next drag.
            next.rectangleShown = true;
            next.dragRectangle = readout.dragRectangle;
            next.wText = readout.wText;
            next.hText = readout.hText;
            next.wBox = readout.wBox;
            next.hBox = readout.hBox;
        }
        readout = next;
        this->repaint();
    }
};
}
