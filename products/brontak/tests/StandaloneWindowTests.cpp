// The standalone program's window on a display server: every caption of its title bar, of the
// editor in it and of the file chooser it opens shows whole and apart, and the "Input muted"
// banner and the editor fit whatever size the window manager gives the window.

#include "products/brontak/BrontakProcessor.h"

#include "tests/support/ProductStandaloneWindow.h"

NIMBRAL_PRODUCT_STANDALONE_WINDOW_TESTS (BrontakStandaloneWindow, "Brontak", brontak::BrontakProcessor)
