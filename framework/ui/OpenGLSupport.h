#pragma once

// Whether a window here is better drawn through OpenGL than by JUCE's own renderer.
//
// JUCE's Linux context assumes a GLX frame-buffer configuration exists: without one (an X
// server without the GLX extension, no display at all) attaching a juce::OpenGLContext leaves
// the window unpainted, and its render thread then dereferences the missing configuration.
// Where a context can be made but the renderer is a software rasteriser (Mesa's llvmpipe on a
// server without a graphics card, a virtual machine, a remote desktop), the context redraws
// the whole window on the CPU for every frame: an idle editor then costs several times what
// JUCE's own renderer costs, which repaints only what changed. Editors that draw through
// OpenGL ask `shouldDrawThroughOpenGL` and keep JUCE's renderer otherwise.

#include <juce_core/juce_core.h>

#include <optional>

namespace nimbral::ui
{
/** What the desktop's display renders OpenGL with. */
struct OpenGLRenderer
{
    /** A context of the kind JUCE's asks for (double-buffered 8-bit RGBA) could be made
        current on the display. */
    bool available = false;

    /** The context's GL_RENDERER string, empty when none could be made. */
    juce::String name;

    /** The driver's own word on hardware acceleration (GLX_MESA_query_renderer), where the
        driver offers one. */
    std::optional<bool> accelerated;
};

/** Whether a renderer draws in hardware: not where the driver says it does not, nor where its
    name is one of Mesa's software rasterisers (llvmpipe, softpipe, swrast, also behind a
    layered driver such as "zink (llvmpipe ...)"), nor where neither a name nor the driver's
    word is known. */
bool isHardwareRenderer (const juce::String& rendererName, std::optional<bool> accelerated);

/** The display's renderer, found once per process with a small hidden probe context (the
    first call loads the GL driver: tens of milliseconds on Mesa). Message thread. */
OpenGLRenderer getOpenGLRenderer();

/** True when a context can be made on the display and it renders in hardware. Message thread. */
bool shouldDrawThroughOpenGL();

/** Makes `getOpenGLRenderer` answer with the given renderer while it lives, so that tests on
    a software-rendered virtual display can take the hardware path too. Message thread. */
class ScopedOpenGLRendererStandIn
{
public:
    explicit ScopedOpenGLRendererStandIn (OpenGLRenderer standIn);
    ~ScopedOpenGLRendererStandIn();

private:
    std::optional<OpenGLRenderer> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedOpenGLRendererStandIn)
};
}
