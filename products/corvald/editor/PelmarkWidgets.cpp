/*
 * Draws the knobs, faders, buttons, selectors, meters and indicators of the editor and wraps the
 * parameter controls in components. The slider and button classes compute geometry and paint; each
 * wrapper owns one as a member, hands its address to the base through control and then calls
 * initialiseComponent. Positions are taken as floats, so pictures and paths need not snap to whole
 * pixels. Shapes that are costly to build are cached as paths by the rebuild methods and only read
 * while painting, so a change of bounds or of a value drawn into a path must rebuild it before the
 * repaint.
 */
#include "products/corvald/editor/PelmarkWidgets.h"

#include "products/corvald/editor/PelmarkImages.h"

#include <cmath>

namespace pelmark
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Replaces the alpha of argb by fraction, given as 0..1. The clamp comes before the cast to eight
// bits, because an out-of-range value would wrap round there: 0.05 gives 12.75, rounded to 13, and
// 1.2 stays at 255.
juce::Colour alphaOf (juce::uint32 argb, float fraction)
{
    return juce::Colour (argb).withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (fraction * 255.0f)));
}

// Keeps the picture's proportions and never enlarges it: a picture smaller than the area stays at
// its own size in the middle. An invalid image draws nothing.
void drawCentredReduced (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid())
        g.drawImage (image, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

/** JUCE asks for a mutable slider, though it changes nothing. */
float proportionOf (const juce::Slider& slider)
{
    auto& s = const_cast<juce::Slider&> (slider);
    // The result is 0..1 along the travel with the slider's skew applied, whereas frameIndexFor
    // divides the plain value range evenly.
    return (float) s.valueToProportionOfLength (s.getValue());
}

juce::Rectangle<float> floatRectOf (const nimbral::ui::FloatBlock& block)
{
    return { block.floatX, block.floatY, block.floatWidth, block.floatHeight };
}
}

//==============================================================================
PelmarkKnobStripSlider::PelmarkKnobStripSlider (const juce::String& name, const juce::String& imageName)
    : PelmarkSlider (juce::Slider::RotaryVerticalDrag, name), strip (imageName)
{
}

PelmarkKnobStripSlider::~PelmarkKnobStripSlider() = default;

// Splits the range into as many equal steps as there are frames and takes the step the value falls
// in. With 0..10 and 10 frames the step is 1, so 3.7 shows frame 3; the maximum itself gives 10
// and is clamped to 9, the last frame. No frames or an empty range gives 0, which also keeps the
// divisions from meeting a zero.
int PelmarkKnobStripSlider::frameIndexFor (double value, double minimum, double maximum, int frames)
{
    if (frames <= 0 || maximum <= minimum)
        return 0;

    const auto step = (maximum - minimum) / (double) frames;
    const auto frame = (int) ((value - minimum) / step);
    return juce::jlimit (0, frames - 1, frame);
}

// Returns the strip and measures it on the first successful call. While the image is invalid
// frameCount stays 0, so a later call tries again.
const juce::Image& PelmarkKnobStripSlider::getStrip()
{
    const auto& image = strip.get();

    // A missing strip is a fault of the resources; the knob then draws nothing.
    jassert (image.isValid());

    if (frameCount == 0 && image.isValid() && image.getWidth() > 0)
    {
        // Frames are squares stacked from top to bottom, so the width is also the frame height: a
        // strip 100 wide and 6400 high holds 64 frames. Rows left over at the bottom are ignored.
        frameSize = image.getWidth();
        frameCount = image.getHeight() / image.getWidth();
    }
    return image;
}

void PelmarkKnobStripSlider::updateFrame()
{
    const auto& image = getStrip();
    if (frameCount <= 0)
        return;

    // Many small value changes land on the same frame, and the cut is then kept. The validity test
    // matters for the first draw, when the index may already match although nothing has been cut.
    const auto frame = frameIndexFor (getValue(), getMinimum(), getMaximum(), frameCount);
    if (frame == currentFrameIndex && currentFrame.isValid())
        return;

    currentFrameIndex = frame;
    // The clipped image refers to the strip's own pixels instead of copying them, so a new frame
    // costs little.
    currentFrame = image.getClippedImage ({ 0, frame * frameSize, frameSize, frameSize });
}

void PelmarkKnobStripSlider::valueChanged()
{
    // The frame is cut when the knob draws next.
    repaint();
}

void PelmarkKnobStripSlider::paint (juce::Graphics& g)
{
    updateFrame();

    if (currentFrame.isValid())
        g.drawImage (currentFrame, floatBounds, juce::RectanglePlacement::stretchToFit);

    if (! lit)
    {
        // An unlit knob is darkened by black at 140 of 255, about 55 percent. The ellipse is inset
        // by 0.18 of the height on each side, so the rim of the picture keeps its brightness.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
        g.fillEllipse (x0() + 0.18f * H(), y0() + 0.18f * H(), W() - 0.36f * H(), H() - 0.36f * H());
    }
}

//==============================================================================
PelmarkEQSlider::PelmarkEQSlider (const juce::String& name, const juce::String& imageName)
    : PelmarkSlider (juce::Slider::LinearHorizontal, name), thumbImage (getImage (imageName))
{
}

PelmarkEQSlider::~PelmarkEQSlider() = default;

// The thumb's size follows the height alone, and its left edge travels over W - w, so it touches
// the left end at 0 and the right end at 1 without leaving the track. Its middle lies 0.15 h below
// the fader's middle.
juce::Rectangle<float> PelmarkEQSlider::thumbArea() const
{
    const auto h = 0.9f * H();
    const auto w = 1.35f * h;
    const auto p = proportionOf (*this);
    return { x0() + p * (W() - w), y0() + 0.5f * H() - 0.35f * h, w, h };
}

void PelmarkEQSlider::paint (juce::Graphics& g)
{
    if (thumbImage.isValid())
        g.drawImage (thumbImage, thumbArea(), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
PelmarkFlatSlider::PelmarkFlatSlider (const juce::String& name)
    : PelmarkSlider (juce::Slider::RotaryVerticalDrag, name)
{
}

PelmarkFlatSlider::~PelmarkFlatSlider() = default;

// Angles run clockwise from three o'clock, since y grows downwards. Both axes use the width for
// the radius, so the dot moves on a true circle even when the bounds are not square.
juce::Point<float> PelmarkFlatSlider::dotCentre() const
{
    const auto p = proportionOf (*this);
    const auto angle = startAngle + p * (endAngle - startAngle);
    return { x0() + W() / 2.0f + 0.37f * W() * std::cos (angle), y0() + H() / 2.0f + 0.37f * W() * std::sin (angle) };
}

void PelmarkFlatSlider::paint (juce::Graphics& g)
{
    const auto t = 0.047f * W();
    g.setColour (juce::Colour (0xFF121212));
    // The line is 0.8 t thick and centred on the ellipse, so an inset of half of that, 0.4 t,
    // makes its outer edge just touch the bounds.
    g.drawEllipse (x0() + 0.4f * t, y0() + 0.4f * t, W() - 0.8f * t, H() - 0.8f * t, 0.8f * t);
    g.fillEllipse (juce::Rectangle<float> (2.0f * t, 2.0f * t).withCentre (dotCentre()));
}

//==============================================================================
PelmarkFlatHorizontalSlider::PelmarkFlatHorizontalSlider (const juce::String& name)
    : PelmarkSlider (juce::Slider::LinearHorizontal, name)
{
}

PelmarkFlatHorizontalSlider::~PelmarkFlatHorizontalSlider() = default;

// The centre stays half a thumb away from both ends. With W 200 and H 20 the thumb is 13 wide, and
// its centre runs from 6.5 to 193.5.
float PelmarkFlatHorizontalSlider::thumbCentreX() const
{
    const auto d = 0.65f * H();
    const auto p = proportionOf (*this);
    return x0() + d / 2.0f + p * (W() - d);
}

// Joins the track and the hexagonal thumb in one path. The track is broken from xc - r to xc + r,
// exactly where the hexagon's left and right points lie, so no line runs through the hollow thumb.
void PelmarkFlatHorizontalSlider::rebuildShape()
{
    const auto d = 0.65f * H(), r = d / 2.0f;
    const auto y = y0() + 0.5f * H();
    const auto xc = thumbCentreX();

    shape.clear();
    shape.startNewSubPath (x0(), y);
    shape.lineTo (xc - r, y);
    shape.startNewSubPath (xc + r, y);
    shape.lineTo (x0() + W(), y);
    // Corners every 60 degrees from 30 degrees clockwise of straight up: points left and right.
    shape.addPolygon ({ xc, y }, 6, r, pi / 6.0f);
    repaint();
}

// The thumb's position is part of the cached path, so a repaint alone would show it at the old
// value.
void PelmarkFlatHorizontalSlider::valueChanged()
{
    rebuildShape();
}

void PelmarkFlatHorizontalSlider::resized()
{
    PelmarkSlider::resized();
    rebuildShape();
}

void PelmarkFlatHorizontalSlider::paint (juce::Graphics& g)
{
    // Enabled state wins over the pointer: a disabled fader is dark grey even while hovered, an
    // enabled one brightens under the pointer or during a drag.
    const auto hot = isMouseOverOrDragging() || isMouseButtonDown();
    g.setColour (juce::Colour (! isEnabled() ? 0xFF646464 : (hot ? 0xFFDCDCDC : 0xFFBEBEBE)));
    g.strokePath (shape, juce::PathStrokeType (0.08f * H(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The colour in paint depends on the pointer, so entering and leaving must each ask for a redraw.
void PelmarkFlatHorizontalSlider::mouseEnter (const juce::MouseEvent& e)
{
    PelmarkSlider::mouseEnter (e);
    repaint();
}

void PelmarkFlatHorizontalSlider::mouseExit (const juce::MouseEvent& e)
{
    PelmarkSlider::mouseExit (e);
    repaint();
}

//==============================================================================
PelmarkFineTuneSlider::PelmarkFineTuneSlider()
    : PelmarkSlider (juce::Slider::LinearVertical, "fineTuneSlider")
{
}

PelmarkFineTuneSlider::~PelmarkFineTuneSlider() = default;

// The %g format keeps six significant digits and drops trailing zeros: 440.0 reads "440 Hz" and
// 441.5 reads "441.5 Hz".
juce::String PelmarkFineTuneSlider::valueText (double value)
{
    return juce::String::formatted ("%g", value) + " Hz";
}

void PelmarkFineTuneSlider::paint (juce::Graphics& g)
{
    const auto t = 0.05f * H();
    const juce::Rectangle<float> box (x0() + t / 2.0f, y0() + t / 2.0f, W() - t, H() - t);

    if (isMouseOverOrDragging() || isMouseButtonDown())
    {
        // Grey at 51 of 255, a fifth, tints the box while the pointer is on it; the frame and the
        // text are drawn afterwards and keep their full strength.
        g.setColour (juce::Colour (0xFF808080).withAlpha ((juce::uint8) 51));
        g.fillRect (box);
    }

    g.setColour (juce::Colour (0xFFB4B4B4));
    g.drawRect (box, t);
    g.setFont ((*fonts)[2].withHeight (0.65f * H()));
    g.drawText (valueText (getValue()), box, juce::Justification::centred, true);
}

void PelmarkFineTuneSlider::mouseEnter (const juce::MouseEvent& e)
{
    PelmarkSlider::mouseEnter (e);
    repaint();
}

void PelmarkFineTuneSlider::mouseExit (const juce::MouseEvent& e)
{
    PelmarkSlider::mouseExit (e);
    repaint();
}

//==============================================================================
PelmarkKnobStripComponent::PelmarkKnobStripComponent (const juce::String& name, const juce::String& imageName)
    : NimbralRotarySliderComponent ({}, 3, 3), knob (name, imageName)
{
    setName (name);
    // The base receives a plain pointer to a member, so the knob lives exactly as long as its
    // wrapper. Keep control set before initialiseComponent, as in the other wrappers.
    control = &knob;
    initialiseComponent();
}

PelmarkFlatRotarySliderComponent::PelmarkFlatRotarySliderComponent (const juce::String& title)
    : NimbralRotarySliderComponent (title, 2, 1), knob (title)
{
    setName (title);
    // In the angles of dotCentre this runs from 144 to 396 degrees, a sweep of 252 from lower left
    // to lower right. The middle value falls at 1.5 pi, straight up, and the gap of 108 degrees is
    // centred at the bottom.
    knob.startAngle = 0.8f * pi;
    knob.endAngle = 2.2f * pi;
    control = &knob;
    initialiseComponent();
}

PelmarkFlatHorizontalSliderComponent::PelmarkFlatHorizontalSliderComponent (const juce::String& name)
    : fader (name)
{
    setName (name);
    control = &fader;
    initialiseComponent();
}

PelmarkEQFaderComponent::PelmarkEQFaderComponent (const juce::String& name, const juce::String& imageName)
    : fader (name, imageName)
{
    setName (name);
    control = &fader;
    initialiseComponent();
}

//==============================================================================
PelmarkSwitchButton::PelmarkSwitchButton (const juce::String& name, const juce::String& offImageName,
                                          const juce::String& onImageName, bool press)
    : PelmarkToggleButton (name), onImage (getImage (onImageName)), offImage (getImage (offImageName)), showsPress (press)
{
}

PelmarkSwitchButton::~PelmarkSwitchButton() = default;

// With showsPress the picture follows the finger and ignores the toggle state, so the switch
// springs back when released; otherwise it shows the state that was last set.
const juce::Image& PelmarkSwitchButton::shownImage (bool down) const
{
    const auto on = showsPress ? down : getToggleState();
    return on ? onImage : offImage;
}

void PelmarkSwitchButton::paintButton (juce::Graphics& g, bool, bool down)
{
    drawCentredReduced (g, shownImage (down), floatRectOf (*this));

    if (! lit)
    {
        // An unlit switch is darkened over its picture in two parts: the large ellipse stays put,
        // and the small one moves with the toggle state, above the large one when on and below it
        // when off.
        const auto W = floatWidth, H = floatHeight, e = 0.26f * H;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 140));
        g.fillEllipse (floatX + 0.92f * e, floatY + e, W - 2.0f * e, H - 2.0f * e);
        const auto top = getToggleState() ? floatY + e - 0.1f * H : floatY + H - e + 0.1f * H;
        g.fillEllipse (floatX + 0.365f * W, top, 0.27f * W, 0.1f * H);
    }
}

//==============================================================================
PelmarkStandbyButton::PelmarkStandbyButton (const juce::String& name)
    : PelmarkToggleButton (name)
{
}

PelmarkStandbyButton::~PelmarkStandbyButton() = default;

void PelmarkStandbyButton::rebuildShape()
{
    const auto W = floatWidth, H = floatHeight;
    const auto cx = 0.65f * W, cy = 0.55f * H, r = 0.12f * W;

    powerSymbol.clear();
    // The arc goes clockwise from about 36 to 324 degrees, measured from straight up, and so
    // leaves a gap of 72 degrees at the top. The upright stroke passes through that gap, from 0.06
    // H above the circle's top to 0.14 H below it.
    powerSymbol.addCentredArc (cx, cy, r, r, 0.0f, 0.628f, 5.652f, true);
    powerSymbol.startNewSubPath (cx, cy - r - 0.06f * H);
    powerSymbol.lineTo (cx, cy - r + 0.14f * H);
}

void PelmarkStandbyButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto t = 0.06f * floatHeight;
    const auto stroke = [&] (float thickness)
    {
        g.strokePath (powerSymbol, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    if (getToggleState())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
        // Three faint strokes of falling width overlap, so the halo is strongest next to the
        // symbol and thins out outwards. They come before the solid stroke, which covers their
        // middle.
        for (auto f : { 1.5f, 1.25f, 1.1f })
            stroke (f * t);
    }

    g.setColour (juce::Colour (getToggleState() ? 0xFFFFFFFF : 0xFF646464));
    stroke (t);
}

//==============================================================================
juce::Path cyberShape (float x, float y, float w, float h, bool slantRight, bool squareLeft, bool squareRight, bool outline)
{
    // A path meant for stroking is pulled in by one pixel on each side, because half of the line's
    // thickness falls outside the path.
    const auto e = outline ? 1.0f : 0.0f;
    const auto R = outline ? w - 1.0f : w;
    const auto B = outline ? h - 1.0f : h;
    const auto k = B / 2.0f;

    float a1, a2, a3, a4;
    if (! slantRight)
    {
        a1 = e + k; a2 = R; a3 = R - k; a4 = e;
    }
    else
    {
        a1 = e; a2 = R - k; a3 = R; a4 = k;
    }

    // Squaring a side moves its cut corner back to the edge. Only one side can be squared; when
    // both are asked for, the left one wins.
    if (squareLeft)
        a1 = a4 = e;
    else if (squareRight)
        a2 = a3 = R;

    juce::Path p;
    p.startNewSubPath (x + a1, y + e);
    p.lineTo (x + a2, y + e);
    p.lineTo (x + R, y + h / 2.0f);
    p.lineTo (x + a3, y + B);
    p.lineTo (x + a4, y + B);
    p.lineTo (x + e, y + h / 2.0f);
    p.closeSubPath();
    return p;
}

PelmarkCyberToggleButton::PelmarkCyberToggleButton (const juce::String& name, bool slant, bool squareR, bool alt)
    : PelmarkToggleButton (name), slantRight (slant), squareRight (squareR), altFont (alt)
{
}

PelmarkCyberToggleButton::PelmarkCyberToggleButton (const juce::String& name, const juce::String& t1, const juce::String& t2,
                                                    bool slant)
    : PelmarkToggleButton (name), slantRight (slant), squareRight (false), altFont (false),
      twoTexts (true), text1 (t1), text2 (t2)
{
}

PelmarkCyberToggleButton::~PelmarkCyberToggleButton() = default;

// Both paths are kept because the on state can change at any time without new bounds, and
// paintButton then picks the filled or the stroked one.
void PelmarkCyberToggleButton::rebuildShape()
{
    outline = cyberShape (floatX, floatY, floatWidth, floatHeight, slantRight, squareLeft, squareRight, true);
    body = cyberShape (floatX, floatY, floatWidth, floatHeight, slantRight, squareLeft, squareRight, false);
}

// A two-text button names its present state, text1 while on and text2 while off. Any other button
// shows its component name, so renaming it changes the caption.
juce::String PelmarkCyberToggleButton::shownText() const
{
    if (twoTexts)
        return getToggleState() ? text1 : text2;
    return getName();
}

// A pair whose first text is "Mono" stays an outline in both states, so its caption alone tells
// them apart. Changing that text also changes how the button is drawn.
bool PelmarkCyberToggleButton::fillsWhenOn() const
{
    return ! (twoTexts && text1 == "Mono");
}

juce::Rectangle<float> PelmarkCyberToggleButton::textArea() const
{
    const auto m = 0.3f * floatHeight;
    juce::Rectangle<float> area (floatX + m, floatY, floatWidth - 2.0f * m, floatHeight);
    // The indent is taken from the left only, so the centred text moves right by half of it, 8.5
    // percent of the width.
    if (indentText)
        area.removeFromLeft (0.17f * floatWidth);
    return area;
}

void PelmarkCyberToggleButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto enabled = isEnabled();
    g.setColour (juce::Colour (enabled ? (down ? 0xFF373737 : 0xFF111111) : 0xFF0A0A0A));

    if (getToggleState() && fillsWhenOn())
        g.fillPath (body);
    else
        g.strokePath (outline, juce::PathStrokeType (0.07f * floatHeight, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The red of a marked entry shows only while the button is enabled; a disabled one is grey
    // whether marked or not.
    g.setColour (juce::Colour (enabled ? (marked ? 0xFFFF6347 : 0xFFFFFFFF) : 0xFF969696));
    g.setFont ((*fonts)[altFont ? 3 : 0].withHeight (textHeight));
    g.drawText (shownText(), textArea(), juce::Justification::centred, true);
}

//==============================================================================
PelmarkCyberTapButton::PelmarkCyberTapButton (const juce::String& name, bool slant)
    : PelmarkTextButton (name), slantRight (slant)
{
}

PelmarkCyberTapButton::~PelmarkCyberTapButton() = default;

void PelmarkCyberTapButton::rebuildShape()
{
    body = cyberShape (floatX, floatY, floatWidth, floatHeight, slantRight, squareLeft, squareRight, false);
}

// Puts two spaces between neighbouring characters: "Tap" becomes "T  a  p". A space in the text
// counts as a character, so words end up five spaces apart. An empty text stays empty.
juce::String PelmarkCyberTapButton::spacedOut (const juce::String& text)
{
    juce::String spaced;
    for (int i = 0; i < text.length(); ++i)
    {
        if (i > 0)
            spaced << "  ";
        spaced << juce::String::charToString (text[i]);
    }
    return spaced;
}

void PelmarkCyberTapButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto enabled = isEnabled();
    g.setColour (juce::Colour (enabled ? (down ? 0xFF373737 : 0xFF111111) : 0xFF191919));
    g.fillPath (body);

    g.setColour (juce::Colour (enabled ? 0xFFFFFFFF : 0xFF969696));
    g.setFont ((*fonts)[0].withHeight (textHeight));
    g.drawText (spacedOut (getName()), floatRectOf (*this), juce::Justification::centred, true);
}

//==============================================================================
PelmarkLoadIRButton::PelmarkLoadIRButton (const juce::String& name, bool slant)
    : PelmarkTextButton (name), slantRight (slant)
{
}

PelmarkLoadIRButton::~PelmarkLoadIRButton() = default;

// Takes ownership of the drawing and makes a second, white copy for hovering and pressing, so
// painting never has to recolour. A null drawing removes both icons. No repaint is requested here.
void PelmarkLoadIRButton::setIcon (std::unique_ptr<juce::Drawable> drawing)
{
    icon = std::move (drawing);
    hotIcon.reset();

    if (icon == nullptr)
        return;

    // Every part drawn black, white or grey takes the button's icon colour.
    hotIcon = icon->createCopy();
    for (auto* d : { icon.get(), hotIcon.get() })
    {
        const auto target = juce::Colour (d == hotIcon.get() ? 0xFFFFFFFF : 0xFF969696);
        // Only exact matches are replaced, so parts in other colours keep them. The third call is
        // needed for the hot copy, whose grey parts would otherwise not turn white.
        d->replaceColour (juce::Colours::black, target);
        d->replaceColour (juce::Colours::white, target);
        d->replaceColour (juce::Colour (0xFF969696), target);
    }
}

void PelmarkLoadIRButton::rebuildShape()
{
    body = cyberShape (floatX, floatY, floatWidth, floatHeight, slantRight, true, false, false);
}

// The height is the same for both slants; only the top differs. For a button 40 high o is 6, so
// the icon is 28 high and starts at 6 with slantRight and at 3 without.
juce::Rectangle<float> PelmarkLoadIRButton::iconArea() const
{
    const auto o = 0.15f * floatHeight;
    return { floatX + 1.1f * o, slantRight ? floatY + o : floatY + 0.5f * o, 0.5f * floatWidth, floatHeight - 2.0f * o };
}

void PelmarkLoadIRButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto enabled = isEnabled();
    g.setColour (juce::Colour (enabled ? (down ? 0xFF373737 : 0xFF111111) : 0xFF191919));
    g.fillPath (body);

    // Without an icon both pointers are null and the button shows its plain body.
    if (auto* shown = (down || highlighted) ? hotIcon.get() : icon.get())
        shown->drawWithin (g, iconArea(), juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
PelmarkTunerButton::PelmarkTunerButton (const juce::String& name)
    : PelmarkTextButton (name)
{
}

PelmarkTunerButton::~PelmarkTunerButton() = default;

void PelmarkTunerButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (icon != nullptr)
        icon->drawWithin (g, floatRectOf (*this).reduced (0.005f * floatHeight), juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
PelmarkCyberButtonSelector::PelmarkCyberButtonSelector (const juce::String& name, bool slant, const juce::StringArray& choiceTexts,
                                                        int count)
    : openButton ("openSelectorButton", slant), texts (choiceTexts), slantRight (slant)
{
    setName (name);

    for (int i = 0; i < count; ++i)
    {
        // The caption drawn is the component's name, so the generated name gives way to the choice
        // text at once. A count beyond the texts gives entries with empty captions, as StringArray
        // returns an empty string for an index out of range.
        auto item = std::make_unique<PelmarkCyberToggleButton> ("toggleButton" + juce::String (i + 1), slant, false, true);
        item->setName (texts[i]);
        // Capturing this is sound because the selector owns its items; i is copied, so each item
        // keeps its own index.
        item->onClick = [this, i] { select (i); };
        addChildComponent (*item);
        items.push_back (std::move (item));
    }

    openButton.setName (texts[selected]);
    openButton.onClick = [this] { open(); };
    addAndMakeVisible (openButton);
}

PelmarkCyberButtonSelector::~PelmarkCyberButtonSelector() = default;

// Hands out the entries in choice order, so a position in the array equals the choice index. The
// selector keeps ownership, and the pointers are valid only while it lives.
juce::Array<juce::Button*> PelmarkCyberButtonSelector::itemButtons() const
{
    juce::Array<juce::Button*> buttons;
    for (const auto& item : items)
        buttons.add (item.get());
    return buttons;
}

void PelmarkCyberButtonSelector::open()
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i]->marked = (int) i == selected;
        items[i]->setVisible (true);
    }

    // The open list covers more room than the closed button, so it must lie above its siblings.
    // The argument false leaves the keyboard focus where it is.
    toFront (false);
    openButton.setVisible (false);
    isOpen = true;
    repaint();
}

// Updates only what the selector shows: the stored index, the caption and the closed state. The
// marking of the entry is left to the next open, which compares each index with selected.
void PelmarkCyberButtonSelector::select (int index)
{
    selected = index;
    openButton.setName (texts[index]);
    // Setting a component's name does not redraw it, so the new caption needs its own repaint.
    openButton.repaint();
    close();
}

void PelmarkCyberButtonSelector::close()
{
    for (auto& item : items)
        item->setVisible (false);

    isOpen = false;
    openButton.setVisible (true);
    repaint();
}

// The bounds cover the whole list even while it is closed, with the open button in the middle.
// Three entries of height 20 have gaps of 4 and a total of 68; they start at 0, 24 and 48, and the
// button also starts at 24. At least one entry is needed, as with none the total is negative.
void PelmarkCyberButtonSelector::place (float cx, float cy, float w, float h)
{
    const auto n = (float) items.size();
    const auto gap = 0.2f * h;
    const auto total = (n - 1.0f) * gap + n * h;

    setFloatBounds (cx - w / 2.0f, cy - total / 2.0f, w, total);
    openButton.setFloatBounds (floatX, floatY + total / 2.0f - h / 2.0f, floatWidth, h);

    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setFloatBounds (floatX, floatY + (float) i * (h + gap), floatWidth, h);
}

void PelmarkCyberButtonSelector::paint (juce::Graphics& g)
{
    if (isOpen)
    {
        g.setColour (juce::Colour (0xFF2B2B2B));
        g.fillRect (floatRectOf (*this));
    }
}

// While closed, only the button's own area takes the mouse. The rest of the bounds, reserved for
// the list, lets clicks through to the controls beneath.
bool PelmarkCyberButtonSelector::hitTest (int x, int y)
{
    return isOpen || openButton.getBounds().contains (x, y);
}

//==============================================================================
PelmarkSwitchComponent::PelmarkSwitchComponent (const juce::String& name, const juce::String& offImage,
                                                const juce::String& onImage, bool showsPress)
    : button (name, offImage, onImage, showsPress)
{
    setName (name);
    button.setClickingTogglesState (true);
    control = &button;
    initialiseComponent();
}

PelmarkStandbyButtonComponent::PelmarkStandbyButtonComponent (const juce::String& name)
    : button (name)
{
    setName (name);
    button.setClickingTogglesState (true);
    control = &button;
    initialiseComponent();
}

PelmarkCyberToggleButtonComponent::PelmarkCyberToggleButtonComponent (const juce::String& name, bool slant, bool squareRight,
                                                                      bool altFont)
    : button (name, slant, squareRight, altFont)
{
    setName (name);
    button.setClickingTogglesState (true);
    control = &button;
    initialiseComponent();
}

PelmarkCyberToggleButtonComponent::PelmarkCyberToggleButtonComponent (const juce::String& name, const juce::String& text1,
                                                                      const juce::String& text2, bool slant)
    : button (name, text1, text2, slant)
{
    setName (name);
    button.setClickingTogglesState (true);
    control = &button;
    initialiseComponent();
}

PelmarkSectionButtonComponent::PelmarkSectionButtonComponent (const juce::String& name)
    : PelmarkCyberToggleButtonComponent (name, false, false, true)
{
    button.indentText = true;
}

//==============================================================================
PelmarkLevelMeter::PelmarkLevelMeter (bool fromLeft)
    : leftToRight (fromLeft)
{
    setInterceptsMouseClicks (false, false);
}

PelmarkLevelMeter::~PelmarkLevelMeter() = default;

// Turns a linear level into a share of the meter's length: -60 dB and below give 0, an input of
// 0.1 (-20 dB) gives 0.64 and 1.0 (0 dB) gives 0.96, so the end is reached at +2.5 dB. Zero and
// negative input skip the logarithm.
float PelmarkLevelMeter::fillFor (float x)
{
    const auto decibels = x > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (x)) : -100.0f;
    return juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) * 0.96f / 60.0f);
}

// Nothing is visible up to a fill of 0.05, and full brightness is reached at 0.15, so a very short
// bar fades in instead of popping up.
float PelmarkLevelMeter::brightnessFor (float f)
{
    return juce::jlimit (0.0f, 1.0f, (f - 0.05f) * 10.0f);
}

void PelmarkLevelMeter::setLevel (float x)
{
    if (x == peak)
        return;

    // Written as a negation so that a NaN also counts as lower and lets the meter fall instead of
    // being stored.
    if (! (x > peak))
        x = 0.95f * peak;

    peak = x;
    fill = fillFor (x);

    // Before the first layout there is no room for bars; the level is kept, and resized builds
    // them from the stored fill.
    if (floatWidth >= 1.0f)
    {
        rebuildBars();
        repaint();
    }
}

void PelmarkLevelMeter::resized()
{
    if (floatWidth < 1.0f)
        return;

    // These two must be set before the rebuilds, which read them as members.
    chamfer = 0.2f * floatHeight;
    halfHeight = 0.5f * floatHeight;
    rebuildTrough();
    rebuildBars();
}

void PelmarkLevelMeter::rebuildTrough()
{
    // The inset of 0.3 H equals that of the core layer in barLayer, so a full bar fills the
    // trough.
    const auto W = floatWidth, H = floatHeight, d = 0.3f * H, c = chamfer;
    const auto x = floatX, y = floatY;

    trough.clear();
    if (leftToRight)
    {
        trough.startNewSubPath (x + d, y + d);
        trough.lineTo (x + W - c - d, y + d);
        trough.lineTo (x + W - d, y + H / 2.0f);
        trough.lineTo (x + W - d, y + H - d);
        trough.lineTo (x + d + c, y + H - d);
        trough.lineTo (x + d, y + H / 2.0f);
    }
    else
    {
        trough.startNewSubPath (x + d + c, y + d);
        trough.lineTo (x + W - d, y + d);
        trough.lineTo (x + W - d, y + H / 2.0f);
        trough.lineTo (x + W - c - d, y + H - d);
        trough.lineTo (x + d, y + H - d);
        trough.lineTo (x + d, y + H / 2.0f);
    }
    trough.closeSubPath();
}

// Builds one outline of the bar, k times the height inside the bounds; a smaller k gives a larger
// shape, and e is the lit length. The bar is anchored on the left or, when mirrored, on the right,
// and only the far end moves with the level.
juce::Path PelmarkLevelMeter::barLayer (float k) const
{
    const auto W = floatWidth, H = floatHeight, c = chamfer, f = halfHeight;
    // s shifts the corners at half height so that the slanted edges move with the inset: at H 20
    // it is 2.2 for k 0, nothing for 0.22 and -0.8 for 0.3.
    const auto g = k * H, s = (0.22f - k) * H / 2.0f, e = W * fill;
    const auto x = floatX, y = floatY;

    juce::Path p;
    if (leftToRight)
    {
        p.startNewSubPath (x + g, y + g);
        p.lineTo (x + e - c - g, y + g);
        p.lineTo (x + e - g, y + f - s);
        p.lineTo (x + e - g, y + H - g);
        p.lineTo (x + c + g, y + H - g);
        p.lineTo (x + g, y + f + s);
    }
    else
    {
        p.startNewSubPath (x + W - e + c + g, y + g);
        p.lineTo (x + W - g, y + g);
        p.lineTo (x + W - g, y + f + s);
        p.lineTo (x + W - c - g, y + H - g);
        p.lineTo (x + W - e + g, y + H - g);
        p.lineTo (x + W - e + g, y + f - s);
    }
    p.closeSubPath();
    return p;
}

void PelmarkLevelMeter::rebuildBars()
{
    glow0 = barLayer (0.0f);
    glow12 = barLayer (0.12f);
    glow22 = barLayer (0.22f);
    core = barLayer (0.3f);
}

void PelmarkLevelMeter::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xFF0F0F0F));
    g.fillPath (trough);

    const auto b = brightnessFor (fill);
    if (b <= 0.0f)
        return;

    // The layers are drawn from the largest to the smallest with rising opacity, so the glow grows
    // towards the bright core, which must come last. All are scaled by the brightness and fade
    // together.
    g.setColour (alphaOf (0xFFFFFFFF, b * 0.05f));
    g.fillPath (glow0);
    g.setColour (alphaOf (0xFFFFFFFF, b * 0.1f));
    g.fillPath (glow12);
    g.setColour (alphaOf (0xFFFFFFFF, b * 0.15f));
    g.fillPath (glow22);
    g.setColour (alphaOf (0xFFFFFFFF, b));
    g.fillPath (core);
}

//==============================================================================
PelmarkIndicator::PelmarkIndicator()
{
    setInterceptsMouseClicks (false, false);
}

PelmarkIndicator::~PelmarkIndicator() = default;

void PelmarkIndicator::paint (juce::Graphics& g)
{
    drawCentredReduced (g, lit ? onImage : offImage, floatRectOf (*this));
}

PelmarkLed::PelmarkLed()
{
    onImage = getImage ("stomp_led_on");
    offImage = getImage ("stomp_led_off");
}

PelmarkCabImage::PelmarkCabImage()
{
    setInterceptsMouseClicks (false, false);
}

PelmarkCabImage::~PelmarkCabImage() = default;

void PelmarkCabImage::paint (juce::Graphics& g)
{
    const auto W = floatWidth, H = floatHeight;
    // One picture gets a centred square of 0.983 W, the other an area of W by 0.65 W whose middle
    // lies at 0.552 H, slightly below the centre. Only the picture being shown is asked for.
    if (showB)
        drawCentredReduced (g, imageB.get(), juce::Rectangle<float> (0.983f * W, 0.983f * W).withCentre ({ floatX + W / 2.0f, floatY + H / 2.0f }));
    else
        drawCentredReduced (g, imageA.get(), { floatX, floatY + 0.552f * H - 0.325f * W, W, 0.65f * W });
}

//==============================================================================
PelmarkGainReductionIndicator::PelmarkGainReductionIndicator (int diodes)
    : count (juce::jmax (1, diodes)), offImage (getImage ("diode_off")), onImage (getImage ("diode_on"))
{
    step = range / (float) count;
    offset = step - 1.0f;
    setInterceptsMouseClicks (false, false);
}

PelmarkGainReductionIndicator::~PelmarkGainReductionIndicator() = default;

// The offset makes 1 dB light the first diode whatever the count. If a diode stands for 2 dB, o is
// 1: 1 dB gives 2 / 2 = 1, 2.9 dB still gives 1 and 3 dB gives 2. The clamp to range limits the
// result to count.
int PelmarkGainReductionIndicator::activeFor (float x) const
{
    // In double: 1 dB on ten diodes lands exactly on the first step.
    const auto s = (double) range / (double) count;
    const auto o = s - 1.0;
    return (int) (juce::jlimit (0.0, (double) range, (double) x + o) / s);
}

void PelmarkGainReductionIndicator::setGainReduction (float x)
{
    if (x == shown)
        return;

    shown = x;
    active = activeFor (x);
    repaint();
}

void PelmarkGainReductionIndicator::paint (juce::Graphics& g)
{
    const auto W = floatWidth, H = floatHeight;
    const auto m = 0.13f * W, cell = 0.28f * W, a = 0.55f * W;
    // The spacing puts the last cell on the bottom margin: with W 100, H 200 and three diodes it
    // is (200 - 26 - 84) / 2 = 45. A single diode has no gaps, and the division by zero is
    // avoided.
    const auto v = count > 1 ? (H - 2.0f * m - (float) count * cell) / (float) (count - 1) : 0.0f;

    for (const auto x : { floatX + m, floatX + W - m - cell })
        for (int j = 0; j < count; ++j)
        {
            // The picture is nearly twice as wide as its cell, so the offset is negative and the
            // picture spreads evenly over the cell's edges. Both columns show the same reading,
            // lit from the top down.
            const juce::Rectangle<float> diode (x + (cell - a) / 2.0f, floatY + m + (cell - a) / 2.0f + (float) j * (cell + v), a, a);
            drawCentredReduced (g, j < active ? onImage : offImage, diode);
        }
}
}
