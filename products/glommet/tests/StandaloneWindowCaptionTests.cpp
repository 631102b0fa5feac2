// The standalone program's window on a display server: every caption of its title bar, of the
// editor in it and of the file chooser it opens shows whole and apart.

#include "products/glommet/NimbralBassAudioProcessor.h"

#include "tests/support/DisplayServer.h"
#include "tests/support/ProductStandaloneWindow.h"

using GlommetStandaloneWindowCaptions = nimbral::test::DesktopWindowTest;

TEST_F (GlommetStandaloneWindowCaptions, TitleBarEditorAndFileChoosersShowWholeAndApart)
{
    nimbral::test::ProductStandaloneWindow program ("Glommet", [] { return new glommet::NimbralBassAudioProcessor(); });
    nimbral::test::expectStandaloneWindowCaptionsWholeAndApart (program);
}
