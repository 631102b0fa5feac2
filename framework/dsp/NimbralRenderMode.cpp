#include "framework/dsp/NimbralRenderMode.h"

namespace nimbral
{
namespace
{
// Per thread: a host may render one project offline while another instance plays in real
// time on another thread.
thread_local bool renderingOffline = false;
}

bool isRenderingOffline() noexcept
{
    return renderingOffline;
}

ScopedRenderMode::ScopedRenderMode (bool offline) noexcept : previous (renderingOffline)
{
    renderingOffline = offline;
}

ScopedRenderMode::~ScopedRenderMode()
{
    renderingOffline = previous;
}
}
