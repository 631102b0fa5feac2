#pragma once

// The stomp section's unified preamp ("Unified-Preamp"): a pre-emphasised 8x oversampled
// clipper, then bass and treble shelves and a fixed +18 dB make-up.

#include "framework/dsp/NimbralDistortion.h"
#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralFilterBank.h"

#include <juce_dsp/juce_dsp.h>

namespace pelmark
{
/** The unified preamp's nonlinearity: the framework's drive stage with one fixed response
    on each side of the clipper ("tc_pre_emph" before, "tc_post_emph" after; the responses
    do not move with the drive and are not level-corrected for the rate), a pre-gain of
    (drive + 1) x 2 into the clipper and a post gain of 1 - drive / 24 / 5 after it
    (drive 0..24: x2 and 1.0 at drive 0, x50 and 0.8 at drive 24). */
class NimbralDistortionNew : public NimbralDistortion
{
public:
    NimbralDistortionNew();

    /** Reads both emphasis responses at the current rate into their stages and marks them
        for hand-over. Prepare thread (it decodes and allocates). */
    void loadImpulseResponses() override;

    /** post gain = 1 - drive / driveRange / 5. */
    float updateMakeUpGain() override;

    float getPostGain() const noexcept { return makeUpGain; }
    float getPreGain() const noexcept { return (drive + 1.0f) * preGainScale; }

    static constexpr float driveRange = 24.0f;
    static constexpr float preGainFactor = 2.0f;
};

/** Unified preamp ("tc-on", "tc-volume", "tc-bass", "tc-treble").

    Threads: `prepare` on the prepare thread; `process`, `reset` and the setters on the
    audio thread between blocks, or while no block runs. */
class PelmarkTC : public juce::dsp::ProcessorBase
{
public:
    /** Configures the drive stage (both responses read at the rate, oversampler sized for
        the maximum block) and designs both shelves from the stored gains. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Nothing while off; otherwise distortion, bass shelf, treble shelf, +18 dB. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** The oversampler, both convolutions and both shelves. */
    void reset() override;

    /** "tc-volume", -12..12: drive = value + 12. */
    void setDrive (float value);
    /** Low shelf at 700 Hz, Q 0.7. */
    void setBass (float decibels);
    /** High shelf at 700 Hz, Q 0.7 (the bass and treble shelves meet, so opposite settings
        tilt the response around 700 Hz). */
    void setTreble (float decibels);
    void setEnabled (bool on) noexcept { enabled = on; }

    static constexpr float bassFrequency = 700.0f;
    static constexpr float trebleFrequency = 700.0f;
    static constexpr float shelfQ = 0.7f;
    static constexpr float outputGainDecibels = 18.0f;
    const float outputGain = juce::Decibels::decibelsToGain (outputGainDecibels);

    double sampleRate = 44100.0;
    NimbralDistortionNew distortion;
    IIRFilterBank bassFilter, trebleFilter;   // the designs; `shelves` runs them
    float bassGain = 0.0f, trebleGain = 0.0f;
    bool enabled = false;

private:
    BiquadCascade<2> shelves;   // bass, treble

    void designBass() noexcept;
    void designTreble() noexcept;
};
}
