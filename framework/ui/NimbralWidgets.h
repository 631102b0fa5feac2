#pragma once

// The maker's styled widgets: labels, text buttons in three styles, the close cross of a
// popup, an image button, a text field and the toggle base of the older generation. They draw
// from their float block, with the shared palette's colours and the shared font set's fonts.
// A button's component name is the caption it draws. Message thread only.

#include "framework/ui/ColourPalette.h"
#include "framework/ui/FloatPrecision.h"
#include "framework/ui/FontSet.h"

namespace nimbral::ui
{
/** A caption that never edits, takes no keyboard focus and lets clicks through. */
class NimbralLabel : public FloatPrecisionLabel
{
public:
    /** Named after the text in lower case followed by "_label". */
    NimbralLabel (const juce::String& text, juce::Justification);
    NimbralLabel (const juce::String& componentName, const juce::String& text, juce::Justification);
    ~NimbralLabel() override;
};

class NimbralCentredLabel : public NimbralLabel
{
public:
    explicit NimbralCentredLabel (const juce::String& text);
    NimbralCentredLabel (const juce::String& componentName, const juce::String& text);
    ~NimbralCentredLabel() override;
};

/** A filled rounded button, in the palette's button fills or in its own colour. */
class NimbralBaseButton : public FloatPrecisionTextButton
{
public:
    explicit NimbralBaseButton (const juce::String& name);
    NimbralBaseButton (const juce::String& name, juce::Colour colour);
    ~NimbralBaseButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    SharedColourPalette palette;
    SharedFontSet fonts;
    bool hasCustomColour = false;
    juce::Colour customColour { 0u };
};

/** The buttons of the preset save and delete popups: drawn like NimbralBaseButton; the
    owner sets hasCustomColour and customColour (SAVE: confirm, REMOVE: destructive). */
class NimbralPresetStateManagerPopupWindowButton : public FloatPrecisionTextButton
{
public:
    explicit NimbralPresetStateManagerPopupWindowButton (const juce::String& name);
    ~NimbralPresetStateManagerPopupWindowButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    SharedColourPalette palette;
    SharedFontSet fonts;
    bool hasCustomColour = false;
    juce::Colour customColour { 0u };
};

/** A caption that shows a fill only while pressed or under the mouse. */
class NimbralMinimalButton : public FloatPrecisionTextButton
{
public:
    explicit NimbralMinimalButton (const juce::String& name);
    ~NimbralMinimalButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    SharedColourPalette palette;
    SharedFontSet fonts;
};

/** The editor top bar's buttons (ABOUT, TUNER, MANUAL, SETTINGS ...). */
class NimbralTopBarButton : public NimbralMinimalButton
{
public:
    using NimbralMinimalButton::NimbralMinimalButton;
    ~NimbralTopBarButton() override;
};

/** The close cross at a popup's top right. */
class QuitButton : public FloatPrecisionTextButton
{
public:
    explicit QuitButton (const juce::String& name);
    ~QuitButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    SharedColourPalette palette;
    SharedFontSet fonts;
};

/** Draws normalImage at rest and pressedImage while pressed or under the mouse, centred in
    floatBounds and only ever scaled down; while disabled, disabledImage when it has one. An
    empty image draws nothing. */
class NimbralPresetManagerPngButton : public FloatPrecisionTextButton
{
public:
    explicit NimbralPresetManagerPngButton (const juce::String& name);
    ~NimbralPresetManagerPngButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    juce::Image normalImage, pressedImage, disabledImage;
};

/** A one-line text field: centred, no indents, at most maxLength characters. */
class NimbralTextEditor : public FloatPrecisionTextEditor
{
public:
    static constexpr int maxLength = 35;

    NimbralTextEditor();
    ~NimbralTextEditor() override;

    SharedColourPalette palette;
};

/** The toggle base of the older widget generation: a float-precision toggle that holds the
    shared fonts and colours for its subclasses and draws through the current look-and-feel. */
class NimbralBaseToggleButton : public FloatPrecisionToggleButton
{
public:
    explicit NimbralBaseToggleButton (const juce::String& componentName);
    ~NimbralBaseToggleButton() override;

    SharedFontSet fonts;
    SharedColourPalette palette;
};
}
