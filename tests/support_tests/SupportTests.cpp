#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <memory>

using namespace nimbral::test;

TEST (TestSupport, HomeIsPrivateTemporaryFolder)
{
    const auto home = testHome();
    EXPECT_TRUE (home.getFullPathName().startsWith ("/tmp/nimbral-test-home-"));
    EXPECT_TRUE (testDocuments().isAChildOf (home));
}

TEST (TestSupport, AllocationCounterSeesHeapAllocations)
{
    ScopedAllocationCounter counter;
    auto p = std::make_unique<int> (3);
    EXPECT_GE (counter.count(), 1u);
}

TEST (TestSupport, SignalChecksCatchNaNAndDenormals)
{
    auto b = makeSine (2, 64, 48000.0, 1000.0);
    EXPECT_TRUE (allFiniteAndNormal (b));
    b.setSample (1, 3, 1.0e-40f);
    EXPECT_FALSE (allFiniteAndNormal (b));
    b.setSample (1, 3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (allFiniteAndNormal (b));
}
