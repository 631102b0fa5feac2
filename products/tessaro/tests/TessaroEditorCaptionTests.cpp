// Every caption of the editor shows whole and apart, in the plug-in and in the standalone
// program (whose top bar adds SETTINGS), at the default width and the smallest one, with each
// popup shown in turn, and with each section opened over the others.

#include "products/tessaro/tests/TessaroEditorRig.h"

#include "tests/support/CaptionChecks.h"
#include "tests/support/FakeSettingsService.h"

namespace tessaro::test
{
TEST (TessaroEditorCaptions, WholeAndApartAtTheDefaultAndSmallestWidth)
{
    nimbral::test::inPluginAndStandalone (2560, 1440, [] (const NimbralEditorHostFacts& facts, const juce::String& wrapper)
    {
        EditorRig rig (true, 1750, facts);
        nimbral::test::expectEditorCaptionsWholeAndApart (*rig.editor, wrapper);
    });
}

TEST (TessaroEditorCaptions, EachSectionOpenedOverTheOthersShowsItsCaptionsWholeAndApart)
{
    EditorRig rig;
    auto& e = *rig.editor;

    const std::pair<Section*, const char*> sections[] = { { &e.inputSection, "IN" }, { &e.preampSection, "PRE" },
                                                          { &e.eqSection, "EQ" }, { &e.modFXSection, "MOD FX" },
                                                          { &e.timeFXSection, "TIME FX" }, { &e.irSection, "PWR / IR" },
                                                          { &e.outputSection, "OUT" } };
    for (const auto& [section, name] : sections)
    {
        pressButton (section->expandButton);
        rig.finishAnimations();
        EXPECT_CAPTIONS_WHOLE_AND_APART (e, juce::String (name) + " open");

        pressButton (section->collapseButton);
        rig.finishAnimations();
    }
}
}
