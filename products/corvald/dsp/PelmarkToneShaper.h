#pragma once

// The stomp section's transient shaper: attacks are pushed up by the difference of a fast
// and a slow envelope follower, then a 1 kHz high shelf adds bite in proportion to the
// amount.

#include "framework/dsp/NimbralFilterBank.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace pelmark
{
/** A one-pole follower of |x| per channel: y = e + (y - e) c, with the attack coefficient
    while the level rises above y and the release coefficient otherwise. The coefficient of a
    time t is exp(-0.142 / t); the constant does not scale with the sample rate, so the
    follower's speed is fixed per sample (about 19 and 38 samples of attack for the fast and
    slow followers at any rate). */
struct EnvelopeFollower
{
    EnvelopeFollower (float attackTime, float releaseTime);

    float attackTime, releaseTime;
    float attackCoefficient, releaseCoefficient;
    std::vector<float> state;   // one value per channel, sized at prepare
};

/** Gain g = (fast - slow) k + 1 per sample: above 1 while an attack makes the fast
    envelope run ahead of the slow one, a little below 1 as the note settles. */
struct TransientDetector
{
    EnvelopeFollower fast { 19.0f, 16.0f };
    EnvelopeFollower slow { 38.0f, 16.0f };
    float k = 1.0f;

    /** Prepare thread: sizes and clears both followers' states (allocates). */
    void prepare (size_t numChannels);
    void reset() noexcept;
    /** Channels beyond those prepared are left untouched. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
};

/** Transient shaper ("transient-shaper-on", "transient-shaper-amount").

    Threads: `prepare` on the prepare thread; `process`, `reset` and the setters on the
    audio thread between blocks, or while no block runs. Nothing here allocates after
    `prepare`. */
class PelmarkToneShaper : public juce::dsp::ProcessorBase
{
public:
    /** Stores the rate, sizes and clears the followers and designs the shelf. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Nothing while off; otherwise the detector's gain, then the shelf, in place. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears both followers and the shelf. */
    void reset() override;

    /** amount 0..10: k = amount / maxAmount x amountScale + 1 (amount + 1); the shelf
        becomes 0.7 x amount dB at 1000 Hz, Q 0.7. */
    void setAmount (float newAmount);
    void setEnabled (bool on) noexcept { enabled = on; }

    /** The shelf's gain in dB for an amount; prepare and the setter design the same. */
    static float shelfGainFor (float amount) noexcept { return 0.7f * amount; }

    double sampleRate = 44100.0;
    TransientDetector detector;
    IIRFilterBank shelf;
    float amount = 0.0f;
    const float maxAmount = 10.0f;
    const float amountScale = 10.0f;
    bool enabled = false;

private:
    void designShelf() noexcept;
};
}
