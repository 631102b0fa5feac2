#pragma once

// The products' chorus (the flanger too) and phaser: JUCE's (juce::dsp::Chorus,
// juce::dsp::Phaser) step for step, with the same sine LFO, glides, interpolation and
// mixing, so that they sound as JUCE's do, plus a skip that moves them on by a number of
// samples of silence without running them. JUCE's LFO phase is a float that gains its
// increment sample by sample, so a skip must land on the float those adds reach, not on the
// exact product of time and rate (which after a few seconds is far enough off to be heard
// as a different sweep): NimbralLfo::skipPhase takes the adds in runs of equal steps.
//
// Real time: prepare allocates; the rest does not. Threads: all on the audio thread, or
// where the owner prepares. Each object runs the channels it was prepared for.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <vector>

/** juce::dsp::Oscillator with std::sin and no lookup table, writing into a cleared buffer. */
class NimbralLfo
{
public:
    void prepare (double rate) noexcept;
    /** Phase to 0; the frequency jumps to its target. */
    void reset() noexcept;
    /** Glides there over 50 ms, as JUCE's oscillator does. */
    void setFrequency (float hz) noexcept { frequency.setTargetValue (hz); }

    /** The next numSamples values, each sin (phase - pi) before the phase moves on. */
    void render (float* out, int numSamples) noexcept;
    /** The phase and the glide where numSamples of render would leave them. */
    void skip (std::int64_t numSamples) noexcept;

    /** Where a float phase in [0, 2 pi) that gains `increment` (>= 0) per sample, wrapped by
        subtracting 2 pi, stands after numSamples such adds: the same float, in a time that
        grows with the wraps and the powers of two crossed, not with numSamples. */
    static float skipPhase (float phase, float increment, std::int64_t numSamples) noexcept;

    float getPhase() const noexcept { return phase.phase; }

private:
    juce::dsp::Phase<float> phase;
    juce::SmoothedValue<float> frequency { 440.0f };
    float sampleRate = 48000.0f;
};

/** What JUCE's chorus and phaser share: the LFO and its depth's glide, feedback with its
    glide per channel, the linear dry/wet mix and the settings. Used only as their base. */
class NimbralLfoEffect
{
public:
    void setRate (float newRateHz) noexcept        { rate = newRateHz; update(); }
    void setDepth (float newDepth) noexcept        { depth = newDepth; update(); }
    void setFeedback (float newFeedback) noexcept  { feedback = newFeedback; update(); }
    void setMix (float newMix) noexcept            { mix = newMix; update(); }

protected:
    explicit NimbralLfoEffect (float initialDepth) noexcept;

    /** The mix, the channels and the LFO at lfoRate, for the spec. */
    void prepareShared (const juce::dsp::ProcessSpec& spec, double lfoRate);
    /** The LFO and every glide start at their settings (the LFO level's glide steps at
        lfoRate); the feedback goes. */
    void resetShared (double lfoRate) noexcept;
    void update() noexcept;
    /** Bypassed, the block passes as it is: returns whether it was. */
    static bool passedBypassed (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    /** The feedback glides move on by numSamples. */
    void skipFeedback (int numSamples) noexcept;

    NimbralLfo osc;
    juce::SmoothedValue<float> oscVolume;
    std::vector<juce::SmoothedValue<float>> feedbackVolume { 2 };
    juce::dsp::DryWetMixer<float> dryWet;
    std::vector<float> lastOutput { 2 };
    double sampleRate = 44100.0;
    float rate = 1.0f, depth, feedback = 0.0f, mix = 0.5f;
};

/** juce::dsp::Chorus<float>: a linearly interpolated delay swept by the LFO around a centre
    delay, with feedback and a linear dry/wet mix. */
class NimbralChorus : public NimbralLfoEffect
{
public:
    NimbralChorus() noexcept : NimbralLfoEffect (0.25f) {}

    void setCentreDelay (float newDelayMs) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Clears what it holds; the LFO and the glides start at their settings. */
    void reset() noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** What it holds of past sound goes; the LFO, the glides and the mix stay where they are. */
    void clearHeldSound() noexcept;
    /** Stands where numSamples of exact zeros would have left it, once what it holds is
        zeros (clearHeldSound) and its glides have ended (50 ms after a setting moved). */
    void skip (int numSamples) noexcept;

private:
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delay;
    juce::AudioBuffer<float> bufferDelayTimes;
    float centreDelay = 7.0f;

    static constexpr float maxDepth = 1.0f, maxCentreDelayMs = 100.0f,
                           maximumDelayModulation = 20.0f;
};

/** juce::dsp::Phaser<float>: six first-order all-passes whose corner the LFO sweeps (once
    every four samples) around a centre frequency, with feedback and a linear dry/wet mix. */
class NimbralPhaser : public NimbralLfoEffect
{
public:
    NimbralPhaser() noexcept;

    void setCentreFrequency (float newCentreHz) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Clears what it holds; the LFO and the glides start at their settings. */
    void reset() noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    /** What it holds of past sound goes; the LFO, the corners, the glides and the mix stay. */
    void clearHeldSound() noexcept;
    /** As NimbralChorus::skip; the corners end where the last LFO step in the skip set them. */
    void skip (int numSamples) noexcept;

private:
    /** How many of the next numSamples move the corners (the first one when the count is 0). */
    int stepsOfCorners (int numSamples) const noexcept;
    float upperFrequency() const noexcept { return (float) juce::jmin (20000.0, 0.49 * sampleRate); }

    static constexpr int numStages = 6;
    static constexpr int maxUpdateCounter = 4;

    std::array<juce::dsp::FirstOrderTPTFilter<float>, numStages> filters;
    juce::AudioBuffer<float> bufferFrequency;
    float normCentreFrequency = 0.5f;
    int updateCounter = 0;
    float centreFrequency = 1300.0f;
};
