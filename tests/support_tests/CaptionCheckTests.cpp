// The caption checks on small trees that each show one fault, and on the things that are not
// captions.

#include <gtest/gtest.h>

#include "tests/support/CaptionChecks.h"

#include <memory>

using namespace nimbral::test;

namespace
{
/** A look-and-feel that draws labels named "..._large" at twice the height, and draws no text
    on text buttons (as a look-and-feel that leaves captions to the product's own buttons). */
struct SuffixLook : juce::LookAndFeel_V4
{
    // Only the font asked of the look-and-feel doubles; the label's own font stays as it was set.
    // Measuring with label.getFont() would therefore find that the text of a "..._large" label
    // fits when what is drawn does not.
    juce::Font getLabelFont (juce::Label& label) override
    {
        const auto font = juce::LookAndFeel_V4::getLabelFont (label);
        return label.getName().endsWith ("_large") ? font.withHeight (2.0f * font.getHeight()) : font;
    }

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

/** A button that paints its name itself, in a box of its own choosing. */
struct NamePaintingButton : juce::Button
{
    NamePaintingButton (const juce::String& name, bool ellipsis, float boxWidthFactor)
        : juce::Button ({}), useEllipsis (ellipsis), widthFactor (boxWidthFactor)
    {
        // The base constructor would take its argument as both component name and button text.
        // Setting the name afterwards leaves the button text empty, so the caption exists only as
        // what paintButton draws.
        setName (name);
    }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        g.setColour (juce::Colours::white);
        g.setFont (0.8f * (float) getHeight());
        // The factor sizes the text box, not the button. At 0.6 a button 120 wide gives its text
        // 72 and the text breaks off inside the button; at 8.0 a button 40 wide gives it 320, so
        // the text runs on until the component's own bounds clip it.
        g.drawText (getName(), getLocalBounds().toFloat().withWidth (widthFactor * (float) getWidth()),
                    juce::Justification::centredLeft, useEllipsis);
    }

    bool useEllipsis;
    float widthFactor;
};

/** A panel of 400 x 40 holding the children placed by the test. */
struct Panel : juce::Component
{
    Panel()                              { setSize (400, 40); setLookAndFeel (&look); }
    // The children go first, while the look they draw with is still alive. The look is a member
    // and so is destroyed before the Component base, which must not still point to it by then.
    ~Panel() override                    { deleteAllChildren(); setLookAndFeel (nullptr); }

    // The child must come from new: adding it by pointer hands over no ownership in JUCE, and the
    // panel's destructor is what deletes it.
    template <typename Child>
    Child& add (Child* child, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible (child);
        child->setBounds (bounds);
        return *child;
    }

    juce::Label& label (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds)
    {
        auto& l = add (new juce::Label (name, text), bounds);
        l.setFont (juce::Font (16.0f));
        // Without the border the text has the label's whole bounds, so the widths given in the
        // tests are the widths the text really gets.
        l.setBorderSize ({});
        return l;
    }

    // One fault a line, so a failed comparison with "" prints all of them.
    juce::String faults()                { return captionFaults (*this).joinIntoString ("\n"); }

    SuffixLook look;
};
}

TEST (CaptionChecks, CaptionsThatFitAndStandApartPass)
{
    Panel panel;
    panel.label ("a", "INPUT", { 0, 0, 120, 40 }).setJustificationType (juce::Justification::centred);
    panel.label ("b", "OUTPUT", { 130, 0, 120, 40 }).setJustificationType (juce::Justification::centred);
    panel.add (new NamePaintingButton ("DRIVE", true, 1.0f), { 260, 0, 140, 40 });

    EXPECT_EQ (panel.faults(), "");
    const auto captions = drawnCaptions (panel);
    // An assertion that stops the test, since the next lines index into the list. The captions are
    // expected in the order in which the children were added and painted.
    ASSERT_EQ (captions.size(), 3u);
    EXPECT_EQ (captions[0].text, "INPUT");
    EXPECT_EQ (captions[2].text, "DRIVE");
    // The ink is compared in the panel's coordinates, not the button's: the button starts at x =
    // 260 there.
    EXPECT_TRUE (juce::Rectangle<float> (260.0f, 0.0f, 140.0f, 40.0f).contains (captions[2].ink));
}

TEST (CaptionChecks, EachFaultIsFoundAndNamed)
{
    struct Case
    {
        const char* what;
        std::function<void (Panel&)> build;
        // The kind of fault, which the message starts with. The rest of the message is left free.
        const char* expectedStart;
    };

    const Case cases[] = {
        { "a label too narrow for its text, elided",
          [] (Panel& p) { p.label ("narrow", "SETTINGS", { 0, 0, 30, 40 }); }, "cut:" },
        { "the same label fits, but the look-and-feel draws it in a larger font by its name",
          [] (Panel& p) { p.label ("wide_large", "SETTINGS", { 0, 0, 80, 40 }); }, "cut:" },
        { "a caption broken off without an ellipsis",
          [] (Panel& p) { p.add (new NamePaintingButton ("SETTINGS", false, 0.6f), { 0, 0, 120, 40 }); }, "cut:" },
        { "a caption drawn past its own bounds",
          [] (Panel& p) { p.add (new NamePaintingButton ("SETTINGS", false, 8.0f), { 0, 0, 40, 40 }); }, "clipped:" },
        { "a label whose text is set in a clear colour",
          [] (Panel& p) { p.label ("clear", "WAITING", { 0, 0, 200, 40 }).setColour (juce::Label::textColourId, {}); }, "empty:" },
        { "a text button whose look-and-feel draws no text",
          [] (Panel& p) { p.add (new juce::TextButton ("Options"), { 0, 0, 80, 30 }); }, "empty:" },
        { "two captions run together",
          [] (Panel& p)
          {
              // The two boxes only share the edge at x = 100 and do not overlap. Justifying the
              // left text to the right and the right text to the left makes the words themselves
              // meet there.
              p.label ("left", "TUNER", { 0, 0, 100, 40 }).setJustificationType (juce::Justification::centredRight);
              p.label ("right", "OUTPUT", { 100, 0, 100, 40 }).setJustificationType (juce::Justification::centredLeft);
          },
          "touching:" },
    };

    for (const auto& c : cases)
    {
        // A fresh panel for each case, so that the one fault found can only come from what this
        // case built.
        Panel panel;
        c.build (panel);
        const auto faults = captionFaults (panel);
        ASSERT_EQ (faults.size(), 1) << c.what << "\n" << faults.joinIntoString ("\n");
        EXPECT_TRUE (faults[0].startsWith (c.expectedStart)) << c.what << "\n" << faults[0];
    }
}

TEST (CaptionChecks, WhatDrawsNoTextOrCannotBeSeenIsNoCaption)
{
    Panel panel;
    // Each of these three has one reason to be passed over: it is not visible, it has no width, or
    // it has no text. The first would be cut at 10 wide if it counted.
    panel.label ("hidden", "HIDDEN", { 0, 0, 10, 40 }).setVisible (false);
    panel.label ("none", "ZERO", { 20, 0, 0, 40 });
    panel.label ("clear", "", { 40, 0, 10, 40 });
    // Both buttons have names far too long for 10 pixels, but they draw a picture or a shape and
    // not the name. A check that took a component's name for its caption would fail here.
    panel.add (new juce::DrawableButton ("an image button", juce::DrawableButton::ImageFitted), { 80, 0, 10, 10 });
    panel.add (new juce::ShapeButton ("a shape", juce::Colours::red, juce::Colours::red, juce::Colours::red),
               { 100, 0, 10, 10 });
    // Text in an editor may be longer than its field, which scrolls, so being cut off at 30 wide
    // is no fault.
    panel.add (new juce::TextEditor ("typed text runs on"), { 120, 0, 30, 20 })
        .setText ("a text far wider than the field that shows it");

    // A toggle drawn as a switch: the stock look would draw its text, a switch does not.
    struct Switch : juce::ToggleButton
    {
        using juce::ToggleButton::ToggleButton;
        void paintButton (juce::Graphics& g, bool, bool) override { g.fillAll (juce::Colours::grey); }
    };
    panel.add (new Switch ("bypass"), { 160, 0, 20, 20 });

    EXPECT_EQ (panel.faults(), "");
}

TEST (CaptionChecks, TextDrawnTwiceAsItsOwnShadowIsOneCaption)
{
    struct Shadowed : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setFont (20.0f);
            g.setColour (juce::Colours::black);
            // The shadow is moved by one pixel each way, so its ink overlaps the white text almost
            // wholly. Different words lying like this would be touching.
            g.drawText ("GAIN", getLocalBounds().translated (1, 1), juce::Justification::centred, true);
            g.setColour (juce::Colours::white);
            g.drawText ("GAIN", getLocalBounds(), juce::Justification::centred, true);
        }
    };

    Panel panel;
    panel.add (new Shadowed(), { 0, 0, 100, 40 });
    EXPECT_EQ (panel.faults(), "");
    // Both drawings stay in the list of captions; it is only the search for faults that takes them
    // as one.
    EXPECT_EQ (drawnCaptions (panel).size(), 2u);
}

TEST (CaptionChecks, AnOverlayMayCoverCaptionsButItsOwnTextShowsWhole)
{
    // A plate with a text of its own laid over the panel's caption, as a MIDI-learn menu over
    // a knob and its caption.
    struct Plate : juce::Component
    {
        Plate (const juce::String& name, juce::Colour c) : juce::Component (name), colour (c) {}
        void paint (juce::Graphics& g) override
        {
            // Whether this fill hides what lies below depends on its alpha, which is what sets the
            // clear menu apart from the others.
            g.fillAll (colour);
            g.setColour (juce::Colours::white);
            g.setFont (14.0f);
            g.drawText ("C 12", getLocalBounds(), juce::Justification::centredLeft, true);
        }
        juce::Colour colour;
    };

    const IsOverlay menus = [] (const juce::Component& c) { return c.getName().startsWith ("menu"); };
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::Colour, juce::Rectangle<int>>> plates;   // named "menu 1", "menu 2"...
        // Refers to `menus` or `none` below, which are declared ahead of the table and so outlive
        // it.
        const IsOverlay& overlays;
        const char* expectedStart;   // of the one fault, or "" for none
    };

    const auto grey = juce::Colours::darkgrey;
    const IsOverlay none;
    // The caption is centred in a box 100 wide, so its middle is at x = 50, where most plates
    // begin: they hide its right half and put their own left-justified text there. In the last
    // case the second plate begins at 70, over the end of the first plate's text, which starts at
    // 50.
    const Case cases[] = {
        { "a menu over half of the caption", { { grey, { 50, 0, 80, 30 } } }, menus, "" },
        { "the same plate, not named an overlay", { { grey, { 50, 0, 80, 30 } } }, none, "touching:" },
        { "a clear menu: the caption shows through it", { { grey.withAlpha (0.5f), { 50, 0, 80, 30 } } }, menus, "touching:" },
        { "a menu over all of the caption", { { grey, { 0, 0, 130, 40 } } }, menus, "" },
        { "a second menu over the first one's text", { { grey, { 50, 0, 80, 30 } }, { grey, { 70, 0, 80, 30 } } }, menus,
          "covered:" },
    };

    for (const auto& c : cases)
    {
        Panel panel;
        panel.label ("caption", "L O W", { 0, 0, 100, 40 }).setJustificationType (juce::Justification::centred);
        // The caption is already a child when the first plate is named, so the count gives "menu
        // 1", then "menu 2". Later children paint over earlier ones, so the order in the table is
        // the order of stacking.
        for (const auto& [colour, bounds] : c.plates)
            panel.add (new Plate ("menu " + juce::String (panel.getNumChildComponents()), colour), bounds);

        const auto faults = captionFaults (panel, c.overlays);
        if (juce::String (c.expectedStart).isEmpty())
        {
            EXPECT_TRUE (faults.isEmpty()) << c.what << "\n" << faults.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (faults.size(), 1) << c.what << "\n" << faults.joinIntoString ("\n");
            EXPECT_TRUE (faults[0].startsWith (c.expectedStart)) << c.what << "\n" << faults[0];
        }
    }

    // A picture with see-through parts (a knob's image) drawn over a menu's text.
    Panel panel;
    panel.add (new Plate ("menu", grey), { 0, 0, 80, 30 });
    auto& knob = panel.add (new juce::ImageComponent(), { 10, 0, 40, 40 });
    // The image is cleared, so it is transparent throughout, and still it has to be reported as
    // covering the text: it spans x = 10 to 50 of a plate whose text begins at the left edge.
    knob.setImage (juce::Image (juce::Image::ARGB, 40, 40, true));
    const auto faults = captionFaults (panel, menus);
    ASSERT_EQ (faults.size(), 1) << faults.joinIntoString ("\n");
    EXPECT_TRUE (faults[0].startsWith ("covered:")) << faults[0];
}
