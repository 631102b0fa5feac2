#pragma once

// Runs filter banks that follow each other as one framework cascade: the banks keep their
// designs (their setters, responses and tests stay as they are), the cascade does the
// filtering, computing exactly what the banks would.

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/dsp/NimbralFilterBank.h"

namespace pelmark
{
/** Copies the bank's second-order section (JUCE's normalised b0, b1, b2, a1, a2) into section
    `index` of the cascade, which uses it from its next sample. A bank without a
    second-order section leaves the cascade's section as it was. Audio thread; cheap enough
    to run every block. */
template <size_t NumSections>
void copySection (BiquadCascade<NumSections>& cascade, size_t index, const IIRFilterBank& bank) noexcept
{
    if (bank.state == nullptr)
        return;

    const auto& c = bank.state->coefficients;
    if (c.size() == 5)
        cascade.setSection (index, { c[0], c[1], c[2], 1.0f, c[3], c[4] });
}
}
