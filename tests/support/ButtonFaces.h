#pragma once

// How far a button stands out to a player, measured where it is shown: the component that
// holds it (an editor, a bar) is painted with everything under and over the button, once
// with the button and once without it, over the button's bounds. What the button adds to the
// picture, its plate and its caption, is the difference. A button that fades while it cannot
// be used adds less: a fainter plate or caption, or one at a lower alpha, shows less against
// what lies behind it.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace nimbral::test
{
/** The root mean square, over the button's bounds, of the difference in luminance (0..1,
    pixels taken over black) between `holder` painted with the button shown and with it
    hidden. The button's visibility is put back. 0 for a button that draws nothing there. */
float standOut (juce::Component& holder, juce::Component& button);

/** How far the button stands out in each enabled state; its own state is put back. */
struct StandOutByState
{
    float enabled = 0.0f, disabled = 0.0f;
};
StandOutByState standOutByState (juce::Component& holder, juce::Button& button);

/** The share of its enabled stand-out that a disabled button may keep and still count as
    visibly faded. */
inline constexpr float fadedShare = 0.75f;

/** Succeeds when a button standing out by `disabled` is visibly fainter than one standing
    out by `enabled`, and the enabled one shows at all. */
testing::AssertionResult fainter (float disabled, float enabled, float share = fadedShare);

/** Paints the button enabled and disabled where it stands (its state is put back) and
    succeeds when the disabled one is visibly fainter. */
testing::AssertionResult fadesWhenDisabled (juce::Component& holder, juce::Button& button, float share = fadedShare);
}
