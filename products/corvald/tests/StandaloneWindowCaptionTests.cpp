// The standalone program's window on a display server: every caption of its title bar, of the
// editor in it and of the file chooser it opens shows whole and apart.

#include "products/corvald/processor/PelmarkAudioProcessor.h"

#include "tests/support/DisplayServer.h"
#include "tests/support/ProductStandaloneWindow.h"

using CorvaldStandaloneWindowCaptions = nimbral::test::DesktopWindowTest;

TEST_F (CorvaldStandaloneWindowCaptions, TitleBarEditorAndFileChoosersShowWholeAndApart)
{
    nimbral::test::ProductStandaloneWindow program ("Mr Corvald", [] { return new pelmark::PelmarkAudioProcessor(); });
    nimbral::test::expectStandaloneWindowCaptionsWholeAndApart (program);
}
