#include "framework/processor/NimbralTailWatch.h"

#include "tests/support/ParameterTreeHost.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout noParameters()
{
    return {};
}
}

TEST (TailWatch, ReportsTheProductsTailAsHostsCanTakeIt)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double given, reported;
    } cases[] {
        { 2.5, 2.5 },
        { -1.0, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), infinity },
        { infinity, infinity },
        { TailWatch::longestFiniteTailSeconds, TailWatch::longestFiniteTailSeconds },
        // What a 32-bit count of samples could not hold at 96 kHz.
        { 1.0e5, infinity },
    };

    nimbral::test::ParameterTreeHost processor (noParameters());
    TailWatch watch (processor);
    EXPECT_EQ (watch.getTailSeconds(), 0.0);   // no tail function: no tail

    for (const auto& c : cases)
    {
        watch.setTailOfSettings ([&c] (double) { return c.given; });
        EXPECT_EQ (watch.getTailSeconds(), c.reported) << c.given;
    }

    // The function is asked at the prepared rate.
    watch.setTailOfSettings ([] (double rate) { return 1000.0 / rate; });
    watch.prepare (96000.0);
    EXPECT_DOUBLE_EQ (watch.getTailSeconds(), 1000.0 / 96000.0);
}

TEST (TailWatch, MarksABlockOfflineWhileTheHostRendersOffline)
{
    nimbral::test::ParameterTreeHost processor (noParameters());
    const TailWatch watch (processor);

    for (const bool offline : { false, true, false })
    {
        processor.setNonRealtime (offline);
        {
            const auto block = watch.beginBlock();
            EXPECT_EQ (block.rendersOffline(), offline);
            EXPECT_EQ (nimbral::isRenderingOffline(), offline);
        }
        EXPECT_FALSE (nimbral::isRenderingOffline());
    }
}
