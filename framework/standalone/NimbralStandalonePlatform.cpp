/*
 * Puts two process-wide Linux facilities behind objects: a file lock that admits one copy, and a
 * pipe that carries SIGTERM and SIGINT to the message loop. The signal handler finds the pipe
 * through one global descriptor. The constructor therefore publishes it before installing the
 * handlers, and the destructor restores the old handlers before withdrawing it and closing the
 * pipe.
 */
#include "framework/standalone/NimbralStandalonePlatform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

//==============================================================================
NimbralSingleInstanceLock::~NimbralSingleInstanceLock()
{
    release();
}

bool NimbralSingleInstanceLock::acquire (const juce::File& lockFile)
{
    release();

    if (! lockFile.getParentDirectory().createDirectory())
        return false;

    handle = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (handle < 0)
        return false;

    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;

    // F_SETLK does not wait; it fails at once while another process holds the lock.
    if (::fcntl (handle, F_SETLK, &request) == 0)
        return true;

    release();
    return false;
}

void NimbralSingleInstanceLock::release()
{
    // Closing the descriptor is what drops the lock.
    if (handle >= 0)
        ::close (handle);

    handle = -1;
}

//==============================================================================
namespace
{
std::atomic<int> quitPipeWriteEnd { -1 };
struct sigaction previousTermAction {}, previousIntAction {};

void onQuitSignal (int)
{
    // write may change errno under the code that the signal interrupted.
    const auto savedErrno = errno;
    const auto fd = quitPipeWriteEnd.load();

    if (fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}
}

NimbralQuitSignalBridge::NimbralQuitSignalBridge (std::function<void()> onQuitRequested)
    : onQuit (std::move (onQuitRequested))
{
    jassert (quitPipeWriteEnd.load() < 0);

    // Non-blocking at both ends: a full pipe cannot stall the signal handler, and the drain loop
    // below ends once the pipe is empty. Several signals waiting together give one callback.
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char drained[32];

        while (::read (fd, drained, sizeof (drained)) > 0)
        {
        }

        if (onQuit != nullptr)
            onQuit();
    });

    quitPipeWriteEnd = pipeEnds[1];

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTermAction);
    ::sigaction (SIGINT, &action, &previousIntAction);
}

NimbralQuitSignalBridge::~NimbralQuitSignalBridge()
{
    if (pipeEnds[0] < 0)
        return;

    ::sigaction (SIGTERM, &previousTermAction, nullptr);
    ::sigaction (SIGINT, &previousIntAction, nullptr);
    quitPipeWriteEnd = -1;

    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}
