// JUCE's X11 declarations (XWindowSystem, X11Symbols) are only visible with this switch, which
// must come before the first JUCE header of this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/OpenGLSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <GL/gl.h>
 #include <GL/glx.h>
 #include <GL/glxext.h>
#endif

namespace nimbral::ui
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
struct XFreeDeleter
{
    void operator() (void* data) const   { juce::X11Symbols::getInstance()->xFree (data); }
};

template <typename Data>
using XFreePtr = std::unique_ptr<Data, XFreeDeleter>;

/** Whichever context the calling thread had current (a host may draw with its own on the
    message thread) is current again when this goes. */
class ScopedCurrentContextKeeper
{
public:
    explicit ScopedCurrentContextKeeper (::Display* probeDisplay)
        : display (probeDisplay),
          previousDisplay (glXGetCurrentDisplay()),
          previousContext (glXGetCurrentContext()),
          previousDraw (glXGetCurrentDrawable()),
          previousRead (glXGetCurrentReadDrawable())
    {
    }

    ~ScopedCurrentContextKeeper()
    {
        if (previousContext != nullptr && previousDisplay != nullptr)
            glXMakeContextCurrent (previousDisplay, previousDraw, previousRead, previousContext);
        else
            glXMakeCurrent (display, None, nullptr);
    }

private:
    ::Display* display;
    ::Display* previousDisplay;
    GLXContext previousContext;
    GLXDrawable previousDraw, previousRead;

    JUCE_DECLARE_NON_COPYABLE (ScopedCurrentContextKeeper)
};

/** Reads the renderer through a context on a 1 x 1 window that is never mapped, made with the
    frame-buffer configuration JUCE's own context would choose. */
OpenGLRenderer probeDisplay()
{
    OpenGLRenderer renderer;

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return renderer;

    // No ScopedXLock around the probe: the GLX calls lock the display themselves, inside a lock
    // of their own, and holding the display around them would take the two in the other order.
    auto* x11 = juce::X11Symbols::getInstance();

    int errorBase = 0, eventBase = 0;
    if (! glXQueryExtension (display, &errorBase, &eventBase))
        return renderer;

    // JUCE's default pixel format: 8 bits per colour and alpha, double-buffered RGBA.
    const auto screen = x11->xDefaultScreen (display);
    const int attributes[] { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                             GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None };
    int count = 0;
    const XFreePtr<GLXFBConfig> configs (glXChooseFBConfig (display, screen, attributes, &count));
    if (configs == nullptr || count <= 0)
        return renderer;

    const XFreePtr<XVisualInfo> visual (glXGetVisualFromFBConfig (display, configs.get()[0]));
    if (visual == nullptr)
        return renderer;

    const auto root = x11->xRootWindow (display, screen);
    const auto colourMap = x11->xCreateColormap (display, root, visual->visual, AllocNone);
    XSetWindowAttributes windowAttributes {};
    windowAttributes.colormap = colourMap;
    windowAttributes.border_pixel = 0;
    const auto window = x11->xCreateWindow (display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                            CWBorderPixel | CWColormap, &windowAttributes);

    if (auto* context = glXCreateNewContext (display, configs.get()[0], GLX_RGBA_TYPE, nullptr, True))
    {
        {
            const ScopedCurrentContextKeeper keeper (display);

            if (glXMakeCurrent (display, window, context))
            {
                renderer.available = true;

                if (const auto* name = glGetString (GL_RENDERER))
                    renderer.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (name));

                const auto extensions = juce::StringArray::fromTokens (glXQueryExtensionsString (display, screen), " ", {});
                const auto queryInteger = reinterpret_cast<PFNGLXQUERYCURRENTRENDERERINTEGERMESAPROC> (
                    glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXQueryCurrentRendererIntegerMESA")));
                unsigned int accelerated = 0;

                if (extensions.contains ("GLX_MESA_query_renderer") && queryInteger != nullptr
                    && queryInteger (GLX_RENDERER_ACCELERATED_MESA, &accelerated))
                    renderer.accelerated = accelerated != 0;
            }
        }

        glXDestroyContext (display, context);
    }

    x11->xDestroyWindow (display, window);
    x11->xFreeColormap (display, colourMap);
    x11->xSync (display, False);
    return renderer;
}
#else
// The probe is written for X11; elsewhere the system's OpenGL is taken to be hardware.
OpenGLRenderer probeDisplay()
{
    return { true, {}, true };
}
#endif

std::optional<OpenGLRenderer>& standInRenderer()
{
    static std::optional<OpenGLRenderer> standIn;
    return standIn;
}
}

bool isHardwareRenderer (const juce::String& rendererName, std::optional<bool> accelerated)
{
    if (accelerated.has_value())
    {
        if (! *accelerated)
            return false;
    }
    else if (rendererName.trim().isEmpty())
    {
        return false;
    }

    for (const auto* software : { "llvmpipe", "softpipe", "swrast" })
        if (rendererName.containsIgnoreCase (software))
            return false;

    return true;
}

OpenGLRenderer getOpenGLRenderer()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto& standIn = standInRenderer())
        return *standIn;

    static const auto renderer = probeDisplay();
    return renderer;
}

bool shouldDrawThroughOpenGL()
{
    const auto renderer = getOpenGLRenderer();
    return renderer.available && isHardwareRenderer (renderer.name, renderer.accelerated);
}

ScopedOpenGLRendererStandIn::ScopedOpenGLRendererStandIn (OpenGLRenderer standIn)
    : previous (standInRenderer())
{
    JUCE_ASSERT_MESSAGE_THREAD
    standInRenderer() = std::move (standIn);
}

ScopedOpenGLRendererStandIn::~ScopedOpenGLRendererStandIn()
{
    standInRenderer() = previous;
}
}
