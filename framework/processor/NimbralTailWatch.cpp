#include "framework/processor/NimbralTailWatch.h"

#include <cmath>
#include <limits>

void TailWatch::prepare (double sampleRate) noexcept
{
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        preparedRate.store (sampleRate, std::memory_order_relaxed);
}

double TailWatch::getTailSeconds() const noexcept
{
    if (! tailOfSettings)
        return 0.0;

    const auto seconds = tailOfSettings (getSampleRate());

    if (std::isnan (seconds) || seconds > longestFiniteTailSeconds)
        return std::numeric_limits<double>::infinity();

    return seconds > 0.0 ? seconds : 0.0;
}
