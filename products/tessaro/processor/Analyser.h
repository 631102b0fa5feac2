#pragma once

// A running, averaged magnitude spectrum computed on a thread of its own ("FFT") and drawn
// as a 200-point curve. The audio thread only appends samples to a lock-free FIFO; the
// transform, the averaging and the path building never run there.
//
// Threads:
//  - audio thread: pushSamples only (no lock, no allocation; a block that does not fit is
//    dropped whole);
//  - analyser thread: reads the FIFO, transforms, averages under spectrumLock; it sleeps
//    until samples arrive or it is asked to exit, so stopThread returns at once;
//  - message thread: configure, the path builders (under spectrumLock) and resetDisplayPoints.
// configure may run while the audio thread pushes and the analyser thread reads: the FIFO
// lives in one of two slots and is replaced by publishing the other slot, never rebuilt
// under a reader's feet.

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <semaphore.h>

namespace tessaro
{
/** Wakes a worker thread from the audio thread without a lock: posting a POSIX semaphore is
    an atomic increment plus, only when the worker sleeps, a futex wake-up. */
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();
    /** Audio thread: never blocks. */
    void post() noexcept;
    /** Worker thread: sleeps until posted or until the timeout. */
    void wait (int milliseconds) noexcept;

private:
    sem_t semaphore;
    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};

template <typename Type>
class Analyser : public juce::Thread,
                 private juce::Thread::Listener
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;   // 4096 points
    static constexpr int numBins = fftSize / 2;     // 2048 magnitudes
    static constexpr int pointCount = 200;
    static constexpr int defaultFifoSize = 48000;

    Analyser();
    /** Stops the thread if the owner has not. */
    ~Analyser() override;

    /** Message thread. Installs a fresh FIFO of fifoSize samples (the owner passes one
        second) and starts the thread, or re-prioritises it when it runs already. */
    void configure (int fifoSize, double sampleRate, float decayDb, float floorDb, float topDb,
                    bool rectangularWindowOpenPath);

    /** Audio thread. Appends the sum of channels [startChannel, startChannel + numChannels)
        to the FIFO, or drops the whole block when it does not fit. */
    void pushSamples (const juce::AudioBuffer<Type>& buffer, int startChannel, int numChannels) noexcept;

    /** Message thread. Updates the held levels from the average and rebuilds the curve in
        the rectangle (x positions start at 0, not at the rectangle's x). */
    void buildSpectrumPath (juce::Path& path, juce::Rectangle<float> area);
    /** Message thread. Redraws from the held levels without reading new data. */
    void buildSpectrumPathFromHeldLevels (juce::Path& path, juce::Rectangle<float> area);
    /** Message thread. */
    void resetDisplayPoints();

    /** Reads and clears the new-spectrum flag. */
    bool takeSpectrumReady() noexcept   { return spectrumReady.exchange (false); }

    /** Message thread, under spectrumLock: each point's level in dB (the largest magnitude
        of its bins over the averaging buffer, not below the floor). */
    void readPointLevels (std::array<float, pointCount>& levelsDb) const;

    int getCentreBin (int point) const noexcept     { return centreBin[(size_t) point]; }
    int getHalfWidth (int point) const noexcept     { return halfWidth[(size_t) point]; }
    /** Frequency in Hz of a point's centre bin at the configured rate. */
    float getPointFrequency (int point) const noexcept;
    float getFloorLevelDb() const noexcept          { return floorLevelDb; }
    float getTopLevelDb() const noexcept            { return topLevelDb; }
    double getSampleRate() const noexcept           { return sampleRate; }
    const std::array<float, pointCount>& getHeldLevels() const noexcept { return heldLevel; }
    const std::array<float, pointCount>& getPointX() const noexcept     { return pointX; }
    const std::array<float, pointCount>& getPointY() const noexcept     { return pointY; }

private:
    struct FifoSlot
    {
        juce::AbstractFifo positions { defaultFifoSize };
        juce::AudioBuffer<Type> samples;
        std::atomic<int> users { 0 };
    };

    void run() override;
    void exitSignalSent() override   { samplesArrived.post(); }
    bool analyseNextFrame();
    FifoSlot& acquireSlot() noexcept;
    static void releaseSlot (FifoSlot&) noexcept;
    static void waitUntilUnused (const FifoSlot&) noexcept;
    void buildDisplayBins();
    int binStart (int point) const noexcept;
    int binCount (int point) const noexcept;
    float pointLevelDb (int point) const noexcept;   // caller holds spectrumLock
    void updatePointX (float width);
    void buildPath (juce::Path& path, juce::Rectangle<float> area);

    WakeSignal samplesArrived;
    juce::CriticalSection spectrumLock;

    float lowestFrequency = 20.0f;
    float topLevelDb = 0.0f;
    float floorLevelDb = -80.0f;
    float decayDb = 0.9f;
    std::atomic<bool> rectangularWindowOpenPath { false };
    double sampleRate = 0.0;

    juce::dsp::FFT fftEngine { fftOrder };
    juce::dsp::WindowingFunction<Type> rectangularWindow { (size_t) fftSize, juce::dsp::WindowingFunction<Type>::rectangular, true };
    juce::dsp::WindowingFunction<Type> hannWindow { (size_t) fftSize, juce::dsp::WindowingFunction<Type>::hann, true };
    juce::AudioBuffer<Type> transformBuffer { 1, 2 * fftSize };
    juce::AudioBuffer<Type> averageBuffer { 5, numBins };
    int averageSlot = 1;

    std::array<int, pointCount> centreBin {}, halfWidth {};
    std::array<float, pointCount> pointX {}, pointY {}, heldLevel {};

    std::array<FifoSlot, 2> fifoSlots;
    std::atomic<int> currentSlot { 0 };

    std::atomic<bool> spectrumReady { false };

    JUCE_DECLARE_NON_COPYABLE (Analyser)
};

extern template class Analyser<float>;
}
