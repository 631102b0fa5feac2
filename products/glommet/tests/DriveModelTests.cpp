#include "products/glommet/GlommetDriveCurves.h"
#include "products/glommet/tests/GlommetFixture.h"

#include "tests/support/AllocationCounter.h"

#include <cmath>

using namespace glommet;
using namespace nimbral::test;

TEST (GlommetDriveCurves, EachBandShapesItsHalfWavesAsTheModelsSay)
{
    // d and e at "trebleGain" 0 with hot off (u = 0) are both 1; k is then 1 / 6.
    struct Case
    {
        const char* curve;
        float x, expected;
        float (*fn) (float);
    };
    const Case cases[] {
        // Model 1: band 0's positive half at a quarter, its negative half and band 2's
        // negative half untouched; band 1 below zero at e / 4.
        { "three/low +", 0.8f, 0.2f, [] (float x) { return threeBandLow (x, 1.0f); } },
        { "three/low -", -0.8f, -0.8f, [] (float x) { return threeBandLow (x, 1.0f); } },
        { "three/low 0", 0.0f, 0.0f, [] (float x) { return threeBandLow (x, 1.0f); } },
        { "three/mid +", 0.5f, (float) (0.9 * (double) std::tanh (0.5f / 6.0f)),
          [] (float x) { return threeBandMid (x, 0.5f / 3.0f, 1.0f); } },
        { "three/mid -", -0.5f, -0.125f, [] (float x) { return threeBandMid (x, 0.5f / 3.0f, 1.0f); } },
        { "three/high +", 0.4f, (float) (0.9 * (double) std::tanh (0.05f)), [] (float x) { return threeBandHigh (x, 1.0f); } },
        { "three/high -", -0.4f, -0.4f, [] (float x) { return threeBandHigh (x, 1.0f); } },
        // Model 2: one positive curve for all bands; band 4 linear below zero.
        { "five/0 +", 0.7f, (float) (0.47 * (double) std::tanh (0.7f)), [] (float x) { return fiveBandCurve (x, 1.0f, 2.0f); } },
        { "five/0 -", -0.7f, (float) (0.95 * (double) std::tanh (-0.35f)), [] (float x) { return fiveBandCurve (x, 1.0f, 2.0f); } },
        { "five/3 -", -0.6f, (float) (0.95 * (double) std::tanh (-0.05f)), [] (float x) { return fiveBandCurve (x, 1.0f, 12.0f); } },
        { "five/4 +", 0.7f, (float) (0.47 * (double) std::tanh (0.7f)), [] (float x) { return fiveBandTop (x, 1.0f); } },
        { "five/4 -", -0.7f, (float) (0.85 * -0.7), [] (float x) { return fiveBandTop (x, 1.0f); } },
        { "five/4 0", 0.0f, 0.0f, [] (float x) { return fiveBandTop (x, 1.0f); } },
        // Model 3: linear above zero at any drive.
        { "single +", 0.6f, (float) (0.95 * 0.6f), [] (float x) { return singleBandCurve (x, 1000.0f); } },
        { "single -", -0.6f, (float) (0.95 * (double) std::tanh (-300.0f)), [] (float x) { return singleBandCurve (x, 1000.0f); } },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.fn (c.x), c.expected) << c.curve;

    // Brute drive: k = d / 2 instead of d / 6.
    EXPECT_FLOAT_EQ (threeBandMid (0.5f, 0.5f * 10.0f, 1.0f), (float) (0.9 * (double) std::tanh (2.5f)));
}

TEST (GlommetPreamp4, IsTheFrameworkDriveStageInItsGlommetForm)
{
    Preamp4 preamp;
    EXPECT_FLOAT_EQ (preamp.maxDrive, 20.0f);
    EXPECT_FLOAT_EQ (preamp.preGainScale, 2.5f);
    EXPECT_FLOAT_EQ (preamp.makeUpDepth, 0.9f);
    EXPECT_FALSE (preamp.gainRamps);
    EXPECT_EQ (preamp.oversampler.getOversamplingFactor(), 2u);
    // Its tone stages correct their level for the rate, so the model sounds alike at every rate.
    EXPECT_TRUE (preamp.preStage.rateCompensationOn);
    EXPECT_TRUE (preamp.postStage.rateCompensationOn);

    // Its six responses are read at the running rate.
    for (auto [rate, length] : { std::pair { 44100.0, 2205 }, std::pair { 48000.0, 2400 }, std::pair { 96000.0, 4800 } })
    {
        preamp.configure ({ rate, 256, 2 });
        EXPECT_EQ (preamp.getResponseLength(), length) << rate;
        for (auto* stage : { &preamp.preStage, &preamp.postStage })
        {
            EXPECT_EQ (stage->impulseResponse.getNumSamples(), length) << rate;
            EXPECT_GT (stage->impulseResponse.getMagnitude (0, 0, length), 0.0f) << rate;
        }
    }

    // Compensation 1 - 0.9 tanh (5 drive / 20) and a mix that follows the drive.
    preamp.setDrive (10.0f);
    EXPECT_FLOAT_EQ (preamp.makeUpGain, 1.0f - 0.9f * std::tanh (2.5f));
    EXPECT_FLOAT_EQ (preamp.preStage.mix, 0.5f);
    preamp.setDrive (20.0f);
    EXPECT_FLOAT_EQ (preamp.postStage.mix, 0.99f);
}

TEST (GlommetDriveModels, EveryModelSoundsDifferentAndHqOversamplesTheFirstThree)
{
    auto renderModel = [] (float model, float trebleGain = 8.0f, bool hq = false)
    {
        NimbralBassAudioProcessor p;
        test::setParameter (p, "driveModel", model);
        test::setParameter (p, "trebleGain", trebleGain);
        test::setParameter (p, "hQValue", hq ? 1.0f : 0.0f);
        p.bassBandEnabled = false;
        prepareWithLayout (p, 48000.0, 256, 2, 2);
        auto signal = makePluck (2, 9600, 48000.0, 110.0, 0.4f);
        test::render (p, signal, 256);
        return signal;
    };

    std::vector<juce::AudioBuffer<float>> outputs;
    for (float model : { 1.0f, 2.0f, 3.0f, 4.0f })
    {
        outputs.push_back (renderModel (model));
        EXPECT_TRUE (allFiniteAndNormal (outputs.back())) << model;
        EXPECT_GT (rms (outputs.back()), 1.0e-3f) << model;
    }

    for (size_t a = 0; a < outputs.size(); ++a)
        for (size_t b = a + 1; b < outputs.size(); ++b)
            EXPECT_GT (test::maxDifference (outputs[a], 0, outputs[b], 0), 1.0e-3f) << a + 1 << " vs " << b + 1;

    // HQ shapes models 1 to 3 on a 4x oversampled signal.
    for (float model : { 1.0f, 2.0f, 3.0f })
        EXPECT_GT (test::maxDifference (renderModel (model), 0, renderModel (model, 8.0f, true), 0), 1.0e-4f) << model;
}

TEST (GlommetDriveModels, ModelFourTakesTheRawTrebleGainAndIgnoresHot)
{
    auto renderPreamp = [] (bool hot, bool brute)
    {
        NimbralBassAudioProcessor p;
        test::setParameter (p, "driveModel", 4.0f);
        test::setParameter (p, "trebleGain", 6.0f);
        test::setParameter (p, "hotDrive", hot ? 1.0f : 0.0f);
        test::setParameter (p, "bruteDrive", brute ? 1.0f : 0.0f);
        prepareWithLayout (p, 44100.0, 128, 2, 2);
        auto signal = makePluck (2, 22050, 44100.0, 82.4, 0.3f);
        test::render (p, signal, 128);
        EXPECT_FLOAT_EQ (p.getPreamp().drive, 6.0f);
        return signal;
    };

    // The preamp's tone responses are built while preparing, so equal settings give equal
    // output from the first block, however fast the render runs.
    const auto plain = renderPreamp (false, false);
    EXPECT_GT (rms (plain), 1.0e-2f);
    EXPECT_EQ (test::maxDifference (plain, 0, renderPreamp (false, false), 0), 0.0f);
    EXPECT_EQ (test::maxDifference (plain, 0, renderPreamp (true, false), 0), 0.0f);
    EXPECT_EQ (test::maxDifference (plain, 1, renderPreamp (false, true), 1), 0.0f);

    // A drive change on the audio thread reaches the preamp at the next block, without
    // allocating.
    test::PreparedProcessor p (48000.0, 256);
    test::setParameter (p.processor, "driveModel", 4.0f);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    block.clear();
    p.processor.processBlock (block, midi);
    *p.processor.parameters.getRawParameterValue ("trebleGain") = 17.5f;
    {
        ScopedAllocationCounter counter;
        p.processor.processBlock (block, midi);
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_FLOAT_EQ (p.processor.getPreamp().drive, 17.5f);
    EXPECT_FLOAT_EQ (p.processor.getPreamp().makeUpGain, 1.0f - 0.9f * std::tanh (5.0f * 17.5f / 20.0f));
}

TEST (GlommetDriveModels, SwitchingModelsBetweenBlocksTakesEffectAtOnce)
{
    // A processor that switches from model 2 to model 3 produces, from the switch on, what
    // a processor on model 3 produces once the filters' own memories have died away: the
    // band buffers carry nothing from block to block.
    const double rate = 48000.0;
    const int block = 480;
    auto input = makePluck (2, 48000, rate, 98.0, 0.3f);

    NimbralBassAudioProcessor switching, steady;
    for (auto* p : { &switching, &steady })
    {
        test::setParameter (*p, "trebleGain", 4.0f);
        test::setParameter (*p, "driveModel", p == &steady ? 3.0f : 2.0f);
        prepareWithLayout (*p, rate, block, 2, 2);
    }

    auto a = input, b = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        if (start == 4800)
            *switching.parameters.getRawParameterValue ("driveModel") = 3.0f;

        juce::AudioBuffer<float> viewA (a.getArrayOfWritePointers(), 2, start, block);
        juce::AudioBuffer<float> viewB (b.getArrayOfWritePointers(), 2, start, block);
        switching.processBlock (viewA, midi);
        steady.processBlock (viewB, midi);

        if (start == 4800)
            EXPECT_GT (test::maxDifference (viewA, 0, viewB, 0), 0.0f);
    }

    // Filter memories of the first 0.1 s are long gone after half a second.
    EXPECT_LT (test::maxDifference (a, 0, b, 0, 36000), 1.0e-4f);
}
