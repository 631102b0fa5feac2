#pragma once

// The drive stages' oversampler: JUCE's maximum-quality half-band polyphase IIR design,
// run faster for the one or two channels a drive stage has.

#include "framework/dsp/NimbralShaper.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace nimbral_oversampling
{
struct RoundTripArgs;
}

/** 2^order times oversampling for one or two channels, sample for sample the same as
    juce::dsp::Oversampling<float> (channels, order, filterHalfBandPolyphaseIIR, true, false):
    the same allpass coefficients per 2x stage, the same arithmetic in the same order.

    The difference is speed: JUCE filters one channel after the other, so each allpass
    chain waits on its own recursion; here both channels and both polyphase paths of a
    stage share one four-lane vector register, so four recursions run in the time of one
    and the filter states stay in registers for a whole block. A mono block costs the same
    as a stereo one (the second channel lanes carry a copy).

    Real time: `initProcessing` allocates; `processSamplesUp`, `processSamplesDown` and
    `reset` do not. Blocks have at most two channels (further ones are ignored) and at most
    the samples given to `initProcessing` (longer blocks are cut to that length: callers
    split them, see forEachSubBlock). */
class NimbralOversampler
{
public:
    static constexpr size_t maxChannels = 2;

    /** numChannels 1 or 2; order 1 to 4 (2x to 16x). Designs the filters (allocates). */
    NimbralOversampler (size_t numChannels, size_t order);
    ~NimbralOversampler();

    /** Sizes the stage buffers for blocks of up to this many host samples and resets. */
    void initProcessing (size_t maximumSamplesBeforeOversampling);

    /** Clears the filter states and stage buffers. */
    void reset() noexcept;

    /** Upsamples the block; the result (factor x the samples, the block's channels) lives in
        the oversampler until the next call. Empty before `initProcessing`. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& inputBlock) noexcept;

    /** Downsamples the last upsampled block (as processed in place) into the output block,
        which has the host sample count of that block. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& outputBlock) noexcept;

    /** Upsamples the block in place, shapes every oversampled sample as `shapeBlock` does
        with `asymmetricSoftClip` and these gains, and downsamples it back, in one pass with
        no oversampled buffer between: the same bits as `processSamplesUp`, `shapeBlock` on
        its result and `processSamplesDown`. Returns false, having done nothing, where this
        cascade has no one-pass form or nothing is to be done; make those three calls then. */
    bool processSoftClipped (juce::dsp::AudioBlock<float>& block, BlockGain preGain, const BlockGain* postGain) noexcept;

    /** The same one pass with any element-wise shaper: shape (lanes, indices) shapes a
        compiler vector of four or eight floats in place (lanes hold oversampled samples of
        both channels; indices holds each lane's oversampled index in the block, as floats).
        It must give every lane the bits its float form gives, and be always inlined, so its
        eight-lane form compiles for the AVX loops that call it. Defined in
        NimbralOversamplerOnePass.h. Returns false, having done nothing, as
        `processSoftClipped` does. */
    template <typename Shape>
    bool processShaped (juce::dsp::AudioBlock<float>& block, Shape&& shape) noexcept;

    /** Group delay at low frequencies, in host samples (not an integer). */
    float getLatencyInSamples() const noexcept  { return latency; }

    size_t getOversamplingFactor() const noexcept  { return (size_t) 1 << stages.size(); }

    size_t numChannels;

    /** Whether `processSoftClipped` may use eight-lane vectors (AVX); set at construction
        where the processor has them. Either way gives the same bits. */
    bool wideLanes = false;
    static bool hasWideLanes() noexcept;

private:
    struct Stage;
    struct Passes;

    bool beginRoundTrip (juce::dsp::AudioBlock<float>& block, nimbral_oversampling::RoundTripArgs& args) noexcept;
    void endRoundTrip() noexcept;

    std::vector<std::unique_ptr<Stage>> stages;
    const Passes* passes = nullptr;
    std::array<float*, maxChannels> upChannels {};
    float latency = 0.0f;
    size_t maximumSamples = 0;
    bool isReady = false;
};
