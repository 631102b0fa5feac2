#pragma once

#include "framework/dsp/NimbralFilterBank.h"

#include <array>

/** prepareIIRFilter for the spec, then setIIRFilterCoefficients at the spec's rate. Prepare
    thread; allocates when the channel count grows. Beside its two parts, outside the
    namespace. */
void prepareIIRFilterWithCoefficients (IIRFilterBank& bank, const juce::dsp::ProcessSpec& spec, int type,
                                       float frequency, float gainDecibels, float q);

namespace nimbral
{
/** An amplifier tone stack: a low shelf, two peaks and a high shelf in series, each band a
    filter bank whose channels share one coefficient set.

    A tone control x (normally -controlRange to +controlRange) becomes a band gain and Q by
    per-band depths and slopes: with n = |x / controlRange|, a boost (x > 0) gives
    n x boostRange dB at baseQ + n x boostQSlope, anything else n x cutRange dB at
    baseQ + n x cutQSlope. With the defaults the gain is x dB at Q 0.7. Owners that follow a
    law of their own set gain and Q directly (setGains, setBand).

    The three-band form (bass, mid, treble) leaves the high-mid peak out
    (highMidEnabled = false) and may finish with up to two identical high-passes
    (numHighPasses, highPassFrequency, highPassQ).

    Configure the public members after construction, then prepare. Thread: audio thread
    (the owner's prepare and blocks); process allocates nothing, and the setters recompute
    coefficients in place, so owners may call them whenever a parameter changed.
*/
class NimbralToneStack : public juce::dsp::ProcessorBase
{
public:
    enum class Band { low, lowMid, highMid, high };

    NimbralToneStack (float lowFrequency = 200.0f, float lowMidFrequency = 400.0f,
                      float highMidFrequency = 700.0f, float highFrequency = 1200.0f,
                      float lowQ = 0.7f, float lowMidQ = 0.7f, float highMidQ = 0.7f, float highQ = 0.7f);

    /** Prepares every filter for the spec and designs it from the current members. */
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    /** Low, low-mid, high-mid (when enabled), high, then the high-passes, in place. Channels
        beyond those prepared pass unfiltered. */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Clears every filter's state. */
    void reset() override;

    /** Band gains in dB at the current Q values. */
    void setGains (float low, float lowMid, float highMid, float high);

    /** A tone control value through the band's law (see the class comment). */
    void setLowGain (float x);
    void setLowMidGain (float x);
    void setHighMidGain (float x);
    void setHighGain (float x);

    /** Gain (dB) and Q of one band, set directly. */
    void setBand (Band band, float gainDecibels, float q);

    /** Moves one band (Hz), keeping its gain and Q. */
    void setBandFrequency (Band band, float frequency);

    float lowGain = 0.0f, lowMidGain = 0.0f, highMidGain = 0.0f, highGain = 0.0f;
    float lowFrequency, lowMidFrequency, highMidFrequency, highFrequency;
    float lowQ, lowMidQ, highMidQ, highQ;

    float controlRange = 12.0f;
    float lowCutRange = -12.0f, lowBoostRange = 12.0f;
    float lowMidCutRange = -12.0f, lowMidBoostRange = 12.0f;
    float highMidCutRange = -12.0f, highMidBoostRange = 12.0f;
    float highCutRange = -12.0f, highBoostRange = 12.0f;
    float lowCutQSlope = 0.0f, lowBoostQSlope = 0.0f;
    float lowMidCutQSlope = 0.0f, lowMidBoostQSlope = 0.0f;
    float highMidCutQSlope = 0.0f, highMidBoostQSlope = 0.0f;
    float highCutQSlope = 0.0f, highBoostQSlope = 0.0f;
    float lowBaseQ = 0.7f, lowMidBaseQ = 0.7f, highMidBaseQ = 0.7f, highBaseQ = 0.7f;

    bool highMidEnabled = true;
    int numHighPasses = 0;                 // 0 to 2
    float highPassFrequency = 40.0f, highPassQ = 0.7f;

    double sampleRate = 0.0;

    IIRFilterBank lowFilter, lowMidFilter, highMidFilter, highFilter;
    std::array<IIRFilterBank, 2> highPassFilters;

private:
    struct BandRefs
    {
        IIRFilterBank& filter;
        int type;
        float& gain;
        float& frequency;
        float& q;
        float cutRange, boostRange, cutQSlope, boostQSlope, baseQ;
    };

    BandRefs band (Band b) noexcept;
    void applyControl (Band b, float x);
    void updateCoefficients (Band b) noexcept;
    int activeHighPasses() const noexcept;
};
}
