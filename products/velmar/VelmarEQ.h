#pragma once

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralDistortion.h"
#include "products/velmar/VelmarParameters.h"

namespace velmar
{
/** What a band fader setting means: a bell whose gain and width both grow with the setting,
    so small settings are gentle, very wide bumps and full settings narrower ±12 dB peaks. */
struct BandShape
{
    float gainDecibels;
    float q;
};

/** v in dB (-12 to 12): gain v·(|v|/12)² dB, Q 0.2 + 0.4·(|v|/12)³. */
BandShape bandShapeFor (float settingDecibels) noexcept;

/** The ten-band graphic equaliser (31 Hz to 16 kHz, one bell each). It reads no parameters:
    its owner passes band settings in with setBandGain between blocks. Audio thread only. */
class EQ : public juce::dsp::ProcessorBase
{
public:
    static constexpr std::array<float, numBands> bandFrequencies { 31.0f, 63.0f, 125.0f, 250.0f, 500.0f,
                                                                   1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };

    EQ();
    ~EQ() override = default;

    /** Set-up goes through prepareBands, which the owner calls from its prepare step. */
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override;
    void reset() override {}

    /** Stores the rate, clears every band's state and re-applies the stored gains and Qs. */
    void prepareBands (const juce::dsp::ProcessSpec&);

    /** Band 0..9 from a fader setting in dB. Only that band's coefficients are recomputed;
        allocation-free. */
    void setBandGain (int band, float settingDecibels);

    float getBandGain (int band) const noexcept  { return bandGains[(size_t) band]; }
    float getBandQ (int band) const noexcept     { return bandQs[(size_t) band]; }

private:
    void updateBand (size_t band);

    double sampleRate = 44100.0;
    BiquadCascade<numBands> bandFilters;
    std::array<float, numBands> bandGains {};
    std::array<float, numBands> bandQs {};
    bool enabled = true;
};

/** The drive stage: the framework's oversampled shaper with a gentle drive range (0 to 20,
    input gain drive + 1) and a strong make-up law, without impulse-response stages. Gains
    are constant across a block: a drive change is heard from the next block on. */
class Preamp : public NimbralDistortion
{
public:
    Preamp();

    /** k = depth · tanh(10 · drive / maxDrive); make-up gain 1 - k. */
    float updateMakeUpGain() override;
};
}
