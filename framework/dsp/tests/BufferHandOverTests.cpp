/*
 * Checks that a buffer pool hands out buffers of any requested size within its configured one
 * without touching the heap, and that each buffer reports the exact channels and samples asked
 * for.
 */
#include <gtest/gtest.h>

#include "framework/dsp/NimbralBufferHandOver.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHome.h"

#include <thread>

TEST (SpareBufferPool, TakesEverySizeUpToThePoolsWithoutAllocatingOrFreeing)
{
    SpareBufferPool pool (4);
    pool.setBufferSize (2, 3000);

    // AudioBuffer::setSize rounds a channel up to four samples: 2999 asks for as much room
    // as 3000, and more than a buffer made for 2 x 3000 holds.
    struct Request { int channels, samples; };
    for (const auto& r : { Request { 2, 3000 }, Request { 2, 2999 }, Request { 2, 2997 }, Request { 1, 3000 },
                           Request { 1, 2999 }, Request { 2, 1 }, Request { 1, 5 } })
    {
        // Each pass takes a buffer, so the next waits for a spare first; an empty pool would
        // otherwise fail the take.
        ASSERT_TRUE (nimbral::test::waitUntil ([&] { return pool.getNumSpare() > 0; }));
        juce::AudioBuffer<float> taken;
        bool took = false;
        std::string described;
        {
            // The counter's scope holds little but the take, which keeps the waiting, the checks
            // and the release of the taken buffer out of the count.
            nimbral::test::ScopedAllocationCounter counter;
            took = pool.take (taken, r.channels, r.samples);
            described = counter.describe();
        }
        EXPECT_TRUE (took);
        EXPECT_EQ (described, "") << r.channels << " x " << r.samples;
        EXPECT_EQ (taken.getNumChannels(), r.channels);
        EXPECT_EQ (taken.getNumSamples(), r.samples);
    }
}
