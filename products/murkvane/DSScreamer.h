#pragma once

#include "framework/dsp/NimbralDistortionModern.h"

namespace murkvane
{
/** The reverb's second screamer (Preamp switch off): a light oversampled distortion
    followed by one short cabinet-like response crossfaded by the drive.

    Against the NimbralDistortionModern defaults: drive range 24 (Murk's range), make-up depth
    0.4, only the third impulse-response stage, pre-gain scale 7. With a drive d from 0 to 24
    that gives a shaper input gain of (d + 1) x 7 (7 to 175), a make-up gain of
    1 - 0.4 tanh (5 d / 24) and a response mix of clamp (d / 24, 0.01, 0.99).

    Threads: as NimbralDistortionModern (`configure` where the owner prepares; `setDrive`
    and `process` on the audio thread). */
class DSScreamer : public NimbralDistortionModern
{
public:
    DSScreamer();

    /** Reads the start, mid and end responses at the third stage's rate, re-mixes them by
        the current mix and hands the result to the stage's convolution at once. */
    void loadImpulseResponses() override;
};
}
