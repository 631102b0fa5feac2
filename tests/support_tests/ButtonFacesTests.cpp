#include <gtest/gtest.h>

#include "tests/support/ButtonFaces.h"

using namespace nimbral::test;

namespace
{
/** A plate with a bar for a caption, at a chosen opacity in each enabled state. */
struct PlateButton : juce::Button
{
    PlateButton (float enabledOpacity, float disabledOpacity)
        : juce::Button ("PLATE"), enabledAlpha (enabledOpacity), disabledAlpha (disabledOpacity)
    {
    }

    void paintButton (juce::Graphics& g, bool, bool) override
    {
        const auto alpha = isEnabled() ? enabledAlpha : disabledAlpha;
        g.setColour (juce::Colour (0xFF111111).withMultipliedAlpha (alpha));
        g.fillRect (getLocalBounds());
        g.setColour (juce::Colour (0xFFDCDCDC).withMultipliedAlpha (alpha));
        g.fillRect (getLocalBounds().reduced (getWidth() / 4, getHeight() / 3));
    }

    const float enabledAlpha, disabledAlpha;
};

/** A mid-grey ground holding one button. */
struct Holder : juce::Component
{
    explicit Holder (juce::Button& b)
    {
        setSize (200, 100);
        addAndMakeVisible (b);
        b.setBounds (50, 30, 100, 40);
    }

    void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xFF2B2B2B)); }
};
}

TEST (ButtonFaces, TellsAFadedButtonFromOneThatLooksTheSameOrShowsNothing)
{
    struct Case { float enabled, disabled; bool fades; const char* what; };
    for (const auto& c : { Case { 1.0f, 0.4f, true, "faded to 40 %" },
                           Case { 1.0f, 1.0f, false, "the same when disabled" },
                           Case { 1.0f, 0.9f, false, "hardly fainter" },
                           Case { 0.0f, 0.0f, false, "nothing drawn" } })
    {
        SCOPED_TRACE (c.what);
        PlateButton button (c.enabled, c.disabled);
        Holder holder (button);
        button.setEnabled (false);

        EXPECT_EQ ((bool) fadesWhenDisabled (holder, button), c.fades);

        // The button is left as it was found.
        EXPECT_FALSE (button.isEnabled());
        EXPECT_TRUE (button.isVisible());
    }
}

TEST (ButtonFaces, MeasuresOnlyWhatTheButtonAdds)
{
    PlateButton button (1.0f, 0.4f);
    Holder holder (button);

    // Opacity scales the difference to the ground about in proportion (the caption lies over
    // the faded plate, so not exactly).
    const auto measured = standOutByState (holder, button);
    EXPECT_GT (measured.enabled, 0.1f);
    EXPECT_NEAR (measured.disabled / measured.enabled, 0.4f, 0.05f);
    EXPECT_TRUE (button.isEnabled());

    // Hidden, or outside the holder, a button adds nothing.
    button.setVisible (false);
    EXPECT_EQ (standOut (holder, button), 0.0f);
    EXPECT_FALSE (button.isVisible());
    button.setVisible (true);
    button.setBounds (300, 30, 100, 40);
    EXPECT_EQ (standOut (holder, button), 0.0f);
}
