#include "framework/processor/editor/NimbralMidiLearnWidgets.h"

namespace
{
// Framework palette entries and font-set roles of these widgets.
constexpr int midiTextEntry = 9;
constexpr int midiToggleFillEntry = 24;

/** Where the MIDI menu's colours sit in the palette: the older generation's compact table
    keeps them elsewhere (its entry 9 is a dark fill, not text). */
struct MidiMenuEntries
{
    int labelBackground, text, learnDown, learnOver, learn;
};

MidiMenuEntries midiMenuEntriesOf (const nimbral::ui::ColourPalette& palette)
{
    if (palette.getTable() == nimbral::ui::ColourPalette::Table::corvald)
        return { 4, 1, 14, 7, 3 };

    return { 60, midiTextEntry, 61, 62, 63 };
}

// The caption colour (the popup's "WAITING FOR INPUT", the top-bar toggles while off). The
// Brontak table reads entry 9 as clear (its preset arrows put their own alpha on it); its named
// text colour keeps the value, so captions stay visible there.
juce::Colour midiCaptionColour (const nimbral::ui::ColourPalette& p)
{
    return p.getTable() == nimbral::ui::ColourPalette::Table::brontak ? p.text : p[midiTextEntry];
}

juce::Colour midiMenuTextColour (const nimbral::ui::ColourPalette& p)
{
    return p.getTable() == nimbral::ui::ColourPalette::Table::brontak ? p.text : p[midiMenuEntriesOf (p).text];
}

constexpr int midiCaptionFont = 2;
constexpr int midiPopupTitleFont = 6;
constexpr int midiToggleFont = 11;
}

//==============================================================================
NimbralMidiLabel::NimbralMidiLabel (const juce::String& componentName)
    : NimbralLabel (componentName, {}, juce::Justification::centredRight)
{
    const auto entries = midiMenuEntriesOf (*palette);
    setColour (juce::Label::backgroundColourId, (*palette)[entries.labelBackground]);
    setColour (juce::Label::textColourId, midiMenuTextColour (*palette));
}

NimbralMidiLabel::~NimbralMidiLabel() = default;

void NimbralMidiLabel::resized()
{
    const auto fontHeight = 0.85f * floatHeight;
    setFont ((*fonts)[midiCaptionFont].withHeight (fontHeight));

    // The key stands at the menu's right end, where the menu may meet a caption beside it:
    // JUCE's inset of 5 pixels, or half the font's height where that is more.
    const auto inset = juce::jmax (5, juce::roundToInt (0.5f * fontHeight));
    setBorderSize ({ 1, inset, 1, inset });
    NimbralLabel::resized();
}

//==============================================================================
NimbralMidiLearnButton::NimbralMidiLearnButton()
    : FloatPrecisionTextButton ("Midi Learn")
{
}

NimbralMidiLearnButton::~NimbralMidiLearnButton() = default;

void NimbralMidiLearnButton::resized()
{
    fontHeight = 0.65f * floatHeight;
}

void NimbralMidiLearnButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto& p = *palette;
    const auto entries = midiMenuEntriesOf (p);
    g.setColour (isDown ? p[entries.learnDown] : (isMouseOver ? p[entries.learnOver] : p[entries.learn]));
    g.fillRect (floatBounds);

    g.setColour (midiMenuTextColour (p));
    g.setFont ((*fonts)[midiCaptionFont].withHeight (fontHeight));
    g.drawText ("Midi Learn", floatBounds, juce::Justification::centred, false);
}

//==============================================================================
NimbralMidiMenu::NimbralMidiMenu (const juce::String& name)
    : FloatPrecisionComponent (name), label (name)
{
    setComponentID (name);

    const auto entries = midiMenuEntriesOf (*palette);
    label.setColour (juce::Label::backgroundColourId, (*palette)[entries.labelBackground]);
    label.setColour (juce::Label::textColourId, midiMenuTextColour (*palette));
    label.setText ({}, juce::dontSendNotification);

    button.onClick = [this] { learnRequested(); };

    // Moving onto the button is not leaving the menu; leaving the menu from the button is.
    button.addMouseListener (this, false);

    addAndMakeVisible (label);
    addAndMakeVisible (button);
}

NimbralMidiMenu::~NimbralMidiMenu()
{
    button.removeMouseListener (this);
}

void NimbralMidiMenu::resized()
{
    const auto x = floatX, y = floatY, w = floatWidth, h = floatHeight;
    label.setFloatBounds (x + 0.15f * w, y, 0.85f * w, 0.5f * h);
    button.setFloatBounds (x, y + 0.5f * h, w, 0.5f * h);
}

void NimbralMidiMenu::mouseExit (const juce::MouseEvent& e)
{
    if (keepVisible)
        return;

    if (! getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
        setVisible (false);
}

void NimbralMidiMenu::showMidiKeyText (const juce::String& keyText)
{
    label.setText (keyText, juce::dontSendNotification);
}

//==============================================================================
NimbralMidiLearnPopup::NimbralMidiLearnPopup()
{
    quitButton.setVisible (false);

    waitingLabel.setColour (juce::Label::textColourId, midiCaptionColour (*palette));

    cancelButton.onClick = [this] { onCancel(); };
    clearButton.onClick = [this] { onClear(); };

    addAndMakeVisible (cancelButton);
    addAndMakeVisible (clearButton);
    addAndMakeVisible (waitingLabel);
}

NimbralMidiLearnPopup::~NimbralMidiLearnPopup() = default;

void NimbralMidiLearnPopup::layoutContent()
{
    const auto y = floatY, w = floatWidth, h = floatHeight, cx = floatCentreX;

    waitingLabel.setFloatCentre (cx, y + 0.25f * h, 0.7f * w, 0.2f * h, (*fonts)[midiPopupTitleFont]);
    clearButton.setFloatCentre (cx, y + 0.5f * h, 4.0f * 0.15f * h, 0.15f * h);
    cancelButton.setFloatCentre (cx, y + 0.75f * h, 4.0f * 0.15f * h, 0.15f * h);
}

//==============================================================================
NimbralTopBarToggleButton::NimbralTopBarToggleButton (const juce::String& text)
    : FloatPrecisionToggleButton (text), onColour ((*palette)[midiTextEntry])
{
}

NimbralTopBarToggleButton::~NimbralTopBarToggleButton() = default;

void NimbralTopBarToggleButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isDown)
{
    const auto h = floatHeight;
    const auto area = floatBounds.reduced (0.07f * h);
    const auto& p = *palette;

    // isEnabled() is false when the button or any parent is disabled.
    if (isEnabled() && (isDown || isMouseOver))
    {
        const auto fill = p[midiToggleFillEntry];
        g.setColour (isDown ? fill : fill.withAlpha ((juce::uint8) 0xD9));
        g.fillRoundedRectangle (area, 0.15f * h);
    }

    // A caption wider than its box (MIDI MAP at the editor's smaller sizes) is narrowed to fit
    // rather than cut; only one that would need more than this is cut with an ellipsis.
    const auto font = nimbral::ui::narrowedToFit ((*fonts)[midiToggleFont].withHeight (0.65f * h), getButtonText(), area.getWidth());

    g.setColour (getToggleState() ? onColour : midiCaptionColour (p));
    g.setFont (font);
    g.drawText (getButtonText(), area, juce::Justification::centred, true);
}
