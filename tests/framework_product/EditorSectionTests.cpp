/*
 * Drives an editor section against a real parameter tree and checks what it does through a
 * recording subclass. Hook and paint overrides append a word to a log, so a test clears the log,
 * acts once and compares the whole list, which catches missing, extra and misordered calls alike.
 * The other tests look at results instead: parameter values after a control moves, attachment
 * slots that become null, and key labels that follow the MIDI map. Controls and menus are test
 * locals that join the section as children, so the order in which they are declared and detached
 * matters.
 */
#include "EditorTestRig.h"

#include "tests/support/ParameterTreeHost.h"

using namespace frameworkproduct;

namespace
{
/** A section that records its hooks and paints each layer in its own colour. */
struct RecordingSection : NimbralEditorSection
{
    using NimbralEditorSection::NimbralEditorSection;

    void initialiseHookA() override      { log.add ("A"); }
    void initialiseHookB() override      { log.add ("B"); }
    void createComponents() override     { log.add ("createComponents"); }
    void initialiseHookC() override      { log.add ("C"); }
    void setupMidiMenus() override       { log.add ("setupMidiMenus"); }
    void setMidiMenuCallbacks() override { log.add ("setMidiMenuCallbacks"); }
    void initialiseHookD() override      { log.add ("D"); }
    void setButtonCallbacks() override   { log.add ("setButtonCallbacks"); }
    void createAttachments() override    { log.add ("createAttachments"); }
    void resizeHookA() override          { log.add ("resizeA"); }
    void resizeHookB() override          { log.add ("resizeB"); }
    void layoutComponents() override     { log.add ("layoutComponents"); }
    // Logs the value as well as the call, so the new scale must already be stored in sectionScale
    // when this hook runs.
    void scaleChanged() override         { log.add ("scale " + juce::String (sectionScale)); }

    // The layers overlap on purpose: red covers everything, green the top 10 rows and blue the
    // left 10 columns. A pixel's colour therefore tells which layer was painted last there.
    void paintBackground (juce::Graphics& g) override { log.add ("background"); g.fillAll (juce::Colours::red); }
    void paintTitle (juce::Graphics& g) override
    {
        log.add ("title");
        g.setColour (juce::Colours::green);
        g.fillRect (0, 0, getWidth(), 10);
    }
    void paintContent (juce::Graphics& g) override
    {
        log.add ("content");
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 0, 10, getHeight());
    }

    juce::StringArray log;
};

struct SectionRig
{
    // The section is built on the processor's tree, so processor must stay declared before
    // section: it is then constructed first and destroyed last.
    explicit SectionRig (const juce::String& product) : processor (product), section (processor.getParameterTree())
    {
        // A change of size runs the resize hooks, so the log already has entries when a test
        // receives the rig.
        section.setSize (200, 100);
    }

    FrameworkTestProcessor processor;
    RecordingSection section;
};
}

TEST (EditorSection, RunsItsHooksInTheFixedOrder)
{
    SectionRig rig ("Section Hooks");
    auto& s = rig.section;
    s.log.clear();

    s.initialiseSection();
    EXPECT_EQ (s.log, juce::StringArray ({ "A", "B", "createComponents", "C", "setupMidiMenus", "setMidiMenuCallbacks",
                                          "D", "setButtonCallbacks", "createAttachments" }));

    s.log.clear();
    // The width has to differ from the rig's 200, because JUCE does not call resized() for an
    // unchanged size.
    s.setSize (300, 100);
    EXPECT_EQ (s.log, juce::StringArray ({ "resizeA", "resizeB", "layoutComponents" }));

    s.log.clear();
    s.setSectionScale (12.5f);
    EXPECT_FLOAT_EQ (s.sectionScale, 12.5f);
    EXPECT_EQ (s.log, juce::StringArray ("scale 12.5"));
}

TEST (EditorSection, PaintsBackgroundTitleAndContentInOrder)
{
    SectionRig rig ("Section Paint");
    auto& s = rig.section;

    s.log.clear();
    auto image = nimbral::test::renderComponent (s);
    // No title has been set yet, so its layer is skipped and the pixel at y = 5, inside the title
    // strip, stays red.
    EXPECT_EQ (s.log, juce::StringArray ({ "background", "content" }));
    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (100, 5), juce::Colours::red);

    // Setting a title also switches the title layer on.
    s.setTitle ("I N P U T");
    EXPECT_EQ (s.title, "I N P U T");
    EXPECT_TRUE (s.paintsTitle);
    s.log.clear();
    image = nimbral::test::renderComponent (s);
    EXPECT_EQ (s.log, juce::StringArray ({ "background", "title", "content" }));
    EXPECT_EQ (image.getPixelAt (100, 5), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::blue);   // content over the title

    // With the background off, (100, 50) lies right of the blue column and below the green strip,
    // so no layer touches it and it stays transparent.
    s.paintsBackground = false;
    s.log.clear();
    image = nimbral::test::renderComponent (s);
    EXPECT_EQ (s.log, juce::StringArray ({ "title", "content" }));
    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colours::transparentBlack);
}

TEST (EditorSection, AttachesControlsOnlyToParametersTheTreeHas)
{
    SectionRig rig ("Section Attach");
    auto& s = rig.section;
    auto& tree = rig.processor.getParameterTree();

    nimbral::ui::FloatPrecisionRotarySlider knob ("drive");
    // Declared after the knob, so the attachment is destroyed first, while the slider it listens
    // to still exists.
    std::unique_ptr<juce::SliderParameterAttachment> knobSlot;
    s.addAndAttachSlider (knobSlot, knob, driveId);
    ASSERT_NE (knobSlot, nullptr);
    EXPECT_TRUE (knob.isVisible() && knob.getParentComponent() == &s);
    // The synchronous notification makes the attachment write the parameter before the next line
    // reads it.
    knob.setValue (7.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (driveId)->load(), 7.5f);

    // An unknown ID empties the slot and leaves the control shown, bound to nothing.
    s.addAndAttachSlider (knobSlot, knob, "noSuchParameter");
    EXPECT_EQ (knobSlot, nullptr);
    EXPECT_TRUE (knob.isVisible());
    // The knob moves to 1.0 but the parameter keeps 7.5, which shows that the earlier attachment
    // is really gone and not just replaced in the slot.
    knob.setValue (1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (driveId)->load(), 7.5f);

    nimbral::ui::FloatPrecisionToggleButton toggle ("boost");
    std::unique_ptr<juce::ButtonParameterAttachment> toggleSlot;
    s.addAndAttachButton (toggleSlot, toggle, boostId);
    ASSERT_NE (toggleSlot, nullptr);
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (boostId)->load(), 1.0f);
    s.addAndAttachButton (toggleSlot, toggle, "missing");
    EXPECT_EQ (toggleSlot, nullptr);

    // Two switches on a boolean as a radio group: button i is choice i.
    nimbral::ui::FloatPrecisionToggleButton off ("off"), on ("on");
    std::unique_ptr<nimbral::ui::NimbralRadioButtonAttachment> radioSlot;
    s.addAndAttachRadioButtons (radioSlot, { &off, &on }, diodeTubeId);
    ASSERT_NE (radioSlot, nullptr);
    EXPECT_TRUE (off.isVisible() && on.isVisible());
    EXPECT_EQ (on.getRadioGroupId(), 200);
    // Attaching pushes the parameter's current value to the buttons: the boolean starts at 0, so
    // the first button is lit without a click.
    EXPECT_TRUE (off.getToggleState());
    // Clicking the second button selects index 1, which the boolean stores as 1.0, and the radio
    // group releases the first button.
    nimbral::test::MouseDriver (on).click();
    EXPECT_FLOAT_EQ (tree.getRawParameterValue (diodeTubeId)->load(), 1.0f);
    EXPECT_FALSE (off.getToggleState());
    s.addAndAttachRadioButtons (radioSlot, { &off, &on }, "missing");
    EXPECT_EQ (radioSlot, nullptr);
}

TEST (EditorSection, RegisteredMenusShowTheirKeyAndAskTheCurrentCallback)
{
    SectionRig rig ("Section Menus");
    auto& s = rig.section;
    auto& map = *rig.processor.getMidiManager();
    // Learned before any menu is registered, so the label checked below must be read from the map
    // during registration.
    map.learnKey (driveId, "C21");

    NimbralMidiMenu withoutKey ("GainMidiMenu"), withKey ("DriveMidiMenu");
    s.registerMidiMenu (withoutKey, gainId);
    s.registerMidiMenu (withKey, driveId);
    EXPECT_EQ (withoutKey.getMidiKeyText(), "---");
    EXPECT_EQ (withKey.getMidiKeyText(), "C21");
    EXPECT_EQ (withKey.getParentComponent(), &s);
    // Registration makes the menu a child but leaves it hidden until it is asked for.
    EXPECT_FALSE (withKey.isVisible());

    // The callback is looked up at the click, so the editor may set it after registration.
    juce::String asked;
    NimbralMidiMenu* askedBy = nullptr;
    // The lambda holds references to locals of this test, so it may run only while they are in
    // scope.
    s.onMidiLearnRequested = [&] (const juce::String& target, NimbralMidiMenu* menu) { asked = target; askedBy = menu; };
    nimbral::test::MouseDriver (withKey.button).click();
    EXPECT_EQ (asked, driveId);
    EXPECT_EQ (askedBy, &withKey);

    // The MIDI map keeps the label current.
    map.learnKey (gainId, "C21");
    EXPECT_EQ (withoutKey.getMidiKeyText(), "C21");
    EXPECT_EQ (withKey.getMidiKeyText(), "---");

    // MIDI MAP mode shows every registered menu and keeps it shown.
    s.setMidiMenusVisible (true);
    EXPECT_TRUE (withKey.isVisible() && withKey.keepVisible && withoutKey.isVisible());
    s.setMidiMenusVisible (false);
    EXPECT_FALSE (withKey.isVisible() || withKey.keepVisible);

    // The menus are destroyed before the rig. They leave the section and the map here, since the
    // map updates the labels of registered menus and would otherwise be left with dead ones.
    s.removeAllChildren();
    map.unregisterMenu (&withKey);
    map.unregisterMenu (&withoutKey);
}

TEST (EditorSection, ProductWithoutMidiMapRegistersNowhere)
{
    // A processor that is not a MIDI-learn dispatch gives the section no MIDI map.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
    nimbral::test::ParameterTreeHost plain (std::move (layout));

    RecordingSection section (plain.tree);
    EXPECT_EQ (section.getMidiManager(), nullptr);
    NimbralMidiMenu menu ("LevelMidiMenu");
    // With no map to ask, registering must still work, and the label keeps the text for no key.
    section.registerMidiMenu (menu, "level");
    EXPECT_EQ (menu.getMidiKeyText(), "---");
    // The menu is declared after the section and dies first, so it is detached while both exist.
    section.removeAllChildren();
}
