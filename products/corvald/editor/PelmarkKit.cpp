/*
 * Implements the controls and wrappers that the editor's panels are assembled from. A right press
 * on a slider or toggle calls a hook bound by its wrapper, which then shows a key label and a
 * learn button beside the control. Menus can also be pinned open, which blocks the control's mouse
 * input; arrangePinnedMenus then spreads the pinned menus of one parent along their rows. A
 * concrete wrapper has to set its control before initialiseComponent, and setControlBounds stores
 * the sizes that resized reads. The remaining classes paint flat buttons and compute a coordinate
 * readout.
 */
#include "products/corvald/editor/PelmarkKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelmark
{
namespace
{
// JUCE's flag value for centring both ways: horizontallyCentred (4) plus verticallyCentred (32).
constexpr int centredJustification = 36;

juce::Colour withAlphaByte (juce::uint32 argb, int alpha)
{
    // The alpha byte inside argb is replaced, not multiplied. The clamp comes before the cast,
    // which would otherwise wrap 256 round to 0.
    return juce::Colour (argb).withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}
}

bool isOutsideCentre (juce::Rectangle<int> localBounds, juce::Point<float> position)
{
    // The centre is the bounds less a 10 pixel border: a 50 x 40 control has a 30 x 20 centre, so
    // (5, 20) counts as outside. A control 20 pixels wide or less has an empty centre, and every
    // position is outside it.
    const auto inner = juce::Rectangle<int> (localBounds.getX() + 10, localBounds.getY() + 10,
                                             juce::jmax (0, localBounds.getWidth() - 20),
                                             juce::jmax (0, localBounds.getHeight() - 20));
    return ! inner.toFloat().contains (position);
}

//==============================================================================
PelmarkSlider::PelmarkSlider (juce::Slider::SliderStyle style, const juce::String& componentName)
    : NimbralSlider (componentName)
{
    setSliderStyle (style);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

PelmarkSlider::~PelmarkSlider() = default;

void PelmarkSlider::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole press, so that the drag and release of a press the slider never
    // received are withheld from it too.
    pressIgnored = mouseBlocked || e.mods.isRightButtonDown();

    if (mouseBlocked)
        return;

    if (e.mods.isRightButtonDown())
    {
        // A right press ends here and never reaches juce::Slider, so opening the menu cannot start
        // a value drag.
        onRightClick();
        return;
    }

    juce::Slider::mouseDown (e);
}

void PelmarkSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressIgnored)
        juce::Slider::mouseDrag (e);
}

void PelmarkSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! pressIgnored)
        juce::Slider::mouseUp (e);
    pressIgnored = false;
}

void PelmarkSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! mouseBlocked)
        juce::Slider::mouseDoubleClick (e);
}

void PelmarkSlider::mouseMove (const juce::MouseEvent& e)
{
    // The hook fires in the outer border as well as beyond it, so an unpinned menu closes while
    // the pointer is still on its way out of the control.
    if (! mouseBlocked && isOutsideCentre (getLocalBounds(), e.position))
        onPointerLeftCentre();

    juce::Slider::mouseMove (e);
}

//==============================================================================
PelmarkToggleButton::PelmarkToggleButton (const juce::String& componentName)
    : NimbralToggleButton (componentName)
{
    // The right button presses like the left one; the press handling below adds the menu.
    setTakesRightClick (false);
}

PelmarkToggleButton::~PelmarkToggleButton() = default;

void PelmarkToggleButton::mouseDown (const juce::MouseEvent& e)
{
    pressIgnored = mouseBlocked;
    if (mouseBlocked)
        return;

    // Unlike the slider's, this right press goes on to the base class after the hook has run.
    if (e.mods.isRightButtonDown())
        onRightClick (e);

    NimbralToggleButton::mouseDown (e);
}

void PelmarkToggleButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressIgnored)
        NimbralToggleButton::mouseDrag (e);
}

void PelmarkToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (! pressIgnored)
    {
        // The flag is true only while the base class handles the release, and the setter puts the
        // former value back on every way out of the block.
        const juce::ScopedValueSetter<bool> clicking (pointerClickInProgress, true);
        NimbralToggleButton::mouseUp (e);
    }
    pressIgnored = false;
}

void PelmarkToggleButton::mouseMove (const juce::MouseEvent& e)
{
    // A blocked toggle drops the move altogether, whereas a blocked slider still passes it to its
    // base class.
    if (mouseBlocked)
        return;

    if (isOutsideCentre (getLocalBounds(), e.position))
        onPointerLeftCentre();

    NimbralToggleButton::mouseMove (e);
}

void PelmarkToggleButton::resized()
{
    rebuildShape();
}

//==============================================================================
PelmarkTextButton::PelmarkTextButton (const juce::String& componentName)
    : NimbralTextButton (componentName)
{
    setTakesRightClick (false);
}

PelmarkTextButton::~PelmarkTextButton() = default;

void PelmarkTextButton::resized()
{
    rebuildShape();
}

//==============================================================================
NimbralComponent::NimbralComponent()
{
    // The menu parts report their mouse moves here too: leaving the label for the button is
    // not leaving the wrapper.
    midiLabel.addMouseListener (this, false);
    midiLearnButton.addMouseListener (this, false);
}

NimbralComponent::~NimbralComponent()
{
    // The control, a member of the concrete wrapper, is gone already (and its listener list
    // with it); the menu parts are still here.
    midiLabel.removeMouseListener (this);
    midiLearnButton.removeMouseListener (this);

    // The manager was given a raw pointer to this wrapper and must let go of it before the wrapper
    // is destroyed.
    if (midiManager.has_value())
        (*midiManager)->unregisterMenu (this);
}

void NimbralComponent::initialiseComponent()
{
    // Needs control to be set already: with a null control no hooks are bound and no control is
    // added, though the menu parts still are.
    connectControlCallbacks();

    if (control != nullptr)
    {
        addAndMakeVisible (*control);
        // Leaving the control must reach the wrapper's mouseExit, which JUCE does not pass up from
        // a child by itself.
        control->addMouseListener (this, false);
    }

    // The menu parts are added hidden; showMenuParts reveals them.
    addChildComponent (midiLabel);
    addChildComponent (midiLearnButton);
    midiLearnButton.onClick = [this] { onMidiLearnClicked(); };
    midiLabel.setText ("---", juce::dontSendNotification);

    connectValueCallbacks();
}

void NimbralComponent::connectControlCallbacks()
{
    // The hooks are stored in the control. The SafePointer turns null when the wrapper is deleted,
    // so a hook called after that does nothing.
    const auto open = [safe = juce::Component::SafePointer<NimbralComponent> (this)]
    {
        if (safe != nullptr)
            safe->setMidiMenuShown (true);
    };
    const auto close = [safe = juce::Component::SafePointer<NimbralComponent> (this)]
    {
        if (safe != nullptr)
            safe->setMidiMenuShown (false);
    };

    // Only these two control types offer the hooks. A wrapper around another kind of control gets
    // no menu from a right click.
    if (auto* toggle = dynamic_cast<PelmarkToggleButton*> (control))
    {
        toggle->onRightClick = open;
        toggle->onPointerLeftCentre = close;
    }
    else if (auto* slider = dynamic_cast<PelmarkSlider*> (control))
    {
        slider->onRightClick = open;
        slider->onPointerLeftCentre = close;
    }
}

void NimbralComponent::setControlBounds (float x, float y, float w, float h, float scale)
{
    // Must come first, because the wrapper's bounds below include the room for labels that it
    // works out.
    reserveLabelRoom (h);

    // These are stored before setFloatBounds because resized reads them and a change of bounds can
    // call it at once.
    menuScale = scale;
    controlX = 0.25f * w;
    controlMargin = 0.15f * h;
    controlWidth = w;
    controlHeight = h;

    // The wrapper is wider than its control to hold the menu. With x = 100, w = 40 and scale = 10
    // it starts at 90 and is 50 + max (55 - 40, 4) = 65 wide, so the 55 wide learn button reaches
    // from the control's left edge to the wrapper's right edge.
    setFloatBounds (x - 0.25f * w, y - 0.15f * h - labelRoomAbove,
                    1.25f * w + juce::jmax (5.5f * scale - w, 0.1f * w),
                    1.15f * h + labelRoomAbove + labelRoomBelow);
}

void NimbralComponent::resized()
{
    const auto left = controlX + floatX;
    const auto top = labelRoomAbove + floatY + 0.5f * controlMargin;

    // The float-precision controls take the exact fractional rectangle. Another kind of component
    // can only have whole pixels and gets the smallest pixel rectangle around it.
    if (auto* slider = dynamic_cast<nimbral::ui::FloatPrecisionMinimalSlider*> (control))
        slider->setFloatBounds (left, top, controlWidth, controlHeight);
    else if (auto* toggle = dynamic_cast<nimbral::ui::FloatPrecisionToggleButton*> (control))
        toggle->setFloatBounds (left, top, controlWidth, controlHeight);
    else if (auto* button = dynamic_cast<nimbral::ui::FloatPrecisionTextButton*> (control))
        button->setFloatBounds (left, top, controlWidth, controlHeight);
    else if (control != nullptr)
        control->setBounds (nimbral::ui::enclosingPixelRectangle (left, top, controlWidth, controlHeight));

    // Hidden menu parts are left where they were, since showMenuParts places them again before
    // they are seen.
    if (labelShown)
        placeMidiLabel();
    if (buttonShown)
        placeLearnButton();

    // Comes last because a value label in mode 1 is placed from the control's bounds, which have
    // just been set.
    layoutLabels();
}

float NimbralComponent::menuShiftIntoParent() const
{
    // The wrapper may reach past its panel, which clips it: the menu's key stands at the
    // menu's outer end and would be cut there.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return 0.0f;

    // The shift is worked out for the wider part, the learn button, and applied to both parts so
    // that they stay aligned. With scale 10, a menu starting at 100 in a parent 140 wide has room
    // up to 85 and moves by -15, ending exactly at 140.
    const auto widest = 5.5f * menuScale;
    const auto left = (float) getX() + floatX + (menuOnLeft ? 0.0f : floatWidth - widest);
    const auto room = (float) parent->getWidth() - widest;
    // A menu that starts left of the parent, or is wider than the parent, is put at the parent's
    // left edge instead.
    if (left < 0.0f || room < 0.0f)
        return -left;
    return juce::jmin (0.0f, room - left);
}

float NimbralComponent::menuShift() const
{
    // A pinned menu uses the shift from arrangePinnedMenus, which also takes the neighbouring
    // menus into account.
    return menuPinned ? pinnedMenuShift : menuShiftIntoParent();
}

void NimbralComponent::placeMidiLabel()
{
    // The key label fills the row just above the wrapper's middle and the learn button the row
    // just below it. Both line up on the wrapper's left edge for menuOnLeft, otherwise on its
    // right edge.
    const auto width = 4.0f * menuScale;
    midiLabel.setFloatBounds ((menuOnLeft ? floatX : floatX + floatWidth - width) + menuShift(),
                              floatY + 0.5f * floatHeight - menuScale, width, menuScale);
}

void NimbralComponent::placeLearnButton()
{
    // The narrow form matches the label's width, leaving the space beside it to the next menu on
    // the row.
    const auto width = (menuPinned && narrowLearnButton ? 4.0f : 5.5f) * menuScale;
    midiLearnButton.setFloatBounds ((menuOnLeft ? floatX : floatX + floatWidth - width) + menuShift(),
                                    floatY + 0.5f * floatHeight, width, menuScale);
}

void NimbralComponent::showMenuParts (bool show)
{
    // Work is done only on a change, so repeated calls while the pointer moves cost nothing. The
    // flag is what resized and hitTest go by, and the part is placed here because resized skipped
    // it while it was hidden.
    if (show != labelShown)
    {
        labelShown = show;
        midiLabel.setVisible (show);
        if (show)
        {
            placeMidiLabel();
            midiLabel.toFront (false);
        }
    }

    if (show != buttonShown)
    {
        buttonShown = show;
        midiLearnButton.setVisible (show);
        if (show)
        {
            placeLearnButton();
            midiLearnButton.toFront (false);
        }
    }
}

void NimbralComponent::setMidiMenuShown (bool show)
{
    // Right clicks and pointer moves cannot open or close a menu while it is pinned.
    if (midiMenuDisabled || menuPinned)
        return;

    showMenuParts (show);
}

void NimbralComponent::setControlMouseBlocked (bool blocked)
{
    if (auto* toggle = dynamic_cast<PelmarkToggleButton*> (control))
        toggle->mouseBlocked = blocked;
    else if (auto* slider = dynamic_cast<PelmarkSlider*> (control))
        slider->mouseBlocked = blocked;
}

void NimbralComponent::setMidiMenuPinned (bool pin)
{
    if (midiMenuDisabled)
        return;

    // The flag is set before showMenuParts so that placement already uses the pinned shift. That
    // shift may date from an earlier layout, so arrangePinnedMenus has to run after pinning; it
    // ignores wrappers that are not pinned yet.
    menuPinned = pin;
    setControlMouseBlocked (pin);
    showMenuParts (pin);
}

void NimbralComponent::setMidiLabelText (const juce::String& text)
{
    midiLabel.setText (text, juce::dontSendNotification);
}

void NimbralComponent::clearMidiLabelText()
{
    setMidiLabelText ("---");
}

void NimbralComponent::registerWithMidiManager (const std::optional<MidiManager::Holder>& manager, const juce::String& id)
{
    setParameterID (id);

    // The old manager is left before the holder is overwritten, otherwise it would keep a pointer
    // to this wrapper that the destructor no longer removes. Passing an empty optional just
    // detaches the wrapper and shows "---".
    if (midiManager.has_value())
        (*midiManager)->unregisterMenu (this);

    midiManager = manager;

    if (midiManager.has_value())
    {
        setMidiLabelText ((*midiManager)->getMidiKeyText (id));
        (*midiManager)->registerMenu (id, this);
    }
    else
    {
        clearMidiLabelText();
    }
}

void NimbralComponent::mouseExit (const juce::MouseEvent& e)
{
    if (menuPinned)
        return;

    // Moving between the wrapper's own parts is not leaving it.
    if (getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
        return;

    // For a menu that is not pinned this hides both parts and also lifts any mouse block on the
    // control.
    setMidiMenuPinned (false);
}

bool NimbralComponent::hitTest (int x, int y)
{
    // With the menu open the whole rectangle takes the mouse, so the pointer can cross the gap
    // between control and menu. Closed, only the control's area does, and clicks on the wide
    // margins fall through to whatever lies behind. JUCE asks the parent first, so children
    // outside that area cannot be hit either.
    if (labelShown || buttonShown)
        return true;

    return control != nullptr && control->getBounds().contains (x, y);
}

//==============================================================================
NimbralSliderTitleLabel::NimbralSliderTitleLabel()
{
    setJustificationType (juce::Justification (centredJustification));
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    setInterceptsMouseClicks (false, false);
}

NimbralSliderTitleLabel::~NimbralSliderTitleLabel() = default;

void NimbralSliderTitleLabel::resized()
{
    setFont ((*fonts)[1].withHeight (0.95f * floatHeight));
    FloatPrecisionLabel::resized();
}

//==============================================================================
NimbralSliderValueLabel::NimbralSliderValueLabel()
{
    // Neither text takes the mouse, so double clicks and drags land on this component, which opens
    // the editor or forwards them to the slider.
    for (auto* label : { &valueText, &unitText })
    {
        label->setJustificationType (juce::Justification (centredJustification));
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
        label->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    valueText.onEditorHide = [this] { onTextEdited(); };
    updateText();
}

NimbralSliderValueLabel::~NimbralSliderValueLabel() = default;

void NimbralSliderValueLabel::resized()
{
    valueText.setFloatBounds (floatX, floatY + 0.1f * floatHeight, floatWidth, 0.9f * floatHeight);
    valueText.setFont ((*fonts)[0].withHeight (0.9f * floatHeight));
    unitText.setFloatBounds (floatX + floatWidth, floatY + 0.1f * floatHeight, 0.0f, 0.9f * floatHeight);
    unitText.setFont ((*fonts)[1].withHeight (0.5f * floatHeight));
}

juce::String NimbralSliderValueLabel::formatValue (float v)
{
    // Digits after the first decimal are cut off, not rounded: 3.79 becomes "3.790000" and then
    // "3.7". If the locale prints a decimal comma, no point is found and the whole text is kept.
    auto text = juce::String::formatted ("%f", (double) v);
    const auto point = text.indexOfChar ('.');
    return point < 0 ? text : text.substring (0, point + 2);
}

void NimbralSliderValueLabel::updateText()
{
    // No notification is sent, so a readout refreshed by the slider cannot feed back into it.
    valueText.setText (formatValue (value), juce::dontSendNotification);
    unitText.setText (unit, juce::dontSendNotification);
    repaint();
}

void NimbralSliderValueLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    valueText.showEditor();
    if (auto* editor = valueText.getCurrentTextEditor())
        editor->setJustification (juce::Justification::centred);
}

void NimbralSliderValueLabel::mouseDown (const juce::MouseEvent& e)
{
    // The position is converted to the slider's coordinates, so a drag begun on the number turns
    // the knob. The slider's own handler is called, so its mouse block and right click apply here
    // as well.
    if (passThrough != nullptr)
        passThrough->mouseDown (e.getEventRelativeTo (passThrough));
}

void NimbralSliderValueLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (passThrough != nullptr)
        passThrough->mouseDrag (e.getEventRelativeTo (passThrough));
}

void NimbralSliderValueLabel::mouseUp (const juce::MouseEvent& e)
{
    if (passThrough != nullptr)
        passThrough->mouseUp (e.getEventRelativeTo (passThrough));
}

//==============================================================================
NimbralSliderComponent::NimbralSliderComponent (const juce::String& title, int tMode, int vMode)
    : titleMode (tMode), valueMode (vMode)
{
    titleLabel.setText (title, juce::dontSendNotification);

    // Mode 0 puts a label above the control and mode 2 below it, while 3 leaves it out. Mode 1
    // puts the value over the control.
    if (titleMode != 3)
        addAndMakeVisible (titleLabel);
    if (valueMode != 3)
        addAndMakeVisible (valueLabel);

    valueLabel.value = 0.0f;
    valueLabel.unit = {};
    valueLabel.updateText();
}

NimbralSliderComponent::~NimbralSliderComponent() = default;

void NimbralSliderComponent::reserveLabelRoom (float h)
{
    // A control 100 high gives a title of 38 and a value of 40. Where both ask for the same side,
    // the title's height is the one reserved.
    titleHeight = 0.38f * h;
    valueHeight = 0.4f * h;

    if (titleMode == 0)
        labelRoomAbove = titleHeight;
    else if (valueMode == 0)
        labelRoomAbove = valueHeight;

    if (titleMode == 2)
        labelRoomBelow = titleHeight;
    else if (valueMode == 2)
        labelRoomBelow = valueHeight;
}

void NimbralSliderComponent::layoutLabels()
{
    auto* slider = dynamic_cast<nimbral::ui::FloatPrecisionMinimalSlider*> (control);
    const auto controlFloatWidth = slider != nullptr ? slider->floatBounds.getWidth() : controlWidth;
    // The wrapper starts a quarter of the control's width to its left, so one and a half widths
    // centre the text on the control: for a control from 100 to 140 the label runs from 90 to 150,
    // and both have their middle at 120.
    const auto width = 1.5f * controlFloatWidth;

    titleLabel.setFloatBounds (floatX, titleMode == 0 ? floatY : floatY + floatHeight - titleHeight, width, titleHeight);

    float valueTop = floatHeight - valueHeight;
    if (valueMode == 0)
        valueTop = floatY;
    else if (valueMode == 1 && control != nullptr)
    {
        // A float slider's rectangle is relative to the component, so the component's own y is
        // added below. Other controls count from their top edge.
        const auto controlY = slider != nullptr ? slider->floatBounds.getY() : 0.0f;
        const auto controlH = slider != nullptr ? slider->floatBounds.getHeight() : controlHeight;
        valueTop = (float) control->getY() + controlY + 0.5f * controlH - 0.4f * valueHeight;
    }

    valueLabel.setFloatBounds (floatX, valueTop, width, valueHeight);
}

void NimbralSliderComponent::connectValueCallbacks()
{
    auto* slider = getSlider();
    if (slider == nullptr)
        return;

    valueLabel.passThrough = slider;

    // Takes the slider's single onValueChange slot: assigning another function to it later would
    // stop the readout.
    slider->onValueChange = [this, slider]
    {
        valueLabel.value = (float) slider->getValue();
        valueLabel.updateText();
    };

    valueLabel.onTextEdited = [this, slider]
    {
        // Text that is not a number reads as 0, and the slider brings the value into its own
        // range.
        slider->setValue (valueLabel.valueText.getText().getDoubleValue(), juce::sendNotificationAsync);
    };

    // The slider sends nothing for the value it already holds, so the first text is filled in by
    // hand.
    valueLabel.value = (float) slider->getValue();
    valueLabel.updateText();
}

//==============================================================================
void addAllVisible (juce::Component& parent, std::initializer_list<juce::Component*> components)
{
    // Null entries are skipped. Later components are added in front of earlier ones.
    for (auto* c : components)
        if (c != nullptr)
            parent.addAndMakeVisible (*c);
}

void arrangePinnedMenus (juce::Component& root)
{
    /** Where a pinned wrapper's menu stands unmoved, in its parent's coordinates. */
    struct Menu
    {
        NimbralComponent* wrapper;
        float wrapperLeft, left, keyLeft, right, top, bottom;
    };

    std::vector<Menu> menus;
    for (auto* child : root.getChildren())
    {
        auto* w = dynamic_cast<NimbralComponent*> (child);
        if (w == nullptr || ! w->menuPinned)
        {
            // Anything but a pinned wrapper is searched for wrappers of its own, which are
            // arranged within that child's width.
            arrangePinnedMenus (*child);
            continue;
        }

        const auto s = w->menuScale;
        const auto x = (float) w->getX() + w->floatX;
        const auto middle = (float) w->getY() + w->floatY + 0.5f * w->floatHeight;
        // Both possible left edges are kept: that of the 5.5 wide learn button and that of the 4
        // wide key, in units of the menu scale. With menuOnLeft they coincide.
        const auto left = w->menuOnLeft ? x : x + w->floatWidth - 5.5f * s;
        const auto keyLeft = w->menuOnLeft ? x : x + w->floatWidth - 4.0f * s;
        menus.push_back ({ w, x, left, keyLeft, left + 5.5f * s, middle - s, middle + s });
    }

    // From the right: each menu ends where the parent or its right neighbour on the row begins.
    std::stable_sort (menus.begin(), menus.end(), [] (const Menu& a, const Menu& b) { return a.right > b.right; });
    const auto parentWidth = (float) root.getWidth();

    for (size_t i = 0; i < menus.size(); ++i)
    {
        auto& m = menus[i];
        // Menus share a row when their heights overlap; merely touching edges do not count.
        const auto sameRow = [&m] (const Menu& other) { return other.top < m.bottom && m.top < other.bottom; };

        // Menus before i have been placed, so their left edges are final. In a parent 200 wide at
        // scale 10, A spans 150 to 205 and B 110 to 165. A is crowded, shrinks to its key and
        // moves to 160 to 200; B then moves by -5 and ends at 160.
        auto limit = parentWidth;
        for (size_t j = 0; j < i; ++j)
            if (sameRow (menus[j]))
                limit = juce::jmin (limit, menus[j].left);

        // Its learn button reaches under the menu on its left: only as wide as the key.
        const auto crowded = std::any_of (menus.begin() + (long) i + 1, menus.end(), [&] (const Menu& other)
                                          { return sameRow (other) && other.right > m.left; });
        auto shift = juce::jmin (0.0f, limit - m.right);
        const auto ownLeft = crowded ? m.keyLeft : m.left;
        // The menu may not move left of its own wrapper or of the parent. This limit outranks the
        // neighbour, so menus can still overlap where space runs out. A menuOnLeft menu already
        // starts at its wrapper's edge and never moves left.
        shift = juce::jmax (shift, m.wrapperLeft - ownLeft, -ownLeft);

        m.wrapper->narrowLearnButton = crowded;
        m.wrapper->pinnedMenuShift = shift;
        m.left = ownLeft + shift;
        m.right += shift;
        // The wrapper's bounds have not changed, so JUCE would not call this, and the new shift
        // and width would go unused.
        m.wrapper->resized();
    }

    for (auto& m : menus)
        m.wrapper->toFront (false);   // from the right: those further left come last, on top
}

void attachButtonToParameter (std::unique_ptr<juce::ButtonParameterAttachment>& holder,
                              juce::AudioProcessorValueTreeState& parameters,
                              const juce::String& parameterID, juce::Button& button)
{
    // The old attachment goes first, so two are never bound to the button at once. An unknown ID
    // leaves the holder empty. The attachment listens to the button and has to be destroyed before
    // it.
    holder.reset();

    if (auto* parameter = parameters.getParameter (parameterID))
        holder = std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, parameters.undoManager);
}

//==============================================================================
NimbralSharpToggleButton::NimbralSharpToggleButton (const juce::String& name)
    : NimbralBaseToggleButton (name)
{
    setTakesRightClick (false);
}

NimbralSharpToggleButton::~NimbralSharpToggleButton() = default;

void NimbralSharpToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The box is inset by half the line: a height of 40 gives a line of 2 and an inset of 1 on
    // each side.
    const auto t = 0.05f * floatHeight;
    const juce::Rectangle<float> box (floatX + t / 2.0f, floatY + t / 2.0f, floatWidth - t, floatHeight - t);
    const auto on = getToggleState();

    g.setColour (juce::Colour (0xFFB4B4B4));
    if (on)
        g.fillRect (box);
    else
        g.drawRect (box, t);

    g.setColour (juce::Colour (on ? 0xFF111111 : 0xFFB4B4B4));
    g.setFont ((*ownFonts)[8].withHeight (0.65f * floatHeight));
    g.drawText (getName().toUpperCase(), box, juce::Justification::centred, true);
}

NimbralBaseTwoTextToggleButton::NimbralBaseTwoTextToggleButton (const juce::String& name)
    : NimbralBaseToggleButton (name)
{
    setTakesRightClick (false);
}

NimbralBaseTwoTextToggleButton::~NimbralBaseTwoTextToggleButton() = default;

void NimbralBaseTwoTextToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (down ? withAlphaByte (0xFF464646, 204)
                      : (highlighted ? withAlphaByte (0xFF323232, 204) : withAlphaByte (0xFF282828, 102)));
    g.fillRoundedRectangle (floatBounds, 0.2f * floatHeight);

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont ((*fonts)[0].withHeight (0.5f * floatHeight));
    g.drawText (getToggleState() ? onText : offText, floatBounds, juce::Justification::centred, true);
}

NimbralMinimalTwoTextToggleButton::NimbralMinimalTwoTextToggleButton (const juce::String& name)
    : NimbralBaseToggleButton (name)
{
    setTakesRightClick (false);
}

NimbralMinimalTwoTextToggleButton::~NimbralMinimalTwoTextToggleButton() = default;

void NimbralMinimalTwoTextToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto enabled = isEnabled();

    // A disabled button shows no plate under the pointer, only its text in grey.
    if (enabled && (down || highlighted))
    {
        g.setColour (withAlphaByte (0xFF464646, down ? 191 : 128));
        g.fillRoundedRectangle (floatBounds, 0.15f * floatHeight);
    }

    g.setColour (juce::Colour (enabled ? 0xFFFFFFFF : 0xFF969696));
    g.setFont ((*ownFonts)[8].withHeight (0.6f * floatHeight));
    g.drawText (getToggleState() ? onText : offText, floatBounds, juce::Justification::centred, true);
}

NimbralBaseDarkButton::NimbralBaseDarkButton (const juce::String& name)
    : FloatPrecisionTextButton (name)
{
    setTakesRightClick (false);
}

NimbralBaseDarkButton::~NimbralBaseDarkButton() = default;

void NimbralBaseDarkButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (juce::Colour (0xFF111111));
    g.fillRect (floatBounds);

    const auto enabled = isEnabled();
    if (enabled && (down || highlighted))
    {
        // The translucent tint is laid over the opaque ground painted first, so the result does
        // not depend on what is behind the button.
        g.setColour (withAlphaByte (0xFF373737, down ? 204 : 102));
        g.fillRect (floatBounds);
    }

    g.setColour (juce::Colour (enabled ? 0xFFFFFFFF : 0xFF969696));
    g.setFont ((*fonts)[5].withHeight (0.65f * floatHeight));
    g.drawText (getName().toUpperCase(), floatBounds, juce::Justification::centred, true);
}

NimbralPreviousNextButton::NimbralPreviousNextButton (bool next)
    : FloatPrecisionTextButton (next ? "NEXT" : "PREVIOUS"), isNext (next)
{
    setTakesRightClick (false);
}

NimbralPreviousNextButton::~NimbralPreviousNextButton() = default;

void NimbralPreviousNextButton::resized()
{
    // For a height of 100 the triangle is 70 high and about 61 wide. As 0.87 is close to half the
    // square root of 3, its sides come out nearly equal. It depends on size alone, so it is built
    // here and painting only fills it.
    const auto cx = floatX + floatWidth / 2.0f, cy = floatY + floatHeight / 2.0f;
    const auto hh = 0.35f * floatHeight;
    const auto hw = 0.5f * 0.87f * 0.7f * floatHeight;

    triangle.clear();
    if (isNext)
        triangle.addTriangle (cx - hw, cy - hh, cx + hw, cy, cx - hw, cy + hh);
    else
        triangle.addTriangle (cx + hw, cy - hh, cx - hw, cy, cx + hw, cy + hh);
}

void NimbralPreviousNextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The states are ranked: disabled beats pressed, pressed beats highlighted, and the idle value
    // comes last.
    const auto alpha = ! isEnabled() ? 89 : (down ? 242 : (highlighted ? 178 : 140));
    g.setColour (withAlphaByte (0xFFFFFFFF, alpha));
    g.fillPath (triangle);
}

void NimbralPreviousNextButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        onRightClick (e);

    FloatPrecisionTextButton::mouseDown (e);
}

//==============================================================================
juce::String CoordInspectionReadout::fraction (float value)
{
    // Keeps three decimals by cutting: two thirds gives "0.666".
    auto text = juce::String::formatted ("%f", (double) value);
    const auto point = text.indexOfChar ('.');
    return point < 0 ? text : text.substring (0, point + 4);
}

CoordInspectionReadout CoordInspectionReadout::compute (juce::Point<int> mouse, juce::Point<int> press, bool dragging,
                                                        int sectionWidth, int sectionHeight)
{
    CoordInspectionReadout r;
    // An empty section counts as one pixel wide and high, which keeps the divisions below from
    // dividing by zero.
    const auto width = (float) juce::jmax (1, sectionWidth), height = (float) juce::jmax (1, sectionHeight);

    r.xText = fraction ((float) mouse.x / width);
    r.yText = fraction ((float) mouse.y / height);

    // The boxes stand right of the pointer while there is room. In a section 200 wide, x = 100
    // puts them at 110, but x = 150 puts them at 78, where they end at 128.
    const auto left = sectionWidth > mouse.x + 70 ? (float) mouse.x + 10.0f : (float) mouse.x - 72.0f;
    r.justification = sectionWidth > mouse.x + 45 ? juce::Justification::left : juce::Justification::right;

    // Each row is 15 high with a gap of 1: four rows make 63 and two make 31.
    const auto rows = dragging ? 63.0f : 31.0f;
    auto y1 = (float) mouse.y - (dragging ? 31.0f : 15.0f);
    if ((float) sectionHeight < rows + y1)
        y1 += rows;

    r.xBox = { left, y1, 50.0f, 15.0f };
    r.yBox = { left, y1 + 16.0f, 50.0f, 15.0f };

    if (dragging)
    {
        r.rectangleShown = true;
        // The drag may go in any direction, so the corner is the smaller of each coordinate. A
        // press at (80, 60) dragged to (20, 90) gives corner (20, 60) and size 60 x 30. The x and
        // y texts then change from the pointer to that corner: "0.100" and "0.600" in a 200 x 100
        // section.
        const auto x0 = juce::jmin (press.x, mouse.x), y0 = juce::jmin (press.y, mouse.y);
        const auto w = std::abs (mouse.x - press.x), h = std::abs (mouse.y - press.y);
        r.dragRectangle = juce::Rectangle<int> (x0, y0, w, h).toFloat();
        r.wText = fraction ((float) w / width);
        r.hText = fraction ((float) h / height);
        r.xText = fraction ((float) x0 / width);
        r.yText = fraction ((float) y0 / height);
        r.wBox = { left, y1 + 32.0f, 50.0f, 15.0f };
        r.hBox = { left, y1 + 48.0f, 50.0f, 15.0f };
    }

    return r;
}
}
