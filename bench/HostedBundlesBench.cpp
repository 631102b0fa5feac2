// Each built bundle (the products' and the test gain's) played through JUCE's VST3 and LV2
// hosting at its defaults, in the worst-block mode: what a block costs a host through each
// wrapper, beside the rows that play the processor itself ("<Product>: default").

#include "bench/Bench.h"
#include "bench/BuiltBundles.h"

#include "tests/support/PluginHost.h"

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace nimbral::bench;
using nimbral::test::HostedPlugin;
using nimbral::test::PluginFormat;

/** One instance of the bundle, loaded as a host loads it; a bundle that does not load or
    prepare stops the program, so that a row cannot silently time nothing. Each process call
    holds the instance's callback lock, as JUCE's players do. */
struct HostedBundleSubject final : Subject
{
    HostedBundleSubject (PluginFormat format, const char* path) : host (format, path)
    {
        if (! host.isLoaded())
            stop (host.error());
    }

    void prepare (double rate, int channels, int blockSize) override
    {
        if (! host.prepare (rate, blockSize, channels, channels))
            stop ("it does not prepare for " + juce::String (channels) + " channels");
    }

    void process (juce::AudioBuffer<float>& block) override
    {
        midi.clear();
        host.process (block, midi);
    }

    static void stop (const juce::String& why)
    {
        std::fprintf (stderr, "a hosted bundle: %s\n", why.toRawUTF8());
        std::exit (1);
    }

    HostedPlugin host;
    juce::MidiBuffer midi;
};

const bool registered = []
{
    for (const auto& bundle : builtBundles)
    {
        const std::string name = bundle.productName;
        WorstBlockRegistration (name + ": default, VST3 bundle", [path = bundle.vst3Binary]
        {
            return std::make_unique<HostedBundleSubject> (PluginFormat::vst3, path);
        });
        if (*bundle.lv2Folder != 0)
            WorstBlockRegistration (name + ": default, LV2 bundle", [path = bundle.lv2Folder]
            {
                return std::make_unique<HostedBundleSubject> (PluginFormat::lv2, path);
            });
    }
    return true;
}();
}
