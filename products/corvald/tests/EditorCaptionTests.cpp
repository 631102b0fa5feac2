// Every caption of the editor shows whole and apart in each of its four sections, in the
// plug-in and in the standalone program (whose top bar adds SETTINGS), at the default width
// and the smallest one.

#include "products/corvald/tests/EditorRig.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"

using namespace corvaldtest;

TEST (CorvaldEditorCaptions, WholeAndApartInEverySectionAtTheDefaultAndSmallestWidth)
{
    for (const auto standalone : { false, true })
    {
        nimbral::test::FakeSettingsService settingsService;
        auto facts = displayOf (2560, 1440);
        facts.isStandalone = standalone;
        EditorRig rig (1350, facts);

        for (int section = 0; section < 4; ++section)
        {
            rig.showSection (section);
            nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, juce::String (standalone ? "standalone" : "plug-in")
                                                                               + ", section " + juce::String (section));
        }
    }
}
