// JUCE's X11 declarations (XWindowSystem, X11Symbols) are only visible with this switch, which
// must come before the first JUCE header of this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/support/DisplayServer.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace nimbral::test
{
// Asks only whether the variable is set and opens no connection, so the functions below still
// check for a null display themselves.
bool prepareForDesktopWindows()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    // Only the pointer counts: JUCE takes the process for a standalone program when it is not
    // null. The stub creates no application, and a pointer already set stays, so further calls
    // change nothing.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    return true;
}

namespace
{
::Display* desktopDisplay()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
   #else
    return nullptr;
   #endif
}
}

bool displayOffersExtension (const char* name)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* display = desktopDisplay();
    if (display == nullptr)
        return false;

    // Taken only once the display is known to exist. The three numbers are outputs Xlib insists
    // on; only the return value is used.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    int opcode = 0, event = 0, error = 0;
    return juce::X11Symbols::getInstance()->xQueryExtension (display, name, &opcode, &event, &error) != 0;
   #else
    juce::ignoreUnused (name);
    return false;
   #endif
}

juce::Image readScreen (juce::Rectangle<int> area)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* display = desktopDisplay();
    if (display == nullptr || area.isEmpty())
        return {};

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x11 = juce::X11Symbols::getInstance();
    // Waits until the server has handled every request sent on this connection, so drawing still
    // queued shows in the picture. False keeps the events received meanwhile for JUCE's own loop.
    x11->xSync (display, False);
    const auto root = x11->xRootWindow (display, x11->xDefaultScreen (display));
    // The area has to lie within the root window: the X server answers one that reaches beyond it
    // with an error, not with a clipped picture.
    auto* shown = x11->xGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                  (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
    if (shown == nullptr)
        return {};

    // Moves the mask down to bit 0 and the pixel with it, then stretches the value to 0..255. With
    // mask 0xF800 and pixel 0x8000 both shift by 11, leaving 16 of 31, which gives 16 * 255 / 31 =
    // 131.
    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        // An empty mask would never end the loop below and would then divide by zero.
        if (mask == 0)
            return (juce::uint8) 0;
        while ((mask & 1) == 0)
            mask >>= 1, pixel >>= 1;
        return (juce::uint8) ((pixel & mask) * 255 / mask);
    };

    // Not cleared at creation, since the loops write every pixel.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (shown, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, shown->red_mask), channel (pixel, shown->green_mask),
                                                  channel (pixel, shown->blue_mask)));
        }

    // The picture XGetImage returns belongs to the caller; the pixels have been copied by now.
    XDestroyImage (shown);
    return image;
   #else
    juce::ignoreUnused (area);
    return {};
   #endif
}

bool resizeOnDisplay (juce::Component& window, int width, int height)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    if (desktopDisplay() == nullptr || peer == nullptr || width < 1 || height < 1)
        return false;

    // From a connection of its own, as a window manager is another client of the server: the
    // window's own connection then reads the server's notification as it reads any event.
    auto* x11 = juce::X11Symbols::getInstance();
    auto* other = x11->xOpenDisplay (nullptr);
    if (other == nullptr)
        return false;

    // X counts physical pixels: at a scale of 1.5, a width of 400 is requested as 600.
    const auto scale = peer->getPlatformScaleFactor();
    x11->xResizeWindow (other, (::Window) peer->getNativeHandle(),
                        (unsigned int) juce::roundToInt (width * scale), (unsigned int) juce::roundToInt (height * scale));
    // Returns once the server has processed the resize, before the connection goes. The component
    // still has its old size until the message loop reads the notification.
    x11->xSync (other, False);
    x11->xCloseDisplay (other);
    return true;
   #else
    juce::ignoreUnused (window, width, height);
    return false;
   #endif
}
}
