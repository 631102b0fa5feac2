// Every caption of the editor shows whole and apart, in the plug-in and in the standalone
// program (whose top bar adds SETTINGS), at the default width and the smallest one, with each
// popup shown in turn.

#include "products/glommet/tests/EditorFixture.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"

TEST (GlommetEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidth)
{
    nimbral::test::inPluginAndStandalone (2560, 1440, [] (const NimbralEditorHostFacts& facts, const juce::String& wrapper)
    {
        glommet::test::EditorRig rig (1200, facts);
        nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, wrapper);
    });
}
