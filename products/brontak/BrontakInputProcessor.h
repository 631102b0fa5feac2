#pragma once

#include "products/brontak/BrontakFramework.h"
#include "products/brontak/WeightedTripleMix.h"

namespace brontak
{
/** The first stage: the input gain, then the octaver, which blends a copy shifted an octave
    down and one shifted an octave up into the dry signal with normalised weights:
    (down weight x down + up weight x up + dry) / (down weight + up weight + 1).

    The octave-down shifter's frame doubles (2^12 samples) above 48 kHz so its frequency
    resolution stays about the same; an octave that is off or at amount 0 costs no FFT work,
    and when it is heard again its shifter starts from silence (fading in over one frame)
    rather than from the audio it held when it stopped. The shifted voices lag the dry
    signal by the shifters' frame length.

    Audio thread after prepareProcessor; process allocates nothing for blocks up to the
    prepared size. */
class BrontakInputProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakInputProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    /** The octavers' phase (see WorkPhase); read by prepare and reset. */
    void setWorkPhase (WorkPhase phase) noexcept;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;

    /** Processes the processor's work buffer (one or two channels) in place. */
    void process (juce::AudioBuffer<float>& workBuffer);
    using ParameterConnectedProcessor::process;

    double sampleRate = 0.0;
    juce::AudioBuffer<float> octaveDownBuffer, octaveUpBuffer;
    nimbral::PitchShiftProcessor1<11> octaveDownShifter;
    nimbral::PitchShiftProcessor1<12> octaveDownShifterHighRate;
    nimbral::PitchShiftProcessor2 octaveUpShifter;
    WeightedTripleMix octaveMix; // A = octave down, B = octave up, C = dry
    float lastInputGainDb = -100.0f;

private:
    void updateWeights();
    bool lowOn() const noexcept  { return octaverLowOn->load() > 0.5f; }
    bool highOn() const noexcept { return octaverHighOn->load() > 0.5f; }

    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<float>* octaverLowOn = nullptr;
    std::atomic<float>* octaverHighOn = nullptr;
    ConnectedParameter inputGain, octaverLowAmount, octaverHighAmount;
    bool lastLowOn = false, lastHighOn = false;
    bool octaveDownRunning = false, octaveUpRunning = false;
};
}
