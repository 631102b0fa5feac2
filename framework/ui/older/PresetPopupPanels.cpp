/*
 * Builds two small popups on one shared panel: a title above a cancelling and an acting button,
 * with room for a text field between them. The base constructor wires cancelling; the derived
 * constructors set the texts, take the colours and wire the action. Layout starts in the base,
 * which places the shared parts and then calls the hook that places the field. An action first
 * hands the decision to its callback and then closes the panel, while cancelling closes it at
 * once.
 */
#include "framework/ui/older/PresetPopupPanels.h"

namespace nimbral::ui
{
PresetPopupPanel::PresetPopupPanel (bool withNameField)
    : hasNameField (withNameField)
{
    // The older widget generation sizes the quit cross from the parent's height alone.
    quitButtonFollowsTallParentWidth = false;

    cancelButton.onClick = [this] { close(); };

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (actionButton);
}

PresetPopupPanel::~PresetPopupPanel() = default;

float PresetPopupPanel::referenceSize() const
{
    // A parent of 500 x 600 gives 600 by height alone, otherwise 500. Without a parent the panel's
    // own height stands in.
    if (auto* parent = getParentComponent())
        return referenceFromParentHeight ? (float) parent->getHeight()
                                         : (float) juce::jmin (parent->getWidth(), parent->getHeight());
    return floatHeight;
}

void PresetPopupPanel::layoutContent()
{
    const auto x = floatX, y = floatY, w = floatWidth, h = floatHeight;
    const auto s = referenceSize();

    const auto g = 0.06f * s;
    const auto centreLine = y + (hasNameField ? 0.8f : 0.7f) * h;

    const auto titleHeight = 0.04f * s;
    titleLabel.setFloatCentre (x + w / 2.0f, y + (hasNameField ? 0.2f : 0.3f) * h, 0.8f * w, titleHeight,
                               fonts->fontMediumK05.withHeight (titleHeight));

    // Two buttons of width 4g leave w - 8g free: a third goes to each side, the rest between them.
    // With w and s both 600, g is 36, the side gap about 103 and the middle about 106.
    const auto sideGap = (w - 8.0f * g) * 0.33f;
    cancelButton.setFloatBounds (x + sideGap, centreLine - g / 2.0f, 4.0f * g, g);
    actionButton.setFloatBounds (x + w - sideGap - 4.0f * g, centreLine - g / 2.0f, 4.0f * g, g);

    layoutExtraContent();
}

void PresetPopupPanel::refreshColours()
{
    titleLabel.setColour (juce::Label::textColourId, palette->text);
    repaint();
}

void PresetPopupPanel::close()
{
    // Hidden first, so that onQuit already finds the panel invisible.
    setVisible (false);

    if (onQuit != nullptr)
        onQuit();
}

//==============================================================================
SavePresetPanel::SavePresetPanel()
    : PresetPopupPanel (true)
{
    titleLabel.setText ("Save Preset", juce::dontSendNotification);
    actionButton.setName ("SAVE");
    actionButton.hasCustomColour = true;
    // Called here because a call from the base constructor could not reach this override.
    refreshColours();

    actionButton.onClick = [this] { submit(); };
    nameEditor.onReturnKey = [this] { submit(); };

    addAndMakeVisible (nameEditor);
}

SavePresetPanel::~SavePresetPanel() = default;

void SavePresetPanel::refreshColours()
{
    PresetPopupPanel::refreshColours();
    actionButton.customColour = palette->confirm;

    nameEditor.setColour (juce::TextEditor::textColourId, palette->text);
    nameEditor.setColour (juce::TextEditor::highlightedTextColourId, palette->text);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, palette->textFieldBackground);
    nameEditor.setColour (juce::TextEditor::highlightColourId, palette->textFieldHighlight);
    // The text colour set above counts for text typed later; text already in the field has to be
    // recoloured.
    nameEditor.applyColourToAllText (palette->text);
    nameEditor.setTextToShowWhenEmpty ("Preset Name", palette->dimText);
}

void SavePresetPanel::submit()
{
    const auto name = nameEditor.getText();

    if (onSave != nullptr)
        onSave (name);

    close();
}

void SavePresetPanel::popupShown()
{
    nameEditor.setHighlightedRegion ({ 0, nameEditor.getTotalNumChars() });
    nameEditor.grabKeyboardFocus();
}

void SavePresetPanel::layoutExtraContent()
{
    const auto a = 0.15f * floatHeight;
    // The font follows the field: a panel 200 high gives a field of 30 and a font of 16.5.
    nameEditor.applyFontToAllText (fonts->fontRegular.withHeight (0.55f * a));
    nameEditor.setFloatCentre (floatX + floatWidth / 2.0f, floatY + floatHeight / 2.0f, 0.8f * floatWidth, a);
}

//==============================================================================
RemovePresetPanel::RemovePresetPanel()
    : PresetPopupPanel (false)
{
    titleLabel.setText ("Remove Preset?", juce::dontSendNotification);
    actionButton.setName ("REMOVE");
    actionButton.hasCustomColour = true;
    refreshColours();

    actionButton.onClick = [this]
    {
        if (onRemove != nullptr)
            onRemove();

        close();
    };
}

RemovePresetPanel::~RemovePresetPanel() = default;

void RemovePresetPanel::refreshColours()
{
    PresetPopupPanel::refreshColours();
    actionButton.customColour = palette->destructive;
}
}
