#pragma once

// Glommet's fourth drive model: the framework's drive stage in its Glommet form (2x
// oversampling, constant per-block gains, make-up 1 - 0.9 tanh (5 drive / 20), its two tone
// stages level corrected for the rate so the model sounds alike at every rate) with a soft
// input scale and six tone responses of its own.

#include "framework/dsp/NimbralDistortion.h"

#include <array>

namespace glommet
{
/** Drive 0 to 20 ("trebleGain" as it is): the shaper's input gain is (drive + 1) x 2.5 and
    both tone stages crossfade from their start to their end response as the drive rises.

    Real time: the six responses are decoded and resampled when the stage is configured (at
    most once per rate); drive changes on the audio thread only re-mix them into the stages'
    existing buffers.

    Threads: configure where the processor prepares; setDrive and process on the audio
    thread. */
class Preamp4 : public NimbralDistortion
{
public:
    Preamp4();

    /** Configures the stage for the spec at the given drive, so that the tone responses of
        that drive are built while preparing and play from the first block: nothing is
        swapped in behind it afterwards (an offline render is the same every time). */
    void prepareAt (const juce::dsp::ProcessSpec& spec, float newDrive);

    /** Reads the embedded responses at the stages' rate (only when that rate changed) into
        the pre and post stages' start, mid and end responses, then has both stages mix and
        load their response (within prepareAt only the first time, the one the preparing
        convolutions build at once). */
    void loadImpulseResponses() override;

    /** Samples per response at the rate last loaded (0 before the first configure). */
    int getResponseLength() const noexcept { return responses[0].getNumSamples(); }

private:
    // pre start, pre mid, pre end, post start, post mid, post end
    std::array<juce::AudioBuffer<float>, 6> responses;
    double loadedRate = 0.0;
    /** Within prepareAt: the responses were handed over once already. */
    bool preparing = false, handedWhilePreparing = false;
};
}
