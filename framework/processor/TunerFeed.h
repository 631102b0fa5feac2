#pragma once

#include "framework/dsp/utilities/PitchDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** Collects input for the tuner window. On the audio thread, while the tuner is shown, the
    samples of channel 0 fill a 4096-sample FIFO; when it is full and the display has taken
    the last block, every second sample becomes the 2048-sample tuner block and
    tunerBlockReady is raised (release). While the display is behind, full FIFOs are
    dropped whole. The block is thus the input decimated by 2 without filtering, analysed
    at the device rate: the detector reports twice the played frequency, and note names and
    cents, which depend only on the ratio to the reference, are unaffected.

    The display side (message thread) reads tunerBuffer only while tunerBlockReady is set
    and then clears it; the feed writes it only while the flag is clear. */
class TunerFeed
{
public:
    TunerFeed();

    /** Audio thread, once per block, before the DSP runs. Allocation-free. Does nothing while
        the tuner is hidden; a block whose peak is not above 1e-4 only marks the input silent
        (and is not muted); otherwise the samples are collected and, with the MUTE switch on,
        the block is cleared. */
    void collectTunerSamples (juce::AudioBuffer<float>& buffer) noexcept;

    /** Message thread: when a block is ready, runs the pitch detector on it, stores the
        result (Hz, or -1 for no pitch) in frequency, and hands the block back to the feed.
        false when no block was ready. */
    bool takeTunerPitch (float& frequency);

    static constexpr int tunerFifoSize = 4096;

    /** Option: silent blocks are collected too instead of only marking the input silent
        (Mr Corvald, whose display shows silence from tunerInputSilent and analyses what it
        is handed otherwise). */
    bool collectsSilentInput = false;

    std::atomic<bool> tunerInputSilent { true };
    std::atomic<bool> tunerVisible { false };
    std::atomic<bool> tunerMuted { false };
    std::atomic<bool> tunerBlockReady { false };
    std::array<float, tunerFifoSize> tunerFifo {};
    int tunerFifoIndex = 0;
    const int tunerBlockSize = nimbral::PitchDetector::bufferSize;
    /** Analyses the tuner block at the device rate (a whole number, set in prepareToPlay). */
    nimbral::PitchDetector pitchDetector;
    juce::AudioBuffer<float> tunerBuffer;
};
