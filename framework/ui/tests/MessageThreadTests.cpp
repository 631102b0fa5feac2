// Telling the message thread apart, as the audio thread asks it.

#include "framework/ui/state/MessageThreadMailbox.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

TEST (MessageThread, ToldApartOnAnyThreadWithoutLockingOrAllocating)
{
    EXPECT_TRUE (nimbral::isMessageThread());

    bool onOtherThread = true;
    std::size_t calls = 0;
    std::string described;
    std::thread other ([&]
    {
        // The counter exists just around the query, and its total is taken before describe() runs,
        // so that building the text cannot add to the count.
        nimbral::test::ScopedAllocationCounter counter;
        onOtherThread = nimbral::isMessageThread();
        calls = counter.total();
        described = counter.describe();
    });
    other.join();

    // Checked after join(), which makes the other thread's writes visible here.
    EXPECT_FALSE (onOtherThread);
    EXPECT_EQ (calls, 0u) << described;
}
