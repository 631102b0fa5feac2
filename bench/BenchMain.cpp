// Renders a fixed test signal through every registered case and prints real-time factors.
// Usage: nimbral_bench [substring-filter] [--seconds N] [--block N] [--stereo]
// (a filter ending in "$" names one case)

#include "bench/Bench.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <ctime>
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

double cpuSeconds()
{
    return (double) std::clock() / CLOCKS_PER_SEC;
}

double run (const Case& c, int channels, double seconds, int block)
{
    constexpr double rate = 48000.0;
    const int total = (int) (rate * seconds);
    auto signal = makeTestSignal (channels, total, rate);
    auto subject = c.factory();
    subject->prepare (rate, channels, block);

    juce::AudioBuffer<float> buffer (channels, block);
    const double start = cpuSeconds();
    for (int pos = 0; pos + block <= total; pos += block)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, signal, ch, pos, block);
        subject->process (buffer);
    }
    const double used = juce::jmax (1.0e-9, cpuSeconds() - start);
    return seconds / used;
}

bool matches (const std::string& name, const std::string& filter)
{
    if (filter.empty())
        return true;
    if (filter.back() == '$')
        return name == filter.substr (0, filter.size() - 1);
    return name.find (filter) != std::string::npos;
}
}

Registration::Registration (std::string name, SubjectFactory factory, bool mono, bool stereo, int blockSize)
{
    registry().push_back ({ std::move (name), std::move (factory), mono, stereo, blockSize });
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

std::unique_ptr<nimbral::bench::Subject> nimbral::bench::makeProcessorSubject (std::shared_ptr<juce::AudioProcessor> processor)
{
    return makeSubject (
        [processor] (double rate, int channels, int block)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            processor->setBusesLayout (layout);
            processor->setRateAndBufferSizeDetails (rate, block);
            processor->prepareToPlay (rate, block);
        },
        [processor] (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
        });
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    using namespace nimbral::bench;

    std::string filter;
    double seconds = 60.0;
    int block = 0;
    bool stereoOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (arg == "--block" && i + 1 < argc)
            block = std::atoi (argv[++i]);
        else if (arg == "--stereo")
            stereoOnly = true;
        else
            filter = arg;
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
        const int caseBlock = block > 0 ? block : c.blockSize;
        const double mono = c.mono && ! stereoOnly ? run (c, 1, seconds, caseBlock) : 0.0;
        const double stereo = c.stereo ? run (c, 2, seconds, caseBlock) : 0.0;
        std::printf ("%-48s %12.1f %12.1f\n", c.name.c_str(), mono, stereo);
        std::fflush (stdout);
    }
    return 0;
}
