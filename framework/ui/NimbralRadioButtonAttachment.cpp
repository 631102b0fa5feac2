/*
 * Ties a list of buttons to a parameter in both directions. Parameter changes enter through
 * parameterChanged, which sets the toggle states; clicks enter through the two listener callbacks,
 * which meet in buttonReported and write the index back. ignoreCallbacks keeps the directions
 * apart, dropping the notifications that the first one causes.
 */
#include "framework/ui/NimbralRadioButtonAttachment.h"

namespace nimbral::ui
{
NimbralRadioButtonAttachment::NimbralRadioButtonAttachment (juce::RangedAudioParameter& param,
                                                            const juce::Array<juce::Button*>& buttonList,
                                                            const juce::String& componentId,
                                                            int radioGroupId)
    : parameter (param),
      attachment (param, [this] (float value) { parameterChanged (value); }, nullptr)
{
    for (auto* button : buttonList)
    {
        // A skipped entry uses up no index: from A, null, B, button B stands for choice 1.
        if (button == nullptr || buttons.contains (button))
            continue;

        if (radioGroupId > 0)
            button->setRadioGroupId (radioGroupId);

        button->setComponentID (componentId);
        button->setClickingTogglesState (true);
        buttons.add (button);
        button->addListener (this);
    }

    // Comes last because parameterChanged looks the button up in the list filled above.
    attachment.sendInitialUpdate();
}

NimbralRadioButtonAttachment::~NimbralRadioButtonAttachment()
{
    // A button deleted earlier leaves a null safe pointer, so the buttons need not outlive this
    // object.
    for (auto& button : buttons)
        if (button != nullptr)
            button->removeListener (this);
}

void NimbralRadioButtonAttachment::parameterChanged (float newValue)
{
    lastValue = newValue;
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);

    const auto index = (int) newValue;

    // An index outside the list leaves the toggles as they were.
    if (! juce::isPositiveAndBelow (index, buttons.size()))
        return;

    if (auto* button = buttons.getReference (index).getComponent())
        button->setToggleState (true, juce::sendNotification);

    // A group without a JUCE radio group ID would otherwise keep the previous choice lit.
    for (int i = 0; i < buttons.size(); ++i)
        if (auto* other = buttons.getReference (i).getComponent(); other != nullptr && i != index)
            other->setToggleState (false, juce::dontSendNotification);
}

void NimbralRadioButtonAttachment::buttonClicked (juce::Button* button)       { buttonReported (button); }
void NimbralRadioButtonAttachment::buttonStateChanged (juce::Button* button)  { buttonReported (button); }

void NimbralRadioButtonAttachment::buttonReported (juce::Button* button)
{
    // State changes also report hovering, and buttons being switched off. The latter stop here; a
    // hover over the lit button stops at the comparison with the current value below, so neither
    // starts a gesture.
    if (ignoreCallbacks || button == nullptr || ! button->getToggleState())
        return;

    const auto index = buttons.indexOf (button);

    if (index < 0)
        return;

    const auto current = parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));

    if ((float) index == current)
        return;

    attachment.setValueAsCompleteGesture ((float) index);

    for (auto& other : buttons)
        if (other != nullptr && other.getComponent() != button)
            other->setToggleState (false, juce::dontSendNotification);

    if (onChange != nullptr)
        onChange();
}
}
