#pragma once

// The base of the newer products' editor sections: a panel of controls that creates its
// controls, MIDI menus, callbacks and parameter attachments in a fixed order of hooks,
// paints background, title and content, follows the editor's scale, and registers its MIDI
// menus with the product's MIDI map so that the editor can run MIDI learn. Message thread
// only.

#include "framework/processor/MidiManager.h"
#include "framework/processor/editor/NimbralMidiLearnWidgets.h"
#include "framework/ui/FloatPrecision.h"
#include "framework/ui/NimbralRadioButtonAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NimbralEditorSection : public nimbral::ui::FloatPrecisionComponent
{
public:
    /** The MIDI map is the one of the tree's processor (none for a product without MIDI
        learn: menus then show "---" and register nowhere). */
    explicit NimbralEditorSection (juce::AudioProcessorValueTreeState& parameters);
    ~NimbralEditorSection() override;

    /** Background (when paintsBackground), title (when a title is set), then content. */
    void paint (juce::Graphics&) override;
    /** resizeHookA, resizeHookB, layoutComponents. */
    void resized() override;

    /** Re-reads the controls' states from the processor (called by the product editor). */
    virtual void updateControlStates() {}
    /** Called for every section after a state or preset was loaded. */
    virtual void refreshFromState() {}

    // Hooks of initialiseSection and resized. No product gives the lettered ones content;
    // they keep their places in the sequence.
    virtual void initialiseHookA() {}
    virtual void initialiseHookB() {}
    virtual void createComponents() {}
    virtual void resizeHookB() {}
    virtual void layoutComponents() {}
    virtual void createAttachments() {}
    virtual void setButtonCallbacks() {}
    virtual void initialiseHookC() {}
    virtual void resizeHookA() {}
    virtual void initialiseHookD() {}

    virtual void paintBackground (juce::Graphics&) {}
    virtual void paintTitle (juce::Graphics&) {}
    virtual void paintContent (juce::Graphics&) {}

    /** sectionScale changed: fonts and menus follow it. */
    virtual void scaleChanged() {}

    /** MIDI MAP mode: every menu registered with registerMidiMenu is shown or hidden and keeps
        that state while the pointer comes and goes. Sections with further menus extend it. */
    virtual void setMidiMenusVisible (bool shouldBeVisible);
    /** Connects each control's right click to showing its MIDI menu. */
    virtual void setMidiMenuCallbacks() {}
    /** Creates the section's MIDI menus and registers them (registerMidiMenu). */
    virtual void setupMidiMenus() {}

    //==============================================================================
    /** Once, after construction: hooks A and B, createComponents, hook C, setupMidiMenus,
        setMidiMenuCallbacks, hook D, setButtonCallbacks, createAttachments. */
    void initialiseSection();

    /** The editor's scale (editor height x 0.045); runs scaleChanged. */
    void setSectionScale (float newScale);
    /** Sets the title and switches its painting on. */
    void setTitle (const juce::String& newTitle);

    /** Shows the control and binds it to the parameter, replacing what the slot held. An ID
        the tree lacks leaves the control shown but unbound and the slot empty. */
    void addAndAttachSlider (std::unique_ptr<juce::SliderParameterAttachment>& slot,
                             juce::Slider& slider, const juce::String& parameterID);
    void addAndAttachButton (std::unique_ptr<juce::ButtonParameterAttachment>& slot,
                             juce::Button& button, const juce::String& parameterID);
    /** The buttons as one radio group (200) on a choice parameter: button i is choice i. */
    void addAndAttachRadioButtons (std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment>& slot,
                                   const juce::Array<juce::Button*>& buttons, const juce::String& parameterID);

    /** The menu shows the target's key ("---" without one), its "Midi Learn" button calls the
        onMidiLearnRequested current at the click, the MIDI map updates it when the key
        changes, and it becomes a hidden child. The section unregisters it when it goes. */
    void registerMidiMenu (NimbralMidiMenu& menu, const juce::String& target);

    /** The product's MIDI map, or null without one. */
    MidiManager* getMidiManager() const noexcept { return midiManager ? midiManager->get() : nullptr; }

    //==============================================================================
    float sectionScale = 1.0f;
    /** Set by the editor: starts MIDI learn for the target on behalf of the menu. */
    std::function<void (const juce::String& target, NimbralMidiMenu* menu)> onMidiLearnRequested
        = [] (const juce::String&, NimbralMidiMenu*) {};

    std::optional<MidiManager::Holder> midiManager;
    juce::AudioProcessorValueTreeState& parameters;
    bool paintsBackground = true;
    bool paintsTitle = false;
    juce::String title;

private:
    std::vector<juce::Component::SafePointer<NimbralMidiMenu>> registeredMenus;
    std::vector<MidiKeyDisplay*> registeredDisplays;

    JUCE_DECLARE_NON_COPYABLE (NimbralEditorSection)
};

/** The processor's MIDI map holder (a new reference), or none when the processor has none. */
std::optional<MidiManager::Holder> midiManagerHolderOf (juce::AudioProcessor& processor);
