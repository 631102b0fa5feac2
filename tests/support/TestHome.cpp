/*
 * Gives tests bounded ways to wait, either by running the JUCE message loop in short slices or by
 * sleeping while that loop stands still. The wait for quiet builds on the slices: around each one
 * it reads the CPU time of the process's threads from Linux's /proc and compares the two readings.
 * The pumping functions run the dispatch loop, so they belong on the message thread.
 */
#include "tests/support/TestHome.h"

#include <juce_events/juce_events.h>

#include <map>

namespace nimbral::test
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    // The condition is asked before the clock, so one that already holds returns true even with a
    // timeout of zero.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        pumpMessages (5);
    }
    return true;
}

namespace
{
/** The CPU time each thread of this process has run, in seconds, by thread ID. */
std::map<int, double> threadTimes()
{
    std::map<int, double> times;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        // schedstat: nanoseconds on the CPU, then waiting, then time slices.
        const auto running = task.getChildFile ("schedstat").loadFileAsString().upToFirstOccurrenceOf (" ", false, false);
        times[task.getFileName().getIntValue()] = 1.0e-9 * running.getDoubleValue();
    }
    return times;
}
}

bool pumpMessagesUntilQuiet (int timeoutMs)
{
    constexpr double quietFor = 0.3, busyShare = 0.25;
    constexpr int windowMs = 20;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    auto before = threadTimes();
    for (double quiet = 0.0; quiet < quietFor;)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (start > deadline)
            return false;

        pumpMessages (windowMs);
        const auto window = 0.001 * (juce::Time::getMillisecondCounterHiRes() - start);
        const auto after = threadTimes();

        bool busy = false;
        for (const auto& [thread, time] : after)
        {
            const auto earlier = before.find (thread);
            // A thread missing from the earlier reading started during the window, so all its CPU
            // time counts. In a window of 20 ms, more than 5 ms of work by one thread makes it
            // busy.
            busy = busy || time - (earlier != before.end() ? earlier->second : 0.0) > busyShare * window;
        }

        // One busy window starts the count again, so the 0.3 s must be unbroken: about fifteen
        // windows of 20 ms.
        quiet = busy ? 0.0 : quiet + window;
        before = after;
    }
    return true;
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}
}
