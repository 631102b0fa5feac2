// Every caption of the editor shows whole and apart, in the plug-in and in the standalone
// program (whose top bar adds SETTINGS), at the default width and the smallest one, with each
// popup shown in turn, and with MIDI MAP showing every MIDI menu over its control.

#include "EditorFixture.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"
#include "tests/support/MidiMenuStates.h"

using namespace brontak;
using namespace brontak::test;

TEST (BrontakEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidthWithAndWithoutTheMidiMenus)
{
    nimbral::test::inPluginAndStandalone (2560, 1440, [] (const NimbralEditorHostFacts& facts, const juce::String& wrapper)
    {
        EditorRig rig (facts);
        nimbral::test::inEachMidiMenuState (*rig.editor, rig.editor->midiMapButton, [&] (const juce::String& state)
        {
            nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, wrapper + state, nimbral::test::isMidiMenuPart);
        });
    });
}

// The preset bar's SAVE, DELETE, UNDO and REDO show pictures with their captions drawn in.
TEST (BrontakEditorCaptions, ThePresetBarsPicturesShowTheirCaptionsWhole)
{
    EditorRig rig (displayOf (2560, 1440));
    auto& bar = *rig.editor->presetComponent;
    const SharedBrontakPalette palette;
    const SharedBrontakFonts fonts;

    for (const auto width : { rig.editor->getWidth(), nimbral::test::showAtSmallestSize (*rig.editor) })
    {
        using Id = PresetManagerComponent::ButtonId;
        for (const auto which : { Id::save, Id::remove, Id::undo, Id::redo })
        {
            const auto& button = bar.getButton (which);
            const auto w = (int) std::ceil (2.0f * button.floatWidth), h = (int) std::ceil (2.0f * button.floatHeight);
            const auto faults = nimbral::test::captionFaultsOfDrawing (w, h, [&] (juce::Graphics& g)
            {
                drawCaptionBox (g, *palette, *fonts, 0.0f, 0.0f, (float) w, (float) h, button.getName(), {});
            });
            EXPECT_TRUE (faults.isEmpty()) << button.getName() << " at " << width << " wide:\n" << faults.joinIntoString ("\n");
        }
    }
}
