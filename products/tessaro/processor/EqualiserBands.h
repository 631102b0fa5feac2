#pragma once

// Tessaro's four equaliser bands in series, each a designed second-order section played as
// a StateVariableSection, gliding to new settings.
//
// A band's frequency and Q glide multiplicatively, its gain in dB linearly, to a new setting
// over `glideSeconds`, as juce::SmoothedValue ramps them; a setting that arrives on the way
// restarts the glide from where the band is. A new type cross-fades the same way: the band
// plays the weighted mean of its types' prototypes (StateVariableSection::Prototype), each
// designed at the glided frequency, gain and Q, while the weights move linearly from where
// they stand to the new type alone. While it glides a band is designed again every
// `designSeconds` (less often, its steps would be heard on low tones; more often, the
// designs would cost more), so it moves no faster than the glide however often a host moves
// it. Settings that jump every sample or every few samples would otherwise pump energy
// into the sections that no setting has, and each jump would be heard.
//
// A band that has reached its setting plays that setting's own design, the bits of a band
// that never moved, and a block in which no band glides runs all four in one pass, as a
// still equaliser does.
//
// Thread: the audio thread; `prepare` and `settle` also where the processor prepares. No
// allocation, no locks.

#include "products/tessaro/processor/StateVariableSection.h"

#include <array>

namespace tessaro
{
class EqualiserBands
{
public:
    static constexpr size_t numBands = 4;
    /** The types of `setBand`: the IIRFilterType codes 0..4. */
    static constexpr int numTypes = 5;
    /** The time a band takes to reach a new setting. */
    static constexpr double glideSeconds = 0.01;
    /** The time between two designs of a gliding band (4 samples at 48 kHz). */
    static constexpr double designSeconds = 1.0 / 12000.0;

    /** Glides of `glideSeconds` at this rate; the sections start from rest. A band that has
        a setting plays it from the next block, without a glide. */
    void prepare (double sampleRate) noexcept;

    /** A band's new setting: band 0..3, type an IIRFilterType code, frequency in Hz (above 0),
        gain in dB, Q above 0. A setting that has no finite design (any before `prepare`)
        is ignored, as setIIRFilterCoefficients ignores it; a band's first setting is taken
        at once. */
    void setBand (size_t band, int type, float frequency, float gainDecibels, float q) noexcept;

    /** Every band at its setting now, without a glide. */
    void settle() noexcept;

    /** The glides go on for a block the bands do not run (their section is off), so that
        they take up where a running band would be. */
    void skip (size_t numSamples) noexcept;

    /** Runs the four bands in series over the first two channels of the block, in place. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using LogRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    struct Band
    {
        int type = 0;
        LogRamp frequency { 1000.0f }, q { 1.0f };
        Ramp gain { 0.0f };
        /** Each type's share of the band's sound; the band's type alone holds 1. */
        std::array<Ramp, numTypes> typeWeights;
        bool hasSetting = false, needsDesign = false;

        bool isGliding() const noexcept;
        /** Every ramp of the band: the function is called with each in turn. */
        template <typename Function>
        void forEachRamp (Function&& f) noexcept
        {
            f (frequency);
            f (q);
            f (gain);
            for (auto& w : typeWeights)
                f (w);
        }
    };

    /** Designs the band's current (glided) setting into its section. */
    void design (size_t band) noexcept;

    std::array<Band, numBands> bands;
    std::array<StateVariableSection, numBands> sections;
    double sampleRate = 0.0;
    /** `designSeconds` in samples, at least 1. */
    int designInterval = 1;
    /** Samples left before gliding bands are designed again; 0 designs them at once. */
    int untilNextDesign = 0;
};
}
