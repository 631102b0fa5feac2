/*
 * Blends the responses of two cabinet slots into one and runs the audio through a single
 * convolution with it. Setters only store a value and raise a flag; the timer turns flags into
 * work: fetch a user response or interpolate a stock one, mix, hand the mix over. Preparing does
 * that work at once, and offline rendering does it before each block. One lock guards the
 * responses and the mix, while real-time processing takes no lock and reads atomics only. Until
 * both slots have had a response, audio passes unchanged.
 */
#include "products/corvald/dsp/PelmarkCab.h"

#include "framework/dsp/NimbralDspBlocks.h"
#include "framework/dsp/NimbralRenderMode.h"
#include "framework/dsp/NimbralTailTerms.h"

namespace pelmark
{
namespace
{
// Stopping at 0.99 keeps the cell index below the last grid line, so interpolation finds a
// neighbour above it. NaN and infinity become 0, as converting them to an index would be
// undefined.
float limitToGrid (float value) noexcept
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 0.99f, value) : 0.0f;
}

// Returned by reference for a slot with nothing to play, so it has to live as long as the program.
const juce::AudioBuffer<float> noResponse;
}

PelmarkCab::PelmarkCab (CabinetSources sourcesToUse) : sources (std::move (sourcesToUse))
{
    mixingStage.extraGainOn = true;
    mixingStage.extraGainDb = extraGainDecibels;
    mixingStage.irSampleRate = responseRate;
    startTimer (timerIntervalMs);
}

PelmarkCab::~PelmarkCab()
{
    // Stopped here, before the members go, so that no tick can find them destroyed.
    stopTimer();
}

//==============================================================================
void PelmarkCab::setPosition (int slot, float x) noexcept
{
    auto& s = slots[(size_t) juce::jlimit (0, 1, slot)];
    s.position = limitToGrid (x);
    // The value is stored before the flag is raised, and the reload clears the flag before it
    // reads the value. A change in between is either read at once or asks for another reload.
    s.stockReloadPending = true;
}

void PelmarkCab::setDistance (int slot, float z) noexcept
{
    auto& s = slots[(size_t) juce::jlimit (0, 1, slot)];
    s.distance = limitToGrid (z);
    s.stockReloadPending = true;
}

void PelmarkCab::setMix (float value) noexcept
{
    mixValue = value;
    mixChanged = true;
}

void PelmarkCab::setSlotOn (int slot, bool on) noexcept
{
    auto& s = slots[(size_t) juce::jlimit (0, 1, slot)];
    // Only a real change asks for a new mix, so a host repeating the same value costs nothing.
    if (s.on.exchange (on) != on)
        mixChanged = true;
}

void PelmarkCab::setExternal (int slot, bool on) noexcept
{
    slots[(size_t) juce::jlimit (0, 1, slot)].external = on;
    mixChanged = true;
}

void PelmarkCab::setCab412 (bool on) noexcept
{
    cab412 = on;
    for (auto& s : slots)
        s.stockReloadPending = true;
}

void PelmarkCab::updateExternalImpulseResponse (int slot) noexcept
{
    slots[(size_t) juce::jlimit (0, 1, slot)].userResponseChanged = true;
}

void PelmarkCab::setBuffersReady (int slot, bool ready) noexcept
{
    slots[(size_t) juce::jlimit (0, 1, slot)].gridReady = ready;
}

void PelmarkCab::requestIRUpdate (int slot) noexcept
{
    slots[(size_t) juce::jlimit (0, 1, slot)].stockReloadPending = true;
}

// The lock keeps the timer from reading a half-written grid. If the write fails, the grid stays
// marked as not ready and the slot keeps its last stock response.
void PelmarkCab::refillGrid (int slot, const std::function<bool()>& write)
{
    const juce::ScopedLock sl (messageSideLock);
    setBuffersReady (slot, false);
    if (! write())
        return;
    setBuffersReady (slot, true);
    requestIRUpdate (slot);
}

// A slot that is on alone plays in full whatever the mix says. With both on, the mix value counts;
// with both off it does too, but nothing is processed then.
float PelmarkCab::effectiveMix() const noexcept
{
    const auto first = slots[0].on.load(), second = slots[1].on.load();
    if (first && ! second)
        return 0.0f;
    if (second && ! first)
        return 1.0f;
    return mixValue.load();
}

//==============================================================================
juce::AudioBuffer<float> PelmarkCab::interpolate (const StockGrid& grid, float x, float z)
{
    // Splits each coordinate into a cell and a fraction: 2.25 is cell 2 and 0.25 of the way to
    // cell 3. With fx = 0.25 and fz = 0.5 the four weights are 0.375, 0.125, 0.375 and 0.125,
    // which add up to 1.
    const auto p = positionSteps * limitToGrid (x);
    const auto e = (int) p;
    const auto fx = p - (float) e;
    const auto q = distanceSteps * limitToGrid (z);
    const auto d = (int) q;
    const auto fz = q - (float) d;

    // A grid too small for this cell gives an empty result, which the caller takes as a reason to
    // keep what it has.
    if ((int) grid.size() < d + 2 || (int) grid[(size_t) d].size() < e + 2 || (int) grid[(size_t) d + 1].size() < e + 2)
        return {};

    const auto& r00 = grid[(size_t) d][(size_t) e];
    const auto& r10 = grid[(size_t) d][(size_t) e + 1];
    const auto& r01 = grid[(size_t) d + 1][(size_t) e];
    const auto& r11 = grid[(size_t) d + 1][(size_t) e + 1];

    const auto n = juce::jmin (juce::jmin (r00.getNumSamples(), r10.getNumSamples()),
                               juce::jmin (r01.getNumSamples(), r11.getNumSamples()));
    if (n <= 0 || r00.getNumChannels() < 1 || r10.getNumChannels() < 1 || r01.getNumChannels() < 1
        || r11.getNumChannels() < 1)
        return {};

    juce::AudioBuffer<float> result (1, n);
    // The first corner is copied, not added, because a new buffer's samples are uninitialised.
    result.copyFrom (0, 0, r00.getReadPointer (0), n, (1.0f - fz) * (1.0f - fx));
    result.addFrom (0, 0, r10, 0, 0, n, (1.0f - fz) * fx);
    result.addFrom (0, 0, r01, 0, 0, n, (1.0f - fx) * fz);
    result.addFrom (0, 0, r11, 0, 0, n, fx * fz);
    return result;
}

void PelmarkCab::mixSlots (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& a,
                           const juce::AudioBuffer<float>& b, float mix)
{
    // Each response keeps its own length: the shorter one is silence past its end, so a
    // long second slot is never cut to the first's length.
    const auto length = juce::jmax (1, a.getNumSamples(), b.getNumSamples());
    destination.setSize (1, length, false, false, false);
    destination.clear();

    if (a.getNumChannels() > 0 && a.getNumSamples() > 0 && ! a.hasBeenCleared())
        destination.addFrom (0, 0, a, 0, 0, a.getNumSamples(), 1.0f - mix);
    if (b.getNumChannels() > 0 && b.getNumSamples() > 0 && ! b.hasBeenCleared())
        destination.addFrom (0, 0, b, 0, 0, b.getNumSamples(), mix);
}

//==============================================================================
const juce::AudioBuffer<float>& PelmarkCab::currentResponse (const Slot& slot) const noexcept
{
    // A slot switched to the user's response that has none is silent. It does not fall back to the
    // stock one.
    if (slot.external.load())
        return slot.hasUser ? slot.user : noResponse;
    return slot.hasStock ? slot.stock : noResponse;
}

bool PelmarkCab::hasCurrentResponse (const Slot& slot) const noexcept
{
    return slot.external.load() ? slot.hasUser : slot.hasStock;
}

void PelmarkCab::buildMix()
{
    mixSlots (mixed, currentResponse (slots[0]), currentResponse (slots[1]), effectiveMix());
    mixedSeconds.store (tail::ofResponse (mixed.getNumSamples(), responseRate), std::memory_order_relaxed);
}

void PelmarkCab::submitMix()
{
    // The same mix again (a grid reloaded with the same values, a setting moved and back
    // within a tick) would only have the loader build the engine anew and crossfade to it,
    // at a block that depends on when this thread ran: it is not handed over.
    if (sameSamples (mixed, given))
    {
        submissionPending = false;
        return;
    }

    // The convolution keeps the buffer it is given, so it gets its own copy.
    juce::AudioBuffer<float> handed;
    handed.makeCopyOf (mixed);
    // A refused submission stays pending and the timer tries again. The given copy is updated only
    // on success, or the retry would look like a repeat and be dropped.
    submissionPending = ! mixingStage.submitImpulseResponse (handed, responseRate);

    if (! submissionPending)
        given.makeCopyOf (mixed);
}

bool PelmarkCab::reloadStock (int index)
{
    auto& slot = slots[(size_t) index];
    const auto* grid = sources.grids[(size_t) index];

    // The flag is left raised while the grid is not ready, so the request waits for the refill
    // instead of getting lost.
    if (grid == nullptr || ! slot.gridReady.load() || ! slot.stockReloadPending.load())
        return false;

    slot.stockReloadPending = false;
    auto response = interpolate (*grid, slot.position.load(), slot.distance.load());
    if (response.getNumSamples() == 0)
        return false;

    slot.stock = std::move (response);
    slot.hasStock = true;
    // The stock response is kept up to date even while the user's one plays, but only an audible
    // change calls for a new mix.
    return ! slot.external.load();
}

bool PelmarkCab::takeUserResponse (int index)
{
    auto& slot = slots[(size_t) index];
    if (! slot.userResponseChanged.exchange (false) || ! sources.copyUserResponse)
        return false;

    sources.copyUserResponse (index, slot.user);
    slot.hasUser = true;
    return slot.external.load();
}

std::vector<bool> PelmarkCab::markLoadedSlots()
{
    std::vector<bool> notifications;
    for (auto& slot : slots)
    {
        if (slot.loaded || ! hasCurrentResponse (slot))
            continue;

        slot.loaded = true;
        // Each slot is reported once, with whether both are loaded by then. If both arrive in one
        // pass the list is false, then true.
        notifications.push_back (slots[0].loaded && slots[1].loaded);
    }
    return notifications;
}

void PelmarkCab::rebuildAndSubmit()
{
    auto rebuild = mixChanged.exchange (false);
    for (int s = 0; s < 2; ++s)
    {
        // The call stands left of the operator so that it runs every time. On the right it would
        // be skipped once rebuild is true, and the slot's response would not be fetched.
        rebuild = takeUserResponse (s) || rebuild;
        rebuild = reloadStock (s) || rebuild;
    }

    if (rebuild)
    {
        buildMix();
        submitMix();
    }
    else if (submissionPending)
    {
        submitMix();
    }
}

void PelmarkCab::timerCallback()
{
    std::vector<bool> notifications;

    {
        const juce::ScopedLock sl (messageSideLock);
        rebuildAndSubmit();

        // Slots that a prepare loaded are reported here too, on the message thread.
        notifications = markLoadedSlots();

        if (! submissionPending && slots[0].loaded && slots[1].loaded)
            bothLoaded.store (true, std::memory_order_release);
    }

    // Called after the lock is released, so a slow listener holds up neither a prepare nor an
    // offline render.
    if (onImpulseResponsesLoaded)
        for (const auto both : notifications)
            onImpulseResponsesLoaded (both);
}

//==============================================================================
void PelmarkCab::prepareCabinet (const juce::dsp::ProcessSpec& spec)
{
    const juce::ScopedLock sl (messageSideLock);

    // The mix is built from the values as they are now; a setter from here on asks again.
    mixChanged = false;

    for (int s = 0; s < 2; ++s)
    {
        auto& slot = slots[(size_t) s];
        // Both flags are raised by hand so that each slot is fetched afresh. The results are
        // ignored because the mix is built in any case.
        slot.userResponseChanged = true;
        slot.stockReloadPending = true;
        takeUserResponse (s);
        reloadStock (s);
    }

    buildMix();
    mixingStage.impulseResponse.makeCopyOf (mixed);
    // Recorded as given already, so the next tick does not submit the same mix again.
    given.makeCopyOf (mixed);
    mixingStage.irSampleRate = responseRate;
    mixingStage.prepareAndLoad (spec);

    // The convolution holds the mix now (submissions older than it are dropped): when both
    // slots have a response, it plays from the next block on.
    submissionPending = false;
    bothLoaded.store (hasCurrentResponse (slots[0]) && hasCurrentResponse (slots[1]), std::memory_order_release);
}

void PelmarkCab::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Offline blocks do not keep pace with the timer, so a change would otherwise land at an
    // unpredictable block. Waiting for the lock is acceptable here because no real-time deadline
    // applies.
    if (nimbral::isRenderingOffline())
    {
        // The timer's work, before the block; the timer still sends the notifications.
        const juce::ScopedLock sl (messageSideLock);
        rebuildAndSubmit();
        if (! submissionPending && hasCurrentResponse (slots[0]) && hasCurrentResponse (slots[1]))
            bothLoaded.store (true, std::memory_order_release);
    }

    // The acquire pairs with the release stores, so what was written before the flag is visible
    // here. With both slots off the block is left as it came in.
    if (! bothLoaded.load (std::memory_order_acquire) || ! (slots[0].on.load() || slots[1].on.load()))
        return;

    mixingStage.process (context);
}

// Returns a copy made under the lock, since the timer may rebuild the mix at any moment.
juce::AudioBuffer<float> PelmarkCab::getMixedImpulseResponse() const
{
    const juce::ScopedLock sl (messageSideLock);
    juce::AudioBuffer<float> copy;
    copy.makeCopyOf (mixed);
    return copy;
}

juce::AudioBuffer<float> PelmarkCab::getStockImpulseResponse (int slot) const
{
    const juce::ScopedLock sl (messageSideLock);
    juce::AudioBuffer<float> copy;
    copy.makeCopyOf (slots[(size_t) juce::jlimit (0, 1, slot)].stock);
    return copy;
}
}
