#pragma once

// The settings of second-order sections (type, frequency, gain, Q) gliding to new ones, for
// the filters whose designs follow parameters a host may move every block or every sample.
//
// A section's frequency and Q glide multiplicatively, its gain in dB linearly, to a new
// setting over `glideSeconds`, as juce::SmoothedValue ramps them; a setting that arrives on
// the way restarts the glide from where the section is. A new type moves each type's weight
// linearly from where it stands to the new type alone (its share of a cross-fade, for the
// forms that can blend types). While a section glides it is designed again every
// `designSeconds` (less often, its steps would be heard on low tones; more often, the
// designs would cost more), so it moves no faster than the glide however often it is set.
// Designs that jump every sample or every few samples would otherwise pump energy into a
// recursive section that none of its settings has, and each jump would be heard.
//
// A section that reaches its setting stands exactly at it (the ramps end on their targets),
// so its design is the one the setting gives when it is set once and held.
//
// Thread: the audio thread; `prepare` and `settle` also where the processor prepares. No
// allocation, no locks.

#include "framework/dsp/NimbralBiquadCascade.h"

#include <array>
#include <cmath>
#include <utility>

namespace tessaro
{
/** One section's setting on its way to the last one given. */
struct SectionGlide
{
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using LogRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    /** The types of a setting: the IIRFilterType codes 0..4. */
    static constexpr int numTypes = 5;
    /** The time a section takes to reach a new setting. */
    static constexpr double glideSeconds = 0.01;
    /** The time between two designs of a gliding section (4 samples at 48 kHz). */
    static constexpr double designSeconds = 1.0 / 12000.0;

    /** The last type given; `typeWeights` glide towards it. */
    int type = 0;
    LogRamp frequency { 1000.0f }, q { 1.0f };
    Ramp gain { 0.0f };
    /** Each type's share of the section's sound; the section's type alone holds 1. */
    std::array<Ramp, numTypes> typeWeights;
    bool hasSetting = false;
    /** The setting moved since the section was last designed. */
    bool needsDesign = false;

    bool isGliding() const noexcept
    {
        return isBlendingTypes() || frequency.isSmoothing() || gain.isSmoothing() || q.isSmoothing();
    }

    bool isBlendingTypes() const noexcept
    {
        for (const auto& w : typeWeights)
            if (w.isSmoothing())
                return true;
        return false;
    }

    /** Every ramp of the section: the function is called with each in turn. */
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

/** N sections' settings gliding together, designed again at the same moments. */
template <size_t N>
class SectionGlides
{
public:
    /** Glides of `glideSeconds` at this rate. A section that has a setting stands at it and
        is designed again at the next `process`. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        designInterval = juce::jmax (1, juce::roundToInt (SectionGlide::designSeconds * sampleRate));
        const auto steps = (int) std::floor (SectionGlide::glideSeconds * sampleRate);
        for (auto& g : glides)
        {
            // reset() also ends a glide: the section stands at its setting.
            g.forEachRamp ([steps] (auto& ramp) { ramp.reset (steps); });
            g.needsDesign = g.hasSetting;
        }
        untilNextDesign = 0;
    }

    /** A section's new setting (section 0..N-1, type an IIRFilterType code, frequency in Hz
        above 0, gain in dB, Q above 0), to glide to; a section's first setting is taken at
        once. A setting that has no finite design (any before `prepare`) is ignored, as
        setIIRFilterCoefficients ignores it. */
    void glideTo (size_t section, int type, float frequency, float gainDecibels, float q) noexcept
    {
        if (section >= N || type < 0 || type >= SectionGlide::numTypes || ! (frequency > 0.0f && q > 0.0f)
            || ! designIIRCoefficients (type, sampleRate, frequency, gainDecibels, q).has_value())
            return;

        auto& g = glides[section];
        g.type = type;
        const auto to = [first = ! g.hasSetting] (auto& ramp, float value)
        {
            if (first)
                ramp.setCurrentAndTargetValue (value);
            else
                ramp.setTargetValue (value);
        };
        to (g.frequency, frequency);
        to (g.gain, gainDecibels);
        to (g.q, q);
        for (int t = 0; t < SectionGlide::numTypes; ++t)
            to (g.typeWeights[(size_t) t], t == type ? 1.0f : 0.0f);

        g.hasSetting = true;
        g.needsDesign = true;
    }

    /** Every section at its setting now, without a glide. */
    void settle() noexcept
    {
        for (auto& g : glides)
            if (g.isGliding())
            {
                g.forEachRamp ([] (auto& ramp) { ramp.setCurrentAndTargetValue (ramp.getTargetValue()); });
                g.needsDesign = true;
            }
        untilNextDesign = 0;
    }

    /** The glides go on for a block the sections do not run (their stage is off), so that
        they take up where running sections would be. */
    void skip (size_t numSamples) noexcept
    {
        for (auto& g : glides)
            if (g.isGliding())
            {
                g.forEachRamp ([numSamples] (auto& ramp) { ramp.skip ((int) numSamples); });
                g.needsDesign = true;
            }
        untilNextDesign = 0;
    }

    /** Splits a block of `numSamples` into stretches between designs. Before a stretch each
        gliding section moves to where it will be at the stretch's end, and each section
        whose setting moved is designed: `design (section, glide)`. Then `run (start, length)`
        plays the stretch. With no section gliding the rest of the block is one stretch. */
    template <typename Design, typename Run>
    void process (size_t numSamples, Design&& design, Run&& run) noexcept
    {
        for (size_t done = 0; done < numSamples;)
        {
            if (untilNextDesign == 0)
            {
                bool gliding = false;
                for (size_t k = 0; k < N; ++k)
                {
                    auto& g = glides[k];
                    if (g.isGliding())
                    {
                        g.forEachRamp ([this] (auto& ramp) { ramp.skip (designInterval); });
                        g.needsDesign = true;
                    }
                    if (g.needsDesign)
                    {
                        g.needsDesign = false;
                        design (k, std::as_const (g));
                    }
                    gliding = gliding || g.isGliding();
                }

                if (! gliding)
                {
                    run (done, numSamples - done);
                    return;
                }
                untilNextDesign = designInterval;
            }

            const auto length = juce::jmin ((size_t) untilNextDesign, numSamples - done);
            run (done, length);
            done += length;
            untilNextDesign -= (int) length;
        }
    }

    double getSampleRate() const noexcept   { return sampleRate; }

private:
    std::array<SectionGlide, N> glides;
    double sampleRate = 0.0;
    /** `designSeconds` in samples, at least 1. */
    int designInterval = 1;
    /** Samples left before gliding sections are designed again; 0 designs them at once. */
    int untilNextDesign = 0;
};

/** Second-order sections in series over the first two channels, played as processBiquads
    plays them (transposed direct form II, states not snapped), whose settings glide: for
    the fixed-type filters whose frequency or gain a parameter sets.

    A section at its setting plays that setting's design, the bits of a Biquad designed
    with setIIRFilterCoefficients and run by processBiquads. A gliding section plays the
    design of its glided frequency, gain and Q. The direct form's states hold the signal
    scaled by the design they were made with (see StateVariableSection), but a glide's
    steps are small enough that what they add stays below the level of the settings
    themselves, however often the settings jump. This form cannot blend types: a new type
    is taken at once, so owners keep each section's type. */
template <size_t N>
class GlidingBiquads
{
public:
    static_assert (N > 0 && N <= biquad_detail::maxChainSections);

    /** Glides at this rate, states at zero (see SectionGlides::prepare). */
    void prepare (double sampleRate) noexcept
    {
        glides.prepare (sampleRate);
        state = {};
    }

    /** See SectionGlides::glideTo. */
    void setSection (size_t section, int type, float frequency, float gainDecibels, float q) noexcept
    {
        glides.glideTo (section, type, frequency, gainDecibels, q);
    }

    void settle() noexcept                  { glides.settle(); }
    void skip (size_t numSamples) noexcept  { glides.skip (numSamples); }

    /** Runs the first `count` sections (all by default) in series over the first two
        channels of the block, in place. The others glide on without running; their states
        wait for them. */
    void process (const juce::dsp::AudioBlock<float>& block, size_t count = N) noexcept
    {
        count = juce::jlimit ((size_t) 1, N, count);
        const auto channels = juce::jmin ((size_t) 2, block.getNumChannels());
        float* left = channels > 0 ? block.getChannelPointer (0) : nullptr;
        float* right = channels > 1 ? block.getChannelPointer (1) : nullptr;
        glides.process (
            block.getNumSamples(),
            [this] (size_t k, const SectionGlide& g)
            {
                if (const auto d = designIIRCoefficients (g.type, glides.getSampleRate(), g.frequency.getCurrentValue(),
                                                          g.gain.getCurrentValue(), g.q.getCurrentValue()))
                    coefficients[k] = normaliseBiquadDesign (*d);
            },
            [&] (size_t start, size_t length)
            {
                if (left != nullptr)
                    biquad_detail::runSections (left + start, right != nullptr ? right + start : nullptr, length,
                                                coefficients.data(), state[0].data(), state[1].data(), count);
            });
    }

private:
    SectionGlides<N> glides;
    /** A section without a setting passes the signal. */
    std::array<BiquadSectionCoefficients, N> coefficients = unitSections();
    std::array<std::array<BiquadSectionState, N>, 2> state {};

    static std::array<BiquadSectionCoefficients, N> unitSections() noexcept
    {
        std::array<BiquadSectionCoefficients, N> c;
        c.fill ({ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f });
        return c;
    }
};
}
