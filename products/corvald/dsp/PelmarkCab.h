#pragma once

// The two-slot cabinet: each slot plays a stock response interpolated from a grid of
// measurements by microphone position and distance, or the user's own response; the two
// are mixed into one response that a single convolution plays.

#include "framework/dsp/NimbralConvolutionStage.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace pelmark
{
/** A slot's stock grid: rows by distance (0..10), each row mono responses by position
    (0..15). */
using StockGrid = std::vector<std::vector<juce::AudioBuffer<float>>>;

/** Where the cabinet finds a slot's stock grid and user response. The grids are filled and
    read on the message thread only; `copyUserResponse` copies the slot's user response
    into the destination (it takes whatever lock guards it). */
struct CabinetSources
{
    std::array<const StockGrid*, 2> grids {};
    std::function<void (int slot, juce::AudioBuffer<float>& destination)> copyUserResponse;
};

/** Slots are numbered 0 (slot 1) and 1 (slot 2).

    In real time the audio thread only convolves. Every setter just stores a value in an atomic and asks
    for work; the work (interpolating a stock response from four neighbours, copying a user
    response, mixing the two slots) runs in a 200 ms timer on the message thread, which
    hands the finished mixed response to the convolution without blocking it
    (ConvolutionStage::submitImpulseResponse; JUCE's loader thread then builds the engine
    and crossfades to it). So a knob that moves position, distance or the mix produces at
    most one new response per 200 ms, and the last value wins; a mix the same to the bit as
    the one the convolution has is not handed over again. Prepare does the same work
    at once, so the first block after it already plays the cabinet; so does each block of an
    offline render (see NimbralRenderMode.h), on the audio thread, so that the render hears
    a change from the same block every time.

    The mix is slot 1 x (1 - m) + slot 2 x m over the longer of the two responses (the
    shorter one counts as silence past its end), with m the mix value while both slots are
    on, 0 with slot 1 alone and 1 with slot 2 alone. Nothing is convolved (the block passes
    unchanged) until both slots have a response (from grids that were ready at the prepare
    or at a timer tick), or while both are off.

    Threads: setters from any thread (editor, host automation, state loads); `process` and
    `reset` on the audio thread; `prepareCabinet` where the processor prepares, never during
    `process` (it shares a lock with the timer, never with the audio thread); construction
    and destruction on the message thread. */
class PelmarkCab : public juce::dsp::ProcessorBase, private juce::Timer
{
public:
    explicit PelmarkCab (CabinetSources sources);
    ~PelmarkCab() override;

    void prepare (const juce::dsp::ProcessSpec&) override {}

    /** Takes both user responses afresh, interpolates both stock responses from the grids
        that are ready, builds the mix and prepares the convolution for the spec with it
        loaded, so the next block plays it. A slot whose grid is not ready yet waits for the
        timer. */
    void prepareCabinet (const juce::dsp::ProcessSpec& spec);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override { mixingStage.reset(); }

    /** The convolution's phase (see WorkPhase); read by prepare. */
    void setWorkPhase (WorkPhase phase) noexcept   { mixingStage.workPhase = phase; }

    /** "cab-1-x" / "cab-2-x", "cab-1-z" / "cab-2-z": limited to 0..0.99; stock reload pending. */
    void setPosition (int slot, float x) noexcept;
    void setDistance (int slot, float z) noexcept;
    /** "cab-mix". */
    void setMix (float value) noexcept;
    /** "cab-1-on" / "cab-2-on". */
    void setSlotOn (int slot, bool on) noexcept;
    /** "cab-1-external-ir" / "cab-2-external-ir": the slot plays its user response (on) or
        its stock one (off). */
    void setExternal (int slot, bool on) noexcept;
    /** "cab-412": both stock reloads pending (the owner then loads new grids). */
    void setCab412 (bool on) noexcept;
    /** The slot's user response changed: the timer copies it in. */
    void updateExternalImpulseResponse (int slot) noexcept;
    /** The owner reports whether a slot's grid may be read (false while it is refilled). */
    void setBuffersReady (int slot, bool ready) noexcept;
    /** Message thread: refills a slot's grid through `write` (true when it succeeded) under
        the lock the cabinet reads the grids under (a prepare on another thread may read
        them), then has it interpolated again. A failed refill leaves the grid not ready. */
    void refillGrid (int slot, const std::function<bool()>& write);
    /** The slot's grid was reloaded: interpolate again. */
    void requestIRUpdate (int slot) noexcept;

    /** Message thread: runs the pending work now instead of at the next timer tick. */
    void updateNow() { timerCallback(); }

    /** Message thread, with the mixed response (its first call with false once one slot
        has played a response, the second with true once both have). */
    std::function<void (bool bothLoaded)> onImpulseResponsesLoaded;

    bool areBothLoaded() const noexcept { return bothLoaded.load(); }
    /** Any thread: the length of the mixed response last built, in seconds. */
    double getMixedSeconds() const noexcept { return mixedSeconds.load (std::memory_order_relaxed); }
    bool isCab412() const noexcept { return cab412.load(); }
    float getPosition (int slot) const noexcept { return slots[(size_t) juce::jlimit (0, 1, slot)].position.load(); }
    float getDistance (int slot) const noexcept { return slots[(size_t) juce::jlimit (0, 1, slot)].distance.load(); }
    bool isSlotOn (int slot) const noexcept     { return slots[(size_t) juce::jlimit (0, 1, slot)].on.load(); }
    bool isExternal (int slot) const noexcept   { return slots[(size_t) juce::jlimit (0, 1, slot)].external.load(); }
    bool isGridReady (int slot) const noexcept  { return slots[(size_t) juce::jlimit (0, 1, slot)].gridReady.load(); }
    float getMix() const noexcept               { return mixValue.load(); }

    /** Message thread: a copy of the latest mixed response (what the convolution plays
        once its loader has swapped it in). */
    juce::AudioBuffer<float> getMixedImpulseResponse() const;

    /** Message thread: a copy of a slot's latest stock response. */
    juce::AudioBuffer<float> getStockImpulseResponse (int slot) const;

    /** A stock response interpolated from the grid at position x and distance z (0..0.99):
        the four neighbours weighted bilinearly over the shortest of their lengths. Empty
        when the grid lacks a neighbour. */
    static juce::AudioBuffer<float> interpolate (const StockGrid& grid, float x, float z);

    /** slot 1 x (1 - mix) + slot 2 x mix over the longer length. */
    static void mixSlots (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& a,
                          const juce::AudioBuffer<float>& b, float mix);

    float effectiveMix() const noexcept;

    static constexpr int positionSteps = 15, distanceSteps = 10;
    static constexpr float extraGainDecibels = 9.0f;
    static constexpr double responseRate = 44100.0;
    static constexpr int timerIntervalMs = 200;

private:
    struct Slot
    {
        // Written by the setters on any thread.
        std::atomic<float> position { 0.5f }, distance { 0.5f };
        std::atomic<bool> on { true }, external { false };
        std::atomic<bool> gridReady { false }, stockReloadPending { false }, userResponseChanged { false };

        // Message side, under messageSideLock.
        juce::AudioBuffer<float> stock, user;
        bool hasStock = false, hasUser = false, loaded = false;
    };

    void timerCallback() override;
    /** Under messageSideLock: takes what changed, rebuilds the mix if it must and hands it
        (or one the queue had no room for) to the convolution. */
    void rebuildAndSubmit();

    /** Under messageSideLock. Returns true when the slot's current response changed. */
    bool reloadStock (int slot);
    bool takeUserResponse (int slot);
    const juce::AudioBuffer<float>& currentResponse (const Slot& slot) const noexcept;
    bool hasCurrentResponse (const Slot& slot) const noexcept;
    void buildMix();
    void submitMix();
    /** Under messageSideLock: slots that have a response for the first time are marked
        loaded; returns the notifications to send (each: both loaded now). */
    std::vector<bool> markLoadedSlots();

    CabinetSources sources;
    std::array<Slot, 2> slots;
    std::atomic<float> mixValue { 0.5f };
    std::atomic<bool> cab412 { false };
    std::atomic<bool> mixChanged { false };
    std::atomic<bool> bothLoaded { false };
    std::atomic<double> mixedSeconds { 0.0 };

    IRMixingConvolutionStage mixingStage;

    mutable juce::CriticalSection messageSideLock;
    juce::AudioBuffer<float> mixed;
    // Under messageSideLock: the mix the convolution was last given (at the prepare, or
    // the last submission it took in).
    juce::AudioBuffer<float> given;
    bool submissionPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelmarkCab)
};
}
