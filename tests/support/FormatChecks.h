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

/** Renders the riff through fresh instances of both bundles, one after the other (so that
    both hold the same work phase), offline, with each of `settings` (plain values over the
    defaults) at 44.1, 48 and 96 kHz, in blocks of a fixed sequence of lengths from 1 to 512
    samples, under a host transport at 93 beats a minute. Before it, both play the same
    silent blocks, with the message loop running after the first ones until what they started
    has been done. The renders must match within -120 dBFS sample for sample and report the
    same latency. `product` gives the ranges for the plain values. */
void expectLv2RendersAsVst3 (const juce::String& vst3Binary, const juce::String& lv2Bundle,
                             juce::AudioProcessor& product, const std::vector<PlainSettings>& settings);

/** Plays the bundle on an audio thread of the check's own (48 kHz, stereo, blocks of random
    length up to 512, the message loop running beside it, as in a host): at the defaults, with
    `settings` set, then with every parameter taking random values before blocks, as a host's
    automation arrives, from the audio thread (a product's own bypass moving as the host's).
    Its process calls and parameter deliveries may not allocate, free, wait, sleep, poll,
    yield, touch a file or the file system or start a thread, through either wrapper: the
    plug-in's side counts, what runs with the bundle's code on the stack (JUCE's hosting code,
    compiled into the test executable, keeps lists of its own around the call: its VST3 host's
    channel pointers, its LV2 host's messages for an editor). They lock only where JUCE's code
    does (its wrapper's callback lock, its parameters' and trees' listener lists, which the
    products' own real-time checks let pass by address): the LV2 path, given `vst3Binary`, no
    lock more often than the VST3 path in the blocks with the settings held. `product` gives
    the ranges for the plain values. */
void expectHostedPlayIsRealTimeSafe (PluginFormat format, const juce::String& path, juce::AudioProcessor& product,
                                     const PlainSettings& settings, const juce::String& vst3Binary = {});
}
