#pragma once

// The small widgets of MIDI learn: the two-part menu an editor lays over a control (the
// control's MIDI key above a "Midi Learn" button), the popup that waits for the MIDI message,
// and the top bar's toggles (MONO, MIDI MAP). Colours are framework palette entries, fonts
// framework font-set entries. Message thread only.

#include "framework/processor/MidiManager.h"
#include "framework/ui/NimbralPopupWindow.h"
#include "framework/ui/NimbralWidgets.h"

#include <functional>

/** The key label of a MIDI menu: right-aligned, deaf to clicks. */
class NimbralMidiLabel : public nimbral::ui::NimbralLabel
{
public:
    explicit NimbralMidiLabel (const juce::String& componentName);
    ~NimbralMidiLabel() override;

    /** The font follows the height: font 2 at 0.85 x the float height. */
    void resized() override;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
};

/** The "Midi Learn" button of a MIDI menu: a grey fill that lightens under the mouse and
    when pressed, the caption centred. */
class NimbralMidiLearnButton : public nimbral::ui::FloatPrecisionTextButton
{
public:
    NimbralMidiLearnButton();
    ~NimbralMidiLearnButton() override;

    void resized() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
    float fontHeight = 10.0f;
};

/** The overlay over one control: its MIDI key in the top half, "Midi Learn" in the bottom
    half. A menu shown by right-clicking its control hides itself when the pointer leaves it,
    unless keepVisible is set (MIDI MAP mode). The MIDI manager updates its key through
    MidiKeyDisplay once it is registered there. */
class NimbralMidiMenu : public nimbral::ui::FloatPrecisionComponent,
                        public MidiKeyDisplay
{
public:
    /** The name becomes the component ID (and the label's name). */
    explicit NimbralMidiMenu (const juce::String& name);
    ~NimbralMidiMenu() override;

    void resized() override;
    void mouseExit (const juce::MouseEvent&) override;

    void showMidiKeyText (const juce::String& keyText) override;
    juce::String getMidiKeyText() const  { return label.getText(); }

    /** Run by the "Midi Learn" button; a no-op until the menu is registered. */
    std::function<void()> learnRequested = [] {};
    bool keepVisible = false;
    /** The target the menu stands for (set by the top bar's registration). */
    juce::String target;

    NimbralMidiLabel label;
    nimbral::ui::SharedFontSet fonts;
    nimbral::ui::SharedColourPalette palette;
    NimbralMidiLearnButton button;
};

/** "WAITING FOR INPUT" with CLEAR and CANCEL. It has no close cross: it is left by CANCEL,
    CLEAR, a learned message or the editor's veil. */
class NimbralMidiLearnPopup : public nimbral::ui::NimbralPopupWindow
{
public:
    NimbralMidiLearnPopup();
    ~NimbralMidiLearnPopup() override;

    void layoutContent() override;

    std::function<void()> onCancel = [] {};
    std::function<void()> onClear = [] {};

    nimbral::ui::NimbralMinimalButton cancelButton { "CANCEL" };
    nimbral::ui::NimbralMinimalButton clearButton { "CLEAR" };
    nimbral::ui::NimbralCentredLabel waitingLabel { "WAITING FOR INPUT" };
};

/** The top bar's toggles (MONO, MIDI MAP): a dark fill while pressed or under the mouse, the
    caption in onColour while on. */
class NimbralTopBarToggleButton : public nimbral::ui::FloatPrecisionToggleButton
{
public:
    explicit NimbralTopBarToggleButton (const juce::String& text);
    ~NimbralTopBarToggleButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isDown) override;

    nimbral::ui::SharedColourPalette palette;
    nimbral::ui::SharedFontSet fonts;
    /** The caption colour while on; palette entry 9 as it was at construction. */
    juce::Colour onColour;
};
