#pragma once

// Tone matching: the player's signal, captured at the end of the equaliser, becomes a
// peak-held spectrum; for each of three embedded target tones and each of ten amount steps a
// 1024-tap filter (target spectrum over captured spectrum) and a 200-point display curve are
// designed from it.
//
// Spectra are the 4096 interleaved real and imaginary values of a 2048-point real transform,
// used value by value as levels (only values 0..2047 enter the design).
//
// Threads:
//  - audio thread: capture() only (copies samples, hands a full 2048-sample buffer over as a
//    frame while frameReady is clear; no transform, no allocation);
//  - message thread: everything else. The frame is read only while frameReady is set.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace tessaro
{
class ToneMatching
{
public:
    static constexpr int captureLength = 2048;
    static constexpr int spectrumLength = 4096;
    static constexpr int designedValues = 2048;   // values of a spectrum the design uses
    static constexpr int numTargets = 3;
    static constexpr int numAmounts = 10;
    static constexpr int filterLength = 1024;
    static constexpr int numPoints = 200;

    using Spectrum = std::array<float, spectrumLength>;

    ToneMatching();

    //==============================================================================
    /** Audio thread: appends channel-0 samples; each full buffer becomes the frame (followed
        by 2048 zeros) when the previous frame has been taken, otherwise it is dropped. */
    void capture (const float* samples, int numSamples) noexcept;

    //==============================================================================
    /** Adds the frame to the signal spectrum: Hann-windowed transform, each value of 0..2047
        kept when it rises, otherwise decayed by 0.998. */
    void accumulateToneMatchFrame() noexcept;
    void resetToneMatchSignalSpectrum() noexcept;
    /** The store becomes one channel of the 4096 spectrum values (for the state). */
    void storeToneMatchSignalSpectrum();
    /** Channel 0 of the store into the spectrum (at most 4096 values; the rest unchanged). */
    void restoreToneMatchSignalSpectrum() noexcept;
    /** Clears value 0, smooths the spectrum, designs all three targets. */
    void finishToneMatchCapture (const std::array<Spectrum, numTargets>& targetSpectra);
    /** Ten filters and curves of one target. */
    void computeToneMatchFilters (int target, const Spectrum& targetSpectrum);

    /** The target's 1024 samples (followed by zeros) transformed in place with the
        rectangular target window. */
    void analyseTargetSpectrum (Spectrum& targetSpectrum) noexcept;

    /** Display positions of the 200 curve points at the rate (1.0 = ten octaves above 20 Hz). */
    void updateToneMatchCurveFrequencies (double sampleRate) noexcept;

    /** The designed filter of a target and amount step (1..10), or null when either is out of
        range or the filter has not been designed. */
    const juce::AudioBuffer<float>* getFilter (int target, int amount) const noexcept;

    /** A stored target index that is not 0, 1 or 2 reads as 0. */
    static int validTarget (int target) noexcept { return juce::isPositiveAndBelow (target, numTargets) ? target : 0; }

    //==============================================================================
    // Capture (audio thread writes, message thread reads while the flag is set).
    std::atomic<bool> toneMatchCaptureActive { false };
    std::array<float, captureLength> toneMatchCaptureBuffer {};
    int toneMatchCaptureCount = 0;
    std::array<float, spectrumLength> toneMatchFrame {};
    std::atomic<bool> toneMatchFrameReady { false };

    // Design (message thread).
    Spectrum toneMatchSignalSpectrum {};
    Spectrum toneMatchWork {};
    std::array<std::array<Spectrum, numAmounts>, numTargets> toneMatchDesign {};
    std::array<std::array<juce::AudioBuffer<float>, numAmounts>, numTargets> toneMatchFilters;
    std::array<std::array<std::array<float, numPoints>, numAmounts>, numTargets> toneMatchCurves {};
    std::array<int, numPoints> toneMatchCurveCentre {}, toneMatchCurveHalfWidth {};
    std::array<float, numPoints> toneMatchCurveX {};
    std::array<float, numPoints> toneMatchTargetCurve {}, toneMatchTargetCurveX {};
    std::atomic<bool> toneMatchTargetAnalysisRequested { false };
    std::array<std::atomic<bool>, numTargets> toneMatchTargetReady {};
    std::atomic<bool> toneMatchDone { false };
    std::atomic<bool> toneMatchResultReady { false };
    std::atomic<int> chosenToneMatchCurve { 0 };
    juce::AudioBuffer<float> toneMatchSignalStore;

private:
    void buildToneMatchCurveBins() noexcept;
    static void smooth (float* values, int count, bool absolute) noexcept;

    juce::dsp::FFT toneMatchForwardFft { 11 }, toneMatchInverseFft { 11 };
    std::array<float, captureLength> toneMatchCaptureWindow {}, toneMatchTargetWindow {};
};
}
