#pragma once

// Tessaro's four equaliser bands in series, each a designed second-order section played as
// a StateVariableSection, gliding to new settings as SectionGlides glide them.
//
// A new type cross-fades: while the type weights move, the band plays the weighted mean of
// its types' prototypes (StateVariableSection::Prototype), each designed at the glided
// frequency, gain and Q.
//
// A band that has reached its setting plays that setting's own design, the bits of a band
// that never moved, and a block in which no band glides runs all four in one pass, as a
// still equaliser does.
//
// Thread: the audio thread; `prepare` and `settle` also where the processor prepares. No
// allocation, no locks.

#include "products/tessaro/processor/SectionGlides.h"
#include "products/tessaro/processor/StateVariableSection.h"

#include <array>

namespace tessaro
{
class EqualiserBands
{
public:
    static constexpr size_t numBands = 4;
    /** The types of `setBand`: the IIRFilterType codes 0..4. */
    static constexpr int numTypes = SectionGlide::numTypes;
    /** The time a band takes to reach a new setting. */
    static constexpr double glideSeconds = SectionGlide::glideSeconds;

    /** Glides of `glideSeconds` at this rate; the sections start from rest. A band that has
        a setting plays it from the next block, without a glide. */
    void prepare (double sampleRate) noexcept;

    /** A band's new setting: band 0..3, type an IIRFilterType code, frequency in Hz (above 0),
        gain in dB, Q above 0. A setting that has no finite design (any before `prepare`)
        is ignored, as setIIRFilterCoefficients ignores it; a band's first setting is taken
        at once. */
    void setBand (size_t band, int type, float frequency, float gainDecibels, float q) noexcept;

    /** Every band at its setting now, without a glide. */
    void settle() noexcept                  { glides.settle(); }

    /** The glides go on for a block the bands do not run (their section is off), so that
        they take up where a running band would be. */
    void skip (size_t numSamples) noexcept  { glides.skip (numSamples); }

    /** Runs the four bands in series over the first two channels of the block, in place. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    /** Designs the band's current (glided) setting into its section. */
    void design (size_t band, const SectionGlide& glide) noexcept;

    SectionGlides<numBands> glides;
    std::array<StateVariableSection, numBands> sections;
};
}
