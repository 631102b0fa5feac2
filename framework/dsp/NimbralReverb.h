#pragma once

// The products' algorithmic reverb: the FreeVerb design with JUCE's tunings, gains and
// parameter smoothing (juce::Reverb), so that it sounds as JUCE's does, without JUCE's
// denormal guard. That guard adds and subtracts 0.1 after every comb and all-pass step, which
// rounds their state to multiples of about 7.5e-9: once a comb's state is small enough that
// its feedback changes it by less than half a step, the rounding puts it back, and the tail
// hangs at a constant level instead of dying away (with a large room and the products' gains,
// near -95 dBFS, for ever). Here the states decay until the processor's flush-to-zero mode
// clears them, so the tail ends.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** FreeVerb: eight parallel combs with damping in their feedback, then four all-passes, per
    channel; the right channel's delays are 23 samples (at 44.1 kHz) longer.

    Real time: `setSampleRate` and `prepare` allocate; the rest does not. The process calls
    switch denormals off for their own length. Threads: all on the audio thread, or where the
    owner prepares. */
class NimbralReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    NimbralReverb();

    const Parameters& getParameters() const noexcept { return parameters; }
    /** Gains and damping glide to the new values over 10 ms. */
    void setParameters (const Parameters& newParameters) noexcept;

    /** Sizes the delays for the rate (clearing them) and the glides' length. */
    void setSampleRate (double sampleRate);
    /** Clears every delay. */
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    /** The form of juce::dsp::Reverb: prepare takes the spec's rate; process runs on one or
        two channels in place (other channel counts are left as they are). */
    void prepare (const juce::dsp::ProcessSpec& spec) { setSampleRate (spec.sampleRate); }
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** Seconds the reverb's sound takes to fall by `decibels` once its input is silent, with
        these parameters (infinite in freeze mode): the longest comb's feedback, which the
        damping never raises, and the all-passes after the combs. */
    static double tailSeconds (const Parameters& parameters, double decibels) noexcept;

private:
    class Delay
    {
    public:
        void setSize (int size);
        void clear() noexcept;

        std::vector<float> buffer;
        int index = 0;
    };

    struct Comb : Delay
    {
        float process (float input, float damping, float feedback) noexcept;
        float last = 0.0f;
    };

    struct AllPass : Delay
    {
        float process (float input) noexcept;
    };

    static constexpr int numCombs = 8, numAllPasses = 4, numChannels = 2;

    void updateDamping() noexcept;

    Parameters parameters;
    float gain = 0.015f;
    std::array<std::array<Comb, numCombs>, numChannels> combs;
    std::array<std::array<AllPass, numAllPasses>, numChannels> allPasses;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
