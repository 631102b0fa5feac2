/*
 * Turns parameter values into filter coefficients for six four-band tone stacks and runs one of
 * them over each block. A knob value passes through applyBand into a stack, which redesigns its
 * filter, and takeDesigns copies the result into the cascade with the same index, the one that
 * filters the audio. prepareProcessor must run before process, because it readies both halves and
 * then pushes the knobs into all six stacks. After that, process picks up moved values first and
 * chooses a cascade from the model and the clean switch.
 */
#include "products/brontak/BrontakToneStackProcessor.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
namespace
{
using B = ToneStackVoicing::Band;

// Per band: frequency (Hz), base Q, cut and boost depth (dB), cut and boost Q slope.
const ToneStackVoicing preamp1Drive { { B { 750.0f, 0.85f, -9.0f, 3.0f, 0.0f, 0.0f },
                                        B { 800.0f, 0.55f, -12.0f, 6.0f, 0.0f, 0.0f },
                                        B { 1000.0f, 0.55f, -12.0f, 6.0f, 0.0f, 0.0f },
                                        B { 1200.0f, 0.7f, -12.0f, 9.0f, 0.0f, 0.0f } }, true };
const ToneStackVoicing preamp1Clean { { B { 500.0f, 0.85f, -9.0f, 3.0f, 0.0f, 0.0f },
                                        B { 550.0f, 0.55f, -12.0f, 6.0f, 0.0f, 0.0f },
                                        B { 650.0f, 0.55f, -12.0f, 6.0f, 0.0f, 0.0f },
                                        B { 900.0f, 0.7f, -12.0f, 9.0f, 0.0f, 0.0f } }, true };
// The zero depths and slopes are not read: with scaled false, configure returns before copying
// them and applyBand hands over the knob value with the base Q.
const ToneStackVoicing preamp2 { { B { 220.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                                   B { 400.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f },
                                   B { 750.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f },
                                   B { 1500.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f } }, false };
// With the low knob at -6, half the cut applies: 0.5 x -18 = -9 dB, at Q 0.8 + 0.5 x -0.1 = 0.75.
// At +12 it reaches 12 dB at Q 1.0.
const ToneStackVoicing preamp3 { { B { 200.0f, 0.8f, -18.0f, 12.0f, -0.1f, 0.2f },
                                   B { 350.0f, 0.5f, -18.0f, 12.0f, -0.3f, 0.5f },
                                   B { 1250.0f, 0.5f, -18.0f, 12.0f, -0.3f, 0.2f },
                                   B { 2100.0f, 0.5f, -18.0f, 12.0f, -0.1f, 0.2f } }, true };

// Indexed by 2 x model + clean. Models 1 and 2 list one voicing twice, yet still get a separate
// stack and cascade for each form.
const ToneStackVoicing* const voicings[6] { &preamp1Drive, &preamp1Clean, &preamp2, &preamp2, &preamp3, &preamp3 };

void configure (nimbral::NimbralToneStack& stack, const ToneStackVoicing& v)
{
    const auto& [low, lowMid, highMid, high] = v.bands;

    stack.controlRange = 12.0f;
    stack.lowBaseQ = low.baseQ;
    stack.lowMidBaseQ = lowMid.baseQ;
    stack.highMidBaseQ = highMid.baseQ;
    stack.highBaseQ = high.baseQ;

    // A direct voicing leaves the stack's own cut and boost ranges and slopes as they were
    // constructed.
    if (! v.scaled)
        return;

    stack.lowCutRange = low.cutDepthDb;          stack.lowBoostRange = low.boostDepthDb;
    stack.lowMidCutRange = lowMid.cutDepthDb;    stack.lowMidBoostRange = lowMid.boostDepthDb;
    stack.highMidCutRange = highMid.cutDepthDb;  stack.highMidBoostRange = highMid.boostDepthDb;
    stack.highCutRange = high.cutDepthDb;        stack.highBoostRange = high.boostDepthDb;

    stack.lowCutQSlope = low.cutQSlope;          stack.lowBoostQSlope = low.boostQSlope;
    stack.lowMidCutQSlope = lowMid.cutQSlope;    stack.lowMidBoostQSlope = lowMid.boostQSlope;
    stack.highMidCutQSlope = highMid.cutQSlope;  stack.highMidBoostQSlope = highMid.boostQSlope;
    stack.highCutQSlope = high.cutQSlope;        stack.highBoostQSlope = high.boostQSlope;
}
}

const ToneStackVoicing& BrontakToneStackProcessor::voicing (int stackIndex)
{
    // An index outside 0 to 5 gives the nearest voicing; the stacks and cascades arrays have no
    // such clamp, so callers must stay in range.
    return *voicings[juce::jlimit (0, 5, stackIndex)];
}

BrontakToneStackProcessor::BrontakToneStackProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    for (int i = 0; i < 6; ++i)
    {
        const auto& b = voicing (i).bands;
        stacks[(size_t) i] = std::make_unique<nimbral::NimbralToneStack> (b[0].frequency, b[1].frequency, b[2].frequency,
                                                                          b[3].frequency, b[0].baseQ, b[1].baseQ,
                                                                          b[2].baseQ, b[3].baseQ);
        configure (*stacks[(size_t) i], voicing (i));
    }

    // Fills the parameter pointers, which are null until now and are dereferenced by process.
    // Called from a constructor, this resolves to this class's own version.
    connectParameters();
}

void BrontakToneStackProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    for (auto& stack : stacks)
        stack->prepare (spec);

    for (auto& cascade : cascades)
        cascade.prepare (spec.numChannels);

    // Has to follow the stacks' prepare: filter coefficients depend on the sample rate, so every
    // band is designed again at the new one.
    initialiseFromParameters();
}

void BrontakToneStackProcessor::takeDesigns (int stackIndex) noexcept
{
    auto& stack = *stacks[(size_t) stackIndex];
    // The order low, low-mid, high-mid, high is the band order of voicings and bandValues too, and
    // fixes which cascade section each filter feeds.
    const IIRFilterBank* bands[] { &stack.lowFilter, &stack.lowMidFilter, &stack.highMidFilter, &stack.highFilter };

    // The banks hold b0, b1, b2, a1, a2 already divided by a0: handed on with a0 = 1.
    for (size_t k = 0; k < 4; ++k)
    {
        const auto* c = bands[k]->state->getRawCoefficients();
        cascades[(size_t) stackIndex].setSection (k, { c[0], c[1], c[2], 1.0f, c[3], c[4] });
    }
}

void BrontakToneStackProcessor::connectParameters()
{
    namespace id = ParameterIDs;
    toneStackOn = parameters.getRawParameterValue (id::toneStackOn);
    preampClean = parameters.getRawParameterValue (id::preampClean);
    preampModel.connect (id::preampModel, parameters.getRawParameterValue (id::preampModel));

    // The position in this list becomes the band number that applyBand switches on.
    const juce::String* bandIds[] { &id::toneStackLow, &id::toneStackLowMid, &id::toneStackHighMid, &id::toneStackHigh };
    for (size_t b = 0; b < 4; ++b)
        bandValues[b].connect (*bandIds[b], parameters.getRawParameterValue (*bandIds[b]));
}

int BrontakToneStackProcessor::currentModelIndex() const noexcept
{
    // Rounds before clamping, so 1.6 selects model 2, and 2.7 rounds to 3 and is held at 2.
    return juce::jlimit (0, 2, juce::roundToInt (preampModel.get()));
}

// Sets one band of one stack, then refreshes the whole cascade; both branches must end in
// takeDesigns, or the new gain would never reach the audio.
void BrontakToneStackProcessor::applyBand (int stackIndex, int band, float value)
{
    auto& stack = *stacks[(size_t) stackIndex];

    if (! voicing (stackIndex).scaled)
    {
        constexpr nimbral::NimbralToneStack::Band bands[] { nimbral::NimbralToneStack::Band::low,
                                                            nimbral::NimbralToneStack::Band::lowMid,
                                                            nimbral::NimbralToneStack::Band::highMid,
                                                            nimbral::NimbralToneStack::Band::high };
        stack.setBand (bands[band], value, voicing (stackIndex).bands[(size_t) band].baseQ);
        takeDesigns (stackIndex);
        return;
    }

    switch (band)
    {
        case 0:  stack.setLowGain (value); break;
        case 1:  stack.setLowMidGain (value); break;
        case 2:  stack.setHighMidGain (value); break;
        default: stack.setHighGain (value); break;
    }

    takeDesigns (stackIndex);
}

void BrontakToneStackProcessor::initialiseFromParameters()
{
    takeCurrentValue (preampModel);

    for (int b = 0; b < 4; ++b)
    {
        // Read once per band, so all six stacks start from the same value even if the parameter
        // moves meanwhile.
        const float value = takeCurrentValue (bandValues[(size_t) b]);
        for (int s = 0; s < 6; ++s)
            applyBand (s, b, value);
    }
}

void BrontakToneStackProcessor::updateFromParameters()
{
    // Kept in a variable so that all four bands act on the same answer.
    const bool modelMoved = preampModel.hasChanged();
    const int k = currentModelIndex();

    for (int b = 0; b < 4; ++b)
        if (bandValues[(size_t) b].hasChanged() || modelMoved)
        {
            // Both forms of the model are updated (stacks 2 and 3 for model 1), so flipping the
            // clean switch needs no redesign. A model change reapplies all four bands, since the
            // newly chosen pair may still hold gains from its last selection.
            applyBand (2 * k, b, bandValues[(size_t) b].get());
            applyBand (2 * k + 1, b, bandValues[(size_t) b].get());
        }
}

void BrontakToneStackProcessor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Comes before the on/off test, so knobs moved while the tone stack is off are already in the
    // cascade when it returns.
    updateFromParameters();

    if (toneStackOn->load() < 0.5f)
        return;

    const bool clean = preampClean->load() > 0.5f;
    // Model 2 in clean form gives 2 x 2 + 1 = 5. The context is a replacing one, so the output
    // block already holds the input and is filtered in place.
    const auto index = (size_t) (2 * currentModelIndex() + (clean ? 1 : 0));
    cascades[index].process (context.getOutputBlock());
}
}
