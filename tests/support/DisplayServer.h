#pragma once

// Tests that open desktop windows need a display server; the build runs them under xvfb-run
// (nimbral_add_display_tests) and the plain run skips them.

namespace nimbral::test
{
/** Whether the test can open desktop windows (a display server is there, as under xvfb-run).
    When it can, the test process is first marked as a program: JUCE installs its X error
    handlers (which carry on past harmless errors, such as asking a display without window
    manager for window-manager atoms) only in a standalone program, and without them Xlib
    ends the process. */
bool prepareForDesktopWindows();
}
