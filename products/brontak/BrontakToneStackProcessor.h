#pragma once

#include "products/brontak/BrontakFramework.h"
#include "framework/dsp/NimbralBiquadCascade.h"

#include <array>

namespace brontak
{
/** The voicing of one tone stack: a low shelf, two peaks and a high shelf. A scaled voicing
    turns a knob value v (-12 to 12) into |v| / 12 x the band's cut or boost depth at
    base Q + |v| / 12 x the cut or boost Q slope; a direct one uses v as the gain in dB at
    the base Q. */
struct ToneStackVoicing
{
    struct Band
    {
        float frequency, baseQ, cutDepthDb, boostDepthDb, cutQSlope, boostQSlope;
    };

    std::array<Band, 4> bands;
    bool scaled;
};

/** A four-band tone stack whose voicing follows the preamp model and its drive or clean
    form. Only the selected stack filters the block; the others keep their filter states and
    the gains they had when their model was last selected. Audio thread after
    prepareProcessor; coefficients are recomputed only for bands whose value moved.

    Each stack designs its bands; a biquad cascade per stack runs them (the same arithmetic
    as the stack's own filters, with the four sections and both channels worked through
    together). */
class BrontakToneStackProcessor : public ParameterConnectedProcessor
{
public:
    explicit BrontakToneStackProcessor (juce::AudioProcessorValueTreeState& tree);

    void prepareProcessor (const juce::dsp::ProcessSpec& spec) override;
    void connectParameters() override;
    void initialiseFromParameters() override;
    void updateFromParameters() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Model index k owns entries 2k (drive form) and 2k + 1 (clean form). */
    std::array<std::unique_ptr<nimbral::NimbralToneStack>, 6> stacks;
    std::array<BiquadCascade<4>, 6> cascades;

    static const ToneStackVoicing& voicing (int stackIndex);

private:
    int currentModelIndex() const noexcept;
    void applyBand (int stackIndex, int band, float value);
    /** The stack's four band designs into its cascade. */
    void takeDesigns (int stackIndex) noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<float>* toneStackOn = nullptr;
    std::atomic<float>* preampClean = nullptr;
    ConnectedParameter preampModel;
    std::array<ConnectedParameter, 4> bandValues; // low, low-mid, high-mid, high
};
}
