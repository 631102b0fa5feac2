/*
 * Turns a control's value into label text and a typed number back into a control value, and sizes
 * the labels around their controls. The connect functions do the wiring by storing lambdas in the
 * widgets' callbacks: a control change writes the value label, and an edit of that label sets the
 * control. Those lambdas hold references, so the connected widgets must outlive one another's
 * callbacks, and connecting a widget again replaces what was stored. Text written by code is set
 * without notification, which keeps the two directions from triggering each other.
 */
#include "products/glommet/editor/GlommetWidgets.h"

namespace glommet
{
//==============================================================================
GlommetLabel::GlommetLabel (const juce::String& caption)
{
    setText (caption, juce::dontSendNotification);
    setColour (textColourId, colours[28]);
    setJustificationType (juce::Justification::centred);
}

GlommetLabel::~GlommetLabel() = default;

void GlommetLabel::placeCentred (int x, int y, int w, int h)
{
    setFont (fonts->withHeight (0, (float) h));
    // With x = 100 and w = 51 the left edge is 74.5, cut to 74, so an odd size sits half a pixel
    // off centre.
    setBounds ((int) ((float) x - (float) w * 0.5f), (int) ((float) y - (float) h * 0.5f), w, h);
}

void placeCentredWithFont (juce::Label& label, int x, int y, int w, int h, const juce::Font& font)
{
    label.setFont (font.withHeight ((float) h));
    label.setBounds ((int) ((float) x - (float) w * 0.5f), (int) ((float) y - (float) h * 0.5f), w, h);
}

//==============================================================================
GlommetUnitLabel::GlommetUnitLabel (const juce::String& unit)
{
    setText (unit, juce::dontSendNotification);
    setColour (textColourId, colours[34]);
    setJustificationType (juce::Justification::left);
    setEditable (false, false);
}

GlommetUnitLabel::~GlommetUnitLabel() = default;

// Reads the value label's current font, text and bounds, so it has to run after that label is
// placed and again whenever its text or position changes.
void GlommetUnitLabel::placeBesideValueLabel (const GlommetValueLabel& value)
{
    const auto f = value.getFont();
    const auto textWidth = f.getStringWidthFloat (value.getText());
    const auto h = f.getHeight() * 0.45f;
    setFont (fonts->withHeight (1, h));

    const auto dx = tight ? -0.7f * h : -0.1f * h;
    const auto v = value.getBounds().toFloat();
    // For a value label at x 10, 80 wide, with 30 of text at font height 20: h is 9, the text ends
    // at 65, and the unit starts at 64, or at 58 when tight. Its box is 36 x 9.
    setBounds ((int) (v.getX() + (v.getWidth() + textWidth) * 0.5f + dx), (int) (v.getY() + (v.getHeight() - f.getHeight()) * 0.5f),
               (int) (4.0f * h), (int) h);
}

//==============================================================================
GlommetValueLabel::GlommetValueLabel (bool showsOneDecimal)
    : decimal (showsOneDecimal)
{
    setJustificationType (juce::Justification::centred);
    setColour (textColourId, colours[33]);
    setColour (textWhenEditingColourId, colours[33]);
    setColour (backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    setColour (outlineWhenEditingColourId, juce::Colours::transparentBlack);
    // Copied into the text editor the label opens.
    setColour (juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    // The selection's background is transparent, so this colour alone marks selected text.
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff778899));
    // Clicks on the label itself open no editor; openEditor does.
    setEditable (false, false);
}

GlommetValueLabel::~GlommetValueLabel() = default;

juce::String GlommetValueLabel::valueText (float value, bool oneDecimal)
{
    // "%f" rounds to six decimals before the cut, so 0.9999999 becomes "1.000000" and shows 1.
    const auto text = juce::String::formatted ("%f", (double) value);
    const auto point = text.indexOfChar ('.');
    if (point < 0)
        return text;
    // For 12.790000 the point is at index 2: the end index 4 keeps "12.7", the end index 2 keeps
    // "12". Text without a point, such as inf or nan, is returned whole above.
    return text.substring (0, oneDecimal ? point + 2 : point);
}

void GlommetValueLabel::setValueText (float value)
{
    // A notification here would run onTextChange and feed the cut text back into the control,
    // losing its finer digits. Setting the text also closes an open editor.
    setText (valueText (value, decimal), juce::dontSendNotification);
}

void GlommetValueLabel::placeOnKnob (const juce::Component& knob, bool large)
{
    const auto b = knob.getBounds();
    const auto w = (float) b.getWidth(), h = (float) b.getHeight();
    const juce::Point<int> centre (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2);

    if (large)
    {
        setFont (fonts->withHeight (1, 0.23f * h));
        setColour (textColourId, juce::Colour (0xff708090));
        setSize ((int) (0.7f * w), (int) (0.3f * h));
    }
    else
    {
        setFont (fonts->withHeight (1, 0.15f * h));
        setSize ((int) (0.65f * w), (int) (0.3f * h));
    }
    // Centring uses the current size, so it must follow setSize.
    setCentrePosition (centre);
}

void GlommetValueLabel::placeBesideFader (const juce::Component& fader, bool rightSide, float s)
{
    setFont (fonts->withHeight (1, 0.95f * s));
    setSize ((int) (4.0f * s), (int) s);

    const auto b = fader.getBounds();
    const auto k = rightSide ? 0.8f : -1.15f;
    // With s = 20 and a fader at x 100, 40 wide, the offset is 44: the label's centre lands at 155
    // on the right or 69 on the left.
    const auto cx = (float) (b.getX() + b.getWidth() / 2) + (0.1f * (float) b.getWidth() + 2.0f * s) * k;
    const auto cy = (float) (b.getY() + b.getHeight()) - 0.5f * s;
    setCentrePosition ((int) cx, (int) cy);
}

void GlommetValueLabel::openEditor()
{
    showEditor();
    // The label makes a new editor each time it opens, so the centring is applied on every
    // opening.
    if (auto* editor = getCurrentTextEditor())
        editor->setJustification (juce::Justification::centred);
}

//==============================================================================
GlommetToggleButton::GlommetToggleButton (const juce::String& caption)
{
    setName (caption);
    setButtonText ({});
}

GlommetTextButton::GlommetTextButton (const juce::String& caption)
{
    setName (caption);
    setButtonText ({});
}

//==============================================================================
NimbralKnob::NimbralKnob()
{
    setSliderStyle (RotaryVerticalDrag);
    setTextBoxStyle (NoTextBox, false, 80, 40);
}

NimbralKnob::~NimbralKnob() = default;

void NimbralKnob::mouseDown (const juce::MouseEvent& e)
{
    // Runs before the slider's own handling, so a connected value label is already visible when
    // the drag begins.
    onMouseDown();
    juce::Slider::mouseDown (e);
}

void NimbralKnob::mouseUp (const juce::MouseEvent& e)
{
    onMouseUp();
    juce::Slider::mouseUp (e);
}

void NimbralKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    onDoubleClick();
}

NimbralFader::NimbralFader()
{
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, false, 80, 40);
}

NimbralFader::~NimbralFader() = default;

void NimbralFader::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The reset first: the value it shows would close a value editor opened before it.
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
    onDoubleClick();
}

//==============================================================================
namespace
{
/** The typed text's leading number moves the control (the attachment follows on the message
    loop); the label then shows the value the control took, limited to its range. */
void setFromTypedText (juce::Slider& control, GlommetValueLabel& value)
{
    control.setValue ((double) value.getText().getFloatValue(), juce::sendNotificationAsync);
    // The slider stores the limited value at once and delays only the notification. Writing it
    // here also covers input that leaves the value unchanged: "abc" typed at 0 gives no change
    // callback, yet the label must return to 0.
    value.setValueText ((float) control.getValue());
}

template <typename Control>
void connectWithOptionalUnit (Control& control, GlommetValueLabel& value, GlommetUnitLabel* unit)
{
    // Captured by copy in the callbacks below, because this local is gone once the function
    // returns.
    const auto placeUnit = [&value, unit]
    {
        if (unit != nullptr)
            unit->placeBesideValueLabel (value);
    };

    control.onDoubleClick = [&value] { value.openEditor(); };
    control.onValueChange = [&control, &value, placeUnit]
    {
        value.setValueText ((float) control.getValue());
        placeUnit();
    };
    value.onTextChange = [&control, &value, placeUnit]
    {
        setFromTypedText (control, value);
        placeUnit();
    };

    // The callbacks run only on later changes, so the starting value is written here.
    value.setValueText ((float) control.getValue());
    placeUnit();
}
}

void connectValueLabels (NimbralKnob& knob, GlommetValueLabel& value, GlommetUnitLabel& unit)
{
    connectWithOptionalUnit (knob, value, &unit);
}

void connectValueLabels (NimbralFader& fader, GlommetValueLabel& value, GlommetUnitLabel& unit)
{
    connectWithOptionalUnit (fader, value, &unit);
}

void connectValueLabel (NimbralKnob& knob, GlommetValueLabel& value)
{
    connectWithOptionalUnit (knob, value, nullptr);
}

// Value and caption swap visibility, so one of the two shows at a time.
void connectKnobLabels (NimbralKnob& knob, GlommetValueLabel& value, GlommetLabel& caption)
{
    const auto showValue = [&value, &caption]
    {
        caption.setVisible (false);
        value.setVisible (true);
    };
    const auto showCaption = [&value, &caption]
    {
        value.setVisible (false);
        caption.setVisible (true);
    };

    knob.onMouseDown = showValue;
    knob.onMouseUp = showCaption;
    knob.onDoubleClick = [&value, showValue]
    {
        // The second click's release has already brought the caption back, so the value is shown
        // again before its editor opens.
        showValue();
        value.openEditor();
    };
    // Updates the text but not the visibility: a change made without touching the knob leaves the
    // caption showing.
    knob.onValueChange = [&knob, &value] { value.setValueText ((float) knob.getValue()); };
    value.onTextChange = [&knob, &value, showCaption]
    {
        showCaption();
        setFromTypedText (knob, value);
    };
    // Typing nothing new changes no text: the caption comes back all the same.
    value.onEditorHide = [&knob, showCaption]
    {
        // While the knob is still pressed the value stays visible; the release then restores the
        // caption.
        if (! knob.isMouseButtonDown())
            showCaption();
    };

    showCaption();
    value.setValueText ((float) knob.getValue());
}
}
