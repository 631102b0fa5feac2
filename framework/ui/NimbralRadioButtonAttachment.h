#pragma once

// Keeps a group of toggle buttons in step with one choice parameter: the parameter's value is
// the index of the button that is on. Values from the audio thread arrive through JUCE's
// ParameterAttachment, which forwards them to the message thread; everything here runs there.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace nimbral::ui
{
class NimbralRadioButtonAttachment : private juce::Button::Listener
{
public:
    /** Button i stands for choice i. Each button joins radioGroupId (when above 0), takes
        componentId as its component ID and toggles on click; a button listed twice is taken
        once. The buttons are set from the parameter's current value at once. */
    NimbralRadioButtonAttachment (juce::RangedAudioParameter& parameter,
                                  const juce::Array<juce::Button*>& buttons,
                                  const juce::String& componentId,
                                  int radioGroupId);
    ~NimbralRadioButtonAttachment() override;

    /** Runs after a click changed the parameter. */
    std::function<void()> onChange = [] {};

private:
    void parameterChanged (float newValue);
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void buttonReported (juce::Button*);

    float lastValue = 0.0f;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;
    juce::Array<juce::Component::SafePointer<juce::Button>> buttons;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (NimbralRadioButtonAttachment)
};
}
