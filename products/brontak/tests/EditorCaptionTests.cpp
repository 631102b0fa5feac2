// Every caption of the editor shows whole and apart, in the plug-in and in the standalone
// program (whose top bar adds SETTINGS), at the default width and the smallest one, with each
// popup shown in turn.

#include "EditorFixture.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"

using namespace brontak::test;

TEST (BrontakEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidth)
{
    for (const auto standalone : { false, true })
    {
        nimbral::test::FakeSettingsService settingsService;
        auto facts = displayOf (2560, 1440);
        facts.isStandalone = standalone;
        EditorRig rig (facts);
        nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, standalone ? "standalone" : "plug-in");
    }
}
