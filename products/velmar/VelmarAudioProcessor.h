#pragma once

#include "framework/dsp/NimbralBiquadCascade.h"
#include "framework/processor/NimbralLegacyUpdatedProcessor.h"
#include "products/velmar/VelmarEQ.h"
#include "products/velmar/VelmarParameters.h"

#include <atomic>

/** Velmar: a ten-band graphic equaliser between fixed low shelves, a drive stage with a
    treble shelf that follows the drive, an output level and a standby switch. A new
    instance starts in standby and passes its input unchanged until switched on.

    Threads: processBlock on the audio thread; prepareToPlay never runs beside it; state
    calls on the host's thread take only the parameter tree's own lock. The editor reads
    the four meter members from its timer and shares nothing else but the parameter tree. */
class VelmarAudioProcessor : public NimbralLegacyUpdatedProcessor
{
public:
    VelmarAudioProcessor();
    ~VelmarAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState parameters;

    // Meter hand-over to the editor. The audio thread only raises a peak (and sets its flag);
    // the editor reads a peak, stores 0 and clears the flag. Exchanges only, no lock.
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };
    std::atomic<bool> inputNewPeak { false }, outputNewPeak { false };

    // Editor size in pixels: written by the editor (message thread) and by a restored state
    // (host thread), read by the next editor that opens.
    std::atomic<int> editorWidth { 1000 }, editorHeight { 1000 };

private:
    /** The tail of the current settings at a rate (see TailWatch); any thread. */
    double tailSeconds (double sampleRate) const noexcept;
    /** The input peak below which the output stays below -120 dBFS (see TailWatch); any thread. */
    double inaudibleInputLevel() const noexcept;
    static void raisePeak (std::atomic<float>& peak, std::atomic<bool>& newPeak, float magnitude) noexcept;
    void setDriveShelf() noexcept;
    void foldIntoMono (juce::AudioBuffer<float>& buffer, int numSamples) const noexcept;

    // Pre: 80 Hz and 250 Hz low cuts; post: the drive's treble shelf, then the matching
    // 250 Hz and 80 Hz boosts.
    enum PreShelf : size_t { preShelf80, preShelf250, numPreShelves };
    enum PostShelf : size_t { driveShelf, postShelf250, postShelf80, numPostShelves };

    BiquadCascade<numPreShelves> preShelves;
    BiquadCascade<numPostShelves> postShelves;
    velmar::Preamp preamp;
    velmar::EQ eq;

    float lastDrive = 0.0f;
    float lastOutputLevel = -100.0f;      // dB
    float currentOutputLevel = -100.0f;   // dB, the level the next block ramps from
    std::array<float, velmar::numBands> lastBandGains {};

    double currentSampleRate = 44100.0;

    std::atomic<float>* onValue = nullptr;
    std::atomic<float>* driveValue = nullptr;
    std::atomic<float>* outputLevelValue = nullptr;
    std::array<std::atomic<float>*, velmar::numBands> bandValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmarAudioProcessor)
};
