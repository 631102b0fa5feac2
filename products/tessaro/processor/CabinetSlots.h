#pragma once

// The cabinet's four impulse-response slots sit at the corners of an XY pad; the enabled
// slots are weighted by the pad point's distance to their corners and summed into the one
// response the cabinet convolution uses.
//
// Thread: message thread (the processor's remix timer); these allocate.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tessaro
{
constexpr int numCabinetSlots = 4;

/** Slot corners on the pad, slot 1 to 4: (0.15, 0.15), (0.85, 0.15), (0.85, 0.85), (0.15, 0.85). */
juce::Point<float> cabinetSlotCorner (int slot) noexcept;

/** Normalised weights of the slots for the pad point: raw weight max (0, (1 - d) x 0.5) for
    distance d, divided by the sum over the enabled slots; 0 for disabled slots and all 0 when
    none is enabled. When every enabled slot's raw weight is 0 (the point lies more than 1
    away from all of them), the enabled slot or slots nearest to the point share the whole
    weight instead of the sum dividing by zero. */
std::array<float, numCabinetSlots> cabinetSlotWeights (float x, float y, const std::array<bool, numCabinetSlots>& enabled) noexcept;

/** The destination becomes a one-channel copy of the source's channel 0 (silent when the
    source is marked silent); an empty source leaves the destination cleared at its length. */
void copyFirstChannel (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination);

/** The mix: one channel as long as the longest slot response (enabled or not), each enabled,
    non-empty slot added with its weight. */
void mixCabinetSlots (const std::array<juce::AudioBuffer<float>, numCabinetSlots>& slots,
                      const std::array<float, numCabinetSlots>& weights,
                      const std::array<bool, numCabinetSlots>& enabled, juce::AudioBuffer<float>& mixed);
}
