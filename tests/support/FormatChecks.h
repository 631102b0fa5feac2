#pragma once

// A product's LV2 bundle held to its VST3 bundle: both loaded through JUCE's own hosting, as
// GoogleTest expectations.

#include "tests/support/PluginHost.h"

#include <utility>
#include <vector>

namespace nimbral::test
{
/** Plain parameter values by parameter ID. */
using PlainSettings = std::vector<std::pair<juce::String, float>>;

/** Every ranged parameter of `product` (an instance of the product's own processor) as both
    hosts see it: the same name and the same number of steps through both, and the same plain
    default and range (an LV2 host sees plain values on the range the plug-in's Turtle gives;
    a VST3 host normalised ones, here turned back through the product's own range); the LV2
    host sees no parameter the product lacks. */
void expectLv2ParametersMatchVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle,
                                   juce::AudioProcessor& product);

/** Renders the riff through fresh instances of both bundles, with each of `settings` (plain
    values over the defaults) at 44.1, 48 and 96 kHz, in blocks of a fixed sequence of lengths
    from 1 to 512 samples, after a second of silence in which the message loop runs as in a
    host. The renders must match within -120 dBFS sample for sample and report the same
    latency. `product` gives the ranges for the plain values. */
void expectLv2RendersAsVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle,
                             juce::AudioProcessor& product, const std::vector<PlainSettings>& settings);

/** Plays both bundles the same way on an audio thread of the check's own (48 kHz, stereo,
    blocks of random length up to 512, the message loop running beside it, as in a host): at
    the defaults, with `settings` set, then with every parameter taking random values before
    blocks, as a host's automation arrives, from the audio thread. Every allocating, freeing,
    blocking, file or thread-starting call made in the process calls and the parameter
    deliveries is counted by function: the LV2 bundle may make no call the VST3 bundle does
    not make as often in the same play. */
void expectLv2CallsNoMoreThanVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle,
                                   juce::AudioProcessor& product, const PlainSettings& settings);
}
