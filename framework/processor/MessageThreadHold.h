#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace nimbral
{
/** Keeps JUCE's message thread between messages while an object is destroyed on another
    thread, so that none of the timers, mailboxes and async calls that reach into the object
    (its own, its stages', its parameter tree's) runs while it is half destroyed, and none is
    still running when its timer is deleted: a juce::Timer cannot be stopped safely from
    another thread, and hosts destroy plug-ins on threads of their own (JUCE's LV2 client
    deletes the processor on the host's thread while the plug-in's message thread runs on;
    its VST3 client takes the same lock around the deletion itself).

    A class derives from it before every base and member that such a callback reaches, and
    its most derived destructor calls holdMessageThread() first: the hold lasts until this
    base is destroyed, after everything else. On the message thread, or with no message
    manager, nothing is held. holdMessageThread() waits until the message thread finishes the
    message it is in, so nothing destroyed under the hold may wait for the message thread. */
class MessageThreadHold
{
protected:
    MessageThreadHold() = default;
    ~MessageThreadHold();

    /** Any thread but the audio thread; a second call does nothing. */
    void holdMessageThread();

private:
    std::unique_ptr<juce::MessageManagerLock> hold;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
}
