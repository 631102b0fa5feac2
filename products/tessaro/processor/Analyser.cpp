/*
 * Shows a live signal as a smoothed spectrum curve. pushSamples sums the channels of a block into
 * a FIFO and wakes the worker thread, which windows and transforms overlapping frames and keeps a
 * running average of the last four; the path builders then turn that average into display points
 * with a falling hold. Two FIFO slots let configure prepare one while the other is in use, with a
 * user count guarding each. The average and the level settings are shared under spectrumLock,
 * which pushSamples never takes. configure also starts the worker, so nothing is analysed before
 * its first call.
 */
#include "products/tessaro/processor/Analyser.h"

#include <cerrno>
#include <ctime>
#include <thread>

namespace tessaro
{
WakeSignal::WakeSignal()        { sem_init (&semaphore, 0, 0); }
WakeSignal::~WakeSignal()       { sem_destroy (&semaphore); }

void WakeSignal::post() noexcept
{
    // One pending post is enough to wake the worker; do not let the count run up.
    int pending = 0;
    // Two threads may both pass this test and post twice; the worker then merely makes one extra
    // round.
    if (sem_getvalue (&semaphore, &pending) == 0 && pending > 0)
        return;
    sem_post (&semaphore);
}

void WakeSignal::wait (int milliseconds) noexcept
{
    // sem_timedwait takes an absolute time on the real-time clock, not a duration.
    timespec deadline {};
    clock_gettime (CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (long) (milliseconds % 1000) * 1000000L;
    // Nanoseconds must stay below one second or the wait fails as invalid. For 950000000 plus 100
    // ms the sum is 1050000000, which becomes one second more and 50000000.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // A signal handler can interrupt the wait; the deadline is absolute, so retrying does not
    // lengthen it. A timeout and a post both simply return.
    while (sem_timedwait (&semaphore, &deadline) != 0 && errno == EINTR) {}
}

//==============================================================================
template <typename Type>
Analyser<Type>::Analyser() : juce::Thread ("FFT")
{
    // A cleared buffer also carries JUCE's cleared mark, by which pointLevelDb reports the floor
    // until the first frame is averaged.
    averageBuffer.clear();
    transformBuffer.clear();
    buildDisplayBins();
    resetDisplayPoints();
    addListener (this);
}

template <typename Type>
Analyser<Type>::~Analyser()
{
    // Waits without a time limit, since the worker uses the members destroyed next. The listener
    // is removed only afterwards, so it still hears the exit request.
    stopThread (-1);
    removeListener (this);
}

// Spreads the points more thinly as frequency rises: low points read one bin each, higher ones a
// group around a centre. Point 50 lies in the third band, so its centre is 60 + 2 x 4 = 68 and it
// covers bins 66 to 70.
template <typename Type>
void Analyser<Type>::buildDisplayBins()
{
    struct Band { int firstPoint, lastPoint, firstCentre, step, half; };
    constexpr Band bands[] = { { 0, 34, 0, 1, 0 },     { 35, 47, 35, 2, 1 },    { 48, 62, 60, 4, 2 },
                               { 63, 101, 120, 6, 3 }, { 102, 126, 350, 10, 5 }, { 127, 199, 600, 20, 10 } };
    for (const auto& b : bands)
        for (int i = b.firstPoint; i <= b.lastPoint; ++i)
        {
            centreBin[(size_t) i] = b.firstCentre + (i - b.firstPoint) * b.step;
            halfWidth[(size_t) i] = b.half;
        }
}

// The upper limit leaves room for at least one bin, which binCount relies on.
template <typename Type>
int Analyser<Type>::binStart (int point) const noexcept
{
    return juce::jmin (juce::jmax (centreBin[(size_t) point] - halfWidth[(size_t) point], 0), numBins - 2);
}

// Shortens a group that would run past the spectrum. With 2048 bins, point 199 starts at 2030 and
// wants 21 bins, but gets 2047 - 2030 = 17.
template <typename Type>
int Analyser<Type>::binCount (int point) const noexcept
{
    const int start = binStart (point);
    const int count = 2 * halfWidth[(size_t) point] + 1;
    return start + count >= numBins ? numBins - 1 - start : count;
}

template <typename Type>
float Analyser<Type>::getPointFrequency (int point) const noexcept
{
    return (float) (centreBin[(size_t) point] * sampleRate / fftSize);
}

template <typename Type>
void Analyser<Type>::resetDisplayPoints()
{
    pointX.fill (0.0f);
    pointY.fill (2000.0f);
    heldLevel.fill (floorLevelDb);
}

//==============================================================================
template <typename Type>
void Analyser<Type>::waitUntilUnused (const FifoSlot& slot) noexcept
{
    // A user holds a slot only for one block copy, so this ends within microseconds.
    while (slot.users.load() != 0)
        std::this_thread::yield();
}

// Registers the caller as a user of the current slot; each call needs a matching releaseSlot, or
// configure would wait forever.
template <typename Type>
typename Analyser<Type>::FifoSlot& Analyser<Type>::acquireSlot() noexcept
{
    for (;;)
    {
        const int index = currentSlot.load();
        auto& slot = fifoSlots[(size_t) index];
        slot.users.fetch_add (1);
        // configure may publish the other slot between the load and the increment, and may already
        // have found this one unused. Checking again after the increment closes that gap: with
        // sequentially consistent atomics, either configure sees the user or the user sees the new
        // index.
        if (currentSlot.load() == index)
            return slot;
        slot.users.fetch_sub (1);   // replaced meanwhile: take the new one
    }
}

template <typename Type>
void Analyser<Type>::releaseSlot (FifoSlot& slot) noexcept
{
    slot.users.fetch_sub (1);
}

template <typename Type>
void Analyser<Type>::configure (int fifoSize, double newSampleRate, float newDecayDb, float newFloorDb,
                                float newTopDb, bool rectangularAndOpen)
{
    {
        const juce::ScopedLock sl (spectrumLock);
        sampleRate = newSampleRate;
        decayDb = newDecayDb;
        floorLevelDb = newFloorDb;
        topLevelDb = newTopDb;
    }
    rectangularWindowOpenPath = rectangularAndOpen;

    // A FIFO shorter than two transforms could never fill one.
    fifoSize = juce::jmax (fifoSize, 2 * fftSize);

    // Fill the unused slot, publish it, then wait until nobody reads the old one any more.
    const int next = 1 - currentSlot.load();
    // The new slot starts empty, so samples still waiting in the old one are discarded.
    auto& fresh = fifoSlots[(size_t) next];
    waitUntilUnused (fresh);
    if (fresh.samples.getNumSamples() != fifoSize || fresh.samples.getNumChannels() != 1)
        fresh.samples.setSize (1, fifoSize);
    fresh.samples.clear();
    fresh.positions.setTotalSize (fifoSize);
    fresh.positions.reset();
    currentSlot.store (next);
    waitUntilUnused (fifoSlots[(size_t) (1 - next)]);

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);
    else
        setPriority (juce::Thread::Priority::normal);
}

template <typename Type>
void Analyser<Type>::pushSamples (const juce::AudioBuffer<Type>& buffer, int startChannel, int numChannels) noexcept
{
    const int n = buffer.getNumSamples();
    // A request beyond the buffer's last channel is cut down: two channels from channel 1 of a
    // stereo buffer become one.
    numChannels = juce::jmin (numChannels, buffer.getNumChannels() - startChannel);
    if (n <= 0 || numChannels <= 0 || startChannel < 0)
        return;

    auto& slot = acquireSlot();
    // A block goes in whole or is dropped, so the caller never waits for the worker. The size test
    // keeps the FIFO's indices inside the sample buffer.
    if (slot.samples.getNumSamples() >= slot.positions.getTotalSize() && slot.positions.getFreeSpace() >= n)
    {
        int start1, size1, start2, size2;
        slot.positions.prepareToWrite (n, start1, size1, start2, size2);
        auto* dest = slot.samples.getWritePointer (0);

        // The first channel overwrites old samples and the others are added without scaling. The
        // FIFO may wrap: with 8192 places, 512 samples written from 8000 split into 192 and 320,
        // the second part read from source offset 192.
        const auto copyRegion = [&] (int destStart, int size, int sourceOffset)
        {
            if (size <= 0)
                return;
            juce::FloatVectorOperations::copy (dest + destStart, buffer.getReadPointer (startChannel, sourceOffset), size);
            for (int ch = startChannel + 1; ch < startChannel + numChannels; ++ch)
                juce::FloatVectorOperations::add (dest + destStart, buffer.getReadPointer (ch, sourceOffset), size);
        };
        copyRegion (start1, size1, 0);
        copyRegion (start2, size2, size1);
        slot.positions.finishedWrite (size1 + size2);
    }
    releaseSlot (slot);
    // Posted even when the block was dropped, so that the worker drains a full FIFO.
    samplesArrived.post();
}

//==============================================================================
template <typename Type>
bool Analyser<Type>::analyseNextFrame()
{
    auto& slot = acquireSlot();
    if (slot.positions.getNumReady() < fftSize)
    {
        releaseSlot (slot);
        return false;
    }

    // The transform works in place and leaves its results behind, also beyond the part that the
    // next frame's samples overwrite.
    if (! transformBuffer.hasBeenCleared())
        transformBuffer.clear();
    auto* data = transformBuffer.getWritePointer (0);

    int start1, size1, start2, size2;
    slot.positions.prepareToRead (fftSize, start1, size1, start2, size2);
    const auto* source = slot.samples.getReadPointer (0);
    if (size1 > 0) juce::FloatVectorOperations::copy (data, source + start1, size1);
    if (size2 > 0) juce::FloatVectorOperations::copy (data + size1, source + start2, size2);
    slot.positions.finishedRead (numBins);   // consecutive transforms overlap by half
    // Released before the transform, so configure waits only for the copy.
    releaseSlot (slot);

    (rectangularWindowOpenPath ? rectangularWindow : hannWindow).multiplyWithWindowingTable (data, (size_t) fftSize);
    fftEngine.performFrequencyOnlyForwardTransform (data);

    const juce::ScopedLock sl (spectrumLock);
    // Channel 0 is the sum of channels 1 to 4, which hold the last four spectra. Taking out the
    // oldest, replacing it and adding the new one updates the sum without adding up all four
    // again.
    averageBuffer.addFrom (0, 0, averageBuffer, averageSlot, 0, numBins, -1.0f);
    // The factor 4 makes the sum a mean, and numBins brings a full-scale sine centred on a bin,
    // under the rectangular window, to 1.0 (0 dB). After a single frame it stands at 0.25, about
    // -12 dB.
    averageBuffer.copyFrom (averageSlot, 0, data, numBins, (Type) (1.0 / (numBins * 4.0)));
    averageBuffer.addFrom (0, 0, averageBuffer, averageSlot, 0, numBins);
    averageSlot = averageSlot == 4 ? 1 : averageSlot + 1;
    spectrumReady = true;
    return true;
}

template <typename Type>
void Analyser<Type>::run()
{
    // Sleeps only once no full frame is left. A post arriving just before the wait is kept by the
    // semaphore, and the timeout bounds how late an exit request is noticed.
    while (! threadShouldExit())
        if (! analyseNextFrame())
            samplesArrived.wait (100);
}

//==============================================================================
template <typename Type>
float Analyser<Type>::pointLevelDb (int point) const noexcept
{
    float level = 0.0f;
    if (! averageBuffer.hasBeenCleared())
    {
        const int start = binStart (point), count = binCount (point);
        // Channel 0 decides, apart from rounding, as it sums the other channels' non-negative
        // magnitudes. Rounding can leave it slightly below zero, hence the absolute value.
        for (int ch = 0; ch < averageBuffer.getNumChannels(); ++ch)
        {
            const auto* d = averageBuffer.getReadPointer (ch);
            for (int k = start; k < start + count; ++k)
                level = juce::jmax (level, std::abs ((float) d[k]));
        }
    }
    return level > 0.0f ? juce::jmax (floorLevelDb, 20.0f * std::log10 (level)) : floorLevelDb;
}

// Takes all points from one state of the average and leaves the held levels alone.
template <typename Type>
void Analyser<Type>::readPointLevels (std::array<float, pointCount>& levelsDb) const
{
    const juce::ScopedLock sl (spectrumLock);
    for (int i = 0; i < pointCount; ++i)
        levelsDb[(size_t) i] = pointLevelDb (i);
}

template <typename Type>
void Analyser<Type>::updatePointX (float width)
{
    for (int i = 0; i < pointCount; ++i)
    {
        const float f = getPointFrequency (i);
        // The width spans ten octaves, so one octave above lowestFrequency lies at 50 of 500
        // pixels. Lower frequencies come out negative, and bin 0 is kept away from the logarithm
        // of zero.
        pointX[(size_t) i] = f > 0.01f ? width * std::log2 (f / lowestFrequency) / 10.0f : 0.0f;
    }
}

template <typename Type>
void Analyser<Type>::buildPath (juce::Path& path, juce::Rectangle<float> area)
{
    // The floor maps to the bottom edge and the top level to the top edge.
    const float bottom = area.getBottom();
    // Negative, because y grows downwards; the top level must differ from the floor. With a floor
    // of -80, a top of 0 and an area from 0 to 200, the scale is -2.5 and a level of -20 lands at
    // 200 - 150 = 50.
    const float scale = (area.getY() - bottom) / (topLevelDb - floorLevelDb);
    for (size_t i = 0; i < (size_t) pointCount; ++i)
        pointY[i] = bottom + (heldLevel[i] - floorLevelDb) * scale;

    juce::Path line;
    line.startNewSubPath (pointX[0] - 2.0f, pointY[0]);
    for (size_t i = 1; i < (size_t) pointCount; ++i)
        line.lineTo (pointX[i], pointY[i]);
    path = line.createPathWithRoundedCorners (4.0f);

    // The outline is closed after the rounding, so its bottom corners stay square.
    if (! rectangularWindowOpenPath)
    {
        path.lineTo (area.getRight(), bottom);
        path.lineTo (area.getX(), bottom);
        path.lineTo (pointX[0] - 2.0f, pointY[0]);
        path.closeSubPath();
    }
}

template <typename Type>
void Analyser<Type>::buildSpectrumPath (juce::Path& path, juce::Rectangle<float> area)
{
    const juce::ScopedLock sl (spectrumLock);
    const float width = area.getWidth();
    updatePointX (width);

    for (size_t i = 0; i < (size_t) pointCount; ++i)
    {
        const float db = pointLevelDb ((int) i);
        auto& held = heldLevel[i];
        // Rises at once and falls by decayDb per call, so the repaint rate sets the speed: held at
        // -20 with a decay of 2, a drop to -60 shows -22 next. The measured level is never under
        // the floor, so a hold left below a raised floor is lifted here.
        if (db >= held)
            held = db;
        else if (held > floorLevelDb)
            held = juce::jmax (floorLevelDb, held - decayDb);

        if (pointX[i] < 0.0f || pointX[i] >= width)
            held = floorLevelDb;
    }
    buildPath (path, area);
}

// Rebuilds the path, for a new area say, without reading the average or applying decay, so
// repeated calls do not lower the curve. Points outside the width still drop to the floor.
template <typename Type>
void Analyser<Type>::buildSpectrumPathFromHeldLevels (juce::Path& path, juce::Rectangle<float> area)
{
    const juce::ScopedLock sl (spectrumLock);
    const float width = area.getWidth();
    updatePointX (width);
    for (size_t i = 0; i < (size_t) pointCount; ++i)
        if (pointX[i] < 0.0f || pointX[i] >= width)
            heldLevel[i] = floorLevelDb;
    buildPath (path, area);
}

// The member templates are defined in this source file, so any other sample type needs its own
// instantiation here.
template class Analyser<float>;
}
