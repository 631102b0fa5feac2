#pragma once

// A multichannel IIR filter whose channels share one coefficient set, and the routine that
// designs it. Setting coefficients copies values into the shared set, so every channel
// picks them up at its next sample and no filter state is lost.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <optional>

/** One `juce::dsp::IIR::Filter` per channel, all reading one shared coefficient object
    (`state`). A new bank holds JUCE's all-zero default coefficients and outputs silence
    until its coefficients are set. */
using IIRFilterDuplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                           juce::dsp::IIR::Coefficients<float>>;

struct IIRFilterBank : IIRFilterDuplicator
{
    /** Channels the bank was last prepared for; `processIIRFilter` runs no more. */
    size_t preparedChannels = 0;
};

/** Filter type codes of `setIIRFilterCoefficients`. */
namespace IIRFilterType
{
enum : int
{
    highPass = 0,
    lowShelf = 1,
    peak = 2,
    highShelf = 3,
    lowPass = 4
};
}

/** Prepare thread: resets every filter (state sized to the current coefficients' order and
    zeroed) and keeps exactly spec.numChannels filters, each prepared for one channel; new
    ones share the bank's coefficients. Allocates when the channel count grows. */
void prepareIIRFilter (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec);

/** Designs a second-order section (the Audio EQ Cookbook formulas as JUCE implements
    them) and copies it into the bank's shared coefficients; filter states stay. Does not
    allocate once the bank has been prepared, so it may run on the audio thread. Takes any
    JUCE duplicator of IIR filters.

    - type: an `IIRFilterType` code; any other value is ignored.
    - Requests at a sample rate below 1000 Hz are ignored (the old coefficients stay).
    - The frequency is limited to half the sample rate; shelves and peaks raise it to at
      least 2 Hz. High- and low-pass ignore the gain.
    - gain: dB; -100 dB and below is a factor of 0 (a peak then uses -100 dB instead, as a
      zero-gain peak has no finite coefficients).
    - Requests that have no finite design (non-finite values or gain factors, Q not above 0, a high- or
      low-pass at 0 Hz or below) are ignored like a rate below 1000 Hz.
*/
void setIIRFilterCoefficients (IIRFilterDuplicator& bank, int type, double sampleRate,
                               float frequency, float gainDecibels, float q) noexcept;

/** The section `setIIRFilterCoefficients` would set for the same request, as JUCE's six
    design values (b0, b1, b2, a0, a1, a2, not yet divided by a0), or nothing where that
    call would ignore the request. For owners that run second-order sections of their own.
    Does not allocate. */
std::optional<std::array<float, 6>> designIIRCoefficients (int type, double sampleRate, float frequency,
                                                           float gainDecibels, float q) noexcept;

/** Runs the bank over the block in place, one filter per channel; channels beyond those
    the bank was prepared for are left untouched. */
void processIIRFilter (IIRFilterBank& bank, const juce::dsp::AudioBlock<float>& block) noexcept;
