#include <gtest/gtest.h>

#include "framework/dsp/NimbralConvolutionEngine.h"
#include "framework/dsp/NimbralWorkPhase.h"
#include "framework/dsp/utilities/OverlappingFFTProcessor.h"
#include "tests/support/Signals.h"

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{
/** The host block (of `hostBlock` samples, counted from a reset) in which each stage of the
    engine's channel completes its first block: its periodic work of every later period falls
    in the same host block of that period. */
std::vector<int> completionBlocks (const PartitionedConvolutionEngine& engine, int channel, int hostBlock)
{
    std::vector<int> blocks;
    const auto sizes = engine.getStageBlockSizes();
    const auto starts = engine.getStageStartPositions (channel);
    for (size_t s = 0; s < sizes.size(); ++s)
        blocks.push_back ((sizes[s] - starts[s] - 1) / hostBlock);
    return blocks;
}

/** The frame engine with its empty frame step, noting the host blocks in which frames run. */
struct FrameRecorder final : nimbral::OverlappingFFTProcessor
{
    explicit FrameRecorder (int order = 11) : OverlappingFFTProcessor (order) {}
    void processFrame (int) noexcept override { framesInBlock = true; }

    std::set<int> blocksWithFrames (int hostBlock, int blocks)
    {
        prepare (hostBlock, 1, 1);
        std::set<int> found;
        juce::AudioBuffer<float> buffer (1, hostBlock);
        for (int b = 0; b < blocks; ++b)
        {
            framesInBlock = false;
            buffer.clear();
            juce::dsp::AudioBlock<float> block (buffer);
            process (block, block);
            if (framesInBlock)
                found.insert (b % (getHopSize() / hostBlock));
        }
        return found;
    }

    bool framesInBlock = false;
};

const juce::AudioBuffer<float> fourteenSeconds (2, 14 * 48000);
const juce::AudioBuffer<float> twoSeconds (2, 2 * 48000);
}

TEST (WorkPhase, InstancesAliveTogetherTakeTheLowestFreeSlotsWhosePhasesSpreadOverEveryPowerOfTwoPeriod)
{
    // However many instances are alive, the first 2^k of them fall on 2^k different steps of
    // a period of 2^k steps (up to 16 here); a slot given back is taken by the next instance,
    // and none is held once they are gone.
    std::vector<std::unique_ptr<InstanceWorkPhase>> instances;
    for (int i = 0; i < 16; ++i)
    {
        instances.push_back (std::make_unique<InstanceWorkPhase>());
        ASSERT_EQ (instances.back()->getSlot(), i);
        EXPECT_TRUE (WorkPhaseSlots::isHeld (i));
    }

    for (int steps = 2; steps <= 16; steps *= 2)
    {
        std::set<int> taken;
        for (int i = 0; i < steps; ++i)
            taken.insert (instances[(size_t) i]->get().stepOf (steps));
        EXPECT_EQ ((int) taken.size(), steps);
    }

    const auto freed = instances[5]->get();
    instances[5].reset();
    EXPECT_FALSE (WorkPhaseSlots::isHeld (5));
    auto next = std::make_unique<InstanceWorkPhase>();
    EXPECT_EQ (next->get(), freed);

    next.reset();
    instances.clear();
    for (int slot = 0; slot < 32; ++slot)
        EXPECT_FALSE (WorkPhaseSlots::isHeld (slot)) << slot;
}

TEST (WorkPhase, SlotsTakenAndGivenBackOnManyThreadsAtOnceAreNeverHeldTwice)
{
    // Hosts make and destroy processors on threads of their own (a scanner, a loader for each
    // track of a project). However the takes meet, no slot has two holders at once, in the
    // process's names as in a module's own flags.
    for (const auto keeper : { WorkPhaseSlots::Keeper::process, WorkPhaseSlots::Keeper::module })
    {
        SCOPED_TRACE (keeper == WorkPhaseSlots::Keeper::process ? "the process's names" : "the module's flags");
        std::vector<std::atomic<int>> holders (WorkPhaseSlots::capacity);
        std::atomic<int> heldTwice { 0 }, waiting { 0 };
        constexpr int numThreads = 16;

        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back ([&]
            {
                for (++waiting; waiting < numThreads;)
                    std::this_thread::yield();
                for (int i = 0; i < 400; ++i)
                {
                    const auto held = WorkPhaseSlots::take (keeper);
                    const bool counted = held.slot >= 0 && held.slot < WorkPhaseSlots::capacity;
                    if (counted && holders[(size_t) held.slot]++ != 0)
                        ++heldTwice;
                    std::this_thread::yield();
                    if (counted)
                        --holders[(size_t) held.slot];
                    WorkPhaseSlots::release (held);
                }
            });
        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ (heldTwice.load(), 0);
        for (int slot = 0; slot < 2 * numThreads; ++slot)
            EXPECT_FALSE (WorkPhaseSlots::isHeld (slot, keeper)) << slot;
    }
}

TEST (WorkPhase, EnginesOfInstancesMadeOneAfterTheOtherDoTheirPeriodicWorkInOtherHostBlocks)
{
    // Four instances made one after the other, host blocks shorter than a first block and as
    // long or longer (where every instance's first blocks end with the host's, and only each
    // stage's own step sets the instances apart): wherever a stage's period has at least a
    // step for each channel of each instance, the completions of that stage fall in other
    // host blocks, and so do the first stage's block ends where a first block spans a host
    // block for each instance.
    constexpr int numInstances = 4;
    std::vector<std::unique_ptr<InstanceWorkPhase>> instances;
    for (int i = 0; i < numInstances; ++i)
        instances.push_back (std::make_unique<InstanceWorkPhase>());

    for (const int hostBlock : { 32, 64, 128, 256, 512 })
    {
        std::vector<std::unique_ptr<PartitionedConvolutionEngine>> engines;
        for (const auto& instance : instances)
            engines.push_back (std::make_unique<PartitionedConvolutionEngine> (twoSeconds, 2, hostBlock, 1.0f,
                                                                               instance->get(), 0, 48000.0));
        const auto sizes = engines.front()->getStageBlockSizes();
        int checked = 0;
        for (size_t s = 0; s < sizes.size(); ++s)
        {
            // The two channels stay in step through the first stage.
            const int voices = s == 0 ? numInstances : 2 * numInstances;
            const int steps = s == 0 ? sizes[0] / hostBlock : sizes[s] / sizes[0];
            if (steps < voices)
                continue;

            std::set<int> completions;
            for (const auto& engine : engines)
                for (int channel = 0; channel < voices / numInstances; ++channel)
                    completions.insert (completionBlocks (*engine, channel, hostBlock)[s]);
            EXPECT_EQ ((int) completions.size(), voices) << "blocks of " << hostBlock << ", stage " << s;
            ++checked;
        }
        EXPECT_GE (checked, 2) << "blocks of " << hostBlock;
    }

    // Two pitch shifters: their frames run in other host blocks of the hop.
    for (const int hostBlock : { 32, 64 })
    {
        FrameRecorder shifterA, shifterB;
        shifterA.setWorkPhase (instances[0]->get());
        shifterB.setWorkPhase (instances[1]->get());
        const auto framesA = shifterA.blocksWithFrames (hostBlock, 400), framesB = shifterB.blocksWithFrames (hostBlock, 400);
        ASSERT_EQ (framesA.size(), 1u);
        ASSERT_EQ (framesB.size(), 1u);
        EXPECT_NE (*framesA.begin(), *framesB.begin()) << "blocks of " << hostBlock;
    }
}

TEST (WorkPhase, AnInstancesFramesFallInOtherHostBlocksThanItsStageCompletions)
{
    // Where a first block spans several host blocks, every stage of an instance's
    // convolutions completes in a host block where a first block ends: the instance's
    // vocoder frames fall in the others. The instances alive together still run their frames
    // in every host block of the hop, one each, until there are more of them than blocks.
    for (int hostBlock : { 32, 64 })
        for (int order : { 11, 12 })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << hostBlock << ", frames of 2^" << order);
            const int blocksPerHop = (1 << order) / 8 / hostBlock;
            std::set<int> frameBlocks;
            for (int slot = 0; slot < 16; ++slot)
            {
                const auto phase = WorkPhase::forSlot (slot);
                const PartitionedConvolutionEngine engine (fourteenSeconds, 2, hostBlock, 1.0f, phase.withStagger (slot % 3), 0, 48000.0);
                const int blocksPerFirstBlock = engine.getStageBlockSizes().front() / hostBlock;
                ASSERT_GE (blocksPerFirstBlock, 2);

                std::set<int> stageEnds;
                for (int channel = 0; channel < 2; ++channel)
                    for (int block : completionBlocks (engine, channel, hostBlock))
                        stageEnds.insert (block % blocksPerFirstBlock);

                FrameRecorder frames (order);
                frames.setWorkPhase (phase);
                const auto found = frames.blocksWithFrames (hostBlock, 8 * (1 << order) / hostBlock);
                ASSERT_EQ (found.size(), 1u) << "slot " << slot;
                EXPECT_EQ (stageEnds.count (*found.begin() % blocksPerFirstBlock), 0u) << "slot " << slot;
                if (slot < blocksPerHop)
                    frameBlocks.insert (*found.begin());
            }
            EXPECT_EQ ((int) frameBlocks.size(), blocksPerHop);
        }
}

TEST (WorkPhase, EnginesOfOneInstanceEndTheirFirstBlocksInOtherHostBlocksThanEachOtherAndItsFrames)
{
    // Where a first block spans four host blocks or more, an instance's engines with
    // staggers 0, 1, 2 ... end their first blocks (and so complete every stage) in as many
    // host blocks of it as there are, but the one its frames take; the latency stays.
    for (const int hostBlock : { 16, 32 })
        for (int slot = 0; slot < 4; ++slot)
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << hostBlock << ", slot " << slot);
            const auto phase = WorkPhase::forSlot (slot);
            const int blocksPerFirstBlock = PartitionedConvolutionEngine::firstBlockSizeFor (hostBlock) / hostBlock;
            ASSERT_GE (blocksPerFirstBlock, 4);

            FrameRecorder frames;
            frames.setWorkPhase (phase);
            const auto found = frames.blocksWithFrames (hostBlock, 8 * 2048 / hostBlock);
            ASSERT_EQ (found.size(), 1u);

            std::set<int> firstBlockEnds;
            for (int stagger = 0; stagger < blocksPerFirstBlock - 1; ++stagger)
            {
                const PartitionedConvolutionEngine engine (twoSeconds, 2, hostBlock, 1.0f, phase.withStagger (stagger), 0, 48000.0);
                EXPECT_EQ (engine.getLatency(), 0);
                std::set<int> engineEnds;
                for (int channel = 0; channel < 2; ++channel)
                    for (int block : completionBlocks (engine, channel, hostBlock))
                        engineEnds.insert (block % blocksPerFirstBlock);
                ASSERT_EQ (engineEnds.size(), 1u) << "stagger " << stagger;
                firstBlockEnds.insert (*engineEnds.begin());
            }
            EXPECT_EQ ((int) firstBlockEnds.size(), blocksPerFirstBlock - 1);
            EXPECT_EQ (firstBlockEnds.count (*found.begin() % blocksPerFirstBlock), 0u);
        }
}

TEST (WorkPhase, SixteenInstancesCompleteTheLargestStageInThirtyTwoHostBlocks)
{
    // Sixteen instances prepared together, two channels each: no two completions of the
    // largest stage (whose transforms are the costliest work there is) share a host block.
    constexpr int hostBlock = 32;
    std::vector<std::unique_ptr<InstanceWorkPhase>> instances;
    std::set<int> completions;
    for (int i = 0; i < 16; ++i)
    {
        instances.push_back (std::make_unique<InstanceWorkPhase>());
        const PartitionedConvolutionEngine engine (fourteenSeconds, 2, hostBlock, 1.0f, instances.back()->get(), 0, 48000.0);
        for (int channel = 0; channel < 2; ++channel)
            completions.insert (completionBlocks (engine, channel, hostBlock).back());
    }
    EXPECT_EQ (completions.size(), 32u);
}

TEST (WorkPhase, InstancesThatSleepAndWakeAtOtherTimesKeepTheirPeriodicWorkInOtherHostBlocks)
{
    // Four instances play noise, fall silent, have their quiet tail and sleep for silences of
    // their own, and wake at other times into noise again:
    // every engine stands where the same engine that never slept stands, so the completions
    // of each stage still fall in other host blocks, and so do the vocoder frames.
    constexpr int numInstances = 4, hostBlock = 64, blocks = 2000;
    const auto noise = nimbral::test::makeNoise (2, hostBlock, 0.5f, 7);
    const juce::AudioBuffer<float> silence (2, hostBlock);

    struct Instance
    {
        SleptSamples slept;
        std::unique_ptr<InstanceWorkPhase> phase;
        std::unique_ptr<PartitionedConvolutionEngine> engine, awakeEngine;
        std::unique_ptr<FrameRecorder> frames;
        std::set<int> frameBlocks;
    };
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        auto instance = std::make_unique<Instance>();
        instance->phase = std::make_unique<InstanceWorkPhase> (&instance->slept);
        const auto phase = instance->phase->get();
        instance->engine = std::make_unique<PartitionedConvolutionEngine> (twoSeconds, 2, hostBlock, 1.0f, phase, 0, 48000.0);
        instance->awakeEngine = std::make_unique<PartitionedConvolutionEngine> (twoSeconds, 2, hostBlock, 1.0f,
                                                                                phase.followingSleep (nullptr), 0, 48000.0);
        instance->frames = std::make_unique<FrameRecorder>();
        instance->frames->setWorkPhase (phase);
        instance->frames->prepare (hostBlock, 2, 2);
        instances.push_back (std::move (instance));
    }

    juce::AudioBuffer<float> work (2, hostBlock);
    const auto run = [&work] (auto& processor, const juce::AudioBuffer<float>& input)
    {
        work.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (work);
        if constexpr (std::is_same_v<std::decay_t<decltype (processor)>, PartitionedConvolutionEngine>)
            processor.process (block);
        else
            processor.process (block, block);
    };

    const int blocksPerHop = instances.front()->frames->getHopSize() / hostBlock;
    for (int b = 0; b < blocks; ++b)
        for (int i = 0; i < numInstances; ++i)
        {
            auto& instance = *instances[(size_t) i];
            const int silentFrom = 300 + 50 * i, asleepFrom = silentFrom + 100, awakeFrom = asleepFrom + 211 + 97 * i;
            const bool sound = b < silentFrom || b >= awakeFrom;
            if (b == asleepFrom)
                instance.slept.addQuietTail();

            run (*instance.awakeEngine, sound ? noise : silence);
            if (b >= asleepFrom && b < awakeFrom)
            {
                instance.slept.add (hostBlock);
                continue;
            }
            run (*instance.engine, sound ? noise : silence);
            instance.frames->framesInBlock = false;
            run (*instance.frames, sound ? noise : silence);
            if (instance.frames->framesInBlock)
                instance.frameBlocks.insert ((b >= awakeFrom ? 1000 : 0) + b % blocksPerHop);
        }

    const auto sizes = instances.front()->engine->getStageBlockSizes();
    std::vector<std::set<int>> completions (sizes.size());
    std::set<int> frameBlocksAfterWaking;
    for (const auto& instance : instances)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto positions = instance->engine->getStagePositions (channel);
            EXPECT_EQ (positions, instance->awakeEngine->getStagePositions (channel));
            for (size_t s = 0; s < sizes.size(); ++s)
                completions[s].insert (((blocks * hostBlock + sizes[s] - positions[s] - 1) / hostBlock) % (sizes[s] / hostBlock));
        }

        // Its frames fall in the same block of the hop before and after its sleep.
        ASSERT_EQ (instance->frameBlocks.size(), 2u);
        EXPECT_EQ (*instance->frameBlocks.begin() + 1000, *instance->frameBlocks.rbegin());
        frameBlocksAfterWaking.insert (*instance->frameBlocks.rbegin());
    }
    EXPECT_EQ ((int) completions.back().size(), 2 * numInstances);
    EXPECT_EQ ((int) frameBlocksAfterWaking.size(), numInstances);
}
