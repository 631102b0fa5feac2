// MIDI menus, the MIDI-learn popup and the top bar's toggles, rendered headless and driven
// with simulated mouse events.

#include <gtest/gtest.h>

#include "framework/processor/editor/NimbralMidiLearnWidgets.h"
#include "framework/ui/tests/UiTestHelpers.h"

using namespace nimbral::test;

namespace
{
// The point serves as both the current and the mouse-down position, in the target's own
// coordinates, with no button held and a click count of 0. A caller who has a point of another
// component must convert it first, as leaveButtonTo does below.
juce::MouseEvent eventAt (juce::Component& target, juce::Point<float> at)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                             1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(),
                             at, juce::Time::getCurrentTime(), 0, false);
}

/** The height of the ink in the right-most run of inked columns: a letter's full height at
    the end of a caption, a dot's when it was cut with an ellipsis. */
int lastGlyphInkHeightOfCaption (const juce::Image& image)
{
    // An alpha above 96 of 255 counts as ink, so the faint edge of an anti-aliased letter does not
    // bridge the gap to its neighbour.
    const auto inked = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 96; };
    const auto columnInked = [&] (int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (inked (x, y))
                return true;
        return false;
    };

    // The scan runs from the right edge to the first inked column, then on to the left while
    // columns stay inked. On a blank image both ends stop at -1 and the loops below do nothing.
    int right = image.getWidth() - 1;
    while (right >= 0 && ! columnInked (right))
        --right;
    int left = right;
    while (left > 0 && columnInked (left - 1))
        --left;

    int top = image.getHeight(), bottom = -1;
    for (int x = juce::jmax (0, left); x <= right; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (inked (x, y))
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    // Without ink, top is still the image height and bottom still -1. At a height of 26 that gives
    // -1 - 26 + 1 = -26, which the clamp turns into 0.
    return juce::jmax (0, bottom - top + 1);
}

// Puts a 120 by 40 menu into a plain parent, which does not own it. The x of 50.5 is fractional so
// that the layout test can check how a half pixel is carried into the children's positions.
struct MenuFixture : public testing::Test
{
    MenuFixture()
    {
        parent.setBounds (0, 0, 400, 300);
        parent.addAndMakeVisible (menu);
        menu.setFloatBounds (50.5f, 20.0f, 120.0f, 40.0f);
    }

    juce::Component parent;
    NimbralMidiMenu menu { "GainMidiMenu" };
    nimbral::ui::SharedColourPalette palette;
};
}

TEST_F (MenuFixture, ShowsItsKeyAboveAMidiLearnButton)
{
    EXPECT_EQ (menu.getComponentID(), "GainMidiMenu");
    EXPECT_EQ (menu.label.getName(), "GainMidiMenu");
    // A fresh menu shows nothing at all. The "---" of an unmapped target is text from the manager,
    // as a later test shows.
    EXPECT_EQ (menu.getMidiKeyText(), "");
    EXPECT_EQ (menu.label.findColour (juce::Label::backgroundColourId), juce::Colour (0xFF555555));
    EXPECT_EQ (menu.label.findColour (juce::Label::textColourId), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (menu.label.getJustificationType(), juce::Justification::centredRight);

    // Label: the right 85 % of the top half; button: the whole bottom half.
    EXPECT_FLOAT_EQ (menu.label.floatWidth, 0.85f * 120.0f);
    EXPECT_FLOAT_EQ (menu.label.floatHeight, 20.0f);
    // 0.15 * 120 = 18 is the gap to the left of the label. With the half pixel from the menu's x
    // of 50.5 it is 18.5, and the component itself sits on the whole pixel below, 18.
    EXPECT_EQ (menu.label.getX(), (int) std::floor (0.5f + 0.15f * 120.0f));
    EXPECT_EQ (menu.button.getY(), 20);
    EXPECT_FLOAT_EQ (menu.button.floatWidth, 120.0f);
    // Both font heights are fractions of the 20 pixel rows: 0.65 * 20 = 13 for the button and 0.85
    // * 20 = 17 for the label.
    EXPECT_FLOAT_EQ (menu.button.fontHeight, 0.65f * 20.0f);
    EXPECT_NEAR (menu.label.getFont().getHeight(), 0.85f * 20.0f, 0.01f);

    // The count is read straight after the click, so the callback has to run during the click and
    // exactly once.
    int requests = 0;
    menu.learnRequested = [&] { ++requests; };
    MouseDriver (menu.button).click();
    EXPECT_EQ (requests, 1);

    menu.showMidiKeyText ("C7");
    EXPECT_EQ (menu.getMidiKeyText(), "C7");
}

TEST_F (MenuFixture, HidesWhenThePointerLeavesItUnlessKeptVisible)
{
    // JUCE hands the menu, as a listener of its button, the button's own exit event.
    const auto leaveButtonTo = [this] (juce::Point<float> menuPoint)
    {
        // The event carries the button's coordinates, so the menu has to convert them before
        // testing against its own bounds. The point (60, 45) lies 5 below the menu's lower edge
        // but reaches it as y = 25 of the button, which would pass for inside if it were taken
        // unconverted.
        menu.mouseExit (eventAt (menu.button, menu.button.getLocalPoint (&menu, menuPoint)));
    };

    // Onto its own button: still inside.
    menu.mouseExit (eventAt (menu, { 60.0f, 30.0f }));
    EXPECT_TRUE (menu.isVisible());

    // Out of the menu from the button.
    leaveButtonTo ({ 60.0f, 45.0f });
    EXPECT_FALSE (menu.isVisible());

    menu.setVisible (true);
    menu.mouseExit (eventAt (menu, { -3.0f, 10.0f }));
    EXPECT_FALSE (menu.isVisible());

    // The menu is hidden by the case before, so it is shown again first. With keepVisible set,
    // neither way out may hide it: not its own exit event, nor the one from its button.
    menu.setVisible (true);
    menu.keepVisible = true;
    menu.mouseExit (eventAt (menu, { -3.0f, 10.0f }));
    leaveButtonTo ({ 60.0f, 45.0f });
    EXPECT_TRUE (menu.isVisible());
}

TEST_F (MenuFixture, TheMidiManagerUpdatesARegisteredMenu)
{
    MidiManager::Holder manager (MidiMapSetup { "Menu Product", {} });
    menu.showMidiKeyText (manager->getMidiKeyText ("Gain"));
    EXPECT_EQ (menu.getMidiKeyText(), "---");

    manager->registerMenu ("Gain", &menu);
    manager->learnKey ("Gain", "C21");
    // The test hands over the learned text itself here. After clearMapping it does not, so the
    // "---" checked there can only come from the manager updating its registered menu.
    menu.showMidiKeyText (manager->getMidiKeyText ("Gain"));
    EXPECT_EQ (menu.getMidiKeyText(), "C21");

    manager->clearMapping ("Gain");
    EXPECT_EQ (menu.getMidiKeyText(), "---");
    // The manager was given a bare pointer to the menu, so the registration ends before the
    // fixture destroys the menu.
    manager->unregisterMenu (&menu);
}

TEST (NimbralMidiLearnButton, FillFollowsTheStateAndCaptionIsMidiLearn)
{
    NimbralMidiLearnButton button;
    button.setFloatBounds (0.0f, 0.0f, 120.0f, 20.0f);
    // The button has no parent to make it visible through addAndMakeVisible, so the test does it.
    button.setVisible (true);
    EXPECT_EQ (button.getName(), "Midi Learn");

    struct Case { juce::Button::ButtonState state; juce::uint32 fill; };
    for (const auto& c : { Case { juce::Button::buttonNormal, 0xFF555555 }, Case { juce::Button::buttonOver, 0xFF6E6E6E },
                           Case { juce::Button::buttonDown, 0xFF8C8C8C } })
    {
        button.setState (c.state);
        const auto image = renderComponent (button);
        // The pixel at (2, 10) is near the left edge at half height, beside the caption, so it
        // shows the bare fill. The caption is looked for in the middle 60 columns, with a wider
        // tolerance of 40.
        EXPECT_TRUE (nearlySameColour (image.getPixelAt (2, 10), juce::Colour (c.fill))) << describe (image.getPixelAt (2, 10));
        // The white caption in the middle.
        EXPECT_TRUE (nearlySameColour (brightestPixel (image, { 30, 0, 60, 20 }), juce::Colours::white, 40));
    }
}

TEST (NimbralMidiLearnPopup, WaitsWithClearAndCancelAndNoCloseCross)
{
    juce::Component editor;
    editor.setBounds (0, 0, 1000, 500);
    NimbralMidiLearnPopup popup;
    editor.addAndMakeVisible (popup);
    // These bounds centre the popup in the 1000 by 500 editor: 343.75 + 312.5 / 2 = 500 and 187.5
    // + 125 / 2 = 250.
    popup.setFloatBounds (343.75f, 187.5f, 312.5f, 125.0f);

    EXPECT_FALSE (popup.quitButton.isVisible());
    EXPECT_EQ (popup.waitingLabel.getText(), "WAITING FOR INPUT");
    EXPECT_EQ (popup.waitingLabel.findColour (juce::Label::textColourId), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (popup.cancelButton.getName(), "CANCEL");
    EXPECT_EQ (popup.clearButton.getName(), "CLEAR");

    // The float centre counts from the component's whole-pixel origin, so getY() is added to get a
    // position in the popup. Each widget is passed twice because it is both a FloatBlock and a
    // Component.
    const auto centreY = [] (const nimbral::ui::FloatBlock& b, const juce::Component& c) { return (float) c.getY() + b.floatCentreY; };
    const auto h = 125.0f, y = popup.floatY;
    // The three centres sit at quarters of the height of 125: 31.25, 62.5 and 93.75 below the
    // popup's float top.
    EXPECT_NEAR (centreY (popup.waitingLabel, popup.waitingLabel), y + 0.25f * h, 0.01f);
    EXPECT_NEAR (centreY (popup.clearButton, popup.clearButton), y + 0.5f * h, 0.01f);
    EXPECT_NEAR (centreY (popup.cancelButton, popup.cancelButton), y + 0.75f * h, 0.01f);
    EXPECT_FLOAT_EQ (popup.clearButton.floatWidth, 0.6f * h);
    EXPECT_FLOAT_EQ (popup.cancelButton.floatHeight, 0.15f * h);
    EXPECT_FLOAT_EQ (popup.waitingLabel.floatWidth, 0.7f * 312.5f);

    juce::StringArray calls;
    popup.onCancel = [&] { calls.add ("cancel"); };
    popup.onClear = [&] { calls.add ("clear"); };
    MouseDriver (popup.clearButton).click();
    MouseDriver (popup.cancelButton).click();
    // The joined list checks three things at once: each button calls its own callback, once, and
    // in the order of the clicks.
    EXPECT_EQ (calls.joinIntoString (","), "clear,cancel");
}

TEST (NimbralTopBarToggleButton, DarkFillUnderTheMouseAndCaptionInTheOnColour)
{
    juce::Component bar;
    bar.setBounds (0, 0, 200, 40);
    NimbralTopBarToggleButton mono ("MONO");
    bar.addAndMakeVisible (mono);
    mono.setFloatBounds (0.0f, 0.0f, 100.0f, 40.0f);
    EXPECT_EQ (mono.getButtonText(), "MONO");
    EXPECT_EQ (mono.onColour, juce::Colour (0xFFFFFFFF));

    // Renders afresh on each call, so it sees the state set just before. The pixel (8, 20) lies
    // left of the caption, where only the fill can show.
    const auto fillAt = [&] { return renderComponent (mono).getPixelAt (8, 20); };

    mono.setState (juce::Button::buttonDown);
    EXPECT_TRUE (nearlySameColour (fillAt(), juce::Colour (0xFF464646))) << describe (fillAt());
    mono.setState (juce::Button::buttonOver);
    // Under the mouse the fill has the pressed colour at alpha 0xD9, which is 217 of 255 or about
    // 85 %.
    EXPECT_TRUE (nearlySameColour (fillAt(), juce::Colour (0xFF464646).withAlpha ((juce::uint8) 0xD9))) << describe (fillAt());
    mono.setState (juce::Button::buttonNormal);
    EXPECT_EQ (fillAt().getAlpha(), 0);

    // A disabled parent: no fill even when pressed.
    bar.setEnabled (false);
    // JUCE counts a child of a disabled parent as disabled too, although the button's own flag was
    // not touched.
    mono.setState (juce::Button::buttonDown);
    EXPECT_EQ (fillAt().getAlpha(), 0);
    bar.setEnabled (true);
    mono.setState (juce::Button::buttonNormal);

    // Toggling by a click; the caption takes the on-colour while on.
    mono.onColour = juce::Colour (0xFFFF0000);
    MouseDriver (mono).click();
    ASSERT_TRUE (mono.getToggleState());
    // The click can leave the button in another state. Back in the normal state it draws no fill,
    // so the brightest pixel is the caption's.
    mono.setState (juce::Button::buttonNormal);
    const auto on = brightestPixel (renderComponent (mono), { 20, 5, 60, 30 });
    EXPECT_GT (on.getRed(), 200);
    EXPECT_LT (on.getGreen(), 60);

    MouseDriver (mono).click();
    mono.setState (juce::Button::buttonNormal);
    EXPECT_FALSE (mono.getToggleState());
    const auto off = brightestPixel (renderComponent (mono), { 20, 5, 60, 30 });
    // The on-colour is still red here, so a caption that is white again shows that the colour
    // follows the toggle state.
    EXPECT_TRUE (off.getRed() > 200 && off.getGreen() > 200 && off.getBlue() > 200) << describe (off);
}

TEST (NimbralTopBarToggleButton, ACaptionTooWideForItsBoxIsNarrowedNotCut)
{
    // Roomy, then about four fifths of the caption's natural width: every letter is still
    // drawn, at the same height and inside the box.
    const auto captionOf = [] (float width)
    {
        NimbralTopBarToggleButton midiMap ("MIDI MAP");
        midiMap.setFloatBounds (0.0f, 0.0f, width, 26.0f);
        return renderComponent (midiMap);
    };

    const auto roomy = captionOf (300.0f);
    const auto roomyInk = inkBounds (roomy, roomy.getBounds(), juce::Colours::transparentBlack);
    ASSERT_FALSE (roomyInk.isEmpty());

    // The box gets 80 % of the roomy ink width plus a margin of 0.07 * 26 = 1.82 pixels on each
    // side. Ink 60 wide would give 48 + 3.64 = 51.64.
    const auto narrowWidth = 0.8f * (float) roomyInk.getWidth() + 2.0f * 0.07f * 26.0f;
    const auto narrow = captionOf (narrowWidth);
    const auto narrowInk = inkBounds (narrow, narrow.getBounds(), juce::Colours::transparentBlack);

    EXPECT_NEAR (lastGlyphInkHeightOfCaption (narrow), roomyInk.getHeight(), 1) << "ends in its last letter, no ellipsis";
    EXPECT_NEAR (narrowInk.getHeight(), roomyInk.getHeight(), 1);
    EXPECT_GE (narrowInk.getX(), 1);
    EXPECT_LE (narrowInk.getRight(), narrow.getWidth() - 1);
    // The ink should fill nearly the 80 % it was given. The bound of 70 % leaves room for rounding
    // and still fails a caption that lost letters.
    EXPECT_GT (narrowInk.getWidth(), (int) (0.7f * (float) roomyInk.getWidth()));
}
