#pragma once

// Tests that open desktop windows need a display server; the build runs them under xvfb-run
// (nimbral_add_display_tests) and the plain run skips them.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace nimbral::test
{
/** Whether the test can open desktop windows (a display server is there, as under xvfb-run).
    When it can, the test process is first marked as a program: JUCE installs its X error
    handlers (which carry on past harmless errors, such as asking a display without window
    manager for window-manager atoms) only in a standalone program, and without them Xlib
    ends the process. */
bool prepareForDesktopWindows();

/** Whether the display server offers the named extension (such as "GLX"); false without one. */
bool displayOffersExtension (const char* name);

/** What the display server shows in an area of its screen (physical pixels), read back from
    it: what a player sees there, whoever drew it. Invalid without a display server. */
juce::Image readScreen (juce::Rectangle<int> area);

/** Asks the display server to give a window on the desktop a new size (logical pixels), as a
    window manager does when a player maximises or restores it: the window hears of it only
    through the server's notification, as it would from a window manager. False without a
    display server or when the component has no window of its own. */
bool resizeOnDisplay (juce::Component& window, int width, int height);

/** A fixture for tests that put windows on the desktop: they skip without a display server. */
class DesktopWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! prepareForDesktopWindows())
            GTEST_SKIP() << "no display server (run under xvfb-run)";
    }
};

/** Counts how often a component's size changes while the counter lives. */
class ResizeCounter : private juce::ComponentListener
{
public:
    explicit ResizeCounter (juce::Component& c) : component (c)   { component.addComponentListener (this); }
    ~ResizeCounter() override                                      { component.removeComponentListener (this); }

    int count = 0;

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override   { count += wasResized ? 1 : 0; }

    juce::Component& component;
    JUCE_DECLARE_NON_COPYABLE (ResizeCounter)
};
}
