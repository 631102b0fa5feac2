// The whole editor as a player sees it, at its default size and a small one: every section
// painted, every control showing its value. Set NIMBRAL_SNAPSHOT_DIR to keep the pictures.

#include "EditorFixture.h"

#include "tests/support/Snapshots.h"

using namespace brontak;
using namespace brontak::test;

TEST (BrontakEditorSnapshot, WholeEditorAtDefaultAndSmallestSize)
{
    for (const auto width : { 1800, 1000 })
    {
        EditorRig rig (displayOf (1920, 1080), width);
        auto& e = *rig.editor;
        ASSERT_EQ (e.getWidth(), width);

        const auto image = nimbral::test::renderComponent (e);
        nimbral::test::keepSnapshot (image, "brontak_editor_" + juce::String (width));
        // The plates are flat by design; an editor that is nothing but plates is not.
        EXPECT_LT (nimbral::test::largestFlatColourShare (image), 0.85);
    }
}
