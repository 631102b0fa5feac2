#pragma once

// The amplifier's three-band tone stack: bass low shelf at 200 Hz, mid peak at 1200 Hz
// (700 Hz with the mid switch), treble high shelf at 800 Hz, then two 40 Hz high-passes.

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/utilities/NimbralToneStack.h"

namespace pelmark
{
/** Each band's Q follows its gain linearly across the -12..12 dB range:
    Q = (gain + 12) / 24 x slope + base, so bass runs from Q 0.8 (at -12 dB) to 0.5 (at
    +12 dB), mid from 0.7 to 0.6 and treble from 0.6 to 0.4.

    Threads: `prepare` on the prepare thread; `process`, `reset` and the setters on the
    audio thread between blocks, or while no block runs. Nothing allocates after prepare. */
class PelmarkToneStack : public nimbral::NimbralToneStack
{
public:
    PelmarkToneStack();

    /** Prepares the bands as the framework's stack does, and the cascade that runs them. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Bass, mid, treble and both high-passes, as the framework's stack runs them, in one
        pass over the block (the bands' current designs, the cascade's states). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void reset() override;

    /** dB, "tonestack-bass". */
    void setBass (float decibels);
    /** dB, "tonestack-mid". */
    void setMid (float decibels);
    /** dB, "tonestack-treble". */
    void setTreble (float decibels);
    /** "tonestack-mid-switch": the mid peak moves to 700 Hz (on) or 1200 Hz (off), keeping
        its gain and Q. */
    void setMidSwitch (bool on);

    /** Q of a band for a gain, by the law above. */
    static float qFor (float gainDecibels, float slope, float base) noexcept;

    static constexpr float minimumGain = -12.0f, maximumGain = 12.0f;
    static constexpr float bassQBase = 0.8f, midQBase = 0.7f, trebleQBase = 0.6f;
    static constexpr float bassQSlope = -0.3f, midQSlope = -0.1f, trebleQSlope = -0.2f;
    static constexpr float bassFrequency = 200.0f, trebleFrequency = 800.0f;
    static constexpr float midFrequencyOff = 1200.0f, midFrequencyOn = 700.0f;

    bool midSwitch = false;

private:
    /** Bass, mid, treble, high-pass, high-pass. */
    BiquadCascade<5> cascade;
};
}
