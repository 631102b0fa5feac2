/*
 * Blends the enabled cabinet responses by pad position into one mono response, or takes a custom
 * one instead, and convolves the signal with it. The processing side only compares parameters and
 * raises atomic flags; runPendingHandOver later turns these into a rebuilt mix and submits it to
 * the convolution. The source buffers are shared between the two sides and are guarded by
 * sourceLock. Preparation loads a response directly, so the first block does not depend on a
 * hand-over.
 */
#include "products/brontak/BrontakIRProcessor.h"

#include "products/brontak/BrontakParameters.h"
#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralRenderMode.h"
#include "framework/dsp/NimbralTailTerms.h"

#include <BrontakCabinetResponses.h>

#include <cmath>

namespace brontak
{
namespace
{
// A parameter that is not connected counts as off.
bool isOn (const std::atomic<float>* raw) noexcept
{
    return raw != nullptr && raw->load (std::memory_order_relaxed) > 0.5f;
}

float valueOf (const std::atomic<float>* raw, float fallback) noexcept
{
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

}

//==============================================================================
TessaroIRProcessor::TessaroIRProcessor (juce::AudioProcessorValueTreeState& tree, float gainDb)
    : outputGainDb (gainDb), parameters (tree)
{
    convolution.extraGainOn = outputGainDb > 0.0f;
    convolution.extraGainDb = outputGainDb;
    startTimer (100);
}

TessaroIRProcessor::~TessaroIRProcessor()
{
    // Stopped before the members go, so that no tick can work on buffers that are being destroyed.
    stopTimer();
}

bool TessaroIRProcessor::anySlotEnabled() const noexcept
{
    return std::find (slotEnabled.begin(), slotEnabled.end(), true) != slotEnabled.end();
}

// An enabled slot weighs 1 minus its distance to the pad point, floored at 0, and the weights are
// then scaled to add up to 1. Two slots at distances 0.2 and 0.6 give 0.8 and 0.4, sum 1.2, so
// 0.667 and 0.333. If no enabled slot lies within distance 1, every weight is 0 and the division
// is skipped.
std::array<float, TessaroIRProcessor::numSlots> TessaroIRProcessor::slotWeights (float x, float y) const noexcept
{
    std::array<float, numSlots> w {};
    float sum = 0.0f;

    for (size_t k = 0; k < (size_t) numSlots; ++k)
        if (slotEnabled[k])
        {
            w[k] = juce::jmax (0.0f, 1.0f - slotPositions[k].getDistanceFrom ({ x, y }));
            sum += w[k];
        }

    for (auto& weight : w)
        weight = sum > 0.0f ? weight / sum : 0.0f;

    return w;
}

// Callers hold sourceLock. With no slot enabled the previous mix stays as it was, yet it still
// counts as built.
void TessaroIRProcessor::rebuildMix (float x, float y)
{
    mixBuilt = true;

    if (! anySlotEnabled())
        return;

    const auto weights = slotWeights (x, y);

    int length = 0;
    // The length follows the enabled slots, not their weights, so moving the pad never changes the
    // length of the mix.
    for (size_t k = 0; k < (size_t) numSlots; ++k)
        if (slotEnabled[k])
            length = juce::jmax (length, slotImpulseResponses[k].getNumSamples());

    // The last argument keeps the existing allocation where it is large enough, which leaves old
    // samples behind; the clear is needed before anything is added.
    mixedImpulseResponse.setSize (1, length, false, false, true);
    mixedImpulseResponse.clear();

    for (size_t k = 0; k < (size_t) numSlots; ++k)
    {
        const auto& slot = slotImpulseResponses[k];
        // Only the first channel of a slot is used, and a slot whose response did not load has no
        // channels and adds nothing.
        if (slotEnabled[k] && weights[k] > 0.0f && slot.getNumChannels() > 0)
            mixedImpulseResponse.addFrom (0, 0, slot, 0, 0, slot.getNumSamples(), weights[k]);
    }
}

// Callers hold sourceLock. An empty source becomes one sample of silence, so the destination
// always has one channel and at least one sample.
void TessaroIRProcessor::copySelectedSource (bool custom, juce::AudioBuffer<float>& destination, double& rate) const
{
    const auto& source = custom ? customImpulseResponse : mixedImpulseResponse;
    rate = custom ? customSampleRate : 44100.0;

    if (source.getNumChannels() == 0 || source.getNumSamples() == 0)
    {
        destination.setSize (1, 1);
        destination.clear();
        return;
    }

    destination.setSize (1, source.getNumSamples());
    destination.copyFrom (0, 0, source, 0, 0, source.getNumSamples());
}

// Keeps the first channel only; a response without channels or samples empties the custom source.
// A rate that is zero, negative or not finite is replaced by 44100.
void TessaroIRProcessor::setCustomImpulseResponse (const juce::AudioBuffer<float>& response, double sampleRate)
{
    const juce::ScopedLock sl (sourceLock);

    const int n = response.getNumChannels() > 0 ? response.getNumSamples() : 0;
    customImpulseResponse.setSize (1, n);
    if (n > 0)
        customImpulseResponse.copyFrom (0, 0, response, 0, 0, n);

    customSampleRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    customSeconds = tail::ofResponse (n, customSampleRate);
    // While the stock mix is selected nothing needs submitting; switching to the custom response
    // later raises its own flag. An earlier wish is kept.
    submissionWanted = submissionWanted || customSelected.load();
}

void TessaroIRProcessor::runPendingHandOver()
{
    const juce::ScopedLock sl (sourceLock);

    // The flag is cleared before the positions are read. If the pad moves during the rebuild, the
    // flag is raised again and the next run picks up the newer position.
    if (mixPending.exchange (false))
    {
        rebuildMix (padX.load(), padY.load());
        submissionWanted = true;
    }

    if (sourceChanged.exchange (false))
        submissionWanted = true;

    if (! submissionWanted)
        return;

    double rate = 44100.0;
    copySelectedSource (customSelected.load(), submission, rate);

    // Drops submissions that would change nothing, such as a pad move while the custom response is
    // selected, or the rebuild requested after preparation when the pad has not moved.
    if (rate == handedOverRate && sameSamples (submission, handedOver))
    {
        submissionWanted = false;
        submission = {};
        return;
    }

    // A full queue (the audio thread has not run since the last submissions) keeps the wish
    // for the next tick; what the convolution gets in the end is always the newest source.
    juce::AudioBuffer<float> copy (submission);
    // The copy is taken first because submission may hold a different buffer after this call. It
    // is recorded as handed over only on success, so a refused response is not mistaken for the
    // current one next time.
    if (convolution.submitImpulseResponse (submission, rate))
    {
        submissionWanted = false;
        handedOver = std::move (copy);
        handedOverRate = rate;
        onHandedOver();
    }

    submission = {}; // frees a buffer the audio thread gave back, here rather than there
}

// The stock case takes the longest of all slots, enabled or not, so the result does not depend on
// the pad and may exceed the current mix.
double TessaroIRProcessor::responseSeconds() const noexcept
{
    if (! isOn (cabOn))
        return 0.0;

    if (isOn (cabCustomIR))
        return customSeconds.load();

    // The stock responses are read at construction and never change.
    int longest = 0;
    for (const auto& slot : slotImpulseResponses)
        longest = juce::jmax (longest, slot.getNumSamples());
    return tail::ofResponse (longest, 44100.0);
}

// The copy is complete before the lock is released, so the caller's buffer is independent of later
// rebuilds.
juce::AudioBuffer<float> TessaroIRProcessor::getMixedImpulseResponse() const
{
    const juce::ScopedLock sl (sourceLock);
    return mixedImpulseResponse;
}

juce::AudioBuffer<float> TessaroIRProcessor::getCustomImpulseResponse() const
{
    const juce::ScopedLock sl (sourceLock);
    return customImpulseResponse;
}

//==============================================================================
void TessaroIRProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    {
        const juce::ScopedLock sl (sourceLock);

        // Without a mix the cabinet would be silent until the first tick (and for good in a
        // host that renders without running the message loop).
        if (! mixBuilt)
            rebuildMix (valueOf (cabX, 0.5f), valueOf (cabY, 0.5f));

        copySelectedSource (isOn (cabCustomIR), convolution.impulseResponse, convolution.irSampleRate);
        // The direct load below covers any earlier wish, and recording it as handed over lets the
        // next run recognise an identical response.
        submissionWanted = false;
        handedOver.makeCopyOf (convolution.impulseResponse);
        handedOverRate = convolution.irSampleRate;
    }

    convolution.prepareAndLoad (spec);
    // Spares the first block the reset that follows a pause.
    wasOn = true;
    initialiseFromParameters();
}

void TessaroIRProcessor::reset()
{
    convolution.reset();
}

void TessaroIRProcessor::initialiseFromParameters()
{
    lastX = valueOf (cabX, 0.5f);
    lastY = valueOf (cabY, 0.5f);
    lastCustom = isOn (cabCustomIR);

    padX = lastX;
    padY = lastY;
    customSelected = lastCustom;
    // Raised unconditionally, since preparation builds a mix only if none exists and the pad may
    // have moved since. It comes after the positions and the selection, which the hand-over reads
    // once it sees the flag.
    mixPending = true;
}

void TessaroIRProcessor::updateFromParameters()
{
    // The last value serves as fallback, so an unconnected parameter never looks like a change.
    const float x = valueOf (cabX, lastX), y = valueOf (cabY, lastY);

    if (x != lastX || y != lastY)
    {
        lastX = x;
        lastY = y;
        padX.store (x);
        padY.store (y);
        mixPending.store (true);
    }

    const bool custom = isOn (cabCustomIR);
    if (custom != lastCustom)
    {
        lastCustom = custom;
        customSelected.store (custom);

        // A pending mix selects the source anyway once it is built.
        if (! mixPending.load())
            sourceChanged.store (true);
    }
}

void TessaroIRProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The block passes through unchanged here and parameters are not compared; the first block
    // after switching on catches up with whatever moved meanwhile.
    if (! isOn (cabOn) || ! anySlotEnabled())
    {
        wasOn = false;
        return;
    }

    if (! wasOn)
    {
        // Clears what the convolution still held from before the pause, so that old audio does not
        // ring out now.
        convolution.reset();
        wasOn = true;
    }

    updateFromParameters();

    // Offline the timer's work is done here, before the block, so that a change is heard
    // from the same block of every render.
    if (nimbral::isRenderingOffline())
        runPendingHandOver();

    convolution.process (context);
}

//==============================================================================
BrontakIRProcessor::BrontakIRProcessor (juce::AudioProcessorValueTreeState& tree, float gainDb)
    : TessaroIRProcessor (tree, gainDb)
{
    loadImpulseResponses();
    connectParameters();
}

void BrontakIRProcessor::loadImpulseResponses()
{
    // The four cabinets in slot order: top, right, bottom and left edge of the pad.
    static const char* const resourceNames[numSlots] { "cabinet_4x10_modern_wav", "cabinet_8x10_classic_wav",
                                                       "cabinet_1x15_vintage_wav", "cabinet_2x12_room_wav" };

    for (size_t k = 0; k < (size_t) numSlots; ++k)
    {
        int size = 0;
        // A missing resource leaves its slot empty, which the mix tolerates. The 44100 matches the
        // rate that copySelectedSource reports for the mix.
        if (const auto* data = BrontakCabinetResponses::getNamedResource (resourceNames[k], size))
            readEmbeddedWav (data, (size_t) size, slotImpulseResponses[k], 44100.0, wavFormat);
    }
}

void BrontakIRProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    cabOn = parameters.getRawParameterValue (id::cabOn);
    cabX = parameters.getRawParameterValue (id::cabX);
    cabY = parameters.getRawParameterValue (id::cabY);
    cabCustomIR = parameters.getRawParameterValue (id::cabCustomIR);
}
}
