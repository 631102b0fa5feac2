#include "framework/processor/NimbralTailWatch.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{
/** The message thread works the tail out again this often even when nothing it was told of
    changed, for what a tail reads besides parameters (a response's length, a delay time the
    audio thread set). */
constexpr int ticksBetweenUnaskedSettles = 10;
constexpr int timerIntervalMs = 50;

float peakOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < juce::jmin (numChannels, buffer.getNumChannels()); ++ch)
        peak = juce::jmax (peak, buffer.getMagnitude (ch, 0, numSamples));
    return peak;
}
}

TailWatch::TailWatch (juce::AudioProcessor& owner) : processor (owner) {}

TailWatch::~TailWatch()
{
    stopTimer();
    if (listening)
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
}

void TailWatch::prepare (double sampleRate)
{
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        preparedRate.store (sampleRate, std::memory_order_relaxed);

    // Parameters all exist by the first prepare, whichever of the processor's members owns
    // their tree.
    if (! listening)
    {
        listening = true;
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // Started here rather than by the constructor: a host may construct the processor on a
    // thread of its own while the plug-in's message thread runs (JUCE's LV2 client does),
    // and the product sets the functions the timer calls after this watch is made. The
    // timer's lock hands them over to the message thread.
    if (! isTimerRunning())
        startTimer (timerIntervalMs);

    // No block runs beside a prepare.
    slept.setCompletesQuietTail (false);
    asleep = false;
    asleepNow = false;
    quietSamples = 0;
    wake();
    publish (settle (changeCount.load()));
}

double TailWatch::getTailSeconds() const noexcept
{
    if (! tailOfSettings)
        return 0.0;

    const auto seconds = tailOfSettings (getSampleRate());

    if (std::isnan (seconds) || seconds > longestFiniteTailSeconds)
        return std::numeric_limits<double>::infinity();

    return seconds > 0.0 ? seconds : 0.0;
}

void TailWatch::wake() noexcept
{
    changeCount.fetch_add (1, std::memory_order_acq_rel);
}

void TailWatch::setSleepAllowed (bool allowed) noexcept
{
    sleepAllowed.store (allowed, std::memory_order_relaxed);
    wake();
}

TailWatch::Settled TailWatch::settle (std::uint32_t changes) const noexcept
{
    Settled settled;
    settled.changes = changes;
    settled.tail = getTailSeconds();
    // An endless quiet time keeps it awake: the tail hosts are told is the settings' own.
    if (maySleepOfSettings && ! maySleepOfSettings())
        settled.tail = std::numeric_limits<double>::infinity();
    if (inaudibleInputOfSettings)
    {
        const auto level = inaudibleInputOfSettings (getSampleRate());
        settled.inaudibleLevel = level > 0.0 ? (float) juce::jmin (level, 1.0) : 0.0f;
    }
    return settled;
}

void TailWatch::publish (const Settled& settled) noexcept
{
    // The message thread and a prepare thread may both publish; the prepare waits its turn.
    while (publishing.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();

    publishedSequence.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    publishedChanges.store (settled.changes, std::memory_order_relaxed);
    publishedTail.store (settled.tail, std::memory_order_relaxed);
    publishedLevel.store (settled.inaudibleLevel, std::memory_order_relaxed);
    publishedSequence.fetch_add (1, std::memory_order_release);

    publishing.clear (std::memory_order_release);
}

void TailWatch::timerCallback()
{
    const auto changes = changeCount.load (std::memory_order_acquire);
    if (publishedChanges.load (std::memory_order_relaxed) == changes && ++ticksSincePublished < ticksBetweenUnaskedSettles)
        return;

    // A tail that moved without a change the watch was told of is taken from the next block
    // on: the quiet counted so far was quiet under either.
    ticksSincePublished = 0;
    publish (settle (changes));
}

bool TailWatch::currentSettled (bool offline) noexcept
{
    if (current.changes == changesSeen)
        return true;

    if (offline)
    {
        current = settle (changesSeen);
        return true;
    }

    const auto before = publishedSequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0 || publishedChanges.load (std::memory_order_relaxed) != changesSeen)
        return false;

    Settled read;
    read.changes = changesSeen;
    read.tail = publishedTail.load (std::memory_order_relaxed);
    read.inaudibleLevel = publishedLevel.load (std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_acquire);
    if (publishedSequence.load (std::memory_order_relaxed) != before)
        return false;

    current = read;
    return true;
}

TailWatch::Block TailWatch::beginBlock (juce::AudioBuffer<float>& buffer, int numInputs) noexcept
{
    const bool offline = processor.isNonRealtime();
    const auto changes = changeCount.load (std::memory_order_acquire);
    const bool allowed = sleepAllowed.load (std::memory_order_relaxed);

    if (changes != changesSeen)
    {
        changesSeen = changes;
        asleep = false;
        quietSamples = 0;
    }

    // Until the level of the current settings is known, only exact zeros are silence.
    const int n = buffer.getNumSamples();
    const bool settled = currentSettled (offline);
    const auto level = settled ? current.inaudibleLevel : 0.0f;
    const auto peak = peakOf (buffer, numInputs, n);
    const bool silentInput = peak <= level;

    // Input below the inaudible level can reach no output above -120 dBFS, so it goes before
    // the stages run, awake or not: the engines then hold exact zeros by the end of a quiet
    // tail of hiss or dither as they do after digital silence, and need no clear of their
    // whole history in the block that completes it.
    if (silentInput && peak > 0.0f)
        for (int ch = 0; ch < juce::jmin (numInputs, buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, n);

    if (asleep && silentInput && allowed)
    {
        slept.setCompletesQuietTail (false);
        buffer.clear();
        slept.add (n);
        if (countWhileAsleep)
            countWhileAsleep (n);
        asleepNow.store (true, std::memory_order_relaxed);
        return Block { this, offline, true, true };
    }

    if (asleep && ! silentInput)
    {
        asleep = false;
        quietSamples = 0;
    }

    // The block that completes a quiet tail (if its output stays quiet) clears what the
    // stages still hold of it before they run, so that a silent block that runs anyway pays
    // for the engines' clears rather than the block of sound that wakes the instance.
    completesQuietTail = ! asleep && silentInput && settled && std::isfinite (current.tail)
                         && quietSamples + n >= (juce::int64) std::ceil (juce::jmax (current.tail, settleSeconds) * getSampleRate());
    slept.setCompletesQuietTail (completesQuietTail);
    if (completesQuietTail)
    {
        slept.addQuietTail();
        if (clearAfterQuietTail)
            clearAfterQuietTail();
    }

    asleepNow.store (false, std::memory_order_relaxed);
    return Block { this, offline, silentInput, false };
}

void TailWatch::Block::end (const juce::AudioBuffer<float>& output, int numOutputs) const noexcept
{
    if (! isAsleep)
        owner->endBlock (inputIsSilent, output, numOutputs);
}

void TailWatch::endBlock (bool inputIsSilent, const juce::AudioBuffer<float>& output, int numOutputs) noexcept
{
    const int n = output.getNumSamples();
    if (! inputIsSilent || ! (peakOf (output, numOutputs, n) < silentOutputLevel))
    {
        asleep = false;
        quietSamples = 0;
        return;
    }

    quietSamples += n;
    if (completesQuietTail)
        asleep = true;
}
