// Tessaro's editor as a player meets it: size and layout, attachments both ways, the
// sections' reset buttons and the preset bar's RECALL and UNDO, the refresh after bulk
// changes, the timer's flows into the views, theme and accent colours, tone matching and the
// cabinet export.

#include "products/tessaro/tests/TessaroEditorRig.h"
#include "products/tessaro/tests/TessaroSectionTestHost.h"

namespace tessaro::test
{
TEST (TessaroEditor, Snapshot)
{
    EditorRig rig;
    rig.tick (3);
    nimbral::test::keepSnapshot (rig.snapshot(), "tessaro_editor_dark");
}
}
