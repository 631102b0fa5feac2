#pragma once

// Whether a processor's sound really ends within the tail it reports.

#include "tests/support/ProcessorHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nimbral::test
{
/** Plain values by parameter ID, as each product's EverySectionOn.h lists them. */
using PlainSettings = std::vector<std::pair<juce::String, float>>;

/** Sets each parameter to its plain value (through its range); a GoogleTest failure names an
    ID the processor does not have. */
void applyPlainSettings (juce::AudioProcessor& processor, const PlainSettings& settings);

struct TailCheckOptions
{
    /** Every section on; checked beside the defaults. */
    PlainSettings everySectionOn;
    std::vector<double> rates = standardRates;
    /** Full-scale noise played before the silence. */
    double noiseSeconds = 0.5;
    /** How long past the reported tail the output is checked: longer than a delay's period,
        so that a repeat the tail has not counted shows. */
    double marginSeconds = 2.5;
    int blockSize = 1024;
    /** The tail to check (the processor's getTailLengthSeconds when not given). */
    std::function<double (juce::AudioProcessor&)> tailOf;
};

/** At the defaults and with every section on, at each rate: a new processor, prepared in
    stereo, plays full-scale noise and then silence; from the tail it reports once the noise
    has stopped, and for the margin past it, its output stays below -120 dBFS. A tail that does
    not end, or would take more than ten minutes, fails. */
void expectOutputEndsWithinItsTail (const std::function<std::unique_ptr<juce::AudioProcessor>()>& makeProcessor,
                                    const TailCheckOptions& options);

/** The tail a prepared processor reports once the settings are applied and a block has run
    (the stages take their settings in the block), at 48 kHz in stereo. */
double tailAfter (juce::AudioProcessor& processor, const PlainSettings& settings,
                  const std::function<double (juce::AudioProcessor&)>& tailOf = {});
}
