/*
 * Draws Tessaro's buttons, toggles, text editors, combo boxes, popup menu rows, linear sliders and
 * knobs through JUCE's look-and-feel callbacks. A widget's look is decided mainly by its component
 * name: a callback searches the name for words, hands over to a drawing helper and often cuts the
 * caption out of the same name. The helpers read colours from the shared palette while painting,
 * but applyPaletteColours copies some into JUCE's own colour table and has to run again after a
 * theme change. For knobs, drawRotarySlider fills one record of geometry and mouse state that the
 * swirl and text drawing share.
 */
#include "products/tessaro/views/TessaroLookAndFeel.h"

#include <cmath>
#include <tuple>

namespace tessaro
{
namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Justification;
using juce::Rectangle;
using juce::String;

/** The part of the name before the first occurrence of a text (the whole name without one). */
String upTo (const String& name, const String& text)
{
    const auto at = name.indexOf (text);
    return at < 0 ? name : name.substring (0, at);
}

/** The part after the last "_" (the whole name without one). */
String afterLastUnderscore (const String& name)
{
    const auto at = name.lastIndexOfChar ('_');
    return at < 0 ? name : name.substring (at + 1);
}

// Replaces the colour's alpha rather than scaling it, so a palette colour that is already
// translucent loses its own alpha. The bytes used below read as shares of 255: 0x33 is 20 percent,
// 0x59 about 35 and 0x80 about 50.
Colour withAlphaByte (Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}

/** A colour with its alpha replaced by a fraction (clamped to 0..1). */
Colour withAlphaOf (Colour c, float alpha)
{
    // The cast cuts instead of rounding: a resting alpha of 0.85 gives 216.75 and so 216. The
    // clamp comes after the cast and keeps the value inside a byte.
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, (int) (alpha * 255.0f)));
}

// Goes through a path because roundStroke gives round ends. The ends reach half the width beyond
// both points, which callers with thick lines allow for by starting inside their bounds.
void strokeLine (Graphics& g, float x0, float y0, float x1, float y1, float width)
{
    juce::Path p;
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
    g.strokePath (p, roundStroke (width));
}

// A null drawing is skipped, so callers can pass on the result of a failed load. The drawing keeps
// its proportions, sits in the middle of the area and is shrunk to fit but not enlarged beyond its
// own size.
void drawIcon (Graphics& g, const juce::Drawable* icon, Rectangle<float> area)
{
    if (icon != nullptr)
        icon->drawWithin (g, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

// Walks the drawing's tree and sets the stroke of each shape in it, leaving fills as they are. The
// change stays in the drawable, so whoever shares one between several looks must recolour it
// before each draw, as drawOctagonSwirl does.
void recolourStrokes (juce::Drawable& drawable, Colour colour)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
        shape->setStrokeFill (colour);

    for (auto* child : drawable.getChildren())
        if (auto* childDrawable = dynamic_cast<juce::Drawable*> (child))
            recolourStrokes (*childDrawable, colour);
}

// Loads a fresh drawing and turns its pure black parts into the wanted colour; other colours in it
// stay. Black as the target needs no replacement and is skipped. An unknown file name stops a
// debug build at the assertion and otherwise yields null, which drawIcon accepts.
std::unique_ptr<juce::Drawable> icon (const String& fileName, Colour blackBecomes)
{
    auto drawable = createAssetDrawable (fileName);
    jassert (drawable != nullptr);

    if (drawable != nullptr && blackBecomes != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, blackBecomes);

    return drawable;
}

/** Digits cut after `decimals` places of the six-decimal print. */
String cutDecimals (double value, int decimals)
{
    // Printing first and cutting the text afterwards means the value is truncated, not rounded:
    // 3.97 prints as "3.970000" and gives "3.9" for one decimal. The six-place print also absorbs
    // tiny binary errors, so a stored 0.2999999999 still shows as "0.3". A print without a point
    // is returned whole.
    const String printed (value, 6);
    const auto point = printed.indexOfChar ('.');
    if (point < 0)
        return printed;
    return decimals == 0 ? printed.substring (0, point) : printed.substring (0, point + 1 + decimals);
}
}

//==============================================================================
namespace valueText
{
// Cuts toward zero, so 7.9 shows as "7" and -3.7 as "-3".
String integer (double value)
{
    return String ((int) value);
}

String oneDecimal (double value)
{
    return cutDecimals (value, 1);
}

String twoDecimals (double value)
{
    return cutDecimals (value, 2);
}

// The value is an index into a table of names, cut to a whole number. The table without bars is
// the longer one minus its first four entries, so "1/2" is index 4 with bars and index 0 without.
// The order of both tables must match the parameter's steps; an index outside the table gives an
// empty text.
String noteLength (double value, bool bars)
{
    static const char* const withBars[] = { "8b", "4b", "2b", "1b", "1/2", "1/4d", "1/4", "1/4t",
                                            "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t" };
    static const char* const withoutBars[] = { "1/2", "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/16t" };

    const auto index = (int) value;
    if (bars)
        return juce::isPositiveAndBelow (index, (int) std::size (withBars)) ? String (withBars[index]) : String();

    return juce::isPositiveAndBelow (index, (int) std::size (withoutBars)) ? String (withoutBars[index]) : String();
}
}

//==============================================================================
BaseLookAndFeel::BaseLookAndFeel()
{
    // The base colours do not change with the theme, so the icons can be coloured once here. The
    // light and white variants serve the dark theme, slate and black the bright one, and
    // drawButtonBackground picks between them at paint time.
    const auto& base = palette->baseColours;
    expandIconLight = icon ("expand_icon.svg", base[10]);
    collapseIconLight = icon ("collapse_icon.svg", base[10]);
    expandIconWhite = icon ("expand_icon.svg", base[1]);
    collapseIconWhite = icon ("collapse_icon.svg", base[1]);
    expandIconSlate = icon ("expand_icon.svg", base[11]);
    collapseIconSlate = icon ("collapse_icon.svg", base[11]);
    expandIconBlack = icon ("expand_icon.svg", base[0]);
    collapseIconBlack = icon ("collapse_icon.svg", base[0]);
    sunIcon = icon ("sun_icon.svg", base[11]);
    moonIcon = icon ("moon_icon.svg", base[10]);

    // Each layer needs its own copy of the octagon, because drawOctagonSwirl writes a different
    // stroke colour and rotation into each one. That method indexes the array up to 3, so it must
    // hold at least four entries.
    for (auto& layer : octagonLayers)
        layer = createAssetDrawable ("octagon.svg");
}

// Members go in reverse order: the swirl layers, the palette, the font set, then the icons
// from the moon back to the first chevron.
BaseLookAndFeel::~BaseLookAndFeel() = default;

// JUCE's colour table stores copies, so these entries keep the old theme until this runs again
// after the palette's applyTheme. Call it in that order: run earlier, it would copy the outgoing
// colours. The drawing methods below read the palette directly and do not depend on it. The
// constructor does not call it.
void BaseLookAndFeel::applyPaletteColours()
{
    const auto& p = *palette;
    setColour (juce::ListBox::backgroundColourId, p.surface);
    setColour (juce::ListBox::outlineColourId, p.surface);
    setColour (juce::ListBox::textColourId, p.primaryText);
    setColour (juce::ScrollBar::thumbColourId, p.inactive);
    setColour (juce::ComboBox::textColourId, p.primaryText);
    setColour (juce::PopupMenu::backgroundColourId, p.raisedSurface);
    setColour (juce::PopupMenu::headerTextColourId, p.labelText);
    setColour (juce::PopupMenu::textColourId, p.primaryText);
    setColour (juce::PopupMenu::highlightedTextColourId, p.accent1);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.surface);
    // Typed and selected text share one base colour that is the same in both themes; only the fill
    // behind the selection, labelText, follows the theme.
    setColour (juce::TextEditor::highlightedTextColourId, p.baseColours[22]);
    setColour (juce::TextEditor::highlightColourId, p.labelText);
    setColour (juce::TextEditor::textColourId, p.baseColours[22]);
    setColour (juce::TextEditor::backgroundColourId, p.surface);
    setColour (juce::TextEditor::outlineColourId, p.background);
    setColour (juce::TextEditor::focusedOutlineColourId, p.background);
}

// Over counts child components too, such as a text box inside the slider. Dragging is true for
// thumb 0 only: JUCE reports -1 when no thumb is held and other numbers for the minimum and
// maximum thumbs of multi-value sliders.
BaseLookAndFeel::MouseState BaseLookAndFeel::mouseStateOf (const juce::Slider& slider) const
{
    return { slider.isMouseOver (true), slider.isMouseButtonDown(), slider.getThumbBeingDragged() == 0 };
}

//==============================================================================
// Buttons.

namespace
{
/** The hover and press shade behind a button. */
void drawShade (Graphics& g, const juce::Button& button, Colour shade, bool highlighted, bool down)
{
    // A press outranks a hover and uses the stronger shade. Insets and corner radius are taken
    // from the height alone, so wide and narrow buttons of one height get the same margins: a
    // height of 50 gives an inset of 1 and a radius of 7.5.
    if (! highlighted && ! down)
        return;

    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    g.setColour (withAlphaByte (shade, down ? 0x59 : 0x33));
    g.fillRoundedRectangle (0.02f * h, 0.02f * h, w - 0.04f * h, h - 0.04f * h, 0.15f * h);
}
}

// Points are given on a 10 by 10 grid laid inside a 10 percent margin, with b growing downwards.
// In an area 100 wide starting at 0, a = 1 lands on 18 and a = 9 on 82. The curve takes whatever
// colour the caller has set, so set it first. The name test is case-sensitive, and a name without
// a known filter type draws nothing.
void BaseLookAndFeel::drawFilterTypeIcon (Graphics& g, const String& name, Rectangle<float> area)
{
    const auto dx = 0.08f * area.getWidth(), dy = 0.08f * area.getHeight();
    const auto at = [&] (float a, float b)
    {
        return juce::Point<float> (area.getX() + 0.1f * area.getWidth() + a * dx, area.getY() + 0.1f * area.getHeight() + b * dy);
    };

    using Points = std::initializer_list<std::pair<float, float>>;
    juce::Path path;
    const auto add = [&] (Points points)
    {
        bool first = true;
        for (const auto& [a, b] : points)
        {
            if (first)
                path.startNewSubPath (at (a, b));
            else
                path.lineTo (at (a, b));
            first = false;
        }
    };

    if (name.contains ("LowCut"))
        add ({ { 1, 8 }, { 4.5f, 3 }, { 5.5f, 2 }, { 9, 2 } });
    else if (name.contains ("HighCut"))
        add ({ { 1, 2 }, { 4.5f, 2 }, { 5.5f, 3 }, { 9, 8 } });
    else if (name.contains ("LowShelf"))
        add ({ { 1, 3 }, { 4, 3 }, { 6, 7 }, { 9, 7 } });
    else if (name.contains ("HighShelf"))
        add ({ { 1, 7 }, { 4, 7 }, { 6, 3 }, { 9, 3 } });
    else if (name.contains ("Bell"))
        add ({ { 1, 8 }, { 2.5f, 7 }, { 4.5f, 2 }, { 5.5f, 2 }, { 7.5f, 7 }, { 9, 8 } });
    else if (name.contains ("Notch"))
    {
        // Two separate sub-paths, so the bottom of the notch stays open between a = 4 and a = 6
        // instead of being joined by a line.
        add ({ { 1, 2 }, { 3, 2 }, { 4, 8 } });
        add ({ { 6, 8 }, { 7, 2 }, { 9, 2 } });
    }
    else
        return;

    g.strokePath (path, roundStroke (2.0f));
}

// Builds the fork from a ring whose upper half is painted over, leaving a U, then adds two prongs
// and a stem. It paints over with the palette's background, so the button has to sit on that
// colour for the patch to stay invisible.
void BaseLookAndFeel::drawTuningFork (Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const auto& p = *palette;
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto r = 0.095f * w, cx = 0.5f * w, cy = 0.45f * h, t = 0.05f * h;
    const auto c = down ? p.foreground : p.idleIcon;

    g.setColour (c);
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, t);

    // The upper half of the ring is hidden, and shaded again like the rest of the button.
    const Rectangle<float> upperHalf (cx - r, cy - r - t / 2.0f, 2.0f * r, r + t / 2.0f);
    g.setColour (p.background);
    g.fillRect (upperHalf);
    if (down || highlighted)
    {
        // drawButtonBackground has already laid the hover or press shade under the whole button,
        // and the patch has just erased part of it. The colour and both alphas must therefore
        // equal those in drawShade, or a rectangle would show inside the fork.
        g.setColour (withAlphaByte (p.baseColours[23], down ? 0x59 : 0x33));
        g.fillRect (upperHalf);
    }

    // The prongs run along the ring's left and right edges with the ring's own thickness. That
    // hides the outer half of the ring's stroke, which the patch, exactly one diameter wide,
    // leaves standing beside it.
    g.setColour (c);
    strokeLine (g, cx - r, 0.25f * h, cx - r, cy, t);
    strokeLine (g, cx + r, 0.25f * h, cx + r, cy, t);
    strokeLine (g, cx, cy + r, cx, 0.75f * h, t);
}

// The arrow is 0.45 of the height tall and 0.6 of that wide, centred on the button: a height of 40
// gives 18 by 10.8. A name with "next" points right, and any other name points left.
void BaseLookAndFeel::drawSwitchChevron (Graphics& g, juce::Button& button, bool down)
{
    const auto& p = *palette;
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto s = 0.45f * h, left = 0.5f * w - 0.3f * s, right = left + 0.6f * s, top = 0.5f * h - 0.5f * s;

    g.setColour (! button.isEnabled() ? withAlphaByte (p.labelText, 0x80) : (down ? p.accent1 : p.labelText));

    juce::Path chevron;
    if (button.getName().contains ("next"))
    {
        chevron.startNewSubPath (left, top);
        chevron.lineTo (right, 0.5f * h);
        chevron.lineTo (left, top + s);
    }
    else
    {
        chevron.startNewSubPath (right, top);
        chevron.lineTo (left, 0.5f * h);
        chevron.lineTo (right, top + s);
    }

    g.strokePath (chevron, roundStroke (1.5f));
}

// The button's name chooses the drawing, and the first matching word wins, so the order of the
// tests matters. "picker" comes before "eq" so that a name holding both gets the plain icon
// without the side arrows. A caption with a plus or minus sign that matches nothing earlier
// becomes an expand or collapse icon. The colour JUCE passes in is not used.
void BaseLookAndFeel::drawButtonBackground (Graphics& g, juce::Button& button, const Colour&, bool highlighted, bool down)
{
    const auto& p = *palette;
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto enabled = button.isEnabled();

    drawShade (g, button, p.baseColours[23], highlighted, down);

    if (name.contains ("picker"))
    {
        g.setColour (down ? p.foreground : p.labelText);
        drawFilterTypeIcon (g, name, { 0.1f * h, 0.1f * h, w - 0.2f * h, h - 0.2f * h });
    }
    else if (name.contains ("eq"))
    {
        // The two arrows keep the label colour while the icon between them reacts to a press, so
        // the colour is set a second time before the icon. The icon's area is a square as tall as
        // the button, centred across its width.
        g.setColour (p.labelText);
        g.setFont (fontOf (fontSet->lightTypeface, 0.5f * h));
        g.drawText ("<", Rectangle<float> (2.0f, 2.0f, 0.18f * w, h - 4.0f), Justification::centred, true);
        g.drawText (">", Rectangle<float> (w - 0.18f * w - 2.0f, 2.0f, 0.18f * w, h - 4.0f), Justification::centred, true);
        g.setColour (down ? p.foreground : p.labelText);
        drawFilterTypeIcon (g, name, { (w - h) / 2.0f, 0.0f, h, h });
    }
    else if (name.contains ("external"))
    {
        // Later assignments win: a press over a hover, and a hover over the enabled or disabled
        // colour.
        auto colour = enabled ? p.primaryText : p.disabledIcon;
        if (highlighted)
            colour = p.accent1;
        if (down)
            colour = p.accent2;
        g.setColour (colour);
        g.setFont (fontOf (fontSet->lightTypeface, 0.8f * h));
        g.drawText ("+", Rectangle<float> (0.0f, 0.0f, w, h), Justification::centred, true);
    }
    else if (name.contains ("+") || name.contains ("-"))
    {
        // A name with both signs counts as expand. Both arms of each inner choice are members of
        // the same type, so the choice yields a reference and get() only borrows the drawing;
        // ownership stays with the look-and-feel.
        const bool expand = name.contains ("+");
        const juce::Drawable* drawable = nullptr;
        if (isDarkTheme)
            drawable = expand ? (down ? expandIconWhite : expandIconLight) .get() : (down ? collapseIconWhite : collapseIconLight).get();
        else
            drawable = expand ? (down ? expandIconBlack : expandIconSlate).get() : (down ? collapseIconBlack : collapseIconSlate).get();
        drawIcon (g, drawable, { 0.15f * h, 0.15f * h, w - 0.3f * h, h - 0.3f * h });
    }
    else if (name.contains ("quit"))
    {
        g.setColour (down ? p.baseColours[24] : p.labelText);
        g.drawLine (0.3f * w, 0.3f * h, 0.7f * w, 0.7f * h, 1.0f);
        g.drawLine (0.3f * w, 0.7f * h, 0.7f * w, 0.3f * h, 1.0f);
    }
    else if (name.contains ("tuner"))
    {
        drawTuningFork (g, button, highlighted, down);
    }
    else if (name.contains ("switch"))
    {
        drawSwitchChevron (g, button, down);
    }
    else
    {
        // The whole name is the caption here. An "UNMUTE" caption is set much larger with a
        // thinner margin: at a height of 40 the font is 34 and the inset 2, against 20 and 4 for
        // other captions.
        const bool unmute = name.contains ("UNMUTE");
        const auto f = unmute ? 0.85f * h : 0.5f * h;
        const auto inset = unmute ? 0.05f * h : 0.1f * h;

        Colour colour;
        // These two captions are compared exactly, spaces included, and tested first, so their
        // colours hold even while the button is pressed or disabled. Changing the wording or
        // spacing where the name is set would drop the button back to the ordinary colours.
        if (name == "M A T C H I N G")
            colour = p.baseColours[25];
        else if (name == "M A T C H E D")
            colour = p.baseColours[26];
        else if (down)
            colour = isDarkTheme ? p.accent1 : p.accent3;
        else
            colour = enabled ? p.primaryText : p.disabledText;

        g.setColour (colour);
        g.setFont (fontOf (fontSet->regularTypeface, f));
        g.drawText (name, Rectangle<float> (inset, (h - f) / 2.0f, w - 2.0f * inset, f), Justification::centred, true);
    }
}

// drawButtonBackground sets its own fonts, so a change here does not alter the captions it paints;
// it affects only code that asks the look-and-feel for this font, such as JUCE's width fitting.
juce::Font BaseLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return fontOf (fontSet->lightTypeface, 0.7f * (float) buttonHeight);
}

// Left empty because drawButtonBackground already paints the caption or icon. JUCE's default would
// print the button text on top of it.
void BaseLookAndFeel::drawButtonText (Graphics&, juce::TextButton&, bool, bool)
{
}

void BaseLookAndFeel::drawPowerSymbol (Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const auto& p = *palette;
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto cx = 0.5f * w, cy = 0.5f * h, r = 0.23f * w;

    juce::Path symbol;
    // JUCE measures arc angles in radians clockwise from the top, so the ring runs from about 36
    // to 324 degrees and leaves a gap of some 72 degrees at twelve o'clock, where the short
    // vertical line goes.
    symbol.addCentredArc (cx, cy, r, r, 0.0f, 0.628f, 5.652f, true);
    symbol.startNewSubPath (cx, cy - r - 0.06f * h);
    symbol.lineTo (cx, cy - r + 0.14f * h);

    const auto stroke = [&] (Colour colour, float width)
    {
        g.setColour (colour);
        g.strokePath (symbol, roundStroke (width));
    };

    // A press outranks the toggle state, which outranks a hover. For pressed and on, a wide
    // translucent stroke goes down first and a thin one over it, which gives a glow; in the
    // reverse order the wide stroke would dull the line.
    const auto P = p.primaryText;
    if (down)
    {
        stroke (withAlphaByte (P, 0x80), 2.5f);
        stroke (P, 1.2f);
    }
    else if (button.getToggleState())
    {
        stroke (withAlphaByte (P, 0x4C), 2.5f);
        stroke (withAlphaByte (P, 0xB2), 1.2f);
    }
    else if (highlighted)
    {
        stroke (withAlphaByte (P, 0x66), 1.2f);
    }
    else
    {
        stroke (p.disabledText, 1.2f);
    }
}

// Stacks a round light over a caption, with sizes taken from the height: at 100 the light spans 15
// to 38 and the text 53 to 93. The caption is the name up to its first underscore, and "T O N E"
// in the name selects the first accent instead of the second.
void BaseLookAndFeel::drawLightDot (Graphics& g, juce::ToggleButton& button, bool highlighted)
{
    const auto& p = *palette;
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto e = 0.07f * h, d = 0.4f * h, y = h - d - e, D = 0.23f * h;
    const auto x0 = (w - D) / 2.0f, y0 = 0.15f * h;
    const auto C = name.contains ("T O N E") ? p.accent1 : p.accent2;
    const auto enabled = button.isEnabled();

    // drawToggleButton skips the common shade for the names that come here, so the hover is drawn
    // by this method, around the caption and not behind the light.
    if (highlighted)
    {
        g.setColour (withAlphaByte (p.baseColours[23], 0x33));
        g.fillRoundedRectangle (e, y - e, juce::jmax (0.0f, w - 2.0f * e), juce::jmax (0.0f, 2.0f * e + d), 0.15f * h);
    }

    if (button.getToggleState())
    {
        // Two faint discs, 2 and 1 pixels larger on each side, go under the solid one and form a
        // halo. The margins are fixed pixels and do not grow with the button.
        g.setColour (withAlphaByte (C, 0x1A));
        g.fillEllipse (x0 - 2.0f, y0 - 2.0f, D + 4.0f, D + 4.0f);
        g.setColour (withAlphaByte (C, 0x4C));
        g.fillEllipse (x0 - 1.0f, y0 - 1.0f, D + 2.0f, D + 2.0f);
        g.setColour (C);
        g.fillEllipse (x0, y0, D, D);
    }
    else
    {
        g.setColour (enabled ? p.labelText : p.disabledText);
        g.fillEllipse (x0, y0, D, D);
    }

    g.setColour (enabled ? p.labelText : p.disabledText);
    g.setFont (fontOf (fontSet->regularTypeface, d));
    g.drawText (upTo (name, "_"), Rectangle<float> (e, y, w - 2.0f * e, d), Justification::centred, true);
}

void BaseLookAndFeel::drawSelectorDot (Graphics& g, juce::ToggleButton& button, bool highlighted)
{
    const auto& p = *palette;
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // The inset is a share of the height, so a larger number means a smaller dot: on a 40 by 40
    // button 0.25 gives a diameter of 20 and 0.32 gives 14.4.
    const auto ellipse = [&] (float inset) { return Rectangle<float> (inset * h, inset * h, w - 2.0f * inset * h, h - 2.0f * inset * h); };

    if (button.getToggleState())
    {
        g.setColour (p.accent3);
        g.fillEllipse (ellipse (0.25f));
        return;
    }

    g.setColour (p.inactive);
    g.fillEllipse (ellipse (0.32f));

    if (! highlighted)
        return;

    // The preview of the accent set the selector would choose; a name without a digit 1 to 5
    // previews nothing.
    const auto name = button.getName();
    // Tries the digits from 1 upwards and stops at the lowest one present anywhere in the name,
    // whatever its position: "preamp3" gives 3, but a name holding both 5 and 2 gives 2. If none
    // is found the loop ends at 6 and the method returns before indexing.
    int digit = 1;
    while (digit <= 5 && ! name.containsChar ((juce::juce_wchar) ('0' + digit)))
        ++digit;
    if (digit > 5)
        return;

    // Digits count from 1 and the sets from 0, so digit 3 reads set 2. Entry 9 is the bright
    // theme's counterpart of entry 3, six places further on in the set. This is read from
    // accentSets, so the preview leaves the active accent untouched.
    const auto preview = p.accentSets[(size_t) (digit - 1)][isDarkTheme ? 3u : 9u];

    // Three discs from large and faint to small and stronger; where they overlap the colour builds
    // up, so the centre is the most intense. The smallest covers exactly the inactive dot drawn
    // before.
    g.setColour (withAlphaByte (preview, 0x1A));
    g.fillEllipse (ellipse (0.25f));
    g.setColour (withAlphaByte (preview, 0x40));
    g.fillEllipse (ellipse (0.28f));
    g.setColour (withAlphaByte (preview, 0x66));
    g.fillEllipse (ellipse (0.32f));
}

// Works like drawFilterTypeIcon but without a margin: the 10 by 10 grid fills the area, so (5, 5)
// is its centre. The caller sets the colour beforehand, and an unknown name draws nothing.
void BaseLookAndFeel::drawEffectIcon (Graphics& g, const String& name, Rectangle<float> area)
{
    const auto at = [&] (float a, float b)
    {
        return juce::Point<float> (area.getX() + 0.1f * a * area.getWidth(), area.getY() + 0.1f * b * area.getHeight());
    };

    juce::Path path;
    const auto segment = [&] (float a0, float b0, float a1, float b1)
    {
        path.startNewSubPath (at (a0, b0));
        path.lineTo (at (a1, b1));
    };

    if (name.contains ("scream"))
    {
        segment (2, 1.5f, 8, 1.5f);
        segment (1, 3, 4, 8.5f);
        segment (6, 8.5f, 9, 3);
    }
    else if (name.contains ("fuzz"))
    {
        segment (2, 1, 2, 7);
        path.startNewSubPath (at (2, 9));
        segment (8, 3, 8, 9);
        path.startNewSubPath (at (8, 1));
    }
    else if (name.contains ("brute"))
    {
        // An open outline: it starts at a = 6 on the bottom edge, goes round by the left, and
        // stops at the lower right corner, leaving the stretch from 6 to 8.5 open.
        path.startNewSubPath (at (6, 8.5f));
        path.lineTo (at (1, 8.5f));
        path.lineTo (at (1, 1));
        path.lineTo (at (8.5f, 1));
        path.lineTo (at (8.5f, 8.5f));
    }
    else if (name.contains ("push"))
    {
        const auto centre = at (5, 5);
        // The sweep from -2.24 to 3.14 covers about 308 degrees and leaves the gap at the lower
        // left. The radius follows the width alone, so the ring stays round in an area that is not
        // square.
        path.addCentredArc (centre.x, centre.y, 0.38f * area.getWidth(), 0.38f * area.getWidth(), 0.0f, -2.24f, 3.14f, true);
    }
    else
    {
        return;
    }

    g.strokePath (path, roundStroke (2.0f));
}

// Lays out one of three ways. By default the icon sits on the right with the text pushed towards
// it; "scream" and "fuzz" mirror that, unless the name also has "expanded"; "vertical" puts the
// icon above centred text. The caption is the part after the last underscore, so "add_scream"
// shows SCREAM.
void BaseLookAndFeel::drawEffectButton (Graphics& g, juce::ToggleButton& button)
{
    const auto& p = *palette;
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto d = 0.6f * h, e = 0.2f * h, F = 0.7f * h, gap = 0.15f * h, margin = 0.27f * h;
    // What is left for the text after the icon, its outer margin and a text margin on both sides.
    // With w = 200 and h = 40 it is 145.2: the text covers 8 to 153.2 with the icon at 161.2, or
    // 46.8 to 192 when mirrored with the icon at 10.8.
    const auto L = w - F - margin - 2.0f * e;
    const auto on = button.getToggleState();

    auto justification = name.contains ("scream") || name.contains ("fuzz") ? Justification::left : Justification::right;
    float textX = e, iconX = w - margin - F;

    if (name.contains ("expanded"))
        justification = Justification::right;
    else if (justification == Justification::left)
    {
        textX = margin + F + e;
        iconX = margin;
    }

    g.setColour (on ? p.primaryText : withAlphaByte (p.baseColours[10], 0xB2));
    const auto text = afterLastUnderscore (name).toUpperCase();
    Rectangle<float> iconArea;

    if (! name.contains ("vertical"))
    {
        g.setFont (fontOf (fontSet->regularTypeface, d));
        g.drawText (text, Rectangle<float> (textX, e, L, d), justification, true);
        iconArea = { iconX, gap, F, F };
    }
    else
    {
        g.setFont (fontOf (fontSet->regularTypeface, 0.4f * h));
        g.drawText (text, Rectangle<float> (0.0f, 0.55f * h, w, 0.4f * h), Justification::centred, true);
        iconArea = { (w - 0.4f * h) / 2.0f, 0.05f * h, 0.4f * h, 0.4f * h };
    }

    g.setColour (on ? p.accent3 : p.mutedKnob);
    drawEffectIcon (g, name, iconArea);
}

void BaseLookAndFeel::drawImpulseResponseButton (Graphics& g, juce::ToggleButton& button)
{
    const auto& p = *palette;
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    g.setColour (! button.isEnabled() ? withAlphaByte (p.labelText, 0x80) : (button.getToggleState() ? p.accent1 : p.primaryText));
    g.setFont (fontOf (fontSet->lightTypeface, 0.5f * h));
    // The cut at the first dot removes a file extension together with what follows; the second cut
    // handles names without one. "Room.wav_ir_button" and "Room_ir_button" both show "Room". A dot
    // inside the name itself also ends the caption there.
    g.drawText (upTo (upTo (button.getName(), "."), "_ir_button"),
                Rectangle<float> (0.05f * h, 0.05f * h, w - 0.1f * h, h - 0.1f * h), Justification::centred, true);
}

// The name carries both caption and options: text up to the first underscore is shown,
// "_secondary_color" switches to the second accent family while on, and "_spc_" splits the caption
// into two lines. The disabled colour is assigned last, so it overrides the on state.
void BaseLookAndFeel::drawCaptionToggle (Graphics& g, juce::ToggleButton& button)
{
    const auto& p = *palette;
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    Colour colour = p.labelText;
    if (button.getToggleState())
    {
        if (name.contains ("_secondary_color"))
            colour = isDarkTheme ? p.accent2 : p.accent4;
        else
            colour = isDarkTheme ? p.accent1 : p.accent3;
    }
    if (! button.isEnabled())
        colour = p.disabledText;

    g.setColour (colour);

    if (! name.contains ("_spc_"))
    {
        g.setFont (fontOf (fontSet->regularTypeface, 0.5f * h));
        g.drawText (upTo (name, "_"), Rectangle<float> (0.1f * h, 0.1f * h, w - 0.2f * h, h - 0.2f * h), Justification::centred, true);
        return;
    }

    const auto split = name.indexOf ("_spc_");
    const auto first = name.substring (0, split);
    // The 5 is the length of "_spc_". For "LOW_spc_CUT_secondary_color" the split is at 3, the
    // first line is "LOW", and the rest from position 8 is cut at its next underscore to "CUT".
    const auto second = upTo (name.substring (split + 5), "_");
    const auto band = 0.3f * h;

    g.setFont (fontOf (fontSet->regularTypeface, band));
    // The lines are centred at 28 and 72 percent of the height. At a height of 50 each is 15 tall,
    // covering 6.5 to 21.5 and 28.5 to 43.5, so they do not touch.
    g.drawText (first, Rectangle<float> (0.1f * h, 0.28f * h - band / 2.0f, w - 0.2f * h, band), Justification::centred, true);
    g.drawText (second, Rectangle<float> (0.1f * h, 0.72f * h - band / 2.0f, w - 0.2f * h, band), Justification::centred, true);
}

// Picks the drawing from the name, first match wins: a name starting with "add" that also contains
// "fx" gets the light dot, not the effect button. Names that match nothing are drawn as a caption.
// Any new kind of toggle needs its test placed ahead of a broader one that would catch its name.
void BaseLookAndFeel::drawToggleButton (Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto& p = *palette;
    const auto name = button.getName();
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();

    // These toggles go without the common shade, which is painted before the drawing so that it
    // lies beneath it. The light dot and the selector dot answer a hover in their own way.
    const bool unshaded = name.startsWith ("preamp") || name.contains ("fx") || name.contains ("T O N E")
                       || name.contains ("_ios_toolbar");
    if (! unshaded)
        drawShade (g, button, p.baseColours[23], highlighted, down);

    if (name.contains ("standby"))
        drawPowerSymbol (g, button, highlighted, down);
    else if (name == "theme")
        drawIcon (g, button.getToggleState() ? moonIcon.get() : sunIcon.get(), { 0.25f * h, 0.25f * h, w - 0.5f * h, h - 0.5f * h });
    else if (name.contains ("T O N E") || name.contains ("fx"))
        drawLightDot (g, button, highlighted);
    else if (name.startsWith ("preamp"))
        drawSelectorDot (g, button, highlighted);
    else if (name.startsWith ("add"))
        drawEffectButton (g, button);
    else if (name.contains ("_ir_button"))
        drawImpulseResponseButton (g, button);
    else
        drawCaptionToggle (g, button);
}

//==============================================================================
// Text editors, combo boxes and popup menus.

void BaseLookAndFeel::fillTextEditorBackground (Graphics& g, int width, int height, juce::TextEditor&)
{
    // Half the height as corner radius turns a single-line editor into a capsule with fully round
    // ends.
    g.setColour (palette->surface);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 0.5f * (float) height);
}

// Left empty so that JUCE does not draw its rectangular outline around the rounded background.
void BaseLookAndFeel::drawTextEditorOutline (Graphics&, int, int, juce::TextEditor&)
{
}

// Paints background, arrow and selected text in one pass, using the size and not the button area
// JUCE passes in. The shade goes down first and a second layer strengthens it for a hover or an
// open list; a disabled box gets disabledFill on top instead.
void BaseLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto& p = *palette;
    const auto w = (float) width, h = (float) height;
    const auto shade = p.baseColours[23];

    g.setColour (withAlphaByte (shade, 0x33));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * h);

    if (! box.isEnabled())
    {
        g.setColour (p.disabledFill);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * h);
    }
    else if (box.isMouseOver (true) || box.isPopupActive())
    {
        g.setColour (withAlphaByte (shade, 0x1A));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * h);
    }

    // The arrow's size and its gap to the right edge follow from the height: at 40 it is 8.8 tall
    // and 14.96 wide with a gap of about 12. The same gap separates it from the text, whose area
    // ends at x - M, so long text is shortened before it reaches the arrow. The arrow points up
    // while the list is open.
    const auto s = 0.22f * h, top = (h - s) / 2.0f, W = 1.7f * s, M = 0.8f * W, x = w - W - M;
    juce::Path arrow;
    if (box.isPopupActive())
    {
        arrow.startNewSubPath (x, top + s);
        arrow.lineTo (x + W / 2.0f, top);
        arrow.lineTo (x + W, top + s);
    }
    else
    {
        arrow.startNewSubPath (x, top);
        arrow.lineTo (x + W / 2.0f, top + s);
        arrow.lineTo (x + W, top);
    }

    const auto colour = box.isEnabled() ? p.primaryText : p.mutedControl;
    g.setColour (colour);
    g.strokePath (arrow, roundStroke (1.5f));

    g.setFont (fontOf (fontSet->lightTypeface, 0.6f * h));
    g.drawText (box.getText(), Rectangle<float> (0.0f, 0.0f, x - M, h), Justification::centred, true);
}

void BaseLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label keeps JUCE's place (the text shown when nothing is selected is drawn there)
    // but is never shown: drawComboBox draws the text.
    LookAndFeel_V4::positionComboBoxText (box, label);
    label.setVisible (false);
}

// Each row paints its own background in raisedSurface, highlighted or not, so the highlight shows
// only in the text colour. A tick outranks the highlight. A separator ends after the background
// and appears as an empty row.
void BaseLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator, bool, bool isHighlighted,
                                         bool isTicked, bool, const String& text, const String&, const juce::Drawable*,
                                         const Colour*)
{
    const auto& p = *palette;
    g.setColour (p.raisedSurface);
    g.fillRect (area);

    if (isSeparator)
        return;

    const auto colour = isTicked ? p.accent3 : (isHighlighted ? p.accent1 : p.primaryText);
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();
    const auto inset = (int) (0.05f * h);
    const auto textArea = area.reduced (inset);

    auto shown = text;
    g.setColour (colour);

    // The word "category" in the text marks a row that gets an arrow on the right. It is a marker
    // and not meant to be read: "Rooms_category" is shown as "Rooms", cut at the first underscore.
    if (text.contains ("category"))
    {
        shown = upTo (text, "_");
        const auto a = 0.25f * h, b = 0.6f * a, x = (float) area.getX() + w - b - 0.8f * b, y = (float) area.getY() + (h - a) / 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath (x, y);
        chevron.lineTo (x + b, y + a / 2.0f);
        chevron.lineTo (x, y + a);
        g.strokePath (chevron, roundStroke (1.5f));
    }

    g.setFont (fontOf (fontSet->lightTypeface, 0.7f * h));
    g.drawText (shown, textArea.toFloat(), Justification::centred, true);
}

// drawPopupMenuItem derives its font from the row height, so this fixed size does not change the
// text it draws; it answers code that asks for the menu font.
juce::Font BaseLookAndFeel::getPopupMenuFont()
{
    return fontOf (fontSet->lightTypeface, 16.0f);
}

//==============================================================================
// Linear sliders.

void BaseLookAndFeel::drawPercentageBlock (Graphics& g, juce::Slider& slider, float k, bool trackHovered)
{
    const auto& p = *palette;
    const auto name = slider.getName();
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const auto v = (float) slider.getValue();
    const auto enabled = slider.isEnabled();

    g.setColour (trackHovered ? p.trackHover : p.track);
    g.fillRoundedRectangle (4.0f, 4.0f, W - 8.0f, H - 8.0f, 0.1f * W);

    const bool fx = name.contains ("fx");
    const auto c1 = fx ? p.accent2 : p.accent1, c2 = fx ? p.accent4 : p.accent3, c3 = fx ? p.accent6 : p.accent5;
    const auto ty = (H - 0.33f * W) / 2.0f;

    const auto drawTexts = [&] (Colour colour)
    {
        g.setColour (colour);
        g.setFont (fontOf (fontSet->lightTypeface, 0.3f * W));
        g.drawText (valueText::integer (v), Rectangle<float> (0.07f * W, ty, 0.63f * W, 0.33f * W), Justification::centredRight, true);
        g.setFont (fontOf (fontSet->regularTypeface, 0.15f * W));
        g.drawText ("%", Rectangle<float> (0.71f * W, ty, 0.25f * W, 0.165f * W), Justification::centredLeft, true);
    };

    drawTexts (withAlphaOf (isDarkTheme ? c1 : c2, enabled ? k : 0.4f));

    const auto B = (H - 8.0f) / 2.0f;
    // Expects values from 0 to 100. The block is half the usable height, and its top moves over
    // the other half: at H = 208 a value of 100 puts it at 4, 25 at 79 and 0 at 104, where the
    // block ends on the lower margin.
    const auto top = 4.0f + (100.0f - v) / 100.0f * B;
    juce::Path block;
    block.addRoundedRectangle (4.0f, top, W - 8.0f, B, 0.1f * W);

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (block);
    // The gradient is tied to the slider's bounds and not to the block, so the colours stay in
    // place and the moving block uncovers different parts of them.
    juce::ColourGradient gradient (withAlphaOf (c1, k), 4.0f, 4.0f, withAlphaOf (c3, k), W, 0.9f * H, false);
    gradient.addColour (0.5, withAlphaOf (c2, k));
    g.setGradientFill (gradient);
    g.fillPath (block);
    drawTexts (enabled ? p.baseColours[6] : p.baseColours[10]);
}

// Draws a growing bar with its value, again painting the texts a second time inside the bar.
// drawLinearSlider sends "gate" and "limiter" here by exact name, so a "preamp" slider arrives
// only if its name also contains "amount".
void BaseLookAndFeel::drawLevelBar (Graphics& g, juce::Slider& slider, float k, bool trackHovered)
{
    const auto& p = *palette;
    const auto name = slider.getName();
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const auto v = (float) slider.getValue();
    const auto lo = (float) slider.getMinimum(), hi = (float) slider.getMaximum();
    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto enabled = slider.isEnabled();
    const bool preamp = name.contains ("preamp"), amount = name.contains ("amount");

    g.setColour (trackHovered ? p.trackHover : p.track);
    g.fillRoundedRectangle (4.0f, 4.0f, W - 8.0f, H - 8.0f, 0.1f * W);

    const auto vmax = juce::jmax (lo, hi);
    // By default the bar hangs from the top and shows the distance below the maximum: with a range
    // of -60 to 0, a value of -15 fills a quarter of the height. The comparison guards against
    // dividing by zero on an empty range.
    float L = vmax != lo ? std::abs ((v - vmax) / (vmax - lo)) * (H - 8.0f) : 0.0f;
    float barStart = 4.0f;
    if (preamp)
    {
        // Preamp values are taken to run from 0 to 10, and the bar rises from the bottom. At H =
        // 208 a value of 2.5 gives a length of 50 that starts at 154 and ends at the lower margin,
        // 204.
        L = v / 10.0f * (H - 8.0f);
        barStart = H - L - 4.0f;
    }

    const String unit = preamp ? String() : String ("dB");
    const auto U = amount ? 0.0f : (float) (int) (0.2f * W);
    // The text travels with the moving end of the bar but stops at 60 percent of the height. With
    // H = 200 a hanging bar puts it at 30 when empty and at 120 once the bar is 90 or longer.
    const auto ty = preamp ? juce::jmin (0.6f * H, 0.9f * H - L + 4.0f) : juce::jmin (0.6f * H, 0.15f * H + L);

    const bool first = name == "gate" || preamp;
    const auto c1 = first ? p.accent1 : p.accent2, c2 = first ? p.accent3 : p.accent4, c3 = first ? p.accent5 : p.accent6;

    const auto whole = [] (float a, float b, float c, float d) { return Rectangle<float> ((float) (int) a, (float) (int) b, (float) (int) c, (float) (int) d); };
    const auto valueArea = whole (0.13f * W, ty, 0.7f * W - U, 0.33f * W);
    const auto unitArea = whole (0.68f * W, ty, U, 0.165f * W);

    const auto drawTexts = [&] (Colour colour)
    {
        g.setColour (colour);
        g.setFont (fontOf (fontSet->lightTypeface, 0.3f * W));
        g.drawText (valueText::integer (v), valueArea, preamp ? Justification::centred : Justification::centredRight, true);
        g.setFont (fontOf (fontSet->regularTypeface, 0.15f * W));
        g.drawText (unit, unitArea, Justification::centredLeft, true);
    };

    drawTexts (withAlphaOf (isDarkTheme ? c1 : c2, enabled ? k : 0.4f));

    // Fades the bar out over one fifth of the travel: near the minimum for amounts, near the
    // maximum for gate and limiter. A gate at proportion 0.9 gets half strength and reaches full
    // strength at 0.8 and below.
    auto a = amount ? juce::jmin (1.0f, 5.0f * proportion) : juce::jmin (1.0f, 5.0f * (1.0f - proportion));
    a *= k;

    juce::ColourGradient gradient (withAlphaOf (c1, a), 4.0f, 4.0f, withAlphaOf (c3, a), W - 8.0f, H - 8.0f, false);
    gradient.addColour (0.5, withAlphaOf (c2, a));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (4.0f, barStart, W - 8.0f, L, 0.1f * W);

    // The clip confines the second pass of the texts to the bar, and the saved state restores the
    // old clip on leaving. The save must come before the clip is reduced, or the veil
    // drawLinearSlider paints afterwards would be clipped too.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (Rectangle<float> (4.0f, barStart, W - 8.0f, L).toNearestInt());
    drawTexts (enabled ? p.baseColours[6] : p.baseColours[10]);
}

// Draws a thick line for the track and a coloured one from the value to the far end: the right end
// when horizontal, the lower end when vertical. The 8 pixel insets leave room for the round ends.
void BaseLookAndFeel::drawLineSlider (Graphics& g, juce::Slider& slider, bool vertical, float k, bool trackHovered)
{
    const auto& p = *palette;
    const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
    const auto v = (float) slider.getValue();
    const auto lo = (float) slider.getMinimum(), hi = (float) slider.getMaximum();
    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto trackColour = trackHovered ? p.trackHover : p.track;

    if (! vertical)
    {
        const auto y0 = H / 2.0f + 4.0f;
        g.setColour (trackColour);
        strokeLine (g, 8.0f, y0, W - 8.0f, y0, 0.3f * H);

        const auto m0 = juce::jmin (std::abs (lo), std::abs (hi)), m1 = juce::jmax (std::abs (lo), std::abs (hi));
        // Compares magnitudes, so the sign of the range does not matter. With a range of 0 to 100
        // and W = 216, a value of 25 starts the coloured part at 58 and runs it to 208. A range
        // whose ends have equal magnitude gives 0 instead of a division by zero.
        const auto share = m1 > m0 ? (std::abs (v) - m0) / (m1 - m0) : 0.0f;
        const auto alpha = juce::jmin (1.0f, 5.0f * (1.0f - proportion)) * k;
        g.setGradientFill (juce::ColourGradient (withAlphaOf (p.accent5, alpha), 4.0f, y0, withAlphaOf (p.accent1, alpha), W - 16.0f, y0, false));
        strokeLine (g, 8.0f + (W - 16.0f) * share, y0, W - 8.0f, y0, 0.3f * H);
        return;
    }

    const auto x0 = W / 2.0f;
    g.setColour (trackColour);
    strokeLine (g, x0, 8.0f, x0, H - 8.0f, 0.3f * W);

    // The constant 6 is the value drawn at the top of this slider's travel.
    const auto span = juce::jmax (lo, hi) - lo;
    // With a range of -54 to 6, a value of -24 gives 30 / 60, so the line starts halfway down. The
    // fill matches the full travel when the slider's maximum is 6; an empty range gives 0.
    const auto share = span != 0.0f ? (6.0f - v) / span : 0.0f;
    const auto alpha = juce::jmin (1.0f, 5.0f * proportion) * k;
    g.setGradientFill (juce::ColourGradient (withAlphaOf (p.accent2, alpha), x0, 4.0f, withAlphaOf (p.accent6, alpha), x0, H - 16.0f, false));
    strokeLine (g, x0, 8.0f + (H - 16.0f) * share, x0, H - 8.0f, 0.3f * W);
}

// The name decides before the style does, and "mix" is tested first. The positions JUCE computes
// are ignored; the helpers work from the slider's value and size, so a slider's name and range
// must fit the helper it reaches. A style other than the two linear ones draws nothing unless its
// name matches.
void BaseLookAndFeel::drawLinearSlider (Graphics& g, int, int, int, int, float, float, float,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto name = slider.getName();
    const auto enabled = slider.isEnabled();
    const auto mouse = mouseStateOf (slider);
    const auto k = ! enabled ? 0.85f : (mouse.down ? 1.0f : (mouse.over ? 0.9f : 0.85f));
    const auto trackHovered = enabled && (mouse.over || mouse.down);

    if (name.contains ("mix"))
        drawPercentageBlock (g, slider, k, trackHovered);
    else if (name.contains ("amount") || name == "limiter" || name == "gate")
        drawLevelBar (g, slider, k, trackHovered);
    else if (style == juce::Slider::LinearHorizontal)
        drawLineSlider (g, slider, false, k, trackHovered);
    else if (style == juce::Slider::LinearVertical)
        drawLineSlider (g, slider, true, k, trackHovered);

    // The veil has to come last, since it dims the finished drawing by laying the surface colour
    // over it at 40 percent.
    if (! enabled)
    {
        const auto W = (float) slider.getWidth(), H = (float) slider.getHeight();
        g.setColour (withAlphaByte (palette->surface, 0x66));
        g.fillRoundedRectangle (4.0f, 4.0f, W - 8.0f, H - 8.0f, 0.1f * W);
    }
}

//==============================================================================
// Knobs.

struct BaseLookAndFeel::Knob
{
    // The area JUCE gives the knob, in pixels. Filled in by drawRotarySlider for a single paint
    // and passed on by reference.
    float x, y, W, H;
    // The arc's stroke thickness, the inset of the arc from the area's edge, the arc's radius, and
    // the centre.
    float t, g, R, cx, cy;
    // s and e are the slider's own end angles; a0 and a1 are those moved inwards by 0.25 radians
    // for the drawn arc. av is the value's angle between a0 and a1, and p the value's position
    // from 0 to 1.
    float s, e, a0, a1, av, p;
    float k;
    bool enabled;
    MouseState mouse;
    String name;
};

namespace
{
// One full turn, cut to two decimals. JUCE's rotary angles run clockwise from the top, so a knob
// whose range spans the top passes it near this angle; subtracting it makes the top zero, with
// negative angles to the left.
constexpr float fullTurn = 6.28f;

// The end angle may be smaller than the start, and the arc then runs anticlockwise. The bipolar
// knobs rely on this for values left of the top.
void strokeArc (Graphics& g, float cx, float cy, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, roundStroke (width));
}
}

// Draws the octagon several times, one inside the other, each copy with its own turn, colour and
// strength, and then the text. The angle comes from the slider's untrimmed end angles. m
// strengthens the layers when the mouse is over the knob and more so while it is dragged.
void BaseLookAndFeel::drawOctagonSwirl (Graphics& g, const Knob& knob, juce::Slider& slider, const String& key)
{
    const auto& p = *palette;
    const auto theta = knob.s + knob.p * (knob.e - knob.s);
    const auto m = knob.mouse.dragging ? 2.0f : (knob.mouse.over ? 1.5f : 0.9f);

    const auto layer = [&] (int index, float angle, float weight, float inset)
    {
        auto& drawable = octagonLayers[(size_t) (index - 1)];
        if (drawable == nullptr)
            return;

        Colour colour;
        switch (index)
        {
            case 1:  colour = isDarkTheme ? p.accent4 : p.accent2; break;
            case 2:  colour = p.accent3; break;
            case 3:  colour = isDarkTheme ? p.accent2 : p.accent4; break;
            default: colour = isDarkTheme ? p.accent1 : p.accent5; break;
        }

        // The strength grows with the angle and the weight and is capped at 1: an angle of 4 with
        // weight 0 gives 60 / 255, about 0.24, and with weight 2 gives 84 / 255, about 0.33. The
        // colour is set on each draw because the drawing is shared by all knobs using this
        // look-and-feel.
        recolourStrokes (*drawable, withAlphaOf (colour, juce::jmin (1.0f, (3.0f * weight + 15.0f) * angle / 255.0f)));

        const auto bounds = drawable->getDrawableBounds();
        // Layers follow the knob at different rates: layer 1 turns by 0.3 of the angle and layer 4
        // by 0.9, so they drift apart as it moves. The constant part, in radians, gives each its
        // own starting turn. setTransform replaces the previous rotation, so nothing accumulates
        // between paints.
        drawable->setTransform (juce::AffineTransform::rotation ((0.2f * (float) index + 0.1f) * angle + 15.0f * (float) index + 5.0f,
                                                                 bounds.getCentreX(), bounds.getCentreY()));
        drawIcon (g, drawable.get(), { knob.x + inset, knob.y + inset, knob.W - 2.0f * inset, knob.H - 2.0f * inset });
    };

    const auto v = slider.getValue();
    const auto W = knob.W, H = knob.H;
    const juce::Point<float> centre (knob.x + W / 2.0f, knob.y + H / 2.0f);

    if (key == "drive")
    {
        layer (1, theta, 0.0f, 2.0f);
        layer (2, theta, m, 4.0f);
        layer (3, theta, 2.0f * m, 6.0f);
        layer (4, theta, 3.0f * m, 8.0f);

        g.setColour (p.primaryText);
        g.setFont (fontOf (fontSet->mediumTypeface, 0.24f * H));
        g.drawText (knobText (knob.name, v, false).value, Rectangle<float> (0.396f * H, 0.264f * H).withCentre (centre),
                    Justification::centred, true);
    }
    else if (key == "octaver")
    {
        // Multiplying the angle makes these layers turn faster and also raises their strength,
        // since both are computed from it. The small weights partly offset that. No text is drawn
        // for this style.
        layer (1, 1.1f * theta, 0.0f, 2.0f);
        layer (2, 1.3f * theta, 0.2f * m, 4.0f);
        layer (3, 1.5f * theta, 0.4f * m, 6.0f);
        layer (4, 1.7f * theta, 0.7f * m, 8.0f);
        // Fades the whole slider component with its value: 10 gives 0.5 and 20 or more gives full
        // strength. The floor of 0.05 keeps the knob faintly visible at zero.
        slider.setAlpha (juce::jlimit (0.05f, 1.0f, (float) v * 0.05f));
    }
    else
    {
        layer (1, theta, m, 0.0f);
        layer (2, theta, 2.0f * m, 1.0f);
        layer (3, theta, 3.0f * m, 2.0f);

        const auto area = Rectangle<float> (0.6336f * H, 0.352f * H).withCentre (centre);
        // knobText returns the control's caption at rest and its value during a drag, so the same
        // flag must steer both the text and the font chosen below.
        const auto text = knobText (knob.name, v, knob.mouse.dragging).value;
        if (! knob.mouse.dragging)
        {
            g.setColour (p.labelText);
            g.setFont (fontOf (fontSet->displayTypeface, 0.32f * H));
            g.drawText (text, area.translated (0.5f, 1.0f), Justification::centred, true);
        }
        else
        {
            g.setColour (p.primaryText);
            g.setFont (fontOf (fontSet->regularTypeface, 0.32f * H));
            g.drawText (text, area, Justification::centred, true);
        }
    }
}

// Reduces a knob's name to the key that knobText, drawKnobValueText and drawRotarySlider branch
// on. The list's order is the precedence: a name with both "minimal" and "gain" is minimal, and
// "freq_q" is "eq_q" because that text occurs inside it. Matching ignores case here, while the
// option words tested on the name elsewhere do not. No match gives an empty key, the default
// style.
juce::String BaseLookAndFeel::knobStyleKey (const String& name)
{
    static const char* const keys[] = { "minimal", "eq_q", "drive", "octaver", "tonestack", "notes", "freq", "no_unit",
                                        "lfo", "add", "gain", "slope", "tone_match_amount", "adsr" };
    const auto lower = name.toLowerCase();

    for (const auto* key : keys)
        if (lower.contains (key))
            return key;

    return {};
}

// Turns a value into text and unit without drawing, so it is the place to change a format. Keys
// without a branch of their own, "gain" and the empty key, fall through to whole decibels. An
// empty result means the knob shows no text.
BaseLookAndFeel::KnobText BaseLookAndFeel::knobText (const String& name, double v, bool dragging)
{
    const auto key = knobStyleKey (name);

    if (key == "minimal")
        return { name.contains ("eq") ? valueText::oneDecimal (v) : valueText::integer (v), {} };
    if (key == "eq_q" || key == "no_unit")
        return { valueText::oneDecimal (v), {} };
    if (key == "drive")
        return { valueText::oneDecimal (v), {} };
    if (key == "octaver")
        return {};
    if (key == "tonestack")
        return { dragging ? valueText::oneDecimal (v) : afterLastUnderscore (name).toUpperCase(), {} };
    if (key == "notes")
        return { valueText::noteLength (v, name.contains ("bars")), {} };
    // Up to 999 the value is shown in whole hertz, above that in kilohertz with one decimal that
    // is cut, not rounded: 1250 becomes "1.2" with "kHz". drawKnobValueText chooses its layout by
    // comparing this unit text, so both must change together.
    if (key == "freq")
        return v <= 999.0 ? KnobText { valueText::integer (v), "Hz" } : KnobText { valueText::oneDecimal (v / 1000.0), "kHz" };
    if (key == "lfo")
        return { name.contains ("_superlong") ? valueText::twoDecimals (v)
                 : name.contains ("_long")    ? valueText::oneDecimal (v)
                                              : valueText::integer (v),
                 "Hz" };
    if (key == "add" || key == "tone_match_amount")
        return { valueText::integer (v), {} };
    if (key == "slope")
        return { valueText::integer (v), "dB/o" };
    if (key == "adsr")
    {
        if (name.contains ("nolabel"))
            return {};
        // Times are in milliseconds and switch to seconds above 999: 2350 becomes "2.3" with "s".
        return v > 999.0 ? KnobText { valueText::oneDecimal (v / 1000.0), "s" } : KnobText { valueText::integer (v), "ms" };
    }

    return { valueText::integer (v), "dB" };
}

// Places the text in the middle of an arc knob; the swirl styles draw their own. Each key has its
// proportions, with heights relative to the knob's height and widths to its width. Keys without a
// branch, "gain" among them, use the last layout.
void BaseLookAndFeel::drawKnobValueText (Graphics& g, const Knob& knob, juce::Slider& slider, const String& key)
{
    const auto& p = *palette;
    const auto W = knob.W, H = knob.H, cx = knob.cx, cy = knob.cy;
    const auto text = knobText (knob.name, slider.getValue(), knob.mouse.dragging);

    g.setColour (knob.enabled ? p.foreground : p.mutedKnob);

    const auto centred = [&] (float f, float w)
    {
        g.setFont (fontOf (fontSet->lightTypeface, f * H));
        g.drawText (text.value, Rectangle<float> (w * W, f * H).withCentre ({ cx, cy }), Justification::centred, true);
    };

    // f is the text height, w the width of the value's box, o the share of that box left of the
    // centre and u the width of the unit's box. On a 100 by 100 knob the "lfo" numbers put the
    // value from 21.45 left of the centre to 11.55 right of it, and the unit follows directly. The
    // unit is smaller and aligned to the top of the value.
    const auto valueAndUnit = [&] (float f, float w, float o, float u, Justification j)
    {
        const auto left = cx - o * w * W, top = cy - f * H / 2.0f;
        g.setFont (fontOf (fontSet->lightTypeface, f * H));
        g.drawText (text.value, Rectangle<float> (left, top, w * W, f * H), Justification::centred, true);

        const auto unitHeight = (key == "freq" ? 0.65f : 0.55f) * f * H;
        g.setFont (fontOf (fontSet->regularTypeface, unitHeight));
        g.drawText (text.unit, Rectangle<float> (left + w * W, top, u * W, unitHeight), j, true);
    };

    if (key == "minimal")
        centred (0.23f, 0.55f);
    else if (key == "eq_q" || key == "no_unit" || key == "add" || key == "tone_match_amount")
        centred (0.23f, 0.37f);
    else if (key == "notes")
        centred (0.2f, 0.4f);
    else if (key == "freq")
    {
        if (text.unit == "Hz")
            valueAndUnit (0.23f, 0.38f, 0.65f, 0.18f, Justification::left);
        else
            valueAndUnit (0.21f, 0.35f, 0.8f, 0.22f, Justification::left);
    }
    else if (key == "lfo")
        valueAndUnit (0.2f, 0.33f, 0.65f, 0.15f, Justification::left);
    else if (key == "slope")
    {
        g.setFont (fontOf (fontSet->lightTypeface, 0.18f * H));
        g.drawText (text.value, Rectangle<float> (cx - 0.16f * W, cy - 0.09f * H, 0.2f * W, 0.18f * H), Justification::centred, true);
        g.setFont (fontOf (fontSet->regularTypeface, 0.121f * H));
        g.drawText (text.unit, Rectangle<float> (cx + 0.04f * W, cy - 0.09f * H, 0.24f * W, 0.121f * H), Justification::left, true);
    }
    else if (key == "adsr")
    {
        if (text.value.isNotEmpty())
            valueAndUnit (0.2f, 0.31f, 0.65f, 0.17f, Justification::centred);
    }
    else
        valueAndUnit (0.2f, 0.33f, 0.65f, 0.15f, Justification::left);
}

// Fills the knob record, draws the track, then either the swirl or the value arc with its text,
// and lastly the disabled veil. The record must be complete before any helper runs, as they read
// the geometry from it and do not recompute it.
void BaseLookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height, float position,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& p = *palette;
    Knob knob;
    knob.x = (float) x;
    knob.y = (float) y;
    knob.W = (float) width;
    knob.H = (float) height;
    knob.t = 0.025f * knob.H;
    knob.g = 0.125f * knob.H;
    knob.R = juce::jmin (knob.W, knob.H) / 2.0f - knob.g;
    knob.cx = knob.x + knob.W / 2.0f;
    knob.cy = knob.y + knob.H / 2.0f;
    knob.s = startAngle;
    knob.e = endAngle;
    knob.a0 = startAngle + 0.25f;
    knob.a1 = endAngle - 0.25f;
    knob.p = position;
    // The value's angle on the trimmed arc. With end angles 3.75 and 8.75 the arc runs from 4 to
    // 8.5, and position 0.5 gives 6.25, just about the top.
    knob.av = knob.a0 + position * (knob.a1 - knob.a0);
    knob.enabled = slider.isEnabled();
    knob.mouse = mouseStateOf (slider);
    knob.k = knob.mouse.down ? 1.0f : (knob.mouse.over ? 0.9f : 0.85f);
    knob.name = slider.getName();

    const auto& name = knob.name;
    const auto lower = name.toLowerCase();

    const auto key = knobStyleKey (name);

    const bool swirl = key == "drive" || key == "octaver" || key == "tonestack";
    const auto trackHovered = knob.enabled && (knob.mouse.over || knob.mouse.down);

    // This looks at the whole name and not at the key, so a name containing one of the three words
    // gets no track even when an earlier key has claimed it.
    if (! (lower.contains ("drive") || lower.contains ("octaver") || lower.contains ("tonestack")))
    {
        g.setColour (trackHovered ? p.trackHover : p.track);
        strokeArc (g, knob.cx, knob.cy, knob.R, knob.a0, knob.a1, knob.t);
    }

    if (swirl)
    {
        drawOctagonSwirl (g, knob, slider, key);
    }
    else
    {
        // The value arc: its shape, colours and alpha by style.
        enum class Arc { plain, bipolar, pointer, bipolarWithPointer };
        auto arc = Arc::plain;
        float half = 0.125f;
        Colour g1 = p.accent1, g2 = p.accent5;
        float alpha = knob.k;
        const auto av = knob.av, a0 = knob.a0;

        if (key == "minimal")
        {
            arc = Arc::bipolar;
            if (name.contains ("_secondary_color"))
                std::tie (g1, g2) = std::make_pair (p.accent2, p.accent6);
            // Fades the arc out around the top, where a bipolar knob is neutral: a quarter radian
            // to either side gives half strength, half a radian or more gives full strength. The
            // gain style and the equaliser form of the add style use the same rule.
            alpha = juce::jmin (1.0f, 2.0f * std::abs (av - fullTurn)) * knob.k;
        }
        else if (key == "eq_q" || key == "freq")
        {
            arc = Arc::pointer;
            g2 = p.accent4;
        }
        else if (key == "notes")
        {
            arc = Arc::pointer;
            half = knob.mouse.down && knob.enabled ? 0.2f : 0.1f;
            std::tie (g1, g2) = std::make_pair (p.accent2, p.accent6);
        }
        else if (key == "no_unit")
        {
            std::tie (g1, g2) = std::make_pair (p.accent2, p.accent6);
        }
        else if (key == "lfo")
        {
            std::tie (g1, g2) = std::make_pair (p.accent2, p.accent6);
            // Here the fade is measured from the fixed angle 4.0, with full strength one radian
            // away from it.
            alpha = juce::jmin (1.0f, std::abs (av - 4.0f)) * knob.k;
        }
        else if (key == "add")
        {
            if (name.contains ("eq"))
            {
                arc = Arc::bipolar;
                alpha = juce::jmin (1.0f, 2.0f * std::abs (av - fullTurn)) * knob.k;
            }
            else
            {
                alpha = juce::jmin (1.0f, 2.0f * std::abs (av - a0)) * knob.k;
            }
        }
        else if (key == "gain")
        {
            arc = Arc::bipolar;
            alpha = juce::jmin (1.0f, 2.0f * std::abs (av - fullTurn)) * knob.k;
        }
        else if (key == "slope")
        {
            arc = Arc::pointer;
            half = 0.5f;
        }
        else if (key == "adsr")
        {
            if (name.contains ("release_out") || name.contains ("Time"))
                std::tie (g1, g2) = std::make_pair (p.accent2, p.accent6);
        }
        else if (key.isEmpty())
        {
            // The default style takes its gradient from the base colours, so it ignores both theme
            // and accent set. An equaliser name arrives here only when no key matched, such as
            // "eq1_q", where "eq" and "_q" are apart; it then gets both a bipolar arc and a
            // pointer.
            g1 = p.baseColours[38];
            g2 = p.baseColours[40];
            if (name.contains ("eq"))
                arc = name.contains ("_q") ? Arc::bipolarWithPointer : Arc::bipolar;
        }

        g.setGradientFill (juce::ColourGradient (withAlphaOf (g1, alpha), knob.x + knob.g, knob.y + knob.g,
                                                 withAlphaOf (g2, alpha), knob.x + knob.W - knob.g, knob.y + knob.H - knob.g, false));

        const auto pointer = [&] (float h)
        {
            // Squeezes the travel by h at both ends so that the pointer, which is 2h long, stays
            // on the track. With a track from 4 to 8.5 and h = 0.5, the lowest value draws 4 to 5
            // and the highest 7.5 to 8.5.
            const auto ap = (knob.a0 + h) + (av - knob.a0) / (knob.a1 - knob.a0) * ((knob.a1 - h) - (knob.a0 + h));
            strokeArc (g, knob.cx, knob.cy, knob.R, ap - h, ap + h, knob.t);
        };

        switch (arc)
        {
            case Arc::plain:              strokeArc (g, knob.cx, knob.cy, knob.R, knob.a0, av, knob.t); break;
            // Starts at the top and runs to the value: an angle of 7.28 draws one radian clockwise
            // and 5.28 one radian anticlockwise.
            case Arc::bipolar:            strokeArc (g, knob.cx, knob.cy, knob.R, 0.0f, av - fullTurn, knob.t); break;
            case Arc::pointer:            pointer (half); break;
            case Arc::bipolarWithPointer: strokeArc (g, knob.cx, knob.cy, knob.R, 0.0f, av - fullTurn, knob.t); pointer (0.125f); break;
        }

        drawKnobValueText (g, knob, slider, key);
    }

    // Drawn last so that the veil covers the value arc. It follows the arc only, which is why
    // drawKnobValueText mutes the text by itself.
    if (! knob.enabled)
    {
        g.setColour (withAlphaByte (p.surface, 0x66));
        strokeArc (g, knob.cx, knob.cy, knob.R, knob.a0, knob.a1, knob.t);
    }
}
}
