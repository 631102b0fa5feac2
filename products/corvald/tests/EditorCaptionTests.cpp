// Every caption of the editor shows whole and apart in each of its four sections, in the
// plug-in and in the standalone program (whose top bar adds SETTINGS), at the default width
// and the smallest one, with each popup shown in turn.

#include "products/corvald/tests/EditorRig.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"

TEST (CorvaldEditorCaptions, WholeAndApartInEverySectionAtTheDefaultAndSmallestWidth)
{
    nimbral::test::inPluginAndStandalone (2560, 1440, [] (const NimbralEditorHostFacts& facts, const juce::String& wrapper)
    {
        corvaldtest::EditorRig rig (1350, facts);
        for (int section = 0; section < 4; ++section)
        {
            rig.showSection (section);
            nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, wrapper + ", section " + juce::String (section));
        }
    });
}
