#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace nimbral::test
{
/** The temporary HOME the test main set up for this run. */
inline juce::File testHome()                { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

/** The Documents folder under the temporary HOME (JUCE's userDocumentsDirectory). */
inline juce::File testDocuments()           { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

/** Runs the message loop for a while so that async calls and timers fire. */
void pumpMessages (int milliseconds);

/** How long a test waits for something a timer or another thread brings about: far beyond
    what it takes on a loaded machine, so that only a fault runs into it. */
constexpr int eventDeadlineMs = 30000;

/** Runs the message loop until the condition holds (checked between short slices) or the
    deadline passes; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = eventDeadlineMs);

/** Runs the message loop until no thread of the process has worked for longer than the
    products' slowest timer's period (a quarter of a second): a loader thread building
    responses, or a timer doing so on the message thread, keeps a core busy while it works,
    whereas waiting and polling threads take a few percent of one. However slow the machine
    (a sanitizer's build, a busy runner), what was started has been done then. False when
    the deadline passed first. */
bool pumpMessagesUntilQuiet (int timeoutMs = eventDeadlineMs);

/** Sleeps in short steps, without running the message loop, until the condition holds or
    the deadline passes; returns the condition. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = eventDeadlineMs);
}
