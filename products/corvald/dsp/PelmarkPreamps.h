#pragma once

// The two amplifier channels: the framework's oversampled drive stage with the tone
// responses crossfaded by the gain, as configured for the lead and the clean channel.

#include "framework/dsp/NimbralDistortion.h"
#include "products/corvald/dsp/PelmarkResponses.h"

namespace pelmark
{
/** What makes one channel differ from the other. */
struct PelmarkPreampSettings
{
    float baseDriveRange;       // multiplier of (gain + 1) in front of the clipper
    float highGainFactor;       // applied to the base range in high-gain mode
    bool compensation;          // multiply by the make-up gain after the clipper
    bool volumeFilter;          // final volume high shelf ("volume", lead only)
    const PreampResponseSet* highGainResponses;
    const PreampResponseSet* lowGainResponses;   // the same set when high gain keeps the responses
};

/** One amplifier channel. Gain 0..10 gives x = gain / 10: the clipper is driven by
    (gain + 1) x drive range, the make-up gain is 1 - 0.9 tanh(5 x) (when compensated), and
    the pre and post responses are crossfaded at clamp(x, 0.01, 0.99). The bright switch adds
    a low shelf after the pre response and a high shelf after the post response, designed
    from x.

    Both response sets are decoded at the prepared rate by `prepare`, so switching high gain
    on the audio thread only copies samples into buffers of the same size and allocates
    nothing.

    Threads: `prepare` on the prepare thread; `process`, `reset` and the setters on the
    audio thread between blocks, or while no block runs. */
class PelmarkChannelPreamp : public NimbralDistortion
{
public:
    explicit PelmarkChannelPreamp (const PelmarkPreampSettings& settings);

    /** Configures the drive stage for the spec (responses decoded and read at its rate, the
        gain, mix and filters re-applied). */
    void prepare (const juce::dsp::ProcessSpec& spec) override { configure (spec); }

    /** Copies the set chosen by the high-gain flag into both stages and re-mixes them. Decodes
        both sets first when they are not yet at the current rate (which allocates; that
        happens at construction and in `prepare` only). */
    void loadImpulseResponses() override;

    /** "lead-gain" / "clean-gain", 0..10. */
    void setGain (float gain) { setDrive (gain); }
    /** Acts only on a change. */
    void setBright (bool on) noexcept;
    /** Acts only on a change: drive range = base range (x the high-gain factor when on), the
        gain re-applied, and, where the channel has two response sets, the other set loaded. */
    void setHighGain (bool on);

    float getGain() const noexcept { return drive; }
    float getDriveRange() const noexcept { return preGainScale; }
    /** What multiplies the signal in front of the clipper. */
    float getPreGain() const noexcept { return (drive + 1.0f) * preGainScale; }
    bool isHighGain() const noexcept { return highGain; }
    bool isBright() const noexcept { return toneFiltersOn; }

    const PelmarkPreampSettings settings;

private:
    struct DecodedSet
    {
        juce::AudioBuffer<float> pre[3], post[3];
    };

    void decode (const PreampResponseSet& source, DecodedSet& destination);

    bool highGain = false;
    double decodedRate = 0.0;
    DecodedSet decodedHighGain, decodedLowGain;
};

/** The lead channel: drive range 200 (800 in high gain), no make-up gain, the volume shelf,
    and a high-gain and a low-gain response set. */
class PelmarkLeadPreamp : public PelmarkChannelPreamp
{
public:
    PelmarkLeadPreamp();
};

/** The clean channel: drive range 5 (10 in high gain), make-up gain, one response set. */
class PelmarkCleanPreamp : public PelmarkChannelPreamp
{
public:
    PelmarkCleanPreamp();
};
}
