/*
 * Draws JUCE's standard controls with the shared palette and fonts. The constructor stores colours
 * for the parts JUCE paints itself, and the overrides paint the rest. Text buttons and toggles
 * both end in drawButtonFace, which draws the caption too. Fonts, corners and cuts are mostly
 * fractions of the control's height, so the look scales with the layout. Some variants hang on
 * strings: a button's name, a combo box's name or a menu item's text, so renaming one of these can
 * change how it is drawn.
 */
#include "framework/ui/NimbralStandaloneLookAndFeel.h"

#include "framework/ui/presets/PresetManagerComponent.h"

#include <cmath>

namespace nimbral::ui
{
namespace
{
    // Palette entries of this look that have no name of their own.
    constexpr int windowBackgroundEntry = 0;
    constexpr int listBackgroundEntry = 51;
    constexpr int scrollThumbEntry = 72;
    constexpr int mutedIdleEntry = 42, mutedOverEntry = 43, mutedDownEntry = 44;
    constexpr int meterBarEntry = 76, meterBackgroundEntry = 77;
    // Takes the place of the bar's palette colour once the level reaches 0 dB.
    const juce::Colour meterClipColour { 0xFFB22222 };

    // A horizontal bar from 0.3 h to 0.7 h with its top-right and bottom-left corners cut.
    juce::Path meterShape (float length, float h)
    {
        // With h = 20 the bar spans y 6 to 14. The right cut runs from (length - 4, 6) to (length,
        // 10), and the left one from (4, 14) to (0, 10).
        juce::Path p;
        p.startNewSubPath (0.0f, 0.3f * h);
        p.lineTo (length - 0.2f * h, 0.3f * h);
        p.lineTo (length, 0.5f * h);
        p.lineTo (length, 0.7f * h);
        p.lineTo (0.2f * h, 0.7f * h);
        p.lineTo (0.0f, 0.5f * h);
        p.closeSubPath();
        return p;
    }
}

NimbralStandaloneLookAndFeel::NimbralStandaloneLookAndFeel()
{
    // These colours are stored once, here, whereas the draw methods read the palette at each
    // paint.
    const auto& p = *palette;
    setColour (juce::ResizableWindow::backgroundColourId, p[windowBackgroundEntry]);
    setColour (juce::Label::textColourId, p.text);
    setColour (juce::ListBox::textColourId, p.text);
    setColour (juce::ListBox::backgroundColourId, p[listBackgroundEntry]);
    setColour (juce::ListBox::outlineColourId, p[listBackgroundEntry]);
    setColour (juce::ScrollBar::thumbColourId, p[scrollThumbEntry]);
    setColour (juce::ComboBox::textColourId, p.text);
    setColour (juce::PopupMenu::backgroundColourId, p.popupBackground);
}

NimbralStandaloneLookAndFeel::~NimbralStandaloneLookAndFeel() = default;

// Paints two layers, the plain fill and then a translucent overlay that carries the state, and
// puts the caption on top. The caption is the component's name in capitals, not its button text.
void NimbralStandaloneLookAndFeel::drawButtonFace (juce::Graphics& g, juce::Button& button, bool toggledOn,
                                                   bool isMouseOver, bool isDown)
{
    const auto& p = *palette;
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
    const auto corner = 0.2f * h;
    const auto active = button.isEnabled();

    g.setColour (active ? p.buttonFill : p.buttonFillDisabled);
    g.fillRoundedRectangle (area, corner);

    auto caption = button.getName();
    juce::Colour overlay;

    // The comparison is case-sensitive and sees the name before it is capitalised: a toggle named
    // "Mute" also reads MUTE but keeps the ordinary overlay and never turns to MUTED.
    if (caption == "MUTE" && toggledOn)
    {
        caption = "MUTED";
        overlay = p[isDown ? mutedDownEntry : (isMouseOver ? mutedOverEntry : mutedIdleEntry)];
    }
    else
    {
        // The alphas are 80, 40 and about 10 percent. A toggle that is on looks like a pressed
        // button, whether or not the mouse is over it.
        const auto alpha = (isDown || toggledOn) ? 0xCC : (isMouseOver ? 0x66 : 0x1A);
        overlay = p.popupMenuHighlight.withAlpha ((juce::uint8) alpha);
    }

    g.setColour (overlay);
    g.fillRoundedRectangle (area, corner);

    g.setColour (active ? p.text : p.dimText);
    // A button 30 high gets text 16.5 high and corners of radius 6.
    g.setFont (fonts->fontRegularK10.withHeight (0.55f * h));
    g.drawText (caption.toUpperCase(), area, juce::Justification::centred, true);
}

void NimbralStandaloneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                         const juce::Colour&, bool isMouseOver, bool isDown)
{
    // Passing false means a text button shows idle, hover and press only, even if its toggle state
    // is on.
    drawButtonFace (g, button, false, isMouseOver, isDown);
}

// JUCE calls this after drawButtonBackground, which has drawn the caption by then; drawing it here
// as well would paint it twice.
void NimbralStandaloneLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

void NimbralStandaloneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                     bool isMouseOver, bool isDown)
{
    drawButtonFace (g, button, button.getToggleState(), isMouseOver, isDown);
}

void NimbralStandaloneLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&,
                                                float x, float y, float w, float h,
                                                bool ticked, bool, bool isMouseOver, bool isDown)
{
    const auto& p = *palette;
    // The box is inset by a tenth of the height on each side: 20 x 20 leaves 16 x 16.
    const auto m = 0.1f * h;

    g.setColour (isDown ? p.buttonFillDown : (isMouseOver ? p.buttonFillOver : p.buttonFill));
    g.fillRoundedRectangle (x + m, y + m, w - 2.0f * m, h - 2.0f * m, 0.12f * h);

    if (ticked)
    {
        // In a 20 x 20 area at the origin the tick runs from (5.6, 10) down to (9, 13) and up to
        // (14.4, 7), with a stroke 1.4 thick.
        juce::Path tick;
        tick.startNewSubPath (x + 0.28f * h, y + 0.5f * h);
        tick.lineTo (x + 0.45f * w, y + 0.93f * h - 0.28f * h);
        tick.lineTo (x + w - 0.28f * h, y + 0.07f * h + 0.28f * h);

        g.setColour (p.text);
        g.strokePath (tick, juce::PathStrokeType (0.07f * h, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
}

void NimbralStandaloneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      bool isSeparator, bool isActive, bool isHighlighted,
                                                      bool isTicked, bool hasSubMenu, const juce::String& text,
                                                      const juce::String& shortcutKeyText,
                                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators carry no text to style, so JUCE draws them.
    if (isSeparator)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                                 hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    const auto& p = *palette;
    // A ticked item is drawn just like a highlighted one, so the current choice stays visible
    // while the mouse is elsewhere.
    const auto marked = isHighlighted || isTicked;
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    g.setColour (marked ? p.popupMenuHighlight : p.popupBackground);
    g.fillRect (area);

    const auto textColourToUse = marked ? p.text : p.text.withAlpha ((juce::uint8) 0xA6);
    const auto shown = PresetListComboBox::shownMenuText (text);

    // Tests the raw text, because the shown text may have lost the marker. The chevron depends on
    // this word and not on hasSubMenu.
    if (text.contains ("category"))
    {
        // For an item 20 high the chevron is 6 tall and 3.6 wide, starts 7 below the item's top,
        // and its tip stays 2.88 short of the right edge.
        const auto o = 0.3f * h;
        const auto t = 0.6f * o;
        const auto u = (float) area.getX() + w - t - 0.8f * t;
        const auto v = (float) area.getY() + (h - o) / 2.0f;

        juce::Path chevron;
        chevron.startNewSubPath (u, v);
        chevron.lineTo (u + t, v + o / 2.0f);
        chevron.lineTo (u, v + o);

        g.setColour (textColourToUse);
        g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
    }

    // A margin of 2 pixels on each side; jmax keeps the size from going negative in an item under
    // 4 pixels.
    const auto textArea = juce::Rectangle<int> (area.getX() + 2, area.getY() + 2,
                                                juce::jmax (0, area.getWidth() - 4),
                                                juce::jmax (0, area.getHeight() - 4));
    g.setColour (textColourToUse);
    g.setFont (fonts->fontRegular.withHeight (0.5f * h));
    g.drawText (shown, textArea, juce::Justification::centred, true);
}

juce::Font NimbralStandaloneLookAndFeel::getPopupMenuFont()
{
    // JUCE measures menu items with this font, while drawPopupMenuItem draws at half the item's
    // height, so a change here alters item sizes and not the drawn text.
    return fonts->fontMedium.withHeight (17.0f);
}

void NimbralStandaloneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                                 int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;

    // The top-left and bottom-right corners are cut by half the height: 10 each way in a box 20
    // high. No arrow is drawn, and the text comes from the box's label.
    juce::Path outline;
    outline.startNewSubPath (h / 2.0f, 0.0f);
    outline.lineTo (w, 0.0f);
    outline.lineTo (w, h / 2.0f);
    outline.lineTo (w - h / 2.0f, h);
    outline.lineTo (0.0f, h);
    outline.lineTo (0.0f, h / 2.0f);
    outline.closeSubPath();

    g.setColour (box.isPopupActive() ? palette->popupMenuHighlight : (*palette)[listBackgroundEntry]);
    g.fillPath (outline);
}

juce::Font NimbralStandaloneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The name is lowered first, so "Presets" and "PRESETS" both select the K05 face.
    const auto& base = box.getName().toLowerCase().contains ("presets") ? fonts->fontRegularK05
                                                                         : fonts->fontRegular;
    return base.withHeight (0.65f * (float) box.getHeight());
}

void NimbralStandaloneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth();
    // The label takes the middle three fifths of the width. Both casts truncate: a box 101 wide
    // puts it at 20 with a width of 60.
    label.setBounds ((int) (0.2f * w), 0, (int) (0.6f * w), box.getHeight());
    label.setFont (getComboBoxFont (box));
}

void NimbralStandaloneLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    const auto& p = *palette;
    const auto w = (float) width, h = (float) height;

    // NaN fails every ordered comparison, so it would slip past the empty-bar test below; it is
    // treated as silence instead.
    if (std::isnan (level))
        level = 0.0f;

    // The logarithm needs a positive argument, so zero and negative levels go straight to the
    // floor. A level of 0.5 gives about -6 dB, short of the clip colour.
    auto levelDb = level > 0.0f ? 20.0f * std::log10 (level) : -100.0f;
    if (levelDb < -100.0f)
        levelDb = -100.0f;

    g.setColour (p[meterBackgroundEntry]);
    g.fillPath (meterShape (w, h));

    // The length follows the linear gain, not the decibels: in a meter 200 wide, 0.5 fills 100,
    // and 1.5 is held at 200.
    const auto barLength = juce::jmin (w, w * level);
    // Leaves just the background for silence, and also keeps a zero width out of the division
    // below.
    if (barLength <= 0.0f)
        return;

    // The bar fades in over the first third of the width: 20 of 200 gives alpha 0.3, and from
    // about 67 on it is opaque.
    const auto alpha = juce::jmin (1.0f, 3.0f * barLength / w);
    g.setColour (levelDb >= 0.0f ? meterClipColour : p[meterBarEntry].withAlpha (alpha));
    g.fillPath (meterShape (barLength, h));
}
}
