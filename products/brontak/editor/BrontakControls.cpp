/*
 * Draws the editor's buttons, knobs, faders and labels as vector shapes, sized from their
 * floating-point bounds and coloured by index from a shared palette. Buttons turn their mouse,
 * toggle and enabled flags into a colour by a fixed priority; knobs and faders turn their value
 * into a proportion from 0 to 1, then into geometry, which paint strokes or fills. The free
 * functions at the end join a knob to its title and value labels, so that pressing shows the
 * number, double-clicking edits it and an edit goes back to the knob.
 */
#include "products/brontak/editor/BrontakControls.h"

#include <cmath>

namespace brontak
{
namespace
{
// The value arcs subtract this rather than 2 pi, so they sit a hair (0.18 degrees)
// anticlockwise of the track; the original design draws them so.
constexpr float arcShift = 6.28f;

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    // Arcs of no length do occur: in blend mode the first value arc is empty at proportion 1 and
    // the second at 0.
    if (from == to)
        return;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

/** Where the glyph outlines of a line of text set from x = 0 begin and end. */
juce::Range<float> inkSpanOf (const juce::Font& font, const juce::String& text)
{
    // Ink differs from the advance width by the side bearings of the first and last glyph, so it
    // has to be read from the outlines.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    const auto bounds = outlines.getBounds();
    return { bounds.getX(), bounds.getRight() };
}
}

//==============================================================================
int CaptionBoxState::frameColour() const noexcept
{
    // The order is the priority: a box that is both on and pressed gets 129, not 127, and a
    // disabled one ignores the other flags.
    if (! enabled) return 123;
    if (down)      return 129;
    if (on)        return 127;
    if (over)      return 126;
    return 124;
}

// Hovering is left out on purpose of the choice: an idle box under the mouse changes its frame
// from 124 to 126 while the caption stays at 24.
int CaptionBoxState::captionColour() const noexcept
{
    if (! enabled) return 123;
    if (down)      return 129;
    if (on)        return 127;
    return 24;
}

juce::Path captionBoxOutline (float x, float y, float w, float h, const juce::String& caption)
{
    // The stroke is centred on the path, so the path is inset by half its width to keep the line
    // inside the box: at h = 20 the line is 1 wide and the inset 0.5.
    const auto t = 0.05f * h;
    const auto L = x + t / 2.0f, T = y + t / 2.0f, R = x + w - t / 2.0f, B = y + h - t / 2.0f;

    juce::Path p;
    // The caption is compared exactly, spaces included; a changed spelling would fall through to
    // the plain rectangle.
    if (caption == "G E N T L E")
    {
        // The path starts right of the corner and ends below it, so closing it draws the slanted
        // cut at the top left, 0.5 h along the top and 0.25 h down the side.
        p.startNewSubPath (x + 0.5f * h, T);
        p.lineTo (R, T);
        p.lineTo (R, B);
        p.lineTo (L, B);
        p.lineTo (L, y + 0.25f * h);
    }
    else if (caption == "B R I G H T")
    {
        p.startNewSubPath (L, T);
        p.lineTo (R, T);
        // This is the same cut at the bottom right: the two shapes are each other's half-turn.
        p.lineTo (R, B - 0.25f * h);
        p.lineTo (R - 0.5f * h, B);
        p.lineTo (L, B);
    }
    else
    {
        p.startNewSubPath (L, T);
        p.lineTo (R, T);
        p.lineTo (R, B);
        p.lineTo (L, B);
    }

    p.closeSubPath();
    return p;
}

void drawCaptionBox (juce::Graphics& g, const BrontakColourPalette& palette, const BrontakFontSet& fonts,
                     float x, float y, float w, float h, const juce::String& caption, CaptionBoxState state)
{
    const auto t = 0.05f * h;

    g.setColour (palette[state.frameColour()]);
    g.strokePath (captionBoxOutline (x, y, w, h, caption), juce::PathStrokeType (t, juce::PathStrokeType::mitered));

    g.setColour (palette[state.captionColour()]);
    g.setFont (fonts.withHeight (BrontakFontSet::blackOpsOne, 0.5f * h));
    // The text gets the middle half of the height and stays 3.5 line widths from either side: a
    // box of 60 by 20 leaves an area of 53 by 10. Longer captions end in an ellipsis.
    g.drawText (caption, juce::Rectangle<float> (x + 3.5f * t, y + 0.25f * h, w - 7.0f * t, 0.5f * h),
                juce::Justification::centred, true);
}

//==============================================================================
GlommetToggleButton::GlommetToggleButton (const juce::String& caption)
    : nimbral::ui::FloatPrecisionToggleButton (caption)
{
    // The painting code draws getName(), so the caption must be the component's name too.
    setName (caption);
}

GlommetToggleButton::~GlommetToggleButton() = default;

GlommetTextButton::GlommetTextButton (const juce::String& caption)
    : nimbral::ui::FloatPrecisionTextButton (caption)
{
    setName (caption);
}

GlommetTextButton::~GlommetTextButton() = default;

void GlommetCabButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    drawCaptionBox (g, *palette, *fonts, floatX, floatY, floatWidth, floatHeight, getName(),
                    { isMouseOver, isDown, getToggleState(), isEnabled() });
}

void GlommetCleanDriveButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    // The toggle state picks the caption alone; the on flag stays false, so both captions share
    // the same colours.
    drawCaptionBox (g, *palette, *fonts, floatX, floatY, floatWidth, floatHeight,
                    getToggleState() ? "C L E A N" : "D R I V E", { isMouseOver, isDown, false, isEnabled() });
}

void GlommetRoundedBorderToggleButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto& p = *palette;
    const auto h = floatHeight;
    const juce::Rectangle<float> frame (floatX + 0.1f * h, floatY + 0.1f * h, floatWidth - 0.2f * h, h - 0.2f * h);
    const auto on = getToggleState();

    juce::Colour colour;
    // Pressed outranks the toggle state. Without the mouse over it the frame is slightly
    // transparent, 80 percent when on (0xcc) and 75 percent when off (0xbf), so hovering shows as
    // full strength.
    if (isDown)
        colour = p[127];
    else if (on)
        colour = isMouseOver ? p[127] : p[127].withAlpha ((juce::uint8) 0xcc);
    else
        colour = isMouseOver ? p[124] : p[124].withAlpha ((juce::uint8) 0xbf);

    g.setColour (colour);
    if (getName() == "s")
        g.drawRect (frame, 0.05f * h);
    else
        g.drawRoundedRectangle (frame, 0.2f * h, 0.05f * h);

    g.setColour (on ? p[127] : p[24]);
    g.setFont (fonts->withHeight (BrontakFontSet::blackOpsOne, 0.6f * h));
    g.drawText (getName(), frame, juce::Justification::centred, true);
}

// Each column holds three neighbouring colours from 42 + 3 x column: pressed, disabled but on, and
// on. Model 2 is column 1, so it gives 45, 46 and 47; the fallback is column 3 and gives 51, 52
// and 53.
int GlommetPreampDotButton::dotColour (int model, bool enabled, bool on, bool over, bool down) noexcept
{
    // Columns: models 1, 2, 3 and the fallback; the off states share one colour each.
    const int column = model >= 1 && model <= 3 ? model - 1 : 3;
    if (! enabled)
        return on ? 43 + 3 * column : 40;
    if (on)
        return 44 + 3 * column;
    if (down)
        return 42 + 3 * column;
    return over ? 41 : 39;
}

void GlommetPreampDotButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto name = getName();
    // The model is the last character of the name, so just one digit counts. An empty name or a
    // last character that is no digit gives 0, which dotColour sends to the fallback column.
    const auto model = name.isEmpty() ? 0 : juce::String::charToString (name.getLastCharacter()).getIntValue();
    const auto diameter = 0.55f * floatHeight;

    g.setColour ((*palette)[dotColour (model, isEnabled(), getToggleState(), isMouseOver, isDown)]);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ floatCentreX, floatCentreY }));
}

// Unlike in the caption boxes, hovering outranks on here, so a lit symbol still answers the mouse:
// 127 becomes 128.
int BrontakStandbyButton::symbolColour (bool on, bool over, bool down) noexcept
{
    if (down)
        return 129;
    if (over)
        return on ? 128 : 125;
    return on ? 127 : 124;
}

void BrontakStandbyButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto cx = floatCentreX, cy = floatCentreY, h = floatHeight;
    const auto r = 0.23f * floatWidth;

    juce::Path symbol;
    // Angles run clockwise from the top, in radians: the ring goes from 36 to about 324 degrees
    // and leaves a gap of about 72 degrees for the bar.
    symbol.addCentredArc (cx, cy, r, r, 0.0f, 0.628f, 5.652f, true);
    // The bar crosses the ring's top, from 0.06 h above it to 0.14 h below, so it is 0.2 h long.
    symbol.startNewSubPath (cx, cy - r - 0.06f * h);
    symbol.lineTo (cx, cy - r + 0.14f * h);

    g.setColour ((*palette)[symbolColour (getToggleState(), isMouseOver, isDown)]);
    g.strokePath (symbol, roundStroke (0.05f * h));
}

void GlommetIRLoaderButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    drawCaptionBox (g, *palette, *fonts, floatX, floatY, floatWidth, floatHeight, getName(),
                    { isMouseOver, isDown, false, isEnabled() });
}

// The caption starts empty, so the box is a plain frame and the chevron takes the text's place.
BrontakIRPreviousNextButton::BrontakIRPreviousNextButton (int buttonDirection)
    : GlommetTextButton (juce::String()), direction (buttonDirection)
{
}

BrontakIRPreviousNextButton::~BrontakIRPreviousNextButton() = default;

// The chevron is built here and kept for painting, so the float bounds must be up to date when
// this runs. Direction 1 points right, any other value left. At a height of 20 the arms span 7
// from top to bottom and 5.46 from back to tip.
void BrontakIRPreviousNextButton::resized()
{
    const auto a = 0.35f * floatHeight, d = 0.39f * a;
    const auto cx = floatCentreX, cy = floatCentreY;
    const auto back = direction == 1 ? cx - d : cx + d;
    const auto tip = direction == 1 ? cx + d : cx - d;

    chevron.clear();
    chevron.startNewSubPath (back, cy - a / 2.0f);
    chevron.lineTo (tip, cy);
    chevron.lineTo (back, cy + a / 2.0f);
}

void BrontakIRPreviousNextButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const CaptionBoxState state { isMouseOver, isDown, false, isEnabled() };
    drawCaptionBox (g, *palette, *fonts, floatX, floatY, floatWidth, floatHeight, getName(), state);

    // Sharing the caption's colour makes the chevron follow the disabled and pressed states as
    // text would.
    g.setColour ((*palette)[state.captionColour()]);
    g.strokePath (chevron, roundStroke (0.05f * floatHeight));
}

//==============================================================================
BrontakKnob::BrontakKnob()
{
    setRotaryParameters (startAngle, endAngle, true);
}

BrontakKnob::~BrontakKnob() = default;

void BrontakKnob::mouseDown (const juce::MouseEvent& e)
{
    // A right press reaches neither the hook nor the base, so it starts no drag and leaves the
    // labels alone.
    if (e.mods.isRightButtonDown())
        return;

    onMouseDown();
    FloatPrecisionRotarySlider::mouseDown (e);
}

void BrontakKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        onMouseUp();

    // The base runs the right-click callback for the right button, JUCE's release otherwise.
    FloatPrecisionRotarySlider::mouseUp (e);
}

// The base is not called, so JUCE's own double-click reset does not run; the hook decides what
// happens, such as opening the value editor.
void BrontakKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        onDoubleClick();
}

float BrontakKnob::proportion()
{
    return (float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
}

//==============================================================================
RingKnobGeometry RingKnobGeometry::compute (float x, float y, float w, float h, float p, RingKnobMode mode, bool enabled)
{
    RingKnobGeometry k;
    // The ring's outer edge lies on this diameter: in a box of 100 by 100 it is 90, the radius is
    // 45 - 3.06 = 41.94, and a stroke of 2 x 3.06 centred there reaches 45.
    k.diameter = 0.9f * juce::jmin (w, h);
    k.thickness = 0.034f * k.diameter;
    k.centre = { x + w / 2.0f, y + h / 2.0f };
    k.radius = k.diameter / 2.0f - k.thickness;

    constexpr auto start = BrontakKnob::startAngle, end = BrontakKnob::endAngle;
    constexpr auto span = end - start;
    k.track = { start + 0.01f, end, enabled ? 116 : 117 };

    const auto green = enabled ? 114 : 115;
    switch (mode)
    {
        // Two arcs meet at the middle of the travel and together always cover half of it. At p = 0
        // the first fills the whole first half and the second is empty; at 0.5 each covers a
        // quarter; at 1 just the second is left.
        case RingKnobMode::blend:
            k.values[0] = { start + span * p / 2.0f - arcShift, start + span / 2.0f - arcShift, enabled ? 118 : 119 };
            k.values[1] = { start + span / 2.0f - arcShift, start + span * (0.5f + p / 2.0f) - arcShift, green };
            k.numValues = 2;
            break;

        case RingKnobMode::marker:
        {
            // The mark is 0.4 radians wide, so its centre stays 0.2 away from both ends: at p = 0
            // it covers start to start + 0.4, and at p = 1 it ends at the end angle.
            const auto q = start + 0.2f + (span - 0.4f) * p;
            k.values[0] = { q - 0.2f - arcShift, q + 0.2f - arcShift, green };
            k.numValues = 1;
            break;
        }

        case RingKnobMode::fromTop:
            // The arc begins at the top, angle 0, so the value's angle must be brought back by the
            // near-turn or the arc would run almost a full circle too far. A negative result makes
            // it run anticlockwise.
            k.values[0] = { 0.0f, start + span * p - arcShift, green };
            k.numValues = 1;
            break;
    }

    return k;
}

RingKnob::RingKnob (RingKnobMode knobMode)
    : mode (knobMode), octagonFrame (createOctagonMaskDrawable())
{
    // The mask is recoloured once here, not in each paint. The drawable may be null, and the knob
    // then shows just its arcs.
    if (octagonFrame != nullptr)
        octagonFrame->replaceColour (juce::Colours::black, (*palette)[7]);
}

RingKnob::~RingKnob() = default;

void RingKnob::paint (juce::Graphics& g)
{
    const auto& p = *palette;
    const auto k = RingKnobGeometry::compute (floatX, floatY, floatWidth, floatHeight, proportion(), mode, isEnabled());

    g.setColour (p[k.track.colour]);
    // The track is 1 pixel narrower than the value arcs, half a pixel on either side, so none of
    // it shows along the edges of an arc drawn over it.
    strokeArc (g, k.centre, k.radius, k.track.from, k.track.to, 2.0f * k.thickness - 1.0f);

    for (int i = 0; i < k.numValues; ++i)
    {
        g.setColour (p[k.values[i].colour]);
        strokeArc (g, k.centre, k.radius, k.values[i].from, k.values[i].to, 2.0f * k.thickness);
    }

    if (octagonFrame != nullptr)
    {
        // Drawn last and 5 percent larger than the ring, the frame lies over the arcs: a diameter
        // of 90 gives a side of 94.5.
        const auto side = 1.05f * k.diameter;
        octagonFrame->drawWithin (g, juce::Rectangle<float> (side, side).withCentre (k.centre),
                                  juce::RectanglePlacement::centred, 1.0f);
    }
}

//==============================================================================
LogoKnob::LogoKnob()
    : enabledColour ((*palette)[114]), disabledColour ((*palette)[115])
{
}

LogoKnob::~LogoKnob() = default;

// The index k must be 0 to 2. With a width and height of 100 the full radii are 40, 45 and 42.5,
// reached at p = 1; at p = 0 they shrink to 93 percent. Over the whole travel the octagons turn by
// 45, 81 and 148.5 degrees, from starting angles about 5 degrees apart, so they drift against each
// other as the knob moves.
LogoKnob::Octagon LogoKnob::octagon (int k, float p) const
{
    constexpr float turnFactors[] = { 0.5f, 0.9f, 1.65f };
    const auto R = 0.45f * floatWidth, u = 0.025f * floatHeight;
    const float radii[] = { R - 2.0f * u, R, R - u };
    const auto pi = juce::MathConstants<float>::pi;

    return { radii[k] * (0.93f + 0.07f * p), 0.028f * pi * (float) k + turnFactors[k] * p * pi / 2.0f };
}

float LogoKnob::lineWidth (float p) const
{
    return floatHeight * (0.015f + 0.004f * p);
}

void LogoKnob::paint (juce::Graphics& g)
{
    const auto p = proportion();
    const auto s = lineWidth (p);
    const auto colour = isEnabled() ? enabledColour : disabledColour;

    for (int k = 0; k < 3; ++k)
    {
        const auto shape = octagon (k, p);
        // The path is a member, so without clearing it the octagons of earlier paints would pile
        // up.
        paths[k].clear();
        paths[k].addPolygon ({ floatCentreX, floatCentreY }, 8, shape.radius, shape.firstCornerAngle);

        // The wide stroke in colour 7 comes first and cuts a margin into the octagons already
        // drawn, so each later one seems to pass over those before it. Changing the loop order
        // changes which lies on top.
        g.setColour ((*palette)[7]);
        g.strokePath (paths[k], roundStroke (4.5f * s));
        g.setColour (colour);
        g.strokePath (paths[k], roundStroke (s));
    }
}

//==============================================================================
GlommetVerticalSlider::GlommetVerticalSlider() = default;
GlommetVerticalSlider::~GlommetVerticalSlider() = default;

void GlommetVerticalSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The hook runs even on a disabled slider; JUCE's own handling needs it enabled.
    onDoubleClick();
    if (isEnabled())
        FloatPrecisionVerticalSlider::mouseDoubleClick (e);
}

GlommetFader::GlommetFader (bool fillsFromTop) : fromTop (fillsFromTop) {}
GlommetFader::~GlommetFader() = default;

GlommetFader::Geometry GlommetFader::geometry (float p) const
{
    // The thumb's radius b is kept free at both ends, as 4.5 a is 2 b. At 40 by 200, a is 4, b is
    // 9 and the travel d is 182, so the thumb's centre moves from 9 to 191.
    const auto a = 0.1f * floatWidth, b = 2.25f * a;
    const auto c = floatY + b, d = floatHeight - 4.5f * a;
    // The gap is measured from the top, so p = 1 puts the thumb there. With d = 182 and p = 0.75
    // it is 45.5: a fill from the top is that high, one from the bottom has the other 136.5.
    const auto gap = (1.0f - p) * d;
    const auto cx = floatCentreX;

    Geometry geo;
    geo.track = { cx - a / 2.0f, c, a, d };
    geo.fill = fromTop ? juce::Rectangle<float> (cx - a / 2.0f, c, a, gap)
                       : juce::Rectangle<float> (cx - a / 2.0f, c + gap, a, d - gap);
    geo.thumbCentre = { cx, c + gap };
    geo.thumbRadius = b;
    geo.lineWidth = a;
    return geo;
}

void GlommetFader::paint (juce::Graphics& g)
{
    const auto& p = *palette;
    const auto geo = geometry ((float) juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue())));
    const auto corner = geo.lineWidth / 2.0f;

    g.setColour (p[116]);
    g.fillRoundedRectangle (geo.track, corner);

    if (geo.fill.getHeight() > 0.0f)
    {
        g.setColour (p[120]);
        g.fillRoundedRectangle (geo.fill, corner);
    }

    // The hexagon is painted last because it hides the end of the fill, which lies at its centre.
    thumb.clear();
    thumb.addPolygon (geo.thumbCentre, 6, geo.thumbRadius, 0.0f);
    g.setColour (p[7]);
    g.fillPath (thumb);
    g.setColour (p[114]);
    g.strokePath (thumb, roundStroke (geo.lineWidth));
}

//==============================================================================
GlommetSliderTitleLabel::GlommetSliderTitleLabel (const juce::String& caption)
    : nimbral::ui::NimbralCentredLabel (caption)
{
    setColour (juce::Label::textColourId, (*palette)[59]);
    // Clicks must pass through the title to reach the knob it lies on.
    setInterceptsMouseClicks (false, false);
    setMinimumHorizontalScale (0.6f);
}

GlommetSliderTitleLabel::~GlommetSliderTitleLabel() = default;

GlommetValueLabel::GlommetValueLabel (bool showsOneDecimal) : decimal (showsOneDecimal)
{
    const auto& p = *palette;
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, p[130]);
    setColour (juce::Label::textWhenEditingColourId, p[130]);
    // Background, outline and highlight are transparent while editing, so the open editor looks
    // like the label itself.
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightedTextColourId, p[130]);
    // No click opens the editor by itself; openValueEditor does that by calling showEditor.
    setEditable (false, false, false);
}

GlommetValueLabel::~GlommetValueLabel() = default;

// Digits are cut off, not rounded: 3.97 becomes "3.9" or "3". The format has rounded to six places
// before that, so 2.9999999 still shows as "3". Text without a point, such as that of an infinite
// value, is returned whole.
juce::String GlommetValueLabel::textFor (double value, bool showsOneDecimal)
{
    const auto text = juce::String::formatted ("%f", value);
    const auto dot = text.indexOfChar ('.');
    if (dot < 0)
        return text;

    return showsOneDecimal ? text.substring (0, dot + 2) : text.substring (0, dot);
}

void GlommetValueLabel::setValueText (double value)
{
    // A notification would run onTextChange, which writes the shortened text back to the knob and
    // would lose its remaining decimals.
    setText (textFor (value, decimal), juce::dontSendNotification);
}

// The position is in the coordinates of the knob's parent, so the label must be a child of the
// same parent. A font height of 0 means 18 percent of the knob's height.
void GlommetValueLabel::placeOnKnob (const nimbral::ui::FloatPrecisionRotarySlider& knob, float fontHeight)
{
    const auto fh = fontHeight == 0.0f ? 0.18f * knob.floatHeight : fontHeight;
    const auto width = 0.55f * knob.floatWidth;
    setFont (fonts->withHeight (BrontakFontSet::blackOpsOne, fh));
    setFloatBounds ((float) knob.getX() + knob.floatCentreX - width / 2.0f,
                    (float) knob.getY() + knob.floatCentreY - fh / 2.0f, width, fh);
}

GlommetUnitLabel::GlommetUnitLabel (const juce::String& unit)
    : nimbral::ui::FloatPrecisionLabel (unit, unit, juce::Justification::centredLeft)
{
    setColour (juce::Label::textColourId, (*palette)[131]);
    setEditable (false, false, false);
}

GlommetUnitLabel::~GlommetUnitLabel() = default;

// The value label needs its text, font and bounds first, since all three are read here. Its text
// is centred, so it ends at the label's middle plus half the text width: in a label 55 wide, a
// text of 20 ends at 37.5.
void GlommetUnitLabel::placeBesideValueLabel (const GlommetValueLabel& value)
{
    const auto valueFont = value.getFont();
    const auto tw = valueFont.getStringWidthFloat (value.getText());
    const auto fh = 0.45f * valueFont.getHeight();
    const auto dx = tight ? -0.55f * fh : -0.1f * fh;
    const auto x = (float) value.getX() + value.floatX + (tw + value.floatWidth) / 2.0f + dx;
    const auto y = (float) value.getY() + value.floatY;

    // Font and bounds are set before the ink is measured, because the lines below read them back
    // from this label.
    setFont (fonts->withHeight (BrontakFontSet::blackOpsOne, fh));
    setFloatBounds (x, y, 4.0f * fh, fh);

    // The embedded face has narrower side bearings than the one this tuck was drawn for: where
    // the unit's ink would come closer to the value's than a word space of the unit's face, it
    // moves right by whole pixels (the labels draw their text from their whole-pixel bounds).
    const auto valueBorder = value.getBorderSize();
    const auto valueArea = (float) (value.getWidth() - valueBorder.getLeftAndRight());
    const auto valueInkEnd = (float) (value.getX() + valueBorder.getLeft()) + (valueArea - tw) / 2.0f
                           + inkSpanOf (valueFont, value.getText()).getEnd();
    const auto unitInkStart = (float) (getX() + getBorderSize().getLeft()) + inkSpanOf (getFont(), getText()).getStart();
    const auto shortfall = valueInkEnd + getFont().getStringWidthFloat (" ") - unitInkStart;

    // If the value's ink ends at 40.2, the space is 2.5 and the unit's ink starts at 41, the
    // shortfall is 1.7 and the unit moves by 2. An empty value has no ink to keep clear of.
    if (value.getText().isNotEmpty() && shortfall > 0.0f)
        setFloatBounds (x + std::ceil (shortfall), y, 4.0f * fh, fh);
}

//==============================================================================
void openValueEditor (GlommetValueLabel& value)
{
    value.showEditor();

    // The editor exists only once showEditor has run, and it has a justification of its own, so
    // centring the label does not settle where the edited text stands.
    if (auto* editor = value.getCurrentTextEditor(); editor != nullptr && editor->getJustificationType() != juce::Justification::centred)
    {
        editor->setJustification (juce::Justification::centred);
        editor->resized();
        editor->repaint();
    }
}

void keepOutlinesWithinLabel (juce::Label& label)
{
    const auto font = label.getFont();
    const auto half = 0.5f * (float) label.getHeight();
    if (label.getText().isEmpty() || half <= 0.0f)
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, label.getText(), 0.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    const auto ink = outlines.getBounds();

    // The label centres the font's line (ascent over descent) on its own middle.
    const auto baseline = font.getAscent() - 0.5f * font.getHeight();
    // This is the ink's farthest distance from the label's middle, up or down. With an ascent of
    // 15 and a height of 20 the baseline is 5 below the middle; ink from 16 above to 2 below it
    // reaches 11 up and 7 down, so 11 counts.
    const auto reach = juce::jmax (-(baseline + ink.getY()), baseline + ink.getBottom());
    // Ink scales with the font, so one step is enough: a reach of 11 in a half height of 10 takes
    // the font from 20 to about 18.2. Text that fits is never enlarged.
    if (reach > half)
        label.setFont (font.withHeight (font.getHeight() * half / reach));
}

// The callbacks hold references, so the knob and both labels must outlive any call to them.
void connectKnobLabels (BrontakKnob& knob, GlommetValueLabel& value, GlommetSliderTitleLabel& title)
{
    knob.onMouseDown = [&knob, &value, &title]
    {
        if (knob.isEnabled())
        {
            title.setVisible (false);
            value.setVisible (true);
        }
    };

    knob.onMouseUp = [&knob, &value, &title]
    {
        if (knob.isEnabled())
        {
            value.setVisible (false);
            title.setVisible (true);
        }
    };

    knob.onDoubleClick = [&knob, &value, &title]
    {
        if (knob.isEnabled())
        {
            // JUCE reports a double click after the second release, which has just hidden the
            // value again, so it must be shown once more before editing.
            title.setVisible (false);
            value.setVisible (true);
            openValueEditor (value);
        }
    };

    knob.onValueChange = [&knob, &value] { value.setValueText (knob.getValue()); };

    value.onTextChange = [&knob, &value, &title]
    {
        value.setVisible (false);
        title.setVisible (true);
        // Text that is no number reads as 0, and the slider limits the result to its range. The
        // notification comes later and lets onValueChange rewrite the label in its usual form.
        knob.setValue ((double) (float) value.getText().getDoubleValue(), juce::sendNotificationAsync);
    };

    title.setVisible (true);
    value.setVisible (false);
    // onValueChange runs on changes only, so the first text has to be set by hand.
    value.setValueText (knob.getValue());
}
}
