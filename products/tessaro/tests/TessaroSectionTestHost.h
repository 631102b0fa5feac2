#pragma once

// Plays the editor's part for Tessaro's sections in tests: an editor-sized stand-in (1750 x
// 717) with the background, the dimming layer and the logo panel, the sections' rectangles
// at that size, JUCE attachments made from each section's parameter bindings, and hooks that
// record what they were called with.

#include "products/tessaro/editor/TessaroSections.h"
#include "products/tessaro/tests/TessaroLookTestSupport.h"
#include "products/tessaro/tests/TessaroTestTree.h"
#include "tests/support/Snapshots.h"
#include "tests/support/TestHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace juce
{
/** Rectangles in test messages. */
inline void PrintTo (const Rectangle<int>& r, std::ostream* out)
{
    *out << r.toString();
}
}

namespace tessaro::test
{
/** What the hooks were called with, in order ("filter", "model 2", "slot 1 entry 3", ...). */
struct HookLog
{
    std::function<void()> hook (const juce::String& name)
    {
        return [this, name] { calls.add (name); };
    }

    template <typename... Args>
    std::function<void (Args...)> hookWith (const juce::String& name)
    {
        return [this, name] (Args... args)
        {
            juce::StringArray parts { name };
            (parts.add (text (args)), ...);
            calls.add (parts.joinIntoString (" "));
        };
    }

    static juce::String text (bool value) { return value ? "true" : "false"; }
    template <typename Value>
    static juce::String text (const Value& value) { return juce::String (value); }

    juce::String take()
    {
        const auto text = calls.joinIntoString (", ");
        calls.clear();
        return text;
    }

    juce::StringArray calls;
};

/** The sections' collapsed and expanded rectangles in a 1750 x 717 editor. */
struct SectionPlace
{
    const char* name;
    juce::Rectangle<int> collapsed, expanded;
};

inline const SectionPlace inputPlace { "I N", { 17, 37, 415, 321 }, { 17, 37, 954, 482 } };
inline const SectionPlace preampPlace { "P R E", { 17, 377, 415, 321 }, { 17, 103, 1245, 595 } };
inline const SectionPlace equaliserPlace { "E Q", { 450, 37, 848, 321 }, { 44, 37, 1660, 595 } };
inline const SectionPlace modulationPlace { "M O D   F X", { 450, 377, 415, 321 }, { 35, 103, 1245, 595 } };
inline const SectionPlace timePlace { "T I M E   F X", { 883, 377, 415, 321 }, { 468, 103, 1245, 595 } };
inline const SectionPlace impulseResponsePlace { "P W R  /  I R", { 1316, 37, 415, 321 }, { 486, 37, 1245, 595 } };
inline const SectionPlace outputPlace { "O U T", { 1316, 377, 415, 321 }, { 777, 216, 954, 482 } };

/** The editor around one section: background, dimming layer, logo panel and the
    look-and-feel. */
class EditorStandIn : public juce::Component
{
public:
    static constexpr int width = 1750, height = 717;

    EditorStandIn()
    {
        setLookAndFeel (&lnf);
        showTheme (lnf, true);
        setSize (width, height);
        background.setBounds (getLocalBounds());
        addAndMakeVisible (background);
        veil.setBounds (getLocalBounds());
        addChildComponent (veil);
        logo.setBounds (788, 218, 243, 243);
        addAndMakeVisible (logo);
        logo.setSectionName ("T E S S A R O");
    }

    ~EditorStandIn() override
    {
        finishAnimations();
        setLookAndFeel (nullptr);
    }

    /** What the editor does with a section: its three pointers, name, rectangles and reset
        height (0.035 of the editor height), placed on its collapsed rectangle. */
    void adopt (Section& section, const SectionPlace& place)
    {
        section.logoSection = &logo;
        section.editorVeil = &veil;
        section.editorBackground = &background;
        addAndMakeVisible (section);
        section.setSectionName (place.name);
        section.collapsedBounds = place.collapsed;
        section.expandedBounds = place.expanded;
        section.resetButtonHeight = 0.035f * (float) height;
        section.setBounds (place.collapsed);
        logo.toFront (false);
    }

    /** Ends every running animation at its target. */
    void finishAnimations()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        for (auto* child : getChildren())
            animator.cancelAnimation (child, true);
    }

    void expand (Section& section)
    {
        section.expandButton.triggerClick();
        nimbral::test::pumpMessages (1);
        finishAnimations();
    }

    void collapse (Section& section)
    {
        section.collapseButton.triggerClick();
        nimbral::test::pumpMessages (1);
        finishAnimations();
    }

    ScriptedLookAndFeel lnf;
    BackgroundGradientComponent background;
    ShadowComponent veil { false };
    TessaroSection logo;
};

/** Attachments made from bindings, as the editor makes them. */
struct Attachments
{
    void bind (juce::AudioProcessorValueTreeState& tree, const ParameterBindings& bindings)
    {
        for (const auto& binding : bindings)
        {
            auto* parameter = tree.getParameter (binding.parameterID);
            if (parameter == nullptr)
            {
                ADD_FAILURE() << "no parameter " << binding.parameterID;
                continue;
            }

            if (auto* button = dynamic_cast<juce::Button*> (binding.control))
                buttons.push_back (std::make_unique<juce::ButtonParameterAttachment> (*parameter, *button));
            else if (auto* slider = dynamic_cast<juce::Slider*> (binding.control))
                sliders.push_back (std::make_unique<juce::SliderParameterAttachment> (*parameter, *slider));
            else
                ADD_FAILURE() << binding.parameterID << " is bound to neither a button nor a slider";
        }
    }

    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttons;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliders;
};

/** What the editor attaches before a section's first layout. */
inline void attachOwnParameters (Section&, TreeOwner&) {}
inline void attachOwnParameters (IRSection& section, TreeOwner& owner)
{
    section.pad.attachParameters (*owner.tree.getParameter ("irXValue"), *owner.tree.getParameter ("irYValue"));
}

/** Lets background folder listings come back to the message thread. */
template <typename SectionType>
void waitForListings (SectionType& section)
{
    for (int i = 0; i < 400 && section.isListing(); ++i)
        nimbral::test::pumpMessages (5);
    EXPECT_FALSE (section.isListing());
}

/** A section in the stand-in, bound to a parameter tree. */
template <typename SectionType>
struct SectionRig
{
    explicit SectionRig (const SectionPlace& place)
    {
        attachOwnParameters (section, tree);
        editor.adopt (section, place);
        attachments.bind (tree.tree, section.parameterBindings());
    }

    void set (const juce::String& id, float plainValue) { tree.set (id, plainValue); }
    float raw (const juce::String& id) const { return tree.raw (id); }

    TreeOwner tree;
    EditorStandIn editor;
    SectionType section;
    Attachments attachments;
    HookLog log;
};

/** Clicks a component as the mouse does (press and release at its centre). */
inline void click (juce::Component& component)
{
    MouseDriver (component).click();
}

inline juce::Rectangle<int> rect (int x, int y, int w, int h)
{
    return { x, y, w, h };
}

/** Moves a slider as a user does, to whichever end it is not at. */
inline void moveToTheOtherEnd (juce::Slider& slider)
{
    slider.setValue (slider.getValue() == slider.getMaximum() ? slider.getMinimum() : slider.getMaximum(), juce::sendNotificationSync);
}

inline bool hasLabelText (juce::Label& label, juce::Colour colour)
{
    return label.findColour (juce::Label::textColourId) == colour;
}

/** Every visible control of a section lies inside the editor and shows something; its
    one-line captions fit their boxes. (The tables put a few boxes a few pixels past their
    panel's edge: the expanded input's slope knob, the preamp's output value.) */
inline void expectEveryControlShown (Section& section, const juce::Image& image, const juce::String& what)
{
    auto* editor = section.getParentComponent();
    const auto panel = section.palette->surface;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible() || child == &section.mainBackground || child == &section.standbyVeil)
                continue;

            const auto area = section.getLocalArea (child->getParentComponent(), child->getBounds());
            auto* label = dynamic_cast<juce::Label*> (child);
            if (label == nullptr && dynamic_cast<juce::Button*> (child) == nullptr && dynamic_cast<juce::Slider*> (child) == nullptr)
            {
                visit (*child);
                continue;
            }

            SCOPED_TRACE ((what + ": " + child->getName() + " " + area.toString()).toStdString());
            EXPECT_FALSE (area.isEmpty());
            EXPECT_TRUE (editor->getLocalBounds().contains (editor->getLocalArea (&section, area)));
            EXPECT_FALSE (nimbral::test::inkBounds (image, area, panel, 12).isEmpty());
            if (label != nullptr && ! label->getText().containsChar ('\n'))
                EXPECT_LE (label->getFont().getStringWidthFloat (label->getText()), (float) label->getWidth() + 1.0f)
                    << label->getText();
        }
    };
    visit (section);
}

/** Paints a section collapsed and expanded (kept as "tessaro_section_<file>_collapsed" and
    "..._expanded" under NIMBRAL_SNAPSHOT_DIR) and checks what a player would notice: no blank
    panel, every control shown. */
template <typename SectionType>
void snapshotBothStates (const SectionPlace& place, const char* file, const std::function<void (SectionRig<SectionType>&)>& prepare)
{
    SectionRig<SectionType> rig (place);
    prepare (rig);

    for (bool expanded : { false, true })
    {
        if (expanded)
            rig.editor.expand (rig.section);
        const auto image = paintComponent (rig.section, rig.section.palette->background);
        const auto name = juce::String (file) + (expanded ? "_expanded" : "_collapsed");
        nimbral::test::keepSnapshot (image, "tessaro_section_" + name);
        EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.97) << name;
        expectEveryControlShown (rig.section, image, name);
    }
}
}
