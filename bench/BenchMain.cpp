// Renders a fixed test signal through every registered case and prints real-time factors, or,
// with --blocks, times every block of the worst-block rows.
// Usage: nimbral_bench [substring-filter...] [--seconds N] [--block N] [--stereo]
//        nimbral_bench --blocks [substring-filter...] [--seconds N] [--block N] [--repeat N] [--instances K|auto]
//                      [--worst N]
//        nimbral_bench --blocks --idle [substring-filter...] [--block N] [--repeat N] [--instances K] [--awake]
//                      [--hiss dBFS]   (the silence is white noise of that peak rather than exact zeros)
//                      [--evict MB]    (that much memory is run through before sound returns)
//                      [--silence S]   (S seconds of silence rather than 22, for tails longer than that)
//                      [--worst N]     (the N worst blocks and the waking block, each subject's time in them)
// (a filter ending in "$" names one case; a case matching any of several filters runs)

#include "bench/Bench.h"

#include "framework/processor/NimbralLegacyUpdatedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <map>
#include <numeric>
#include <vector>

namespace nimbral::bench
{
namespace
{
struct Case
{
    std::string name;
    SubjectFactory factory;
    bool mono, stereo;
    int blockSize;
};

std::vector<Case>& registry()
{
    static std::vector<Case> cases;
    return cases;
}

/** A row of the worst-block mode: one subject, which --instances repeats, or the rows named in
    `rowsInSeries`, one instance of each. */
struct WorstBlockCase
{
    std::string name;
    SubjectFactory factory;
    std::vector<std::string> rowsInSeries;
};

std::vector<WorstBlockCase>& worstBlockRegistry()
{
    static std::vector<WorstBlockCase> rows;
    return rows;
}

struct LambdaSubject final : Subject
{
    std::function<void (double, int, int)> onPrepare;
    std::function<void (juce::AudioBuffer<float>&)> onProcess;
    void prepare (double r, int c, int b) override     { onPrepare (r, c, b); }
    void process (juce::AudioBuffer<float>& b) override { onProcess (b); }
};

// A guitar-like test signal: decaying plucked chords over a little noise, deterministic.
juce::AudioBuffer<float> makeTestSignal (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random random (42);
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    const int noteLength = (int) (rate * 0.5);

    for (int i = 0; i < samples; ++i)
    {
        const int n = i / noteLength;
        const double t = (i % noteLength) / rate;
        const double f = notes[n % 6];
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin (juce::MathConstants<double>::twoPi * f * h * t) / h;
        v *= 0.4 * std::exp (-3.0 * t);
        v += 0.001 * (random.nextFloat() * 2.0 - 1.0);
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, (float) (ch == 0 ? v : v * 0.97));
    }
    return b;
}

double threadCpuMicroseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec * 1.0e-3;
}

/** Plays `seconds` of the signal from `position` through the subject at real time with the
    message loop running, so that what it hands to its message thread or loader threads as it
    starts has landed before anything is timed. */
void warmUp (const std::vector<Subject*>& subjects, const std::vector<const juce::AudioBuffer<float>*>& signals,
             double rate, int block, double seconds)
{
    auto& messages = *juce::MessageManager::getInstance();
    const int channels = signals.front()->getNumChannels();
    juce::AudioBuffer<float> buffer (channels, block);
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    for (int pos = 0; pos + block <= (int) (rate * seconds); pos += block)
    {
        for (size_t i = 0; i < subjects.size(); ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, *signals[i], ch, pos, block);
            subjects[i]->process (buffer);
        }
        const double dueMs = startMs + 1000.0 * (pos + block) / rate;
        if (const double aheadMs = dueMs - juce::Time::getMillisecondCounterHiRes(); aheadMs > 0.0)
            messages.runDispatchLoopUntil ((int) std::ceil (aheadMs));
    }
}

/** The real-time factor: audio seconds per second of this thread's CPU time, over `seconds`
    of the signal after a second of warm-up. */
double run (const Case& c, int channels, double seconds, int block)
{
    constexpr double rate = 48000.0;
    const int untimed = (int) rate, total = untimed + (int) (rate * seconds);
    auto signal = makeTestSignal (channels, total, rate);
    auto subject = c.factory();
    subject->prepare (rate, channels, block);
    warmUp ({ subject.get() }, { &signal }, rate, block, 1.0);

    juce::AudioBuffer<float> buffer (channels, block);
    const double start = threadCpuMicroseconds();
    for (int pos = untimed; pos + block <= total; pos += block)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, signal, ch, pos, block);
        subject->process (buffer);
    }
    const double used = juce::jmax (1.0e-9, (threadCpuMicroseconds() - start) * 1.0e-6);
    return seconds / used;
}

//==============================================================================
// Pink noise (Paul Kellet's filter over white noise), each channel its own and scaled to an RMS
// of 0.1 (-20 dBFS), deterministic.
juce::AudioBuffer<float> makePinkNoise (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random random (17);

    for (int ch = 0; ch < channels; ++ch)
    {
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, sumOfSquares = 0;
        auto* x = b.getWritePointer (ch);
        for (int i = 0; i < samples; ++i)
        {
            const double white = random.nextDouble() * 2.0 - 1.0;
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            const double pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
            b6 = white * 0.115926;
            x[i] = (float) pink;
            sumOfSquares += pink * pink;
        }
        b.applyGain (ch, 0, samples, (float) (0.1 / std::sqrt (sumOfSquares / samples)));
    }
    return b;
}

struct BlockSetting
{
    double rate;
    int block;
};

/** The thread CPU time of each timed host block, and, where asked for, of each subject's
    process call in it. */
struct ChainTimes
{
    std::vector<double> blocks;
    std::vector<std::vector<double>> subjects;   // [block][subject]
};

/** One render of a chain at one setting: every subject is made and prepared before any block
    plays, as a host prepares its plug-ins together; then in each host block each subject
    processes the same input block in a buffer of its own, one after the other on this thread.
    Returns the thread CPU time of each host block's process calls together in the `seconds`
    after the untimed first second (the input copies are left out), and with `eachSubject`
    each call's own (the clock reads between the calls then add to the blocks' times), and
    adds the sum of squares of every subject's output over them. */
ChainTimes renderChain (const std::vector<SubjectFactory>& chain, BlockSetting setting,
                        const juce::AudioBuffer<float>& signal, double& sumOfSquares, bool eachSubject)
{
    const int channels = signal.getNumChannels(), block = setting.block;
    const int untimed = (int) setting.rate, total = signal.getNumSamples();

    std::vector<std::unique_ptr<Subject>> subjects;
    for (const auto& make : chain)
        subjects.push_back (make());
    for (auto& subject : subjects)
        subject->prepare (setting.rate, channels, block);

    auto& messages = *juce::MessageManager::getInstance();
    std::vector<juce::AudioBuffer<float>> buffers (subjects.size(), juce::AudioBuffer<float> (channels, block));
    ChainTimes times;
    times.blocks.reserve ((size_t) (total / block));
    std::vector<double> subjectTimes (eachSubject ? subjects.size() : 0);
    // While timing, the message loop takes its messages every 10 ms of audio, as a host's message
    // thread would between blocks; the block times leave that out.
    const int dispatchInterval = (int) (setting.rate / 100.0);

    std::vector<Subject*> playing;
    for (auto& subject : subjects)
        playing.push_back (subject.get());
    warmUp (playing, std::vector<const juce::AudioBuffer<float>*> (subjects.size(), &signal), setting.rate, block, 1.0);

    const auto processAll = [&subjects, &buffers, &subjectTimes]
    {
        for (size_t i = 0; i < subjects.size(); ++i)
        {
            const double before = subjectTimes.empty() ? 0.0 : threadCpuMicroseconds();
            subjects[i]->process (buffers[i]);
            if (! subjectTimes.empty())
                subjectTimes[i] = threadCpuMicroseconds() - before;
        }
    };

    for (int pos = (untimed / block) * block; pos + block <= total; pos += block)
    {
        for (auto& buffer : buffers)
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, signal, ch, pos, block);

        const double before = threadCpuMicroseconds();
        processAll();
        times.blocks.push_back (threadCpuMicroseconds() - before);
        if (eachSubject)
            times.subjects.push_back (subjectTimes);

        for (const auto& buffer : buffers)
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < block; ++i)
                    sumOfSquares += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        if ((pos + block) / dispatchInterval != pos / dispatchInterval)
            messages.runDispatchLoopUntil (0);
    }
    return times;
}

struct BlockFigures
{
    double median, percentile999, worst, budget;
    int over;
    double outputDb;
};

/** Prints the `count` worst blocks of a chain: where each falls (its index from the first
    timed block) and each subject's time in it, from the render whose time for it was least. */
void printWorstBlocks (const ChainTimes& times, int count)
{
    std::vector<size_t> order (times.blocks.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::sort (order.begin(), order.end(), [&times] (size_t a, size_t b) { return times.blocks[a] > times.blocks[b]; });
    for (size_t i = 0; i < juce::jmin (order.size(), (size_t) count); ++i)
    {
        const auto b = order[i];
        std::printf ("    block %6zu %8.1f us:", b, times.blocks[b]);
        for (const double t : times.subjects[b])
            std::printf (" %6.1f", t);
        std::printf ("\n");
    }

    // Each subject's median beside them, so that what a worst block adds to a subject stands out.
    std::printf ("    median of each subject:  ");
    for (size_t s = 0; s < (times.subjects.empty() ? 0 : times.subjects[0].size()); ++s)
    {
        std::vector<double> own;
        for (const auto& block : times.subjects)
            own.push_back (block[s]);
        std::nth_element (own.begin(), own.begin() + (std::ptrdiff_t) own.size() / 2, own.end());
        std::printf (" %6.1f", own[own.size() / 2]);
    }
    std::printf ("\n");
}

/** One chain at one setting: the block times of `repeats` renders of the same signal, each of
    fresh subjects, each block's time the least of its renders (what the machine adds to a block
    at random, such as an interrupt or a preempted virtual processor, seldom hits the same block
    twice), and the output's RMS over every subject (a response that never loaded shows there).
    With `worstBlocks` it prints that many of the worst blocks, each subject's time in each. */
BlockFigures timeBlocks (const std::vector<SubjectFactory>& chain, BlockSetting setting, double seconds, int repeats,
                         int worstBlocks = 0)
{
    constexpr int channels = 2;
    const auto signal = makePinkNoise (channels, (int) (setting.rate * (1.0 + seconds)));

    double sumOfSquares = 0.0;
    auto chainTimes = renderChain (chain, setting, signal, sumOfSquares, worstBlocks > 0);
    auto& times = chainTimes.blocks;
    const double samples = (double) (channels * chain.size() * times.size() * (size_t) setting.block);
    const double outputDb = juce::Decibels::gainToDecibels (std::sqrt (sumOfSquares / samples), -200.0);
    for (int r = 1; r < repeats; ++r)
    {
        double sameOutput = 0.0;
        const auto again = renderChain (chain, setting, signal, sameOutput, worstBlocks > 0);
        for (size_t i = 0; i < times.size(); ++i)
            if (again.blocks[i] < times[i])
            {
                times[i] = again.blocks[i];
                if (worstBlocks > 0)
                    chainTimes.subjects[i] = again.subjects[i];
            }
    }
    if (worstBlocks > 0)
        printWorstBlocks (chainTimes, worstBlocks);

    const double budget = 1.0e6 * setting.block / setting.rate;
    const auto over = std::count_if (times.begin(), times.end(), [budget] (double t) { return t > budget; });
    std::sort (times.begin(), times.end());
    const auto percentile = [&times] (double p) { return times[(size_t) std::ceil (p * (double) times.size()) - 1]; };
    return { percentile (0.5), percentile (0.999), times.back(), budget, (int) over, outputDb };
}

/** The subjects a row plays in series: `instances` of its own subject, or one of each row it
    names (a chain of several is never multiplied). */
std::vector<SubjectFactory> chainOf (const WorstBlockCase& row, int instances)
{
    if (row.rowsInSeries.empty())
        return std::vector<SubjectFactory> ((size_t) instances, row.factory);

    std::vector<SubjectFactory> chain;
    for (const auto& name : row.rowsInSeries)
    {
        const auto& rows = worstBlockRegistry();
        const auto found = std::find_if (rows.begin(), rows.end(), [&name] (const auto& r) { return r.name == name; });
        if (found == rows.end() || ! found->rowsInSeries.empty())
        {
            std::fprintf (stderr, "%s: no single row named %s\n", row.name.c_str(), name.c_str());
            std::exit (1);
        }
        chain.push_back (found->factory);
    }
    return chain;
}

/** The instances that auto gives a row: 40% of what one instance's median block allows in the
    budget, from 2 to 12. */
int autoInstances (const BlockFigures& single)
{
    return (int) juce::jlimit (2.0, 12.0, std::floor (0.4 * single.budget / single.median));
}

constexpr int instancesAuto = 0;

/** Measures one row at one setting with `instances` (or instancesAuto) and prints its line,
    after its `worstBlocks` worst blocks where asked for. */
void timeRow (const WorstBlockCase& row, BlockSetting setting, double seconds, int repeats, int instances, int worstBlocks)
{
    int k = row.rowsInSeries.empty() ? instances : 1;
    char single[40] = "";
    if (instances == instancesAuto)
        std::snprintf (single, sizeof (single), " %8s %8s %8s", "-", "-", "-");
    if (k == instancesAuto)
    {
        const auto one = timeBlocks (chainOf (row, 1), setting, seconds, repeats);
        k = autoInstances (one);
        std::snprintf (single, sizeof (single), " %8.1f %8.1f %8.1f", one.median, one.percentile999, one.worst);
    }

    const auto f = timeBlocks (chainOf (row, k), setting, seconds, repeats, worstBlocks);
    std::printf ("%-52s %5g kHz / %-4d %3d%s %8.1f %8.1f %8.1f %8.1f %6d %8.1f\n", row.name.c_str(), setting.rate / 1000.0,
                 setting.block, k, single, f.median, f.percentile999, f.worst, f.budget, f.over, f.outputDb);
    std::fflush (stdout);
}

//==============================================================================
// The idle measure: a track that falls silent for longer than any tail and plays again.
constexpr double idleSoundSeconds = 3.0, defaultIdleSilenceSeconds = 22.0, idleWokenSeconds = 1.0, idleInstanceStagger = 0.37;

enum class IdlePart { playing, tail, asleep, woken };
constexpr int numIdleParts = 4;

/** The thread CPU time of each host block of one idle render and what its first subject
    played in it, the block in which the first subject's sound returns and, where asked for,
    each subject's own time in each block. */
struct IdleTimes
{
    std::vector<double> blocks;
    std::vector<IdlePart> parts;
    size_t waking = 0;
    std::vector<std::vector<double>> subjects;   // [block][subject]
};

/** Writes and reads `megabytes` of memory of its own, which leaves little of anything else in
    the caches and the translation buffers: what a host's other work does to them over a long
    silence. */
void evictCaches (int megabytes)
{
    static std::vector<std::uint64_t> junk;
    junk.resize ((size_t) megabytes << 17);
    std::uint64_t sum = 0;
    for (size_t i = 0; i < junk.size(); i += 8)
    {
        junk[i] += i;
        sum += junk[i];
    }
    static volatile std::uint64_t sink;
    sink = sum;
}

IdleTimes renderIdle (const std::vector<SubjectFactory>& chain, BlockSetting setting, bool awake, float hissPeak,
                      bool eachSubject, int evictMegabytes, double idleSilenceSeconds)
{
    constexpr int channels = 2;
    const int block = setting.block;
    const auto samplesOf = [&setting] (double seconds) { return (int) (seconds * setting.rate); };
    const int untimed = samplesOf (1.0), total = untimed + samplesOf (2.0 * idleSoundSeconds + idleSilenceSeconds);
    const auto noise = makePinkNoise (channels, total);

    std::vector<std::unique_ptr<Subject>> subjects;
    std::vector<juce::AudioBuffer<float>> signals;
    std::vector<std::pair<int, int>> silences;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        subjects.push_back (chain[i]());
        const int from = untimed + samplesOf (idleSoundSeconds + idleInstanceStagger * (double) i);
        const int to = juce::jmin (total, from + samplesOf (idleSilenceSeconds));
        silences.emplace_back (from, to);
        signals.push_back (noise);
        signals.back().clear (from, to - from);
        juce::Random random (29 + (int) i);
        for (int ch = 0; hissPeak > 0.0f && ch < channels; ++ch)
            for (int n = from; n < to; ++n)
                signals.back().setSample (ch, n, hissPeak * (random.nextFloat() * 2.0f - 1.0f));
    }
    std::vector<Subject*> playing;
    std::vector<const juce::AudioBuffer<float>*> inputs;
    for (size_t i = 0; i < subjects.size(); ++i)
    {
        subjects[i]->prepare (setting.rate, channels, block);
        subjects[i]->allowSleep (! awake);
        playing.push_back (subjects[i].get());
        inputs.push_back (&signals[i]);
    }
    warmUp (playing, inputs, setting.rate, block, 1.0);

    auto& messages = *juce::MessageManager::getInstance();
    const int dispatchInterval = (int) (setting.rate / 100.0);
    std::vector<juce::AudioBuffer<float>> buffers (subjects.size(), juce::AudioBuffer<float> (channels, block));
    IdleTimes times;
    std::vector<double> subjectTimes (eachSubject ? subjects.size() : 0);
    for (int pos = (untimed / block) * block; pos + block <= total; pos += block)
    {
        const auto [from, to] = silences.front();
        const bool waking = pos <= to && to < pos + block;   // the block holding the first sample of sound
        if (waking)
        {
            times.waking = times.blocks.size();
            if (evictMegabytes > 0)
                evictCaches (evictMegabytes);
        }

        for (size_t i = 0; i < subjects.size(); ++i)
            for (int ch = 0; ch < channels; ++ch)
                buffers[i].copyFrom (ch, 0, signals[i], ch, pos, block);

        const double before = threadCpuMicroseconds();
        for (size_t i = 0; i < subjects.size(); ++i)
        {
            const double subjectBefore = eachSubject ? threadCpuMicroseconds() : 0.0;
            subjects[i]->process (buffers[i]);
            if (eachSubject)
                subjectTimes[i] = threadCpuMicroseconds() - subjectBefore;
        }
        times.blocks.push_back (threadCpuMicroseconds() - before);
        if (eachSubject)
            times.subjects.push_back (subjectTimes);

        if (pos + block <= from)
            times.parts.push_back (IdlePart::playing);
        else if (pos < to)
            times.parts.push_back (subjects.front()->isAsleep() ? IdlePart::asleep : IdlePart::tail);
        else
            times.parts.push_back (pos < to + samplesOf (idleWokenSeconds) ? IdlePart::woken : IdlePart::playing);

        if ((pos + block) / dispatchInterval != pos / dispatchInterval)
            messages.runDispatchLoopUntil (0);
    }
    return times;
}

/** What the idle measure is asked for besides the row and setting. */
struct IdleOptions
{
    bool awake = false;        // sleep disallowed
    float hissPeak = 0.0f;     // the silence is white noise of this peak (0: exact zeros)
    int worstBlocks = 0;       // the worst blocks and the waking block printed, each subject's time in them
    int evictMegabytes = 0;    // memory run through before the block in which sound returns
    double silenceSeconds = defaultIdleSilenceSeconds;
};

/** One row's idle line at one setting: the median and worst block of each part and the block
    in which sound returns (each block's time the least of `repeats` renders, its part that of
    the first), beside `floor`. */
void timeIdleRow (const WorstBlockCase& row, BlockSetting setting, int repeats, int instances, const IdleOptions& options,
                  double floor)
{
    int k = row.rowsInSeries.empty() ? instances : 1;
    if (k == instancesAuto)
        k = autoInstances (timeBlocks (chainOf (row, 1), setting, 10.0, repeats));
    const auto chain = chainOf (row, k);
    const bool eachSubject = options.worstBlocks > 0;
    const auto render = [&] { return renderIdle (chain, setting, options.awake, options.hissPeak, eachSubject, options.evictMegabytes,
                                                   options.silenceSeconds); };
    auto times = render();
    for (int r = 1; r < repeats; ++r)
    {
        const auto again = render();
        for (size_t i = 0; i < times.blocks.size(); ++i)
            if (again.blocks[i] < times.blocks[i])
            {
                times.blocks[i] = again.blocks[i];
                if (eachSubject)
                    times.subjects[i] = again.subjects[i];
            }
    }

    if (eachSubject)
    {
        std::printf ("  %s, %g kHz / %d:\n", row.name.c_str(), setting.rate / 1000.0, setting.block);
        printWorstBlocks ({ times.blocks, times.subjects }, options.worstBlocks);
        std::printf ("    waking %6zu %8.1f us:", times.waking, times.blocks[times.waking]);
        for (const double t : times.subjects[times.waking])
            std::printf (" %6.1f", t);
        std::printf ("\n");
    }

    std::printf ("%-52s %5g kHz / %-4d %3d", row.name.c_str(), setting.rate / 1000.0, setting.block, k);
    for (int part = 0; part < numIdleParts; ++part)
    {
        std::vector<double> own;
        for (size_t i = 0; i < times.blocks.size(); ++i)
            if ((int) times.parts[i] == part)
                own.push_back (times.blocks[i]);
        if (own.empty())
        {
            std::printf (" %8s %8s", "-", "-");
            continue;
        }
        std::sort (own.begin(), own.end());
        std::printf (" %8.1f %8.1f", own[own.size() / 2], own.back());
    }
    const double budget = 1.0e6 * setting.block / setting.rate;
    const auto over = std::count_if (times.blocks.begin(), times.blocks.end(), [budget] (double t) { return t > budget; });
    std::printf (" %8.1f %8.1f %8.1f %6d\n", times.blocks[times.waking], floor, budget, (int) over);
    std::fflush (stdout);
}

bool matches (const std::string& name, const std::string& filter)
{
    if (filter.empty())
        return true;
    if (filter.back() == '$')
        return name == filter.substr (0, filter.size() - 1);
    return name.find (filter) != std::string::npos;
}

/** Whether the name matches any of the filters (all names where none is given). */
bool matches (const std::string& name, const std::vector<std::string>& filters)
{
    return filters.empty() || std::any_of (filters.begin(), filters.end(), [&name] (const auto& f) { return matches (name, f); });
}
}

Registration::Registration (std::string name, SubjectFactory factory, bool mono, bool stereo, int blockSize)
{
    registry().push_back ({ std::move (name), std::move (factory), mono, stereo, blockSize });
}

WorstBlockRegistration::WorstBlockRegistration (std::string name, SubjectFactory factory)
{
    worstBlockRegistry().push_back ({ std::move (name), std::move (factory), {} });
}

WorstBlockChainRegistration::WorstBlockChainRegistration (std::string name, std::vector<std::string> rowsInSeries)
{
    worstBlockRegistry().push_back ({ std::move (name), {}, std::move (rowsInSeries) });
}

std::unique_ptr<Subject> makeSubject (std::function<void (double, int, int)> prepare,
                                      std::function<void (juce::AudioBuffer<float>&)> process)
{
    auto s = std::make_unique<LambdaSubject>();
    s->onPrepare = std::move (prepare);
    s->onProcess = std::move (process);
    return s;
}
}

// The measurement's own floor: what the machine adds to a block that does no work (the clock
// reads, interrupts charged to the thread, another thread's cache traffic).
NIMBRAL_WORST_BLOCK_BENCH ("Nothing: an empty process call", []
{
    return nimbral::bench::makeSubject ([] (double, int, int) {}, [] (juce::AudioBuffer<float>&) {});
});

std::unique_ptr<nimbral::bench::Subject> nimbral::bench::makeProcessorSubject (std::shared_ptr<juce::AudioProcessor> processor,
                                                                              const PlainValues& settings)
{
    for (const auto& [id, plain] : settings)
    {
        auto& parameters = processor->getParameters();
        const auto found = std::find_if (parameters.begin(), parameters.end(), [&id = id] (auto* p)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            return ranged != nullptr && ranged->getParameterID() == id;
        });
        if (found == parameters.end())
        {
            std::fprintf (stderr, "%s has no parameter %s\n", processor->getName().toRawUTF8(), id.toRawUTF8());
            std::exit (1);
        }
        auto& parameter = *static_cast<juce::RangedAudioParameter*> (*found);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    struct ProcessorSubject final : Subject
    {
        explicit ProcessorSubject (std::shared_ptr<juce::AudioProcessor> p)
            : processor (std::move (p)), family (dynamic_cast<NimbralLegacyUpdatedProcessor*> (processor.get())) {}

        void prepare (double rate, int channels, int block) override
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            processor->setBusesLayout (layout);
            processor->setRateAndBufferSizeDetails (rate, block);
            processor->prepareToPlay (rate, block);
        }

        void process (juce::AudioBuffer<float>& buffer) override
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
        }

        bool isAsleep() const override { return family != nullptr && family->tailWatch.isAsleep(); }

        void allowSleep (bool allowed) override
        {
            if (family != nullptr)
                family->tailWatch.setSleepAllowed (allowed);
        }

        std::shared_ptr<juce::AudioProcessor> processor;
        NimbralLegacyUpdatedProcessor* family;
    };
    return std::make_unique<ProcessorSubject> (std::move (processor));
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    using namespace nimbral::bench;

    std::vector<std::string> filter;
    double seconds = 0.0;
    int block = 0, repeats = 1, instances = 1, worstBlocks = 0, evictMegabytes = 0;
    bool blocks = false, stereoOnly = false, idle = false, awake = false;
    float hissPeak = 0.0f;
    double silenceSeconds = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (arg == "--block" && i + 1 < argc)
            block = std::atoi (argv[++i]);
        else if (arg == "--blocks")
            blocks = true;
        else if (arg == "--repeat" && i + 1 < argc)
            repeats = juce::jmax (1, std::atoi (argv[++i]));
        else if (arg == "--instances" && i + 1 < argc)
        {
            const std::string k = argv[++i];
            instances = k == "auto" ? instancesAuto : juce::jmax (1, std::atoi (k.c_str()));
        }
        else if (arg == "--worst" && i + 1 < argc)
            worstBlocks = juce::jmax (0, std::atoi (argv[++i]));
        else if (arg == "--stereo")
            stereoOnly = true;
        else if (arg == "--idle")
            idle = true;
        else if (arg == "--awake")
            awake = true;
        else if (arg == "--silence" && i + 1 < argc)
            silenceSeconds = std::atof (argv[++i]);
        else if (arg == "--evict" && i + 1 < argc)
            evictMegabytes = juce::jmax (0, std::atoi (argv[++i]));
        else if (arg == "--hiss" && i + 1 < argc)
            hissPeak = juce::Decibels::decibelsToGain ((float) std::atof (argv[++i]), -400.0f);
        else
            filter.push_back (arg);
    }

    if (blocks)
    {
        std::vector<BlockSetting> settings { { 48000.0, 32 }, { 48000.0, 64 }, { 96000.0, 64 }, { 44100.0, 64 }, { 96000.0, 128 } };
        if (block > 0)
            settings = { { 48000.0, block } };
        if (repeats > 1)
            std::printf ("each block's time is the least of %d renders\n", repeats);
        if (idle)
        {
            std::printf ("%-52s %-16s %3s %17s %17s %17s %17s %8s %8s %8s %6s\n", awake ? "row (kept awake)" : "row", "setting", "K",
                         "playing", "in the tail", "asleep", "first s awake", "waking", "floor", "budget", "over");
            std::printf ("%-52s %-16s %3s%s %8s %8s %8s %6s\n", "", "", "", "   median    worst   median    worst   median    worst"
                         "   median    worst", "block us", "us", "us", "blocks");
            const IdleOptions options { awake, hissPeak, worstBlocks, evictMegabytes,
                                        silenceSeconds > 0.0 ? silenceSeconds : defaultIdleSilenceSeconds };
            const auto& rows = worstBlockRegistry();
            const auto nothing = std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.name.rfind ("Nothing", 0) == 0; });
            for (const auto& setting : settings)
            {
                const double floor = timeBlocks (chainOf (*nothing, 1), setting, 10.0, repeats).median;
                for (const auto& row : rows)
                    if (matches (row.name, filter))
                        timeIdleRow (row, setting, repeats, instances, options, floor);
            }
            return 0;
        }
        const bool autoK = instances == instancesAuto;
        std::printf ("%-52s %-16s %3s%s %8s %8s %8s %8s %6s %8s\n", "row (stereo pink noise, -20 dBFS RMS)", "setting", "K",
                     autoK ? "   1x med  1x 99.9 1x worst" : "", "median", "99.9th", "worst", "budget", "over", "out dB");
        std::printf ("%-52s %-16s %3s%s %8s %8s %8s %8s %6s\n", "", "", "", autoK ? "       us       us       us" : "", "us", "us", "us",
                     "us", "blocks");
        for (const auto& row : worstBlockRegistry())
            if (matches (row.name, filter))
                for (const auto& setting : settings)
                    timeRow (row, setting, seconds > 0.0 ? seconds : 10.0, repeats, instances, worstBlocks);
        return 0;
    }

    // With --block every case runs at that size; those registered at a size of their own are
    // the same subjects again and are left out.
    std::printf ("%-48s %12s %12s\n", block > 0 ? ("case (48 kHz, block " + std::to_string (block) + ")").c_str()
                                                 : "case (48 kHz, block 256 unless named)",
                 "mono RTF", "stereo RTF");
    for (const auto& c : registry())
    {
        if (! matches (c.name, filter) || (block > 0 && c.blockSize != defaultBlockSize))
            continue;
        const double rtfSeconds = seconds > 0.0 ? seconds : 60.0;
        const int caseBlock = block > 0 ? block : c.blockSize;
        const double mono = c.mono && ! stereoOnly ? run (c, 1, rtfSeconds, caseBlock) : 0.0;
        const double stereo = c.stereo ? run (c, 2, rtfSeconds, caseBlock) : 0.0;
        std::printf ("%-48s %12.1f %12.1f\n", c.name.c_str(), mono, stereo);
        std::fflush (stdout);
    }
    return 0;
}
