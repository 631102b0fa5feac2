#pragma once

// The Linux side of the standalone programs' life cycle, which JUCE leaves open there:
// - one running copy per user: JUCE's own lock lives in /var/tmp for the whole machine (and
//   a second user could never take it), so the lock file sits in the user's settings folder;
// - the system's request to quit (SIGTERM at log-out or from a service manager, SIGINT from a
//   terminal) reaches the application's systemRequestedQuit on the message thread, so the
//   state is saved as when the window closes.

#include <juce_events/juce_events.h>

#include <functional>

/** Holds an exclusive lock on a file while it lives; the system drops it if the process dies. */
class NimbralSingleInstanceLock
{
public:
    NimbralSingleInstanceLock() = default;
    ~NimbralSingleInstanceLock();

    /** True when this process now holds the lock (creating the file and its folder); false
        when another process holds it or the file cannot be opened. */
    bool acquire (const juce::File& lockFile);
    void release();

private:
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (NimbralSingleInstanceLock)
};

/** While it lives, SIGTERM and SIGINT run the callback on the message thread (the signal
    handler only writes a byte to a pipe that the message loop watches). One at a time. */
class NimbralQuitSignalBridge
{
public:
    explicit NimbralQuitSignalBridge (std::function<void()> onQuitRequested);
    ~NimbralQuitSignalBridge();

private:
    std::function<void()> onQuit;
    int pipeEnds[2] = { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (NimbralQuitSignalBridge)
};
