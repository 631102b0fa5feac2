// Real-time factor of the whole Tessaro processor at 48 kHz: the default state; the heaviest
// reasonable setting (every section on: push and scream pedals into the fourth preamp model
// with its dry blend, chorus, ping-pong delay, convolution reverb with a 3 s response, the
// tone-match filter, tight compressor and limiter); and, for reference, everything at once
// (all four pedals, all three modulation effects, the octaver).

#include "bench/Bench.h"

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

#include <juce_events/juce_events.h>

namespace
{
using tessaro::NimbralGuitarAudioProcessor;

void set (NimbralGuitarAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameters.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** Lets the convolutions' loader thread build and install the responses handed over in
    prepare, so that the timed run (which counts the CPU time of every thread) measures the
    block processing alone. */
void settle (NimbralGuitarAudioProcessor& p, int channels, int block)
{
    juce::AudioBuffer<float> b (channels, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < 100; ++i)
    {
        b.clear();
        p.processBlock (b, midi);
        juce::Thread::sleep (10);
    }
}

enum class Setting { defaults, heaviestReasonable, everything };

std::unique_ptr<nimbral::bench::Subject> processor (Setting setting)
{
    auto p = std::make_shared<NimbralGuitarAudioProcessor>();
    return nimbral::bench::makeSubject (
        [p, setting] (double rate, int channels, int block)
        {
            p->setPlayConfigDetails (channels, channels, rate, block);
            const bool heavy = setting != Setting::defaults;
            if (heavy)
            {
                for (auto* id : { "pushOn", "screamOn", "chorusOn", "delayOn", "reverbOn", "reverbMode", "toneMatchingOn",
                                  "outputBassCompOn", "outputLimiterOn", "delayMode" })
                    set (*p, id, 1.0f);
                set (*p, "screamAmount", 7.0f);
                set (*p, "pushAmount", 4.0f);
                set (*p, "preamp", 3.0f);
                set (*p, "preampMix", 80.0f);
                set (*p, "delayType", 2.0f);
            }
            if (setting == Setting::everything)
            {
                for (auto* id : { "bruteOn", "fuzzOn", "flangerOn", "phaserOn" })
                    set (*p, id, 1.0f);
                set (*p, "bruteAmount", 5.0f);
                set (*p, "fuzzAmount", 5.0f);
                set (*p, "tessaro", 30.0f);
            }
            p->prepareToPlay (rate, block);
            if (heavy)
            {
                // Stock reverb 10 ("Hall / Stereo") is 3.0 s long; a tone-match filter from a
                // flat capture.
                p->selectStockReverbImpulseResponse (10);
                p->toneMatch.toneMatchSignalSpectrum.fill (1.0f);
                p->finishToneMatchCapture();
                p->updateToneMatchFilter();
            }
            settle (*p, channels, block);
        },
        [p] (juce::AudioBuffer<float>& b)
        {
            juce::MidiBuffer midi;
            p->processBlock (b, midi);
        });
}

NIMBRAL_BENCH ("tessaro processor, default state", [] { return processor (Setting::defaults); }, false, true);
NIMBRAL_BENCH ("tessaro processor, heaviest reasonable (every section, 3 s convolution reverb)",
               [] { return processor (Setting::heaviestReasonable); }, false, true);
NIMBRAL_BENCH ("tessaro processor, everything on (all pedals and modulation, octaver)",
               [] { return processor (Setting::everything); }, false, true);
}
