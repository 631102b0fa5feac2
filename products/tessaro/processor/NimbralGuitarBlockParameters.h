/*
 * One macro list generates two structs with the same member names: plain float values, and
 * pointers to the atomics behind them. The pointers are looked up once, on construction; read()
 * then copies the current values into the plain struct, so code working from that copy sees one
 * steady value per parameter.
 */
#pragma once

// The parameters the block processing reads, each once at the start of a block.

#include "products/tessaro/processor/NimbralGuitarAudioProcessor.h"

// An entry added here gains its value, pointer, lookup and read together.
#define TESSARO_BLOCK_PARAMETERS(X) \
    X (monoOn) X (inputSectionOn) X (preampSectionOn) X (eqSectionOn) X (modFXSectionOn) X (timeFXSectionOn) \
    X (irSectionOn) X (outputSectionOn) X (preamp) X (preamp1G2) X (preamp2G2) X (preamp3G2) X (preamp4G2) \
    X (preamp5G2) X (preampOutputGain) X (inputSmooth) X (inputHot) X (inputGateOn) X (inputGain) \
    X (inputFilterSlope) X (preampGain) X (screamGain) X (screamLevel) X (screamOn) X (screamAmount) \
    X (bruteLevel) X (bruteOn) X (bruteAmount) X (fuzzOn) X (fuzzGain) X (fuzzAmount) X (pushOn) X (pushAmount) \
    X (preampMix) X (eqOutGain) X (flangerOn) X (chorusOn) X (phaserOn) X (delayOn) X (reverbOn) X (delayMode) \
    X (reverbMode) X (delayMix) X (reverbMix) X (delayType) X (revActiveIR) X (powerampStudio) X (powerampLive) \
    X (test1) X (irOn1) X (irOn2) X (irOn3) X (irOn4) X (toneMatchingOn) X (outputBassCompOn) \
    X (outputLimiterOn) X (outputLimiterThreshold) X (outputLevel) X (tessaro)

namespace tessaro
{
struct NimbralGuitarAudioProcessor::BlockParameters
{
#define TESSARO_DECLARE_VALUE(name) float name = 0.0f;
    TESSARO_BLOCK_PARAMETERS (TESSARO_DECLARE_VALUE)
#undef TESSARO_DECLARE_VALUE
};

struct NimbralGuitarAudioProcessor::BlockParameterPointers
{
    explicit BlockParameterPointers (juce::AudioProcessorValueTreeState& tree)
    {
// The entry's spelling is the parameter ID, so it must match the tree exactly: an unknown ID
// yields null, and read() dereferences every pointer.
#define TESSARO_LOOK_UP(name) name = tree.getRawParameterValue (#name); jassert (name != nullptr);
        TESSARO_BLOCK_PARAMETERS (TESSARO_LOOK_UP)
#undef TESSARO_LOOK_UP
    }

    void read (BlockParameters& p) const noexcept
    {
// Relaxed order suffices for independent floats, but the set is not a snapshot of one instant.
#define TESSARO_READ(name) p.name = name->load (std::memory_order_relaxed);
        TESSARO_BLOCK_PARAMETERS (TESSARO_READ)
#undef TESSARO_READ
    }

#define TESSARO_DECLARE_POINTER(name) std::atomic<float>* name = nullptr;
    TESSARO_BLOCK_PARAMETERS (TESSARO_DECLARE_POINTER)
#undef TESSARO_DECLARE_POINTER
};
}
