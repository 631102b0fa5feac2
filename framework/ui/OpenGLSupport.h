#pragma once

// Whether JUCE can render a window through OpenGL on this machine.
//
// JUCE's Linux context assumes a GLX frame-buffer configuration exists: without one (an X
// server without the GLX extension, a remote session, no display at all) attaching a
// juce::OpenGLContext leaves the window unpainted, and its render thread then dereferences
// the missing configuration. Editors that draw through OpenGL ask this first and keep
// JUCE's software renderer otherwise.

namespace nimbral::ui
{
/** True when the desktop's display offers a double-buffered RGBA frame-buffer configuration
    of the kind JUCE's context asks for. Asked of the display once per process. Message
    thread. */
bool canCreateOpenGLContext();
}
