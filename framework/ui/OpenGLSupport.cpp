// JUCE's X11 declarations (XWindowSystem, X11Symbols) are only visible with this switch, which
// must come before the first JUCE header of this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/OpenGLSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/glx.h>
#endif

namespace nimbral::ui
{
namespace
{
bool probeDisplay()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;

    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    // JUCE's default pixel format: 8 bits per colour and alpha, double-buffered RGBA.
    const int attributes[] { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                             GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None };
    int count = 0;
    auto* configs = glXChooseFBConfig (display, juce::X11Symbols::getInstance()->xDefaultScreen (display), attributes, &count);
    if (configs != nullptr)
        juce::X11Symbols::getInstance()->xFree (configs);
    return configs != nullptr && count > 0;
   #else
    return true;
   #endif
}
}

bool canCreateOpenGLContext()
{
    JUCE_ASSERT_MESSAGE_THREAD
    static const bool available = probeDisplay();
    return available;
}
}
