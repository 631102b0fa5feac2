#pragma once

// The base of Brontak's panels: a rounded plate (with an optional frame), the title in the
// bottom-right corner, and the operations that add, wire and place a knob or fader group (the
// control, its caption, its value label and an optional unit label) and a control's MIDI menu.
// Message thread only.

#include "framework/processor/editor/NimbralEditorSection.h"
#include "products/brontak/editor/BrontakControls.h"

#include <memory>

namespace brontak
{
/** A corner of a placed control, where its MIDI menu is anchored. */
enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

/** A control's exact rectangle in its parent's coordinates. */
template <typename Control>
juce::Rectangle<float> exactBoundsOf (const Control& control)
{
    return { (float) control.getX() + control.floatX, (float) control.getY() + control.floatY,
             control.floatWidth, control.floatHeight };
}

class BrontakEditorSection : public NimbralEditorSection
{
public:
    using SliderSlot = std::unique_ptr<juce::SliderParameterAttachment>;
    using ButtonSlot = std::unique_ptr<juce::ButtonParameterAttachment>;

    explicit BrontakEditorSection (juce::AudioProcessorValueTreeState& parameters);
    ~BrontakEditorSection() override;

    /** The plate (palette 7, corner 0.02 x the parent's height, or 0.01 x its own height
        without a parent); framed: a palette 6 plate under it, margin wider. */
    void paintBackground (juce::Graphics&) override;
    /** The title right-justified in the bottom-right corner, amber (palette 54). It is drawn
        over the children (a knob's outline may reach into its box), not under them. */
    void paintTitle (juce::Graphics&) override;

    /** Background and content; the title follows in paintOverChildren. */
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The plate's corner radius. */
    float cornerRadius() const;

    /** The MIDI menus are sized by the scale: a new scale lays the section out again. */
    void scaleChanged() override;

    //==============================================================================
    /** Shows and adds the caption, value label, unit label (when given) and knob, then binds
        the knob to the parameter (an ID the tree lacks leaves it unbound). */
    void addKnobControls (juce::Slider& knob, juce::Label& caption, GlommetValueLabel& value, GlommetUnitLabel* unit,
                          SliderSlot& slot, const juce::String& parameterID);

    /** addKnobControls, then: a double click on the (enabled) knob opens the value editor; a
        value change shows in the value label and moves the unit after it; a typed value
        (text that is no number reads as 0) sets the knob. */
    void addAndWireKnob (BrontakKnob& knob, juce::Label& caption, GlommetValueLabel& value, GlommetUnitLabel* unit,
                         SliderSlot& slot, const juce::String& parameterID);
    void addAndWireFader (GlommetFader& fader, juce::Label& caption, GlommetValueLabel& value, GlommetUnitLabel& unit,
                          SliderSlot& slot, const juce::String& parameterID);

    /** Enables or disables the group; the caption turns palette 59 or 104, the unit 131 or 104. */
    void setKnobGroupEnabled (juce::Component& knob, juce::Label& caption, GlommetValueLabel& value,
                              GlommetUnitLabel* unit, bool enabled);

    /** The caption (captionWidth x captionHeight, centred on (x + captionDx, y + captionDy), in
        font slot 15 when displayFont, else 17, at its height), the knob (a square of `size`
        centred on (x, y)) and the value label on the knob (valueHeight 0: the default). */
    void placeKnobWithTitle (nimbral::ui::FloatPrecisionRotarySlider& knob, nimbral::ui::FloatPrecisionLabel& caption,
                             GlommetValueLabel& value, float x, float y, float size, float captionWidth,
                             float captionHeight, float captionDx, float captionDy, float valueHeight, bool displayFont);
    /** placeKnobWithTitle in font slot 17, then the unit after the value. */
    void placeKnobGroup (nimbral::ui::FloatPrecisionRotarySlider& knob, nimbral::ui::FloatPrecisionLabel& caption,
                         GlommetValueLabel& value, GlommetUnitLabel& unit, float x, float y, float size,
                         float captionWidth, float captionHeight, float captionDx, float captionDy, float valueHeight);
    /** The fader (width x height centred on (x, y)), its caption, and under it the value label
        (right or left of the fader's centre) with its unit. */
    void placeFaderGroup (GlommetFader& fader, nimbral::ui::FloatPrecisionLabel& caption, GlommetValueLabel& value,
                          GlommetUnitLabel& unit, float x, float y, float width, float height, float captionWidth,
                          float captionHeight, float captionDx, float captionDy, bool valueOnRight, float valueHeight);

    /** A menu 2.8 s x s whose top-left corner is the control's corner plus (a s, b s), moved
        back inside the section where that would put it past an edge. */
    void placeMidiMenu (NimbralMidiMenu& menu, juce::Rectangle<float> control, Corner, float a, float b);

    /** MIDI MAP mode for the listed menus: each keeps the state while the pointer comes and
        goes. */
    static void forceMenusVisible (std::initializer_list<NimbralMidiMenu*> menus, bool shown);
    /** A right click on the control shows or hides its menu, unless MIDI MAP holds it. */
    static void toggleMenuOnRightClick (nimbral::ui::RightClickCallback& rightClick, NimbralMidiMenu& menu);

    SharedBrontakPalette palette;
    SharedBrontakFonts fonts;
    /** The frame's width when framed. */
    float margin = 1.0f;
    bool framed = false;
};
}
