// Every caption of the editor shows whole and apart in each of its four sections, in the
// plug-in and in the standalone program (whose top bar adds SETTINGS), at the default width
// and the smallest one, with each popup shown in turn, and with the MIDI map showing every
// MIDI menu over its control.

#include "products/corvald/tests/EditorRig.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"
#include "tests/support/MidiMenuStates.h"

TEST (CorvaldEditorCaptions, WholeAndApartInEverySectionAtTheDefaultAndSmallestWidthWithAndWithoutTheMidiMenus)
{
    nimbral::test::inPluginAndStandalone (2560, 1440, [] (const NimbralEditorHostFacts& facts, const juce::String& wrapper)
    {
        corvaldtest::EditorRig rig (1350, facts);
        nimbral::test::inEachMidiMenuState (*rig.editor, rig.editor->topBar.midiMapToggle, [&] (const juce::String& state)
        {
            for (int section = 0; section < 4; ++section)
            {
                rig.showSection (section);
                nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, wrapper + ", section " + juce::String (section) + state,
                                                                  nimbral::test::isMidiMenuPart);
            }
        });
    });
}
