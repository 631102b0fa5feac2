/*
 * Draws a panel's plate and title and supplies the shared steps for its control groups. A group is
 * first added and bound to its parameter, then wired, so that knob changes rewrite the value label
 * and typed text sets the knob, and later placed in float coordinates. Placement follows a chain:
 * the value label is positioned from the control, and the unit from the value label's text, so
 * each step needs the one before it. The wiring captures the controls by reference, so they must
 * outlive the callbacks.
 */
#include "products/brontak/editor/BrontakEditorSection.h"

namespace brontak
{
BrontakEditorSection::BrontakEditorSection (juce::AudioProcessorValueTreeState& tree)
    : NimbralEditorSection (tree)
{
}

BrontakEditorSection::~BrontakEditorSection() = default;

// Taking the radius from the parent's height gives sections of one editor equal corners whatever
// their own size: 9.6 in an editor 480 high.
float BrontakEditorSection::cornerRadius() const
{
    if (auto* parent = getParentComponent())
        return 0.02f * (float) parent->getHeight();
    return 0.01f * floatHeight;
}

void BrontakEditorSection::scaleChanged()
{
    // Before the first placement the size is still zero and there is nothing to lay out.
    if (floatWidth > 0.0f && floatHeight > 0.0f)
        layoutComponents();
}

void BrontakEditorSection::paintBackground (juce::Graphics& g)
{
    const auto r = cornerRadius();
    const auto& p = *palette;
    const juce::Rectangle<float> plate (floatX, floatY, floatWidth, floatHeight);

    if (! framed)
    {
        g.setColour (p[7]);
        g.fillRoundedRectangle (plate, r);
        return;
    }

    // The outer plate is painted whole and the inner one over it, which leaves a ring of the
    // margin's width showing as the frame.
    g.setColour (p[6]);
    g.fillRoundedRectangle (plate, 1.5f * r);
    g.setColour (p[7]);
    g.fillRoundedRectangle (plate.reduced (margin), r);
}

void BrontakEditorSection::paint (juce::Graphics& g)
{
    if (paintsBackground)
        paintBackground (g);
    paintContent (g);
}

void BrontakEditorSection::paintOverChildren (juce::Graphics& g)
{
    if (paintsTitle)
        paintTitle (g);
}

void BrontakEditorSection::paintTitle (juce::Graphics& g)
{
    const auto w = floatWidth, h = floatHeight;
    g.setColour ((*palette)[54]);
    g.setFont (fonts->withHeight (BrontakFontSet::sairaStencil, 0.03f * w));
    // Measured from the width alone, so the text keeps its proportion to the panel's width at any
    // height. The box ends 0.01 w short of the right and bottom edges: at w = 140, the font is 4.2
    // high and the gap 1.4.
    g.drawText (title, juce::Rectangle<float> (floatX + 0.75f * w, floatY + h - 0.04f * w, 0.24f * w, 0.03f * w),
                juce::Justification::centredRight, true);
}

//==============================================================================
void BrontakEditorSection::addKnobControls (juce::Slider& knob, juce::Label& caption, GlommetValueLabel& value,
                                            GlommetUnitLabel* unit, SliderSlot& slot, const juce::String& parameterID)
{
    addAndMakeVisible (caption);
    addAndMakeVisible (value);
    if (unit != nullptr)
        addAndMakeVisible (*unit);
    // The slot owns the attachment, which refers to the knob until it is destroyed, so the slot
    // has to go before the knob does.
    addAndAttachSlider (slot, knob, parameterID);
    // Over the knob: captions let clicks through, and a knob's frame may reach into their box.
    caption.toFront (false);
}

void BrontakEditorSection::addAndWireKnob (BrontakKnob& knob, juce::Label& caption, GlommetValueLabel& value,
                                           GlommetUnitLabel* unit, SliderSlot& slot, const juce::String& parameterID)
{
    addKnobControls (knob, caption, value, unit, slot, parameterID);

    knob.onDoubleClick = [&knob, &value]
    {
        // A disabled knob still has this handler, so the test is what keeps its value from being
        // typed.
        if (knob.isEnabled())
            openValueEditor (value);
    };

    knob.onValueChange = [&knob, &value, unit]
    {
        value.setValueText (knob.getValue());
        if (unit != nullptr)
            unit->placeBesideValueLabel (value);
    };

    value.onTextChange = [&knob, &value, unit]
    {
        // The notification arrives after this handler returns and runs onValueChange, which
        // rewrites the label in its own format: a typed 2.99 that the knob accepts as it is shows
        // as "2.9" or "2".
        knob.setValue ((double) (float) value.getText().getDoubleValue(), juce::sendNotificationAsync);
        if (unit != nullptr)
            unit->placeBesideValueLabel (value);
    };

    // Assigning onValueChange does not run it, so the value the knob already holds is shown here.
    value.setValueText (knob.getValue());
}

// The same wiring as addAndWireKnob, kept apart because faders and knobs each declare their own
// onDoubleClick and share no base that has it. Here the unit is required.
void BrontakEditorSection::addAndWireFader (GlommetFader& fader, juce::Label& caption, GlommetValueLabel& value,
                                            GlommetUnitLabel& unit, SliderSlot& slot, const juce::String& parameterID)
{
    addKnobControls (fader, caption, value, &unit, slot, parameterID);

    fader.onDoubleClick = [&fader, &value]
    {
        if (fader.isEnabled())
            openValueEditor (value);
    };

    fader.onValueChange = [&fader, &value, &unit]
    {
        value.setValueText (fader.getValue());
        unit.placeBesideValueLabel (value);
    };

    value.onTextChange = [&fader, &value, &unit]
    {
        fader.setValue ((double) (float) value.getText().getDoubleValue(), juce::sendNotificationAsync);
        unit.placeBesideValueLabel (value);
    };

    value.setValueText (fader.getValue());
}

// Disabling the control also stops its double click from opening the value editor, as the wired
// handlers check isEnabled.
void BrontakEditorSection::setKnobGroupEnabled (juce::Component& knob, juce::Label& caption, GlommetValueLabel& value,
                                                GlommetUnitLabel* unit, bool enabled)
{
    const auto& p = *palette;
    knob.setEnabled (enabled);
    caption.setEnabled (enabled);
    value.setEnabled (enabled);
    caption.setColour (juce::Label::textColourId, enabled ? p[59] : p[104]);

    if (unit != nullptr)
    {
        unit->setEnabled (enabled);
        unit->setColour (juce::Label::textColourId, enabled ? p[131] : p[104]);
    }
}

void BrontakEditorSection::placeKnobWithTitle (nimbral::ui::FloatPrecisionRotarySlider& knob,
                                               nimbral::ui::FloatPrecisionLabel& caption, GlommetValueLabel& value,
                                               float x, float y, float size, float captionWidth, float captionHeight,
                                               float captionDx, float captionDy, float valueHeight, bool displayFont)
{
    caption.setFloatCentre (x + captionDx, y + captionDy, captionWidth, captionHeight,
                            (*fonts)[displayFont ? BrontakFontSet::blackOpsOne : BrontakFontSet::sairaStencil]);
    // Needs the font and height just set, as it compares the two.
    keepOutlinesWithinLabel (caption);
    knob.setFloatCentreSquare (x, y, size);
    // The label takes its position and default font height from the knob's bounds, so the knob
    // must be placed first.
    value.placeOnKnob (knob, valueHeight);
    value.setValueText (knob.getValue());
}

void BrontakEditorSection::placeKnobGroup (nimbral::ui::FloatPrecisionRotarySlider& knob,
                                           nimbral::ui::FloatPrecisionLabel& caption, GlommetValueLabel& value,
                                           GlommetUnitLabel& unit, float x, float y, float size, float captionWidth,
                                           float captionHeight, float captionDx, float captionDy, float valueHeight)
{
    placeKnobWithTitle (knob, caption, value, x, y, size, captionWidth, captionHeight, captionDx, captionDy,
                        valueHeight, false);
    // Comes last because the unit stands after the value's text, whose font and wording are
    // settled by the call above.
    unit.placeBesideValueLabel (value);
}

void BrontakEditorSection::placeFaderGroup (GlommetFader& fader, nimbral::ui::FloatPrecisionLabel& caption,
                                            GlommetValueLabel& value, GlommetUnitLabel& unit, float x, float y,
                                            float width, float height, float captionWidth, float captionHeight,
                                            float captionDx, float captionDy, bool valueOnRight, float valueHeight)
{
    caption.setFloatCentre (x + captionDx, y + captionDy, captionWidth, captionHeight, (*fonts)[BrontakFontSet::sairaStencil]);
    keepOutlinesWithinLabel (caption);
    fader.setFloatCentre (x, y, width, height);

    // For a fader 20 wide and a valueHeight of 0, v is 17: the label is 68 x 17, starts 4.25 below
    // the fader and is centred 3.57 right or 11.73 left of its middle.
    const auto v = valueHeight == 0.0f ? 0.85f * fader.floatWidth : valueHeight;
    const auto faderBounds = exactBoundsOf (fader);
    const auto centreX = faderBounds.getCentreX() + (valueOnRight ? 0.21f * v : -0.69f * v);

    value.setFont (fonts->withHeight (BrontakFontSet::blackOpsOne, 0.95f * v));
    value.setFloatBounds (centreX - 2.0f * v, faderBounds.getBottom() + 0.25f * v, 4.0f * v, v);
    value.setValueText (fader.getValue());
    unit.placeBesideValueLabel (value);
}

// With a scale of 10, a = -2.8 and b = 0.2, a control whose bottom-right corner is (200, 90) gets
// a 28 x 10 menu at (172, 92), its right edge in line with the control's. If the plate ended at
// 190, the menu would move left to 162.
void BrontakEditorSection::placeMidiMenu (NimbralMidiMenu& menu, juce::Rectangle<float> control, Corner corner,
                                          float a, float b)
{
    const auto s = sectionScale;
    const auto left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    const auto top = corner == Corner::topLeft || corner == Corner::topRight;
    const auto anchorX = left ? control.getX() : control.getRight();
    const auto anchorY = top ? control.getY() : control.getBottom();

    // A menu that the rule puts past the plate's edge is moved back onto it: the section
    // clips its children, and its key ("---", "C 12") stands at the menu's right end.
    const auto plate = juce::Rectangle<float> (floatX, floatY, floatWidth, floatHeight);
    const auto menuBounds = juce::Rectangle<float> (anchorX + a * s, anchorY + b * s, 2.8f * s, s).constrainedWithin (plate);
    menu.setFloatBounds (menuBounds.getX(), menuBounds.getY(), menuBounds.getWidth(), menuBounds.getHeight());
}

// Leaving the mode hides every listed menu, including one that a right click had opened before.
void BrontakEditorSection::forceMenusVisible (std::initializer_list<NimbralMidiMenu*> menus, bool shown)
{
    for (auto* menu : menus)
    {
        menu->keepVisible = shown;
        menu->setVisible (shown);
    }
}

void BrontakEditorSection::toggleMenuOnRightClick (nimbral::ui::RightClickCallback& rightClick, NimbralMidiMenu& menu)
{
    // Replaces the handler the control had and keeps a reference to the menu, which must therefore
    // live as long as the callback can run.
    rightClick = [&menu]
    {
        if (! menu.keepVisible)
            menu.setVisible (! menu.isVisible());
    };
}
}
