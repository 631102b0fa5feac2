/*
 * Sorts incoming MIDI bytes on the audio thread into learned keys, parameter changes and preset
 * actions. Both public entry points end in handleMidiBytes, which tries the learning flags first
 * and then looks the number up in the map's dispatch table. Parameter changes are made on the
 * spot, while learned keys and preset actions are posted to the mailbox and come out in deliver.
 * Learning needs neither tree nor map, but mapped messages are dropped until attachMidiTargets has
 * supplied a tree.
 */
#include "framework/processor/MidiLearnDispatch.h"

#include "framework/ui/state/StateAndPresetManager.h"

#include <cstring>

MidiLearnDispatch::MidiLearnDispatch (std::optional<MidiMapSetup> setup)
    : events ([this] (const Event& e) { deliver (e); })
{
    if (setup.has_value())
        midiManager.emplace (*setup);
}

void MidiLearnDispatch::attachMidiTargets (juce::AudioProcessorValueTreeState* tree, StateAndPresetManager* store) noexcept
{
    parameterTree = tree;
    presetStore = store;
}

void MidiLearnDispatch::handleMidiLearnMessage (const juce::MidiMessage& message) noexcept
{
    handleMidiBytes (message.getRawData(), message.getRawDataSize());
}

void MidiLearnDispatch::handleMidiLearnMessages (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        handleMidiBytes (metadata.data, metadata.numBytes);
}

void MidiLearnDispatch::handleMidiBytes (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 2)
        return;

    // The low four bits, the channel, are dropped, so 0xb0 and 0xb5 are both controllers and a
    // mapping answers on every channel. A controller without its third byte is refused here,
    // because data[2] is read further down.
    const auto type = data[0] & 0xf0;
    const auto isController = type == 0xb0 && size >= 3;
    const auto isProgramChange = type == 0xc0;
    if (! isController && ! isProgramChange)
        return;

    const auto number = (int) (data[1] & 0x7f);
    // These are MIDI's all notes off and all sound off commands. Dropping them ahead of the
    // learning branch keeps them from being learned as well; program changes 120 and 123 pass.
    if (isController && (number == 123 || number == 120))
        return;

    if (isProgramChange && learnProgramChange.load())
    {
        events.post ({ Event::learnedProgram, number, 0, {} });
        return;
    }

    if (isController && learnController.load())
    {
        events.post ({ Event::learnedController, number, 0, {} });
        return;
    }

    auto* manager = getMidiManager();
    if (manager == nullptr || parameterTree == nullptr)
        return;

    // The view must live to the end of the function: target refers into its table, which is not
    // freed while the view is counted as a reader.
    const auto view = manager->readDispatchTable();
    const auto& target = isController ? view.controllerTarget (number) : view.programTarget (number);
    if (target.isEmpty())
        return;

    if (isController)
    {
        if (auto* parameter = parameterTree->getParameter (target))
            applyParameterChange (*parameter, (float) (data[2] & 0x7f) / 127.0f);
        return;
    }

    dispatchProgramTarget (target);
}

void MidiLearnDispatch::dispatchProgramTarget (const juce::String& target) noexcept
{
    if (target == previousPresetTarget)
    {
        events.post ({ Event::previousPreset, 0, 0, {} });
        return;
    }

    if (target == nextPresetTarget)
    {
        events.post ({ Event::nextPreset, 0, 0, {} });
        return;
    }

    if (target.startsWith (setPresetPrefix))
    {
        // The name is the rest of the target with every "-_-" written back as a blank,
        // rebuilt here byte by byte (all three are ASCII, so UTF-8 stays intact).
        Event event { Event::selectPreset, 0, 0, {} };
        // For example "set_preset_Warm-_-Pad" gives the name "Warm Pad" with nameLength 8. The
        // length travels along because a name that fills the array leaves no room for a
        // terminator.
        const auto* raw = target.toRawUTF8() + std::strlen (setPresetPrefix);
        const auto rawLength = std::strlen (raw);

        size_t out = 0;
        for (size_t i = 0; i < rawLength; ++i)
        {
            if (out >= sizeof (event.name))
                return;   // longer than any preset name can be: no preset matches it

            if (i + 2 < rawLength && raw[i] == '-' && raw[i + 1] == '_' && raw[i + 2] == '-')
            {
                event.name[out++] = ' ';
                i += 2;
            }
            else
            {
                event.name[out++] = raw[i];
            }
        }

        event.nameLength = (int) out;
        events.post (event);
        return;
    }

    // Only switches toggle; a value of exactly 0.5 counts as off and goes to 1.
    if (auto* parameter = parameterTree->getParameter (target))
        if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            applyParameterChange (*parameter, parameter->getValue() > 0.5f ? 0.0f : 1.0f);
}

void MidiLearnDispatch::applyParameterChange (juce::RangedAudioParameter& parameter, float normalisedValue) noexcept
{
    parameter.beginChangeGesture();
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
    parameter.endChangeGesture();
}

void MidiLearnDispatch::deliver (const Event& event)
{
    // Learned keys are handled ahead of the store check, as they need no preset store.
    switch (event.kind)
    {
        case Event::learnedProgram:    onMidiLearned (MidiManager::programKey (event.number)); return;
        case Event::learnedController: onMidiLearned (MidiManager::controllerKey (event.number)); return;
        default: break;
    }

    if (presetStore == nullptr)
        return;

    presetStore->withPresetBrowser ([&event] (PresetBrowser& browser)
    {
        if (event.kind == Event::previousPreset)
            browser.stepPreset (false);
        else if (event.kind == Event::nextPreset)
            browser.stepPreset (true);
        else
            browser.selectPresetByName (juce::String::fromUTF8 (event.name, event.nameLength));
    });
}
