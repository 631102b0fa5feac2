#include "tests/support/DisplayServer.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace nimbral::test
{
bool prepareForDesktopWindows()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    return true;
}
}
