#pragma once

// The screamer-type overdrive pedal: a fixed low cut, the overdrive drive stage and a tone
// peak followed by four fixed tone-shaping filters.

#include "framework/dsp/NimbralDistortion.h"
#include "framework/dsp/NimbralFilterBank.h"

/** The pedal's drive stage: a NimbralDistortion with `maxDrive` 24, `drive` 0,
    `preGainScale` 100 and no make-up gain, so its output sits at the shaper's rails
    before the post response (level matching is the owner's). Its pre stage holds one
    embedded response three times (the pre tone does not change with the drive); its post
    stage crossfades the low, neutral and high responses. */
class PelmarkOverdrive : public NimbralDistortion
{
public:
    PelmarkOverdrive();

    /** Reads "overdrive_pre.wav" into the pre stage and the three post responses into the
        post stage at each stage's `irSampleRate`, then re-mixes and hands both over. */
    void loadImpulseResponses() override;
};

/** Low cut (low shelf 250 Hz, -18 dB), the overdrive, then the tone peak
    (3000 + `toneFrequency` Hz, `toneGain` - 5 dB, Q `toneQ` / 120 + 0.5) and the fixed low
    shelf 30 Hz +5 dB, peaks 175 Hz +1 dB and 6000 Hz -4 dB, and high shelf 12 kHz +12 dB.

    Driving it: the owner sets `overdrive.drive` (0 to 24) and calls the overdrive's
    `updateMakeUpGain`; the response mix then stays where `configure` put it.

    Options for Mr Corvald's form of the pedal (defaults give the shared form):
    - `enabled`: the on switch; while false `process` returns at once (Mr Corvald starts
      with it off).
    - `outputLevelDb`: a block gain after the high shelf (0 dB: none).
    - `resetToneOnConfigure`: true sets the three tone members to 0 at every `configure`
      (tone peak 3000 Hz, -5 dB, Q 0.5); false keeps the owner's values.
    - The overdrive's own fields (Mr Corvald: `gainRamps` false, `makeUpDepth` 0.9,
      `drive` 12 at construction).

    Threads: `configure` where the owner prepares; everything else on the audio thread.
*/
class PelmarkScreamer : public juce::dsp::ProcessorBase
{
public:
    PelmarkScreamer() = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Resets the overdrive only; the filters keep their states. */
    void reset() override;

    /** Configures the overdrive, then prepares and designs the six filters. */
    void configure (const juce::dsp::ProcessSpec& spec);

    /** Redesigns the tone peak from the three tone members. */
    void updateTonePeak() noexcept;

    /** Where the owner prepares, after configure: the seconds the pedal's sound outlasts
        its input, falling by `decibels`: the overdrive's and the six filters' (the tone peak
        at the longest ringing its members give it: 2200 Hz, +15 dB, Q 0.6 and below). */
    double tailSeconds (double decibels) const;

    double sampleRate = 44100.0;
    float toneQ = 0.0f;
    float toneFrequency = 0.0f;
    float toneGain = 0.0f;
    PelmarkOverdrive overdrive;
    IIRFilterBank lowCut, tonePeak, lowShelf, lowPeak, highPeak, highShelf;

    bool enabled = true;
    float outputLevelDb = 0.0f;
    bool resetToneOnConfigure = true;
};
