#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class AudioProcessor;
}

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nimbral::bench
{
/** What a benchmark case renders: set up for a rate, channel count and block size, then
    process blocks in place. */
struct Subject
{
    virtual ~Subject() = default;
    virtual void prepare (double sampleRate, int channels, int blockSize) = 0;
    virtual void process (juce::AudioBuffer<float>& block) = 0;
    /** Whether its last block slept (a processor of the family whose tail watch put it to
        sleep); false for anything else. */
    virtual bool isAsleep() const { return false; }
    /** Lets it sleep through silence or keeps it awake (where it can sleep at all). */
    virtual void allowSleep (bool) {}
};

using SubjectFactory = std::function<std::unique_ptr<Subject>()>;

constexpr int defaultBlockSize = 256;

/** Registers a case at static-initialisation time; the program renders the fixed test signal
    (60 s at 48 kHz, in blocks of `blockSize` or of the size given with --block) through it in
    mono and in stereo and prints its real-time factor: audio seconds per CPU second. */
struct Registration
{
    Registration (std::string name, SubjectFactory factory, bool mono = true, bool stereo = true, int blockSize = defaultBlockSize);
};

/** Registers a row of the worst-block mode (--blocks): the program renders stereo pink noise
    through it at 48 kHz in blocks of 32 and of 64, at 96 kHz in blocks of 64, at 44.1 kHz in
    blocks of 64 and at 96 kHz in blocks of 128. With --instances K it makes K subjects (K calls
    of the factory), prepares them all, then plays them in series on one thread, each on the
    same input, as a host plays K instances of a plug-in. The first second is not timed and
    plays at real time with the message loop running, so that whatever the subjects hand to
    their message thread or loader threads as they start has landed; then each host block's
    process calls of the next 10 s are timed together in the thread's CPU time, and the median,
    99.9th percentile and worst block are printed beside the block's budget (its length in
    time).

    With --idle each row plays a track that falls silent instead: after the untimed second,
    3 s of the noise, 22 s of exact zeros and 3 s of noise again, every block timed and
    counted by what it played: sound, silence while the subject was awake (its tail),
    silence asleep, and the first second of sound after the silence; their medians and worst
    blocks are printed beside the median of the empty process call's row, with the blocks
    over the budget. With --instances K (or auto, as above)
    each instance's silence starts 0.37 s after the one before's, and the blocks are counted
    by the first instance. --awake keeps every subject awake: the same render as it cost
    before processors slept. */
struct WorstBlockRegistration
{
    WorstBlockRegistration (std::string name, SubjectFactory factory);
};

/** Registers a worst-block row that plays one subject of each of the rows named, in series as
    above; --instances leaves it one chain. A name no single row has stops the program. */
struct WorstBlockChainRegistration
{
    WorstBlockChainRegistration (std::string name, std::vector<std::string> rowsInSeries);
};

/** Plain parameter values by parameter ID. */
using PlainValues = std::vector<std::pair<juce::String, float>>;

/** A Subject from two lambdas. */
std::unique_ptr<Subject> makeSubject (std::function<void (double, int, int)> prepare,
                                      std::function<void (juce::AudioBuffer<float>&)> process);

/** A Subject that runs a whole plug-in processor: prepare sets a layout of `channels` in
    and out, the rate and the block size, then calls prepareToPlay; process calls
    processBlock with no MIDI. The settings are set at once, as a host sets them before it plays;
    an ID the processor does not have stops the program, so that a row cannot silently lose a
    setting. */
std::unique_ptr<Subject> makeProcessorSubject (std::shared_ptr<juce::AudioProcessor> processor,
                                               const PlainValues& settings = {});

/** Subjects of a new Processor each, with the settings. */
template <typename Processor>
SubjectFactory processorFactory (PlainValues settings = {})
{
    return [settings] { return makeProcessorSubject (std::make_shared<Processor>(), settings); };
}
}

#define NIMBRAL_BENCH_CONCAT2(a, b) a##b
#define NIMBRAL_BENCH_CONCAT(a, b) NIMBRAL_BENCH_CONCAT2 (a, b)
/** NIMBRAL_BENCH ("name", factory [, mono, stereo [, blockSize]]) */
#define NIMBRAL_BENCH(...) static ::nimbral::bench::Registration NIMBRAL_BENCH_CONCAT (benchRegistration, __COUNTER__) (__VA_ARGS__)
/** NIMBRAL_WORST_BLOCK_BENCH ("name", factory) */
#define NIMBRAL_WORST_BLOCK_BENCH(...) \
    static ::nimbral::bench::WorstBlockRegistration NIMBRAL_BENCH_CONCAT (worstBlockRegistration, __COUNTER__) (__VA_ARGS__)
/** NIMBRAL_WORST_BLOCK_CHAIN_BENCH ("name", { "row", "row", ... }) */
#define NIMBRAL_WORST_BLOCK_CHAIN_BENCH(...) \
    static ::nimbral::bench::WorstBlockChainRegistration NIMBRAL_BENCH_CONCAT (worstBlockChainRegistration, __COUNTER__) (__VA_ARGS__)
