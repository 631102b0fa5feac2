#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class AudioProcessor;
}

#include <functional>
#include <memory>
#include <string>

namespace nimbral::bench
{
/** What a benchmark case renders: set up for a rate, channel count and block size, then
    process blocks in place. */
struct Subject
{
    virtual ~Subject() = default;
    virtual void prepare (double sampleRate, int channels, int blockSize) = 0;
    virtual void process (juce::AudioBuffer<float>& block) = 0;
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

/** A Subject from two lambdas. */
std::unique_ptr<Subject> makeSubject (std::function<void (double, int, int)> prepare,
                                      std::function<void (juce::AudioBuffer<float>&)> process);

/** A Subject that runs a whole plug-in processor: prepare sets a layout of `channels` in
    and out, the rate and the block size, then calls prepareToPlay; process calls
    processBlock with no MIDI. */
std::unique_ptr<Subject> makeProcessorSubject (std::shared_ptr<juce::AudioProcessor> processor);
}

#define NIMBRAL_BENCH_CONCAT2(a, b) a##b
#define NIMBRAL_BENCH_CONCAT(a, b) NIMBRAL_BENCH_CONCAT2 (a, b)
/** NIMBRAL_BENCH ("name", factory [, mono, stereo [, blockSize]]) */
#define NIMBRAL_BENCH(...) static ::nimbral::bench::Registration NIMBRAL_BENCH_CONCAT (benchRegistration, __COUNTER__) (__VA_ARGS__)
