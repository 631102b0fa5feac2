#pragma once

// Second-order filters run in series in one pass over the block. The designs and their
// coefficient storage are the framework's filter bank (setIIRFilterCoefficients); only the
// processing is Tessaro's: one loop over the samples carries every filter of the series and
// both channels, so the processor overlaps their otherwise serial recursions. The chain has
// about two dozen such filters per channel in its default state.
//
// Thread: process and reset on the audio thread (no allocation); designs as the framework
// allows them (the processor designs at the start of a block or in prepare).

#include "framework/dsp/NimbralFilterBank.h"

#include <initializer_list>

namespace tessaro
{
struct Biquad
{
    /** Holds the design; prepare it once so that designs never allocate. */
    IIRFilterBank bank;
    /** Transposed direct form II state per channel (two channels at most). */
    float state[2][2] {};

    void reset() noexcept { state[0][0] = state[0][1] = state[1][0] = state[1][1] = 0.0f; }
};

/** Runs the filters in the order given over the first two channels of the block, in place.
    A filter without a second-order design passes the signal. At most 8 filters. */
void processBiquads (const juce::dsp::AudioBlock<float>& block, std::initializer_list<Biquad*> filters) noexcept;
void processBiquads (const juce::dsp::AudioBlock<float>& block, Biquad* const* filters, int count) noexcept;
}
