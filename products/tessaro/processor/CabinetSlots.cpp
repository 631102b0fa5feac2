/*
 * Turns a pad position into one weight per slot and sums the slot responses with such weights into
 * a single channel. The mix applies the weights as given and does not normalise them. A separate
 * helper reduces a response to its first channel, the one channel the mix reads.
 */
#include "products/tessaro/processor/CabinetSlots.h"

namespace tessaro
{
juce::Point<float> cabinetSlotCorner (int slot) noexcept
{
    constexpr float corners[numCabinetSlots][2] = { { 0.15f, 0.15f }, { 0.85f, 0.15f }, { 0.85f, 0.85f }, { 0.15f, 0.85f } };
    // Out-of-range slots are clamped, so 7 gives the last corner.
    slot = juce::jlimit (0, numCabinetSlots - 1, slot);
    return { corners[slot][0], corners[slot][1] };
}

std::array<float, numCabinetSlots> cabinetSlotWeights (float x, float y, const std::array<bool, numCabinetSlots>& enabled) noexcept
{
    std::array<float, numCabinetSlots> weights {}, distance {};
    float sum = 0.0f;
    for (int i = 0; i < numCabinetSlots; ++i)
    {
        distance[(size_t) i] = cabinetSlotCorner (i).getDistanceFrom ({ x, y });
        // At the centre (0.5, 0.5) each corner is about 0.495 away, giving a raw weight near
        // 0.2525; with four slots enabled, each ends at 0.25.
        const float raw = juce::jmax (0.0f, (1.0f - distance[(size_t) i]) * 0.5f);
        if (enabled[(size_t) i])
        {
            weights[(size_t) i] = raw;
            sum += raw;
        }
    }

    if (sum > 0.0f)
    {
        for (auto& w : weights)
            w /= sum;
        return weights;
    }

    // Every enabled slot is out of reach: the nearest ones take over.
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < numCabinetSlots; ++i)
        if (enabled[(size_t) i])
            nearest = juce::jmin (nearest, distance[(size_t) i]);

    int count = 0;
    for (int i = 0; i < numCabinetSlots; ++i)
        if (enabled[(size_t) i] && distance[(size_t) i] <= nearest)
            ++count;

    // The division is reached only for a slot that was counted, so count is at least 1 there. With
    // only the first slot enabled and the point at (1, 1), its distance is about 1.2 and it gets
    // weight 1.
    for (int i = 0; i < numCabinetSlots; ++i)
        weights[(size_t) i] = (enabled[(size_t) i] && distance[(size_t) i] <= nearest) ? 1.0f / (float) count : 0.0f;
    return weights;
}

void copyFirstChannel (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
{
    destination.clear();
    const int n = source.getNumSamples();
    if (n < 1 || source.getNumChannels() < 1)
        return;

    if (destination.getNumChannels() != 1 || destination.getNumSamples() != n)
        destination.setSize (1, n);
    // setSize may leave new memory uninitialised. This also sets the cleared mark, which stays
    // when the source is silent.
    destination.clear();
    if (! source.hasBeenCleared())
        destination.copyFrom (0, 0, source, 0, 0, n);
}

void mixCabinetSlots (const std::array<juce::AudioBuffer<float>, numCabinetSlots>& slots,
                      const std::array<float, numCabinetSlots>& weights,
                      const std::array<bool, numCabinetSlots>& enabled, juce::AudioBuffer<float>& mixed)
{
    int longest = 0;
    for (const auto& s : slots)
        longest = juce::jmax (longest, s.getNumSamples());

    if (mixed.getNumChannels() != 1 || mixed.getNumSamples() != longest)
        mixed.setSize (1, longest);
    // addFrom accumulates, so the mix must start silent; past a shorter response's end that slot
    // adds nothing.
    mixed.clear();

    for (size_t i = 0; i < (size_t) numCabinetSlots; ++i)
    {
        const auto& slot = slots[i];
        if (! enabled[i] || slot.getNumSamples() < 1 || slot.getNumChannels() < 1 || slot.hasBeenCleared())
            continue;
        mixed.addFrom (0, 0, slot, 0, 0, slot.getNumSamples(), weights[i]);
    }
}
}
