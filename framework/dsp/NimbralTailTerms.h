#pragma once

// Terms of a product's tail: each the seconds a part of the chain takes, once its input is
// silent, to fall by a number of decibels. A chain's tail is the sum of its parts' terms in
// series (of parallel paths, the longest), each part falling from the loudest the product's
// output can be down to -120 dBFS (fallFrom). The terms err long, never short: a host that
// stops a render at the tail must not cut the sound.
//
// Pure functions of their arguments: any thread, no allocation.

#include <array>

namespace tail
{
/** Output below -120 dBFS counts as silence. */
constexpr double silenceDecibels = 120.0;

/** How far a part of the chain must fall before the product's output is silent, when the
    output can be as loud as `loudestOutputDecibels` (dB above full scale). */
constexpr double fallFrom (double loudestOutputDecibels) noexcept
{
    return silenceDecibels + (loudestOutputDecibels > 0.0 ? loudestOutputDecibels : 0.0);
}

/** An impulse response of `numSamples` at `sampleRate`: its length (0 at no known rate). */
constexpr double ofResponse (int numSamples, double sampleRate) noexcept
{
    return sampleRate > 0.0 && numSamples > 0 ? numSamples / sampleRate : 0.0;
}

/** The drive stages' oversampler there and back (NimbralOversampler, 2x to 16x): its
    impulse response falls by 180 dB within this many host samples at every factor. */
constexpr int oversamplerRingingSamples = 320;

constexpr double ofOversampler (double sampleRate) noexcept
{
    return sampleRate > 0.0 ? oversamplerRingingSamples / sampleRate : 0.0;
}

/** A loop that returns its signal every `periodSeconds` scaled by `loopGain`: the last pass
    plus as many more as the fall takes. Infinite when the loop does not decay (|loopGain| of
    1 or more); one period when nothing is fed back. */
double ofFeedbackLoop (double periodSeconds, double loopGain, double decibels) noexcept;

/** A second-order section in JUCE's six design values (b0, b1, b2, a0, a1, a2): the time its
    ringing (what it adds to its input passed through) takes to fall by `decibels`, starting
    from a few times its largest steady ringing, at the rate its poles decay. 0 for a section
    that passes its input unchanged (a peak or shelf of 0 dB); infinite for one whose poles
    do not decay. */
double ofSection (const std::array<float, 6>& design, double sampleRate, double decibels) noexcept;

/** The same for a request that setIIRFilterCoefficients takes (IIRFilterType codes); 0 for
    one it would ignore. */
double ofFilter (int type, double sampleRate, float frequency, float gainDecibels, float q, double decibels) noexcept;
}
