/*
 * Tests the link between a choice parameter and a row of toggle buttons, and the painting of the
 * list box. ChoiceHost owns the parameter and counts gestures, the fixture owns three buttons, and
 * attach() joins the two. The tests then push from one end, through setChoice() or a mouse click,
 * and compare the button states, the gesture counts and the number of onChange calls. The list box
 * test stands apart: it renders the list twice and counts how often the model is asked for its
 * rows.
 */
#include "framework/ui/NimbralListBox.h"
#include "framework/ui/NimbralRadioButtonAttachment.h"
#include "framework/ui/tests/UiTestHelpers.h"
#include "tests/support/ParameterTreeHost.h"

#include <gtest/gtest.h>

using namespace nimbral::ui;
using nimbral::test::MouseDriver;

namespace
{
// A parameter tree with one choice parameter, counting the gestures made on it.
struct ChoiceHost : nimbral::test::ParameterTreeHost, juce::AudioProcessorParameter::Listener
{
    // The base is built first, so the tree already holds the parameter when it is looked up by its
    // ID.
    ChoiceHost()
        : ParameterTreeHost (makeLayout()),
          choice (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("voicing")))
    {
        choice->addListener (this);
    }

    // Runs before the base class is destroyed, so the parameter still exists when the listener is
    // taken off.
    ~ChoiceHost() override { choice->removeListener (this); }

    // Static because it is called for the base's constructor argument, before this object exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "voicing", 1 }, "Voicing",
                                                                  juce::StringArray { "Warm", "Flat", "Bright" }, 0));
        return layout;
    }

    // Goes through the normalised range: with three choices, index 1 becomes 0.5. No gesture is
    // opened here, so the counters see only those made by the attachment.
    void setChoice (int index) { choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index)); }
    int currentChoice() const  { return choice->getIndex(); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? gestureStarts : gestureEnds)++; }

    juce::AudioParameterChoice* choice = nullptr;
    int gestureStarts = 0, gestureEnds = 0;
};

struct RadioAttachmentTest : ::testing::Test
{
    // The buttons may share the same bounds because they have no common parent and each click is
    // aimed at one button directly.
    RadioAttachmentTest()
    {
        for (auto& b : buttons)
        {
            b.setBounds (0, 0, 40, 20);
            b.setVisible (true);
        }
    }

    // onChange is set after construction, so the first update from the parameter is not counted.
    // The caller must keep the returned pointer, as the link ends with it.
    std::unique_ptr<NimbralRadioButtonAttachment> attach (int radioGroup = 7)
    {
        auto a = std::make_unique<NimbralRadioButtonAttachment> (*host.choice, juce::Array<juce::Button*> { &buttons[0], &buttons[1], &buttons[2] },
                                                                 "voicing", radioGroup);
        a->onChange = [this] { ++changes; };
        return a;
    }

    std::vector<bool> states() const
    {
        return { buttons[0].getToggleState(), buttons[1].getToggleState(), buttons[2].getToggleState() };
    }

    ChoiceHost host;
    juce::ToggleButton buttons[3] { juce::ToggleButton ("warm"), juce::ToggleButton ("flat"), juce::ToggleButton ("bright") };
    int changes = 0;
};
}

TEST_F (RadioAttachmentTest, ConfiguresTheButtonsAndShowsTheCurrentValue)
{
    // Set before attaching, so the lit third button can come only from the attachment's first
    // update.
    host.setChoice (2);
    auto attachment = attach();

    for (auto& b : buttons)
    {
        EXPECT_EQ (b.getRadioGroupId(), 7);
        EXPECT_EQ (b.getComponentID(), "voicing");
        EXPECT_TRUE (b.getClickingTogglesState());
    }

    EXPECT_EQ (states(), (std::vector<bool> { false, false, true }));
}

TEST_F (RadioAttachmentTest, ParameterChangesMoveTheLitButton)
{
    auto attachment = attach();
    host.setChoice (1);
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));
    host.setChoice (0);
    EXPECT_EQ (states(), (std::vector<bool> { true, false, false }));
    // onChange reports clicks on the buttons, not changes coming from the parameter.
    EXPECT_EQ (changes, 0);
}

TEST_F (RadioAttachmentTest, ValueWithoutAButtonChangesNothing)
{
    // Three buttons on a four-choice parameter: choice 3 has none.
    auto* four = new juce::AudioParameterChoice (juce::ParameterID { "four", 1 }, "Four",
                                                 juce::StringArray { "a", "b", "c", "d" }, 1);
    // The processor takes ownership of the raw pointer.
    host.addParameter (four);
    NimbralRadioButtonAttachment attachment (*four, { &buttons[0], &buttons[1], &buttons[2] }, "four", 3);
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));

    // Normalised 1.0 is the last choice, index 3, for which the list has no button, so the second
    // button stays lit.
    four->setValueNotifyingHost (1.0f);
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));
}

TEST_F (RadioAttachmentTest, ClickingAnotherButtonSetsTheParameterInOneGesture)
{
    host.setChoice (2);
    auto attachment = attach();

    MouseDriver (buttons[0]).click();

    EXPECT_EQ (host.currentChoice(), 0);
    // The click also switches the third button off through the radio group; that second toggle
    // must not open another gesture or call onChange again.
    EXPECT_EQ (host.gestureStarts, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (states(), (std::vector<bool> { true, false, false }));
    EXPECT_EQ (changes, 1);
}

TEST_F (RadioAttachmentTest, ClickingTheLitButtonDoesNothing)
{
    host.setChoice (1);
    auto attachment = attach();

    MouseDriver (buttons[1]).click();

    EXPECT_EQ (host.currentChoice(), 1);
    // The lit button of a radio group stays on when clicked, so there is no change to pass on and
    // the host sees no empty gesture.
    EXPECT_EQ (host.gestureStarts, 0);
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));
    EXPECT_EQ (changes, 0);
}

TEST_F (RadioAttachmentTest, WithoutARadioGroupOnlyTheChosenButtonStaysLit)
{
    host.setChoice (0);
    // Group 0 means no radio group in JUCE, so the buttons do not switch each other off and the
    // attachment has to do it.
    auto attachment = attach (0);
    EXPECT_EQ (buttons[0].getRadioGroupId(), 0);

    host.setChoice (2);
    EXPECT_EQ (states(), (std::vector<bool> { false, false, true }));

    MouseDriver (buttons[1]).click();
    EXPECT_EQ (host.currentChoice(), 1);
    EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));
}

TEST_F (RadioAttachmentTest, AButtonListedTwiceIsTakenOnceAndReleasedOnDestruction)
{
    {
        NimbralRadioButtonAttachment attachment (*host.choice, { &buttons[0], &buttons[0], &buttons[1] }, "voicing", 2);
        host.setChoice (1);
        // With the duplicate dropped, choice 1 belongs to buttons[1]. Had it been kept, choice 1
        // would have lit buttons[0].
        EXPECT_EQ (states(), (std::vector<bool> { false, true, false }));
    }

    // Detached: clicks no longer reach the parameter.
    MouseDriver (buttons[0]).click();
    // An attachment still listening would have set the choice to 0.
    EXPECT_EQ (host.currentChoice(), 1);
}

//==============================================================================
TEST (NimbralListBox, PaintsItsCutPanelAndUpdatesOnce)
{
    struct CountingModel : juce::ListBoxModel
    {
        // Reports no rows, so no item is painted and the count shows only when the list refreshes
        // its content.
        int getNumRows() override { ++rowQueries; return 0; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        int rowQueries = 0;
    };

    SharedColourPalette palette;
    CountingModel model;
    NimbralListBox list ("channels", &model);
    list.setFloatBounds (0.0f, 0.0f, 100.0f, 80.0f);   // outline 2 pixels
    list.cornerCut = 20.0f;
    // JUCE's viewport inside fills itself when this colour is opaque and would hide the cuts.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    EXPECT_FALSE (list.initialUpdateDone);

    // Taken as a baseline, since constructing and sizing the list may already have asked the
    // model.
    const auto queriesBefore = model.rowQueries;
    const auto image = nimbral::test::renderComponent (list);
    EXPECT_TRUE (list.initialUpdateDone);
    EXPECT_GT (model.rowQueries, queriesBefore);

    EXPECT_EQ (image.getPixelAt (50, 40), palette.get()[51]);
    // With a cut of 20, a point 6 in from both edges is inside the cut triangle, as 6 + 6 is less
    // than 20. The same distance from the top-right corner, which is not cut, shows the panel
    // fill.
    EXPECT_EQ (image.getPixelAt (6, 6), palette->popupBackground);     // top-left cut
    EXPECT_EQ (image.getPixelAt (93, 73), palette->popupBackground);   // bottom-right cut
    EXPECT_EQ (image.getPixelAt (93, 6), palette.get()[51]);

    const auto queriesAfterFirstPaint = model.rowQueries;
    nimbral::test::renderComponent (list);
    // The first paint did the one update, so a second one leaves the model alone.
    EXPECT_EQ (model.rowQueries, queriesAfterFirstPaint);
}
