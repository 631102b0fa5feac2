/*
 * Gives a section of controls its life cycle and its link to the MIDI map. After construction
 * initialiseSection runs the overridable hooks once; later resizes, scale changes and repaints
 * reach the derived section through further hooks. Controls are bound to parameters through slots
 * the section holds. Registered menus are kept in two lists: safe pointers for showing and hiding
 * them, and plain pointers for unregistering them from the map at the end.
 */
#include "framework/processor/editor/NimbralEditorSection.h"

#include "framework/processor/MidiLearnDispatch.h"

std::optional<MidiManager::Holder> midiManagerHolderOf (juce::AudioProcessor& processor)
{
    if (auto* dispatch = dynamic_cast<MidiLearnDispatch*> (&processor))
        return dispatch->getMidiManagerHolder();
    return std::nullopt;
}

// Uses the argument, not the member: midiManager is declared before parameters, which is not bound
// yet at this point.
NimbralEditorSection::NimbralEditorSection (juce::AudioProcessorValueTreeState& tree)
    : midiManager (midiManagerHolderOf (tree.processor)),
      parameters (tree)
{
}

NimbralEditorSection::~NimbralEditorSection()
{
    // The menus are members of the derived section and already gone: the MIDI map only
    // compares the pointers it drops, so none of them is reached after this.
    if (auto* manager = getMidiManager())
        for (auto* display : registeredDisplays)
            manager->unregisterMenu (display);
}

void NimbralEditorSection::paint (juce::Graphics& g)
{
    if (paintsBackground)
        paintBackground (g);
    if (paintsTitle)
        paintTitle (g);
    paintContent (g);
}

void NimbralEditorSection::resized()
{
    resizeHookA();
    resizeHookB();
    layoutComponents();
}

void NimbralEditorSection::initialiseSection()
{
    initialiseHookA();
    initialiseHookB();
    createComponents();
    initialiseHookC();
    setupMidiMenus();
    setMidiMenuCallbacks();
    initialiseHookD();
    setButtonCallbacks();
    // Last, because a JUCE attachment sends the parameter's value to its control as it is built,
    // so the controls must already exist.
    createAttachments();
}

void NimbralEditorSection::setSectionScale (float newScale)
{
    sectionScale = newScale;
    scaleChanged();
}

void NimbralEditorSection::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    paintsTitle = true;
}

void NimbralEditorSection::setMidiMenusVisible (bool shouldBeVisible)
{
    // A menu deleted in the meantime reads as null here and is skipped.
    for (auto& menu : registeredMenus)
        if (menu != nullptr)
        {
            menu->keepVisible = shouldBeVisible;
            menu->setVisible (shouldBeVisible);
        }
}

void NimbralEditorSection::addAndAttachSlider (std::unique_ptr<juce::SliderParameterAttachment>& slot,
                                               juce::Slider& slider, const juce::String& parameterID)
{
    addAndMakeVisible (slider);
    // The old attachment goes before the new one is built; otherwise both would be tied to the
    // slider for a moment.
    slot.reset();

    if (auto* parameter = parameters.getParameter (parameterID))
        slot = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, parameters.undoManager);
}

void NimbralEditorSection::addAndAttachButton (std::unique_ptr<juce::ButtonParameterAttachment>& slot,
                                               juce::Button& button, const juce::String& parameterID)
{
    addAndMakeVisible (button);
    slot.reset();

    if (auto* parameter = parameters.getParameter (parameterID))
        slot = std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, parameters.undoManager);
}

void NimbralEditorSection::addAndAttachRadioButtons (std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment>& slot,
                                                     const juce::Array<juce::Button*>& buttons,
                                                     const juce::String& parameterID)
{
    for (auto* button : buttons)
        if (button != nullptr)
            addAndMakeVisible (button);

    slot.reset();

    if (auto* parameter = parameters.getParameter (parameterID))
        slot = std::make_unique<nimbral::ui::NimbralRadioButtonAttachment> (*parameter, buttons, parameterID, 200);
}

void NimbralEditorSection::registerMidiMenu (NimbralMidiMenu& menu, const juce::String& target)
{
    auto* manager = getMidiManager();
    menu.showMidiKeyText (manager != nullptr ? manager->getMidiKeyText (target) : juce::String ("---"));

    // The menu is held by a safe pointer, so a request made after its deletion passes null as the
    // menu.
    menu.learnRequested = [this, target, safeMenu = juce::Component::SafePointer<NimbralMidiMenu> (&menu)]
    {
        onMidiLearnRequested (target, safeMenu.getComponent());
    };

    if (manager != nullptr)
    {
        manager->registerMenu (target, &menu);
        // Registering a menu again, say for another target, must not list it twice, or the
        // destructor would unregister it twice.
        if (std::find (registeredDisplays.begin(), registeredDisplays.end(), &menu) == registeredDisplays.end())
            registeredDisplays.push_back (&menu);
    }

    if (std::find (registeredMenus.begin(), registeredMenus.end(), &menu) == registeredMenus.end())
        registeredMenus.emplace_back (&menu);

    // Added hidden; a right click or MIDI MAP mode brings it up.
    addChildComponent (menu);
}
