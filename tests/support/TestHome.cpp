#include "tests/support/TestHome.h"

#include <juce_events/juce_events.h>

namespace nimbral::test
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
}
