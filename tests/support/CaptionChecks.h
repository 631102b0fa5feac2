#pragma once

// Captions a player has to read, checked the way they are drawn. Every visible component of a
// tree paints into a recording context that keeps each glyph it is given, with the font, the
// transform and the clip in force at that moment: the text measured is the text the component
// or its look-and-feel actually draws, in the font and at the size it draws it (a widget that
// paints its own caption, a look-and-feel that picks a font by a component-name suffix, a
// squeezed or horizontally fitted draw all come out as drawn).
//
// The checks over what was recorded:
// - cut: the text shows an ellipsis that the component's own text does not have, or it is the
//   start of that text broken off inside a word (JUCE drops what does not fit when no ellipsis
//   is asked for);
// - clipped: ink outside what the component and its parents let show;
// - empty: a component that sets text only in a colour too clear to see, or a label, or a
//   text button that draws no icon or picture in place of text, that has a text and draws no
//   visible glyph at all;
// - touching: two captions on one line that stand less than a word space of the smaller
//   one's font apart, or, where the glyphs inside either stand a word space apart already
//   (spaced-out captions such as "T U N E R"), less than half as far again as those; or that
//   overlap;
// - covered, where the caller names overlays (components laid over others on purpose, such
//   as MIDI-learn menus over their controls): an overlay's text that something opaque or a
//   picture drawn later by anything but that overlay hides in part or whole. Text on an
//   overlay's opaque plate does not touch a caption that the plate hides in part: the plate's
//   edge parts them, and that the overlay lies over it is the layout's choice.
//
// What counts as a caption: every glyph drawn with a visible colour by a visible, non-empty
// component and its visible children. Image buttons, switches and other controls that draw
// no text add nothing; the insides of text editors, list boxes and tree views (what a player
// typed, lists of files and presets that scroll and elide long entries) are left out, and so
// is a caption that something opaque drawn later by another component hides whole.
//
// Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace nimbral::test
{
/** One run of text: the glyphs one drawing call put down, with nothing drawn in between. */
struct DrawnCaption
{
    const juce::Component* component = nullptr;   // whose paint drew it
    juce::String where;                           // the component's path below the root, for messages
    juce::String text;                            // what it reads; blanks where the glyphs leave a word gap
    juce::Rectangle<float> ink;                   // the glyph outlines, in the root's coordinates
    juce::Rectangle<float> visible;               // the clip it was drawn into, in the root's coordinates
    float wordSpace = 0.0f;                       // the width of a blank in its font, in pixels
    float widestInnerGap = 0.0f;                  // the widest gap between two glyphs of one of its lines
};

/** Tells the components that lie over others on purpose (see "covered" above); it is asked
    of each visible component, and everything inside one that answers yes belongs to it. */
using IsOverlay = std::function<bool (const juce::Component&)>;

/** Every caption the root and its visible descendants draw, in painting order. */
std::vector<DrawnCaption> drawnCaptions (juce::Component& root);

/** One line per fault found in the root's tree (empty when every caption shows whole and
    apart). */
juce::StringArray captionFaults (juce::Component& root, const IsOverlay& overlays = {});

/** The caption faults of a drawing of the given size made outside any component (a picture a
    button shows, with its caption drawn into it once): a walk over the component tree sees
    such a picture but not the text in it. */
juce::StringArray captionFaultsOfDrawing (int width, int height, const std::function<void (juce::Graphics&)>& draw);

/** The text a drawing of the given size draws, read back from its visible glyphs in drawing
    order, without blanks (JUCE draws no glyph for them). */
juce::String drawnText (int width, int height, const std::function<void (juce::Graphics&)>& draw);

/** Sizes the editor to the smallest size its constrainer allows (keeping its fixed aspect
    ratio, when it has one) and returns the width the editor took. */
int showAtSmallestSize (juce::AudioProcessorEditor& editor);

/** The caption faults of JUCE's own file chooser dialog (the one FileChooser shows where the
    desktop has no chooser of its own, as on Linux without one) with the title and browser
    flags given, at its default size and drawn by the current default look-and-feel. It opens
    a window: the caller needs a display server. */
juce::StringArray fileChooserCaptionFaults (const juce::String& title, int browserFlags);

/** Expects the editor's captions whole and apart at the size it has and at the smallest size
    its limits allow, then gives it back its size; at each size also those of every popup
    window it holds (about, tuner, MIDI learn, preset panels), each shown in turn and checked
    on its own. A failure names the context and the width. */
void expectEditorCaptionsWholeAndApart (juce::AudioProcessorEditor& editor, const juce::String& context,
                                        const IsOverlay& overlays = {});
}

/** Expects every caption of the component tree whole and apart; a failure lists each fault. */
#define EXPECT_CAPTIONS_WHOLE_AND_APART(root, context)                                       \
    do {                                                                                      \
        const auto faults_ = nimbral::test::captionFaults (root);                             \
        EXPECT_TRUE (faults_.isEmpty()) << (context) << ":\n"                                 \
                                        << faults_.joinIntoString ("\n");                     \
    } while (false)
