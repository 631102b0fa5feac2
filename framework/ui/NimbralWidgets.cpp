/*
 * Sets up and paints the framework's labels, buttons and text field. The base button and the
 * preset popup button share paintFilledButton, while the minimal button, the quit cross and the
 * image button paint themselves. Each paint works out its colours or image afresh from the
 * enabled, pressed and hover states, and sizes follow the float bounds, so no widget here caches a
 * look. Labels and the text field are only configured in their constructors; their base classes do
 * the painting.
 */
#include "framework/ui/NimbralWidgets.h"

namespace nimbral::ui
{
namespace
{
    // NimbralBaseButton and the preset popups' buttons: a rounded fill (corner 0.15 h) and
    // the name centred at the full float height.
    void paintFilledButton (juce::Graphics& g, const FloatPrecisionTextButton& button,
                            const ColourPalette& palette, const FontSet& fonts,
                            bool hasCustomColour, juce::Colour customColour,
                            bool isMouseOver, bool isDown)
    {
        const auto area = button.floatBounds;
        const auto h = button.floatHeight;
        const auto inactive = ! button.isEnabled();

        if (hasCustomColour)
        {
            // Disabled outranks pressed, and pressed outranks hover. For a colour of brightness
            // 0.9 the idle button shows 0.72, hover 0.81 and disabled 0.27; pressed would be 1.08,
            // which jmin caps at 1. Hue and saturation stay the same.
            const auto factor = inactive ? 0.3f : (isDown ? 1.2f : (isMouseOver ? 0.9f : 0.8f));
            const auto brightness = juce::jmin (1.0f, customColour.getBrightness() * factor);
            g.setColour (juce::Colour::fromHSV (customColour.getHue(), customColour.getSaturation(),
                                                brightness, 1.0f)
                             .withAlpha ((juce::uint8) 0xB2));
        }
        else
        {
            const auto fill = inactive ? palette.buttonFillDisabled
                                       : (isDown ? palette.buttonFillDown
                                                 : (isMouseOver ? palette.buttonFillOver : palette.buttonFill));
            // Replaces the alpha of the palette colour with 40 percent, so what lies behind the
            // button shows through. The custom colour above gets about 70 percent.
            g.setColour (fill.withAlpha ((juce::uint8) 0x66));
        }

        g.fillRoundedRectangle (area, 0.15f * h);

        g.setColour (inactive ? palette.dimText : palette.text);
        g.setFont (fonts.fontRegular.withHeight (h));
        g.drawText (button.getName(), area, juce::Justification::centred, true);
    }
}

//==============================================================================
NimbralLabel::NimbralLabel (const juce::String& text, juce::Justification justification)
    : NimbralLabel (text.toLowerCase() + "_label", text, justification)
{
}

// The other label constructors end up here, so these settings reach each label, centred ones
// included.
NimbralLabel::NimbralLabel (const juce::String& componentName, const juce::String& text,
                            juce::Justification justification)
    : FloatPrecisionLabel (componentName, text, justification)
{
    // Turns off editing by single click and by double click; the third flag concerns only what
    // losing focus does to an edit.
    setEditable (false, false, false);
    setWantsKeyboardFocus (false);
    // The second false covers child components too, so a click anywhere on the caption goes to
    // whatever lies behind it.
    setInterceptsMouseClicks (false, false);
}

NimbralLabel::~NimbralLabel() = default;

NimbralCentredLabel::NimbralCentredLabel (const juce::String& text)
    : NimbralLabel (text, juce::Justification::centred)
{
}

NimbralCentredLabel::NimbralCentredLabel (const juce::String& componentName, const juce::String& text)
    : NimbralLabel (componentName, text, juce::Justification::centred)
{
}

NimbralCentredLabel::~NimbralCentredLabel() = default;

//==============================================================================
NimbralBaseButton::NimbralBaseButton (const juce::String& name)
{
    setName (name);
}

// Setting the flag along with the colour is what selects the brightness-scaled fill; with the
// other constructor the button uses the palette's fills.
NimbralBaseButton::NimbralBaseButton (const juce::String& name, juce::Colour colour)
    : hasCustomColour (true), customColour (colour)
{
    setName (name);
}

NimbralBaseButton::~NimbralBaseButton() = default;

void NimbralBaseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    paintFilledButton (g, *this, *palette, *fonts, hasCustomColour, customColour, isMouseOver, isDown);
}

// Starts with the palette's fills. The owner must set hasCustomColour as well as customColour,
// since paintFilledButton ignores the colour while the flag is false.
NimbralPresetStateManagerPopupWindowButton::NimbralPresetStateManagerPopupWindowButton (const juce::String& name)
{
    setName (name);
}

NimbralPresetStateManagerPopupWindowButton::~NimbralPresetStateManagerPopupWindowButton() = default;

void NimbralPresetStateManagerPopupWindowButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    paintFilledButton (g, *this, *palette, *fonts, hasCustomColour, customColour, isMouseOver, isDown);
}

//==============================================================================
NimbralMinimalButton::NimbralMinimalButton (const juce::String& name)
{
    setName (name);
}

NimbralMinimalButton::~NimbralMinimalButton() = default;

void NimbralMinimalButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto h = floatHeight;
    // The fill and the caption keep clear of the edge by 0.07 of the height: 2.1 on each side for
    // a button 30 high, whose text is 19.5 high.
    const auto area = floatBounds.reduced (0.07f * h);
    const auto active = isEnabled();

    // A disabled button gets no fill even under the mouse, only the dim caption.
    if (active && (isDown || isMouseOver))
    {
        // Press and hover share one colour and differ in strength, about 75 against 50 percent.
        g.setColour (palette->buttonFillDown.withAlpha ((juce::uint8) (isDown ? 0xBF : 0x80)));
        g.fillRoundedRectangle (area, 0.15f * h);
    }

    // The embedded face runs wider than the one the top bar was laid out for ("SETTINGS").
    g.setColour (active ? palette->text : palette->dimText);
    g.setFont (narrowedToFit (fonts->fontRegularK10.withHeight (0.65f * h), getName(), area.getWidth()));
    g.drawText (getName(), area, juce::Justification::centred, true);
}

NimbralTopBarButton::~NimbralTopBarButton() = default;

//==============================================================================
QuitButton::QuitButton (const juce::String& name)
{
    setName (name);
}

QuitButton::~QuitButton() = default;

void QuitButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto x = floatX, y = floatY, w = floatWidth, h = floatHeight;
    auto crossColour = palette->dimText;

    // At rest there is only a dim cross. Press or hover adds the rounded fill and brightens the
    // cross, with the pressed colour winning when both hold.
    if (isDown || isMouseOver)
    {
        g.setColour ((isDown ? palette->buttonFillDown : palette->buttonFillOver).withAlpha ((juce::uint8) 0xCC));
        g.fillRoundedRectangle (floatBounds, 0.2f * h);
        crossColour = palette->text;
    }

    g.setColour (crossColour);
    // The two diagonals cover the middle 38 percent: from 6.2 to 13.8 in a button with sides of
    // 20. The line stays 1 thick at any size.
    g.drawLine (x + 0.31f * w, y + 0.31f * h, x + 0.69f * w, y + 0.69f * h, 1.0f);
    g.drawLine (x + 0.31f * w, y + 0.69f * h, x + 0.69f * w, y + 0.31f * h, 1.0f);
}

//==============================================================================
NimbralPresetManagerPngButton::NimbralPresetManagerPngButton (const juce::String& name)
{
    setName (name);
}

NimbralPresetManagerPngButton::~NimbralPresetManagerPngButton() = default;

void NimbralPresetManagerPngButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    // The && binds before the ?:, so disabledImage needs both a disabled button and a valid image.
    // Without one, a disabled button falls back to the normal or pressed image.
    const auto& image = ! isEnabled() && disabledImage.isValid() ? disabledImage
                                                                 : ((isDown || isMouseOver) ? pressedImage : normalImage);

    if (image.isValid())
        g.drawImage (image, floatBounds,
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

//==============================================================================
NimbralTextEditor::NimbralTextEditor()
    : FloatPrecisionTextEditor (juce::String(), (juce::juce_wchar) 0)
{
    if (getLeftIndent() != 0 || getTopIndent() != 0)
        setIndents (0, 0);

    if (getJustificationType() != juce::Justification::centred)
        setJustification (juce::Justification::centred);

    // Limits only the length; with no list of allowed characters given, any character is accepted.
    setInputRestrictions (maxLength);

    setColour (juce::TextEditor::textColourId, palette->text);
    // Selected text keeps the normal text colour, so only the highlight behind it marks a
    // selection.
    setColour (juce::TextEditor::highlightedTextColourId, palette->text);
    setColour (juce::TextEditor::backgroundColourId, palette->textFieldBackground);
    setColour (juce::TextEditor::highlightColourId, palette->textFieldHighlight);
}

NimbralTextEditor::~NimbralTextEditor() = default;

//==============================================================================
NimbralBaseToggleButton::NimbralBaseToggleButton (const juce::String& componentName)
    : FloatPrecisionToggleButton (componentName)
{
}

NimbralBaseToggleButton::~NimbralBaseToggleButton() = default;
}
