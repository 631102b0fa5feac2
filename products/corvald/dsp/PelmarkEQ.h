#pragma once

// The effects section's ten-band graphic equaliser with a high-pass and a low-pass.

#include "framework/dsp/NimbralBiquadCascade.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace pelmark
{
/** High-pass, low-pass, then ten peak bands from 31 Hz to 16 kHz. A band's knob value v
    (-12..12) is bent towards the centre, gain = v^3 / 144 dB (±12 at the ends, ±1.5 at ±6),
    and its Q widens from 0.2 at 0 to 0.6 at ±12, so small moves are gentle and the ends
    are strong and narrow.

    The processor runs one in the chain; an export of the cabinet response colours it
    through one of its own, built for the occasion at the response's rate.

    Threads: `prepare` on the prepare thread; `process`, `reset` and the setters on the
    audio thread between blocks, or while no block runs. Nothing allocates after prepare. */
class PelmarkEQ : public juce::dsp::ProcessorBase
{
public:
    PelmarkEQ();

    /** Stores the rate and designs every filter from the stored values. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Nothing while off; otherwise every filter in order on the block's first one or two
        channels. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    void reset() override;

    /** "fx-eq-on". */
    void setEnabled (bool on) noexcept { enabled = on; }
    /** "fx-eq-hp", Hz; Q 0.7. */
    void setHighPass (float hz);
    /** "fx-eq-lp", Hz; Q 0.7. */
    void setLowPass (float hz);
    /** Band 0..9 (31 Hz .. 16 kHz), knob value -12..12. Other indices are ignored. */
    void setBand (int index, float value);

    struct BandDesign
    {
        float gainDecibels, q;
    };
    static BandDesign bandDesignFor (float value) noexcept;

    static constexpr int numBands = 10;
    static constexpr std::array<float, numBands> bandFrequencies { 31.0f, 63.0f, 125.0f, 250.0f, 500.0f,
                                                                   1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
    static constexpr float filterQ = 0.7f;

    double sampleRate = 44100.0;
    float highPassFrequency = 20.0f, lowPassFrequency = 20000.0f;
    std::array<float, numBands> bandGains {}, bandQs {};
    bool enabled = false;

    /** High-pass, low-pass, then the bands from 31 Hz up, run as one cascade. */
    BiquadCascade<numBands + 2> filters;

private:
    void design (size_t section, int type, float frequency, float gainDecibels, float q) noexcept;
    void designHighPass() noexcept;
    void designLowPass() noexcept;
    void designBand (int index) noexcept;
};
}
