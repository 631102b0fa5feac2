// Every caption of the editor shows whole and apart, in the plug-in and in the standalone
// program (whose top bar adds SETTINGS), at the default width and the smallest one, with each
// popup shown in turn.

#include "EditorFixture.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"

TEST (BrontakEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidth)
{
    nimbral::test::inPluginAndStandalone (2560, 1440, [] (const NimbralEditorHostFacts& facts, const juce::String& wrapper)
    {
        brontak::test::EditorRig rig (facts);
        nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, wrapper);
    });
}
