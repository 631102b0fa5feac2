#pragma once

// A multichannel IIR filter whose channels share one coefficient set, and the routine that
// designs it. Setting coefficients copies values into the shared set, so every channel
// picks them up at its next sample and no filter state is lost.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

/** One `juce::dsp::IIR::Filter` per channel, all reading one shared coefficient object
    (`state`). A new bank holds JUCE's all-zero default coefficients and outputs silence
    until its coefficients are set. */
using IIRFilterDuplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                           juce::dsp::IIR::Coefficients<float>>;

/** The duplicator of JUCE's filters with states of its own for second-order designs, which
    it runs itself: the bits JUCE's filters give (transposed direct form II, states snapped
    to zero at the end of every call, reset when the design's order changes), two channels
    at a time. Designs of other orders run through JUCE's filters.

    Prepare, reset and process it through this type, not through a reference to the
    duplicator (whose members these hide), and copy designs into `state` rather than
    replacing the object, so that both kinds of state stay in step. */
struct IIRFilterBank : IIRFilterDuplicator
{
    /** Channels the bank was last prepared for; `processIIRFilter` runs no more. */
    size_t preparedChannels = 0;

    /** As the duplicator's: one filter per channel, every state reset. Leaves
        `preparedChannels` (see prepareIIRFilter). Allocates when the channel count grows. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** As the duplicator's: every state back to zero. */
    void reset() noexcept;

    /** As the duplicator's: one filter per channel of the context, as many as were prepared. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    /** One channel's second-order state, and the design order its JUCE filter last saw. */
    struct ChannelState
    {
        float s1 = 0.0f, s2 = 0.0f;
        size_t order = 0;
    };

    /** One per prepared filter. */
    std::vector<ChannelState> channelStates;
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
    the bank was prepared for are left untouched. Audio thread; no allocation while the
    designs stay second-order. */
void processIIRFilter (IIRFilterBank& bank, const juce::dsp::AudioBlock<float>& block) noexcept;

/** Exactly `processIIRFilter` for each bank in the order given, in one pass over the block
    where the banks have second-order designs (every bank's states snapped at the end, as its
    own call would). Audio thread; no allocation while the designs stay second-order. */
void processIIRFilters (const juce::dsp::AudioBlock<float>& block, IIRFilterBank* const* banks, int count) noexcept;
void processIIRFilters (const juce::dsp::AudioBlock<float>& block, std::initializer_list<IIRFilterBank*> banks) noexcept;
