// The standalone program's window on a display server: every caption of its title bar, of the
// editor in it and of the file chooser it opens shows whole and apart.

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

#include "tests/support/DisplayServer.h"
#include "tests/support/ProductStandaloneWindow.h"

using TessaroStandaloneWindowCaptions = nimbral::test::DesktopWindowTest;

TEST_F (TessaroStandaloneWindowCaptions, TitleBarEditorAndFileChoosersShowWholeAndApart)
{
    nimbral::test::ProductStandaloneWindow program ("Tessaro", [] { return new tessaro::NimbralGuitarAudioProcessor(); });
    nimbral::test::expectStandaloneWindowCaptionsWholeAndApart (program);
}
