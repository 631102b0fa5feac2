// The standalone program's window on a display server: every caption of its title bar, of the
// editor in it and of the file chooser it opens shows whole and apart.

#include "products/brontak/BrontakProcessor.h"

#include "tests/support/DisplayServer.h"
#include "tests/support/ProductStandaloneWindow.h"

using BrontakStandaloneWindowCaptions = nimbral::test::DesktopWindowTest;

TEST_F (BrontakStandaloneWindowCaptions, TitleBarEditorAndFileChoosersShowWholeAndApart)
{
    nimbral::test::ProductStandaloneWindow program ("Brontak", [] { return new brontak::BrontakProcessor(); });
    nimbral::test::expectStandaloneWindowCaptionsWholeAndApart (program);
}
