#pragma once

// Tests that open real windows need a display server; the build runs them under xvfb-run
// (nimbral_add_display_tests) and the plain run skips them.

namespace nimbral::test
{
/** True when there is a display server to open windows on. Before the first window it also
    marks the test process as a standalone program: only then does JUCE install its X error
    handlers, which carry on past harmless errors (such as asking a display without window
    manager for window-manager atoms); without them Xlib ends the process. */
bool prepareDisplayForWindows();
}

/** In a test's SetUp or body: skips the test when there is no display server. */
#define NIMBRAL_SKIP_WITHOUT_DISPLAY()                                   \
    if (! ::nimbral::test::prepareDisplayForWindows())                   \
        GTEST_SKIP() << "no display server (run under xvfb-run)"
