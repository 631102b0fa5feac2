// The six products' bundles in one process, as a host loads a project that uses them all: each
// bundle is a shared library of its own with statics of its own, loaded as hosts load them,
// and their instances must still hold distinct work phases.

#include <gtest/gtest.h>

#include "framework/dsp/NimbralWorkPhase.h"
#include "tests/support/PluginHost.h"

#include <memory>
#include <set>
#include <vector>

using nimbral::test::HostedPlugin;

namespace
{
struct Product
{
    const char* name;
    const char* binary;
};

const Product products[] {
    { "Tessaro", NIMBRAL_TESSARO_VST3_PATH },   { "Mr Corvald", NIMBRAL_MRCORVALD_VST3_PATH },
    { "Brontak", NIMBRAL_BRONTAK_VST3_PATH },   { "Glommet", NIMBRAL_GLOMMET_VST3_PATH },
    { "Murkvane", NIMBRAL_MURKVANE_VST3_PATH }, { "Velmar", NIMBRAL_VELMAR_VST3_PATH },
};

/** The slots that live instances hold in the process, seen from here: the bundles' instances
    and this executable's share one registry. */
std::vector<int> heldSlots()
{
    std::vector<int> held;
    for (int slot = 0; slot < 256; ++slot)
        if (WorkPhaseSlots::isHeld (slot))
            held.push_back (slot);
    return held;
}

/** The first period of a power of two steps, from 8 to 1024, on which two of the slots'
    phases share a step, where the period has at least twice as many steps as there are
    slots (0 when there is none). */
int periodWithASharedStep (const std::vector<int>& slots)
{
    for (int steps = 8; steps <= 1024; steps *= 2)
    {
        if (steps < 2 * (int) slots.size())
            continue;
        std::set<int> taken;
        for (int slot : slots)
            if (! taken.insert (WorkPhase::forSlot (slot).stepOf (steps)).second)
                return steps;
    }
    return 0;
}

/** A session: which product each instance is, in the order the host makes them. */
std::vector<int> productAfterProduct (const std::vector<int>& order, const std::vector<int>& counts)
{
    std::vector<int> session;
    for (size_t i = 0; i < order.size(); ++i)
        session.insert (session.end(), (size_t) counts[i], order[i]);
    return session;
}

std::vector<int> roundRobin (const std::vector<int>& order, std::vector<int> counts)
{
    std::vector<int> session;
    for (bool more = true; more;)
    {
        more = false;
        for (size_t i = 0; i < order.size(); ++i)
            if (counts[i] > 0)
            {
                session.push_back (order[i]);
                more = --counts[i] > 0 || more;
            }
    }
    return session;
}
}

TEST (WorkPhasesAcrossBundles, InstancesOfAnyMixOfProductsHoldDistinctSlotsWhosePhasesShareNoStep)
{
    ASSERT_TRUE (heldSlots().empty());

    // From one to eight instances of each product, made one after the other product by
    // product or a track of each in turn, in several orders of the products. After each
    // instance, the slots held are those of the instances alive, one each (0 to n - 1, the
    // lowest free), and their phases share no step of any period with room for them; none is
    // held once the session has closed.
    const std::vector<std::vector<int>> sessions {
        productAfterProduct ({ 0, 1, 2, 3, 4, 5 }, { 1, 1, 1, 1, 1, 1 }),
        productAfterProduct ({ 3, 0, 5, 1, 4, 2 }, { 8, 1, 3, 2, 5, 4 }),
        roundRobin ({ 5, 4, 3, 2, 1, 0 }, { 2, 8, 1, 6, 3, 7 }),
        roundRobin ({ 1, 4, 0, 3, 2, 5 }, { 4, 2, 7, 1, 8, 3 }),
    };

    for (size_t s = 0; s < sessions.size(); ++s)
    {
        SCOPED_TRACE (testing::Message() << "session " << s);
        std::vector<std::unique_ptr<HostedPlugin>> instances;
        std::vector<int> expected;
        for (const int product : sessions[s])
        {
            instances.push_back (std::make_unique<HostedPlugin> (products[product].binary));
            ASSERT_TRUE (instances.back()->isLoaded()) << products[product].name << ": " << instances.back()->error();

            expected.push_back ((int) expected.size());
            const auto held = heldSlots();
            ASSERT_EQ (held, expected) << "after a " << products[product].name;
            ASSERT_EQ (periodWithASharedStep (held), 0) << "after a " << products[product].name;
        }

        // Closed in the order they were made, as a host closes a project's tracks.
        for (auto& instance : instances)
            instance.reset();
        EXPECT_TRUE (heldSlots().empty());
    }
}
