#pragma once

// Tessaro's fifth preamp model: the framework's drive stage in its Tessaro form (constant
// per-block gains, make-up 1 - 0.7 tanh (5 drive / 20), both tone stages always on, their
// level corrected for the rate so the model sounds alike at every rate) with start, mid and
// end tone responses for a normal and a bright voice.
//
// Real time: the twelve responses are decoded and resampled when the stage is configured;
// a voice change on the audio thread only copies the cached responses into the stages
// (same sizes, no allocation) and re-mixes them.

#include "framework/dsp/NimbralDistortion.h"

#include <array>

namespace tessaro
{
class Preamp5 : public NimbralDistortion
{
public:
    Preamp5();

    /** Reads the responses of both voices at the stages' rate (only when that rate
        changed), then hands the current voice to the stages. */
    void loadImpulseResponses() override;

    /** Audio thread: switches the voice when it changed (the convolutions crossfade). */
    void setBright (bool shouldBeBright);
    bool isBright() const noexcept { return bright; }

    /** Audio thread: the preamp-gain law of this model. gain is the "preampGain" value
        (0..10), normalisedGain its 0..1 form: drive = 20 exp (ln (normalisedGain) / k), with
        k 0.35 for the bright voice and 0.5 for the normal one; the tone mix follows
        2 x gain / 20, limited to 0.01..0.99. */
    void setPreampGain (float gain, float normalisedGain);

    /** Response length at the rate last loaded (for checks). */
    int getResponseLength() const noexcept { return voices[0][0].getNumSamples(); }

    bool bright = false;

private:
    void applyVoice();

    // [voice][pre start, pre mid, pre end, post start, post mid, post end]
    std::array<std::array<juce::AudioBuffer<float>, 6>, 2> voices;
    double loadedRate = 0.0;
};
}
