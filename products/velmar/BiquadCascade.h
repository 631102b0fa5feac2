#pragma once

// Velmar's filter chains are the framework's biquad cascade.

#include "framework/dsp/NimbralBiquadCascade.h"

namespace velmar
{
using SectionCoefficients = BiquadSectionCoefficients;

template <size_t NumSections>
using BiquadCascade = ::BiquadCascade<NumSections>;
}
