/*
 * Divides one or two channels into bass, mid and treble, or into two bands at the lower crossover,
 * with Linkwitz-Riley filters computed four lanes at a time. Five filter groups each occupy two
 * neighbouring lanes, one per channel, spread over three banks. Filter states carry over from
 * block to block until prepareFilters clears them. The processor class holds two splitters with
 * equal cutoffs but separate states, because the band split and the preamp bypass can both run on
 * one block. Once prepared, cutoffs change in updateFromParameters, which is therefore called
 * before a split.
 */
#include "products/brontak/BrontakSplitterProcessor.h"

#include "products/brontak/BrontakParameters.h"

namespace brontak
{
namespace
{
using Lanes = FloatLanes;

// The two outputs of a lane group after one sample: the first stage's all-pass sum and the
// second stage's output (low- or high-pass by lane).
struct LaneOutputs
{
    Lanes allPass, secondStage;
};

/** One sample through four Linkwitz-Riley filters, each lane as JUCE's processSample. */
inline LaneOutputs runLanes (NimbralSplitter::FilterLanes& f, Lanes x) noexcept
{
    const auto g = f.g, h = f.h, r2 = f.r2;

    // Solves the filter's feedback loop for the high-pass value directly, h being 1 / (1 + r2 * g
    // + g * g). Band and low values follow through two integrators, and each state is overwritten
    // only after its old value has been read.
    const auto yH = (x - (r2 + g) * f.s1 - f.s2) * h;
    const auto yB = g * yH + f.s1;
    f.s1 = g * yH + yB;
    const auto yL = g * yB + f.s2;
    f.s2 = g * yB + yL;

    // Low minus r2 times band plus high has flat magnitude, and its phase is that of the two-stage
    // low-pass and high-pass outputs at the same cutoff.
    const auto allPass = yL - r2 * yB + yH;

    // The mask picks per lane: -1 (all bits set) sends the low-pass on, 0 the high-pass. The
    // second identical section makes the slope fourth order, 6 dB down at the cutoff.
    const auto in2 = f.lowPass ? yL : yH;
    const auto yH2 = (in2 - (r2 + g) * f.s3 - f.s4) * h;
    const auto yB2 = g * yH2 + f.s3;
    f.s3 = g * yH2 + yB2;
    const auto yL2 = g * yB2 + f.s4;
    f.s4 = g * yB2 + yL2;

    return { allPass, f.lowPass ? yL2 : yH2 };
}

/** The states of lanes 1 and 3 (channel 1 of each filter pair), kept aside while a mono
    block runs channel 0 through those lanes too: JUCE leaves a channel the block lacks alone. */
struct SecondChannelStates
{
    explicit SecondChannelStates (const NimbralSplitter::FilterLanes& f) : saved (f) {}

    void restore (NimbralSplitter::FilterLanes& f) const noexcept
    {
        // Lanes 0 and 2 keep this block's states while 1 and 3 return to the saved ones. Otherwise
        // channel 1 would resume from channel 0's history when stereo comes back.
        for (auto [now, before] : { std::pair { &f.s1, &saved.s1 }, { &f.s2, &saved.s2 },
                                    { &f.s3, &saved.s3 }, { &f.s4, &saved.s4 } })
            *now = Lanes { (*now)[0], (*before)[1], (*now)[2], (*before)[3] };
    }

    NimbralSplitter::FilterLanes saved;
};
}

// The cutoff has to lie above 0 and below half the rate, where tan grows without bound. For 1 kHz
// at 48 kHz, g is about 0.0655 and h about 0.912.
void NimbralSplitter::FilterLanes::setCoefficients (int lane, float cutoff, double rate) noexcept
{
    // As LinkwitzRileyFilter::update computes them.
    const auto gain = (float) std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    const auto root2 = (float) std::sqrt (2.0);
    g[lane] = gain;
    r2[lane] = root2;
    h[lane] = (float) (1.0 / (1.0 + root2 * gain + gain * gain));
}

void NimbralSplitter::FilterLanes::snapToZero() noexcept
{
    // Clears states that have decayed to almost nothing, so that they do not run on as denormals.
    // The local float is there because snapToZero takes a reference.
    for (auto* s : { &s1, &s2, &s3, &s4 })
        for (int lane = 0; lane < 4; ++lane)
        {
            float v = (*s)[lane];
            juce::dsp::util::snapToZero (v);
            (*s)[lane] = v;
        }
}

NimbralSplitter::NimbralSplitter()
{
    lowLanes.lowPass = MaskLanes { -1, -1, 0, 0 };    // groups 0 (low-pass) and 2 (high-pass)
    highLanes.lowPass = MaskLanes { 0, 0, -1, -1 };   // group 1 (all-pass: first stage only) and 3 (low-pass)
    trebleLanes.lowPass = MaskLanes { 0, 0, 0, 0 };   // group 4 (high-pass)

    for (int g = 0; g < numGroups; ++g)
        applyCutoff (g);
}

void NimbralSplitter::prepareFilters (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    for (auto* f : { &lowLanes, &highLanes, &trebleLanes })
        f->s1 = f->s2 = f->s3 = f->s4 = Lanes {};

    // The coefficients depend on cutoff over rate, so the stored cutoffs are applied again for the
    // new rate.
    for (int g = 0; g < numGroups; ++g)
        applyCutoff (g);
}

void NimbralSplitter::applyCutoff (int group)
{
    // Places each group by bank and first lane; group 3, for example, uses lanes 2 and 3 of
    // highLanes. This has to agree with the masks set in the constructor and the lanes read in
    // split.
    static constexpr struct { FilterLanes NimbralSplitter::* lanes; int firstLane; } places[numGroups] {
        { &NimbralSplitter::lowLanes, 0 }, { &NimbralSplitter::highLanes, 0 }, { &NimbralSplitter::lowLanes, 2 },
        { &NimbralSplitter::highLanes, 2 }, { &NimbralSplitter::trebleLanes, 0 },
    };

    auto& f = this->*places[group].lanes;
    for (int c = 0; c < 2; ++c)
        f.setCoefficients (places[group].firstLane + c, cutoffs[(size_t) group], sampleRate);
}

void NimbralSplitter::setLowCrossover (float frequency)
{
    // The low-pass and high-pass share one cutoff, because only then do their outputs sum to an
    // all-pass.
    cutoffs[0] = cutoffs[2] = frequency;
    applyCutoff (0);
    applyCutoff (2);
}

void NimbralSplitter::setHighCrossover (float frequency)
{
    // Group 1 turns the bass phase as group 3 turns the mid's, which holds only while their
    // cutoffs match.
    cutoffs[1] = cutoffs[3] = cutoffs[4] = frequency;
    applyCutoff (1);
    applyCutoff (3);
    applyCutoff (4);
}

void NimbralSplitter::split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& bass,
                             juce::AudioBuffer<float>& mid, juce::AudioBuffer<float>& treble)
{
    const int channels = input.getNumChannels(), n = input.getNumSamples();

    for (auto* band : { &bass, &mid, &treble })
        band->setSize (channels, n, false, false, true);

    if (channels == 0)
        return;

    const bool stereo = channels > 1;
    const SecondChannelStates low (lowLanes), high (highLanes), top (trebleLanes);

    const float* in0 = input.getReadPointer (0);
    const float* in1 = input.getReadPointer (stereo ? 1 : 0);
    float* bass0 = bass.getWritePointer (0);
    float* mid0 = mid.getWritePointer (0);
    float* treble0 = treble.getWritePointer (0);
    float* bass1 = stereo ? bass.getWritePointer (1) : nullptr;
    float* mid1 = stereo ? mid.getWritePointer (1) : nullptr;
    float* treble1 = stereo ? treble.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const Lanes x { in0[i], in1[i], in0[i], in1[i] };

        // Groups 0 and 2, then groups 1 and 3 on their outputs; group 4 beside them.
        const auto first = runLanes (lowLanes, x).secondStage;
        // The input to this call is low-passed in lanes 0 and 1 and high-passed in lanes 2 and 3,
        // so one call makes both the bass (all-pass) and the mid (low-pass).
        const auto second = runLanes (highLanes, first);
        const auto third = runLanes (trebleLanes, x).secondStage;

        bass0[i] = second.allPass[0];
        mid0[i] = second.secondStage[2];
        treble0[i] = third[0];

        if (stereo)
        {
            bass1[i] = second.allPass[1];
            mid1[i] = second.secondStage[3];
            treble1[i] = third[1];
        }
    }

    // Channels beyond the second are not split (a block never has more here).
    for (int c = 2; c < channels; ++c)
        for (auto* band : { &bass, &mid, &treble })
            band->copyFrom (c, 0, input, c, 0, n);

    if (! stereo)
    {
        low.restore (lowLanes);
        high.restore (highLanes);
        top.restore (trebleLanes);
    }

    for (auto* f : { &lowLanes, &highLanes, &trebleLanes })
        f->snapToZero();
}

void NimbralSplitter::splitAtLowCrossover (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& lowBand,
                                           juce::AudioBuffer<float>& highBand)
{
    const int channels = input.getNumChannels(), n = input.getNumSamples();
    lowBand.setSize (channels, n, false, false, true);
    highBand.setSize (channels, n, false, false, true);

    if (channels == 0)
        return;

    const bool stereo = channels > 1;
    const SecondChannelStates saved (lowLanes);

    const float* in0 = input.getReadPointer (0);
    const float* in1 = input.getReadPointer (stereo ? 1 : 0);
    float* low0 = lowBand.getWritePointer (0);
    float* high0 = highBand.getWritePointer (0);
    float* low1 = stereo ? lowBand.getWritePointer (1) : nullptr;
    float* high1 = stereo ? highBand.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        // Lanes 0 and 1 hold the low-pass, 2 and 3 the high-pass. Their sum is an all-pass of the
        // input, so adding the unprocessed bands back keeps the magnitude flat.
        const auto y = runLanes (lowLanes, Lanes { in0[i], in1[i], in0[i], in1[i] }).secondStage;
        low0[i] = y[0];
        high0[i] = y[2];

        if (stereo)
        {
            low1[i] = y[1];
            high1[i] = y[3];
        }
    }

    for (int c = 2; c < channels; ++c)
    {
        lowBand.copyFrom (c, 0, input, c, 0, n);
        highBand.copyFrom (c, 0, input, c, 0, n);
    }

    if (! stereo)
        saved.restore (lowLanes);

    lowLanes.snapToZero();
}

BrontakSplitterProcessor::BrontakSplitterProcessor (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    connectParameters();
}

void BrontakSplitterProcessor::prepareProcessor (const juce::dsp::ProcessSpec& spec)
{
    // The rate is set first, so that the parameter cutoffs applied afterwards are computed with
    // it.
    bandSplitter.prepareFilters (spec);
    bypassSplitter.prepareFilters (spec);
    initialiseFromParameters();
}

void BrontakSplitterProcessor::connectParameters()
{
    lowCrossover.connect (ParameterIDs::bassMidSplitFreq, parameters.getRawParameterValue (ParameterIDs::bassMidSplitFreq));
    highCrossover.connect (ParameterIDs::midTrebleSplitFreq, parameters.getRawParameterValue (ParameterIDs::midTrebleSplitFreq));
}

void BrontakSplitterProcessor::initialiseFromParameters()
{
    const float low = takeCurrentValue (lowCrossover), high = takeCurrentValue (highCrossover);

    for (auto* s : { &bandSplitter, &bypassSplitter })
    {
        s->setLowCrossover (low);
        s->setHighCrossover (high);
    }
}

void BrontakSplitterProcessor::updateFromParameters()
{
    // The change is asked for once and applied to both splitters. The bypass one follows even
    // while unused, so its cutoff is current when the bass bypass is switched on.
    if (lowCrossover.hasChanged())
        for (auto* s : { &bandSplitter, &bypassSplitter })
            s->setLowCrossover (lowCrossover.get());

    if (highCrossover.hasChanged())
        for (auto* s : { &bandSplitter, &bypassSplitter })
            s->setHighCrossover (highCrossover.get());
}
}
