#include "framework/processor/MessageThreadHold.h"

namespace nimbral
{
MessageThreadHold::~MessageThreadHold() = default;

void MessageThreadHold::holdMessageThread()
{
    if (hold != nullptr)
        return;

    // JUCE's lock spins for ever where there is no message manager to lock.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return;

    hold = std::make_unique<juce::MessageManagerLock>();
}
}
