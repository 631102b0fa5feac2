/*
 * Plays test signals through the processor as a host would and checks what comes out, along with
 * its layouts, latency, threading and saved state. Many tests render one signal through two
 * instances set up differently and compare them sample by sample, or scale one by a gain worked
 * out by hand. Rendering is in place, so a signal needed again is copied beforehand. An instance
 * is prepared before it renders, and a level check often goes with a comparison, because two
 * silent outputs would match as well.
 */
#include "products/glommet/tests/GlommetFixture.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHome.h"

#include <thread>

using namespace glommet;
using namespace nimbral::test;

namespace
{
// Gives the layout one input and one output bus. JUCE turns down a layout whose bus counts differ
// from the processor's before asking the product, so the counts must match for the channel sets to
// be what is tested.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

/** A bass-like test signal: a low note with harmonics reaching into the treble band. */
juce::AudioBuffer<float> bassNote (int channels, int samples, double rate, float amplitude = 0.3f)
{
    // At 55 Hz the note lies below the default split frequency of 200, and its fourth harmonic,
    // 220 Hz, is the first above it, so both bands have something to play.
    return makePluck (channels, samples, rate, 55.0, amplitude);
}
}

TEST (GlommetProcessor, AcceptsMonoAndStereoInAnyCombinationAndNothingWider)
{
    NimbralBassAudioProcessor p;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto three = juce::AudioChannelSet::discreteChannels (3);

    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (mono, stereo)));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (stereo, mono)));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (mono, mono)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (three, stereo)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (stereo, three)));
}

TEST (GlommetProcessor, HighQualityModeReportsTheOversamplersLatencyAtTheNextPrepare)
{
    // The expected latency is taken from an oversampler built here, not typed as a number. The
    // factor argument counts doublings, so 2 means four times the rate. If the processor's
    // oversampler changes its filter type, factor or quality, this line has to change with it.
    juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
    // JUCE returns the latency as a float that may have a fraction, while a host is told whole
    // samples. The cast drops the fraction; the unrounded value is compared further down through
    // getOversamplerLatency.
    const int expected = (int) reference.getLatencyInSamples();
    // With an expected latency of 0 the checks could not tell high quality on from off.
    ASSERT_GT (expected, 0);

    test::PreparedProcessor p (48000.0, 256);
    EXPECT_EQ (p.processor.getLatencySamples(), 0);

    test::setParameter (p.processor, "hQValue", 1.0f);
    EXPECT_EQ (p.processor.getLatencySamples(), 0); // only a prepare reports it
    prepareWithLayout (p.processor, 48000.0, 256, 2, 2);
    EXPECT_EQ (p.processor.getLatencySamples(), expected);
    EXPECT_FLOAT_EQ (p.processor.getOversamplerLatency(), reference.getLatencyInSamples());

    test::setParameter (p.processor, "hQValue", 0.0f);
    // Switching back also takes effect at a prepare, here with another rate, block size and
    // layout, so the earlier latency must not linger.
    prepareWithLayout (p.processor, 96000.0, 512, 1, 2);
    EXPECT_EQ (p.processor.getLatencySamples(), 0);
}

TEST (GlommetProcessor, StereoIntoMonoSumsBothInputsWithoutHalving)
{
    const double rate = 48000.0;
    const auto x = bassNote (1, 9600, rate, 0.2f);

    // Mono in and out, fed 2x.
    test::PreparedProcessor monoMono (rate, 256, 1, 1);
    juce::AudioBuffer<float> doubled (1, x.getNumSamples());
    // Equal start and end gains make the ramp a plain doubling. A sample of 0.1 goes in as 0.2
    // here and as 0.1 on each side of the stereo instance, where the sum is 0.2 too; averaging the
    // sides would give 0.1.
    doubled.copyFromWithRamp (0, 0, x.getReadPointer (0), x.getNumSamples(), 2.0f, 2.0f);
    test::render (monoMono.processor, doubled, 256);

    // Stereo in, mono out, fed x on both sides.
    test::PreparedProcessor stereoMono (rate, 256, 2, 1);
    juce::AudioBuffer<float> both (2, x.getNumSamples());
    both.copyFrom (0, 0, x, 0, 0, x.getNumSamples());
    both.copyFrom (1, 0, x, 0, 0, x.getNumSamples());
    test::render (stereoMono.processor, both, 256);

    ASSERT_GT (rms (doubled), 1.0e-3f);
    // Only channel 0 is compared, since both instances have a mono output and the second channel
    // of the stereo buffer carried input.
    EXPECT_LT (test::maxDifference (doubled, 0, both, 0), 1.0e-6f);
}

TEST (GlommetProcessor, MonoIntoStereoPlaysTheSameSignalOnBothSides)
{
    const double rate = 44100.0;
    const auto x = bassNote (1, 8820, rate);

    test::PreparedProcessor monoMono (rate, 128, 1, 1);
    juce::AudioBuffer<float> reference (x);
    test::render (monoMono.processor, reference, 128);

    // Channel 1 of the host buffer is output only: whatever it holds is not heard.
    test::PreparedProcessor monoStereo (rate, 128, 1, 2);
    // Both channels start as loud noise and the first is then overwritten with the note, so any
    // leak from channel 1 would show in the comparison with the mono render.
    auto signal = makeNoise (2, x.getNumSamples(), 0.9f);
    signal.copyFrom (0, 0, x, 0, 0, x.getNumSamples());
    test::render (monoStereo.processor, signal, 128);

    ASSERT_GT (rms (reference), 1.0e-3f);
    EXPECT_LT (test::maxDifference (signal, 0, reference, 0), 1.0e-6f);
    EXPECT_LT (test::maxDifference (signal, 1, reference, 0), 1.0e-6f);
}

TEST (GlommetProcessor, StandaloneProgramPlaysTheFirstInputOnBothChannels)
{
    // JUCE reads this setting while a processor is being constructed, so it must be set just
    // before the instance and put back right after. Left in place, it would turn the plug-in
    // instance below into a standalone one as well.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    NimbralBassAudioProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (standalone.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (prepareWithLayout (standalone, 48000.0, 256, 2, 2));

    test::PreparedProcessor plugin (48000.0, 256, 2, 2);

    const auto x = bassNote (1, 4800, 48000.0);
    juce::AudioBuffer<float> withNoiseOnTheRight (2, x.getNumSamples()), leftOnBothSides (2, x.getNumSamples());
    withNoiseOnTheRight.copyFrom (0, 0, x, 0, 0, x.getNumSamples());
    withNoiseOnTheRight.copyFrom (1, 0, makeNoise (1, x.getNumSamples()), 0, 0, x.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        leftOnBothSides.copyFrom (ch, 0, x, 0, 0, x.getNumSamples());

    test::render (standalone, withNoiseOnTheRight, 256);
    // The reference is an ordinary plug-in instance given the note on both sides. The standalone
    // one must match it although its right input holds noise.
    test::render (plugin.processor, leftOnBothSides, 256);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (test::maxDifference (withNoiseOnTheRight, ch, leftOnBothSides, ch), 1.0e-6f) << ch;
}

TEST (GlommetProcessor, SoloSwitchesAndBlendDecideWhichBandIsHeard)
{
    struct Case
    {
        bool treble, bass;
        float blend;
        bool heard;
    };
    // Blend 0 leaves the bass alone and 100 the treble alone. So { true, false, 0 } is silent: the
    // treble is switched on but blend gives it no share, and the bass is off.
    const Case cases[] { { false, false, 50, false }, { true, false, 0, false }, { false, true, 100, false },
                         { true, false, 100, true }, { false, true, 0, true }, { true, true, 50, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.treble) + juce::String ((int) c.bass) + " blend " + juce::String (c.blend));
        NimbralBassAudioProcessor p;
        // The whole output is judged, first block included, so blend and both switches are in
        // place before the prepare.
        test::setParameter (p, "blend", c.blend);
        p.trebleBandEnabled = c.treble;
        p.bassBandEnabled = c.bass;
        ASSERT_TRUE (prepareWithLayout (p, 48000.0, 256, 2, 2));

        auto signal = bassNote (2, 4800, 48000.0);
        test::render (p, signal, 256);
        // A heard case needs a clear level, while a silent one must be exactly zero and not merely
        // quiet.
        if (c.heard)
            EXPECT_GT (rms (signal), 1.0e-3f);
        else
            EXPECT_EQ (peak (signal), 0.0f);
    }
}

TEST (GlommetProcessor, SlamLowersTheLimiterThresholdAndRaisesTheLevel)
{
    // A quiet signal stays under both thresholds, so the only difference is the level:
    // 0.4 dB for every dB of slam, applied after a one-block ramp.
    const double rate = 48000.0;
    const int block = 480;
    auto reference = bassNote (2, 9600, rate, 0.003f);
    auto slammed = reference;

    for (auto [slam, buffer] : { std::pair { 0.0f, &reference }, std::pair { -24.0f, &slammed } })
    {
        NimbralBassAudioProcessor p;
        test::setParameter (p, "slam", slam);
        ASSERT_TRUE (prepareWithLayout (p, rate, block, 2, 2));
        test::render (p, *buffer, block);
    }

    // The lower threshold, 10^(-24/20), is about 0.063. A peak below 0.05 stays under it, so the
    // limiter leaves both renders alone and a plain gain can relate them.
    ASSERT_LT (peak (reference), 0.05f);
    // 24 dB of slam at 0.4 dB each makes 9.6 dB, a factor of about 3.02.
    const float gain = std::pow (10.0f, 9.6f / 20.0f);
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = block; i < reference.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (slammed.getSample (ch, i) - gain * reference.getSample (ch, i)));
    EXPECT_LT (worst, 1.0e-6f);
    // The tolerance above is absolute, so an output of nothing but zeros would pass it; this floor
    // rules that out.
    EXPECT_GT (rms (reference), 1.0e-5f);

    // Loud enough to hit dB(-24), the slammed output is held near 10^(-24/20) x 10^(9.6/20).
    NimbralBassAudioProcessor loud;
    test::setParameter (loud, "slam", -24.0f);
    ASSERT_TRUE (prepareWithLayout (loud, rate, block, 2, 2));
    auto hot = makeSine (2, 48000, rate, 80.0, 0.8f);
    test::render (loud, hot, block);
    // Only the last 9600 of 48000 samples are judged, which gives the limiter 0.8 s to settle on
    // the sine.
    juce::AudioBuffer<float> tail (2, 9600);
    for (int ch = 0; ch < 2; ++ch)
        tail.copyFrom (ch, 0, hot, ch, 38400, 9600);
    // -24 + 9.6 is -14.4 dB, or about 0.19; the factor of 1.3 leaves room for ripple up to about
    // 0.25.
    EXPECT_LT (peak (tail), std::pow (10.0f, (-24.0f + 9.6f) / 20.0f) * 1.3f);
}

TEST (GlommetProcessor, ChangedGainsRampOverExactlyOneBlock)
{
    const double rate = 44100.0;
    const int block = 100;
    auto steady = bassNote (2, 1000, rate, 0.05f);
    auto changed = steady;

    NimbralBassAudioProcessor a, b;
    for (auto* p : { &a, &b })
        ASSERT_TRUE (prepareWithLayout (*p, rate, block, 2, 2));

    // Hands the processor exactly one block at a chosen place. The view points into the caller's
    // samples without copying them, so the output lands in the full buffer and a parameter can be
    // moved between two known blocks.
    auto renderRange = [] (NimbralBassAudioProcessor& p, juce::AudioBuffer<float>& s, int start, int n)
    {
        juce::AudioBuffer<float> view (s.getArrayOfWritePointers(), 2, start, n);
        juce::MidiBuffer midi;
        p.processBlock (view, midi);
    };

    for (int start = 0; start < 1000; start += block)
    {
        // The change falls between two blocks, so the ramp must begin at sample 500 and be over at
        // 600.
        if (start == 500)
            test::setParameter (b, "outputLevel", -6.0f);
        renderRange (a, steady, start, block);
        renderRange (b, changed, start, block);
    }

    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 1000; ++i)
    {
        // The target g is about 0.501. At sample 500 the gain is still 1, at 550 it is 1 + 50 x (g
        // - 1) / 100, about 0.75, and from 600 on it is g. Both instances are otherwise identical,
        // so the steady output times this gain must give the changed one.
        const float expectedGain = i < 500 ? 1.0f : i < 600 ? 1.0f + (float) (i - 500) * (g - 1.0f) / (float) block : g;
        ASSERT_NEAR (changed.getSample (0, i), expectedGain * steady.getSample (0, i), 1.0e-6f) << i;
    }
}

TEST (GlommetProcessor, DriveMixAtZeroKeepsOnlyTheDryTreble)
{
    // With the mix at 0 the drive settings cannot change what is heard.
    auto renderWith = [] (float trebleMix, float trebleGain, float model)
    {
        NimbralBassAudioProcessor p;
        test::setParameter (p, "trebleMix", trebleMix);
        test::setParameter (p, "trebleGain", trebleGain);
        test::setParameter (p, "driveModel", model);
        // The bass is switched off so that the comparison rests on the treble band, where the
        // drive sits.
        p.bassBandEnabled = false;
        prepareWithLayout (p, 48000.0, 256, 2, 2);
        auto signal = makeSweep (2, 9600, 48000.0, 0.5f);
        test::render (p, signal, 256);
        return signal;
    };

    const auto dryA = renderWith (0.0f, 1.0f, 1.0f), dryB = renderWith (0.0f, 15.0f, 3.0f);
    EXPECT_GT (rms (dryA), 1.0e-3f);
    EXPECT_LT (test::maxDifference (dryA, 0, dryB, 0), 1.0e-6f);

    // The same two settings at full mix must differ. Without this the match above would prove
    // little, as the settings might have had no effect at all.
    const auto wetA = renderWith (100.0f, 1.0f, 1.0f), wetB = renderWith (100.0f, 15.0f, 3.0f);
    EXPECT_GT (test::maxDifference (wetA, 0, wetB, 0), 1.0e-3f);
}

TEST (GlommetProcessor, EverySettingStaysFiniteAtEveryRateBlockAndLayout)
{
    struct Setting
    {
        // The rows below are filled by position, and the order here is hot, brute, melt, unlike
        // the parameter table's hot, melt, brute.
        float model, trebleGain, hot, brute, melt, hq, growl, bassGain, slam;
    };
    // The first row holds the parameters' defaults, the second has every switch on and its gains,
    // growl and slam at the ends of their ranges, and the third lies in between with the fourth
    // model.
    const Setting settings[] { { 1, 1, 0, 0, 0, 0, 0, 0, 0 }, { 2, 20, 1, 1, 1, 1, 10, 10, -24 },
                               { 4, 6, 0, 0, 1, 1, 5, 3, -12 } };

    for (const auto& s : settings)
        for (auto layout : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 2, 1 }, std::pair { 1, 1 } })
        {
            SCOPED_TRACE ("model " + juce::String (s.model) + ", " + juce::String (layout.first) + " in "
                          + juce::String (layout.second) + " out");
            NimbralBassAudioProcessor p;
            const std::pair<const char*, float> values[] { { "driveModel", s.model }, { "trebleGain", s.trebleGain },
                                                           { "hotDrive", s.hot }, { "bruteDrive", s.brute },
                                                           { "meltDrive", s.melt }, { "hQValue", s.hq },
                                                           { "bassGrowl", s.growl }, { "bassGain", s.bassGain },
                                                           { "slam", s.slam } };
            for (auto [id, value] : values)
                test::setParameter (p, id, value);

            forEachRateAndBlock (p,
                [] (double rate, int channels, int samples) { return makeSweep (channels, samples, rate, 1.0f); },
                [] (double rate, int block, const juce::AudioBuffer<float>& out)
                {
                    EXPECT_TRUE (allFiniteAndNormal (out)) << rate << " / " << block;
                    // The input sweep is at full scale, so this bound allows about 18 dB of gain
                    // over it.
                    EXPECT_LT (peak (out), 8.0f) << rate << " / " << block;
                },
                0.05, standardRates, { 1, 64, 4096 }, layout.first, layout.second);
        }
}

TEST (GlommetProcessor, HostBlocksLongerThanPreparedAreProcessedInPieces)
{
    test::PreparedProcessor whole (48000.0, 64);
    test::PreparedProcessor pieces (48000.0, 64);
    for (auto* p : { &whole.processor, &pieces.processor })
        test::setParameter (*p, "hQValue", 1.0f), test::setParameter (*p, "driveModel", 2.0f);

    auto a = bassNote (2, 1000, 48000.0);
    auto b = a;
    juce::MidiBuffer midi;
    // One call with 1000 samples on an instance prepared for 64. Cut into prepared blocks that is
    // 15 of 64 and a last one of 40, the same steps the other instance is given, so anything done
    // once per block must fall on the same samples in both.
    whole.processor.processBlock (a, midi);
    test::render (pieces.processor, b, 64);

    EXPECT_TRUE (allFiniteAndNormal (a));
    EXPECT_LT (test::maxDifference (a, 0, b, 0), 1.0e-6f);
    EXPECT_LT (test::maxDifference (a, 1, b, 1), 1.0e-6f);
}

TEST (GlommetProcessor, ProcessingAllocatesNothingWhileEveryParameterMoves)
{
    for (auto layout : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 2, 1 } })
    {
        test::PreparedProcessor p (48000.0, 512, layout.first, layout.second);
        auto& tree = p.processor.parameters;
        juce::Random random (3);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int round = 0; round < 24; ++round)
        {
            // Raw values are what the audio thread reads; setting them directly keeps the
            // parameter listeners (message-thread work) out of the count.
            for (const auto& row : parameterTable)
            {
                auto* value = tree.getRawParameterValue (row.id);
                // Values are drawn evenly over the range without snapping to the step. The drive
                // model is then overwritten with 1 to 4 in turn, so 24 rounds visit each model six
                // times.
                const float span = row.maximum - row.minimum;
                *value = row.isSwitch ? (float) random.nextBool() : row.minimum + span * random.nextFloat();
            }
            *tree.getRawParameterValue ("driveModel") = (float) (1 + round % 4);

            auto signal = makeNoise (2, 512, 0.5f, round);
            buffer.makeCopyOf (signal, true);
            // Every third round plays 17 samples in place of 512, so blocks shorter than the
            // prepared size are counted too.
            const int n = round % 3 == 0 ? 17 : 512;
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);

            // Constructed after the signal and the view, both outside the count, so that what it
            // counts is the processBlock call.
            ScopedAllocationCounter counter;
            p.processor.processBlock (view, midi);
            ASSERT_EQ (counter.count(), 0u) << "round " << round;
        }
    }
}

TEST (GlommetProcessor, EditorCallbackRunsOnTheMessageThreadAndMaySwapDuringAutomation)
{
    NimbralBassAudioProcessor processor;
    ASSERT_TRUE (prepareWithLayout (processor, 48000.0, 256, 2, 2));

    std::atomic<bool> running { true };
    std::atomic<int> callsOffTheMessageThread { 0 };
    // A plain int will do, as only the test's own thread touches it; the two atomics above are
    // shared with the audio thread.
    int callsDelivered = 0;

    // The host's audio thread: automation on every block, and the chain running.
    std::thread audio ([&]
    {
        juce::Random random (11);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto* parameter = processor.parameters.getParameter ("toneMid");
        while (running)
        {
            // A change is reported only while this flag is clear. Without the reset the first
            // report would be the last, and later editors would wait for a call that does not
            // come.
            processor.isPresetChanged = false;
            parameter->setValueNotifyingHost (random.nextFloat());
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    });

    // The message thread: editors open and close, each installing a callback that reaches
    // into an object that dies with it.
    for (int editor = 0; editor < 12; ++editor)
    {
        auto probe = std::make_unique<int> (0);
        // The callback holds a bare pointer to the probe, as an editor's callback would to its
        // editor, so it must be replaced before the probe is destroyed.
        processor.onParameterChanged = [&, counter = probe.get()]
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++callsOffTheMessageThread;
            ++*counter;
        };
        // The changes are made on the audio thread, so their reports reach this thread through the
        // message loop, which has to be pumped here.
        pumpMessagesUntil ([&probe] { return *probe > 0; });
        // Replaced first, read and destroyed afterwards: a report arriving from now on finds the
        // empty callback. The swap takes no lock and relies on calls being made on this same
        // thread, which the off-thread count checks.
        processor.onParameterChanged = [] {};
        callsDelivered += *probe;
        probe.reset();
        pumpMessages (5);
    }

    // The flag must drop before the join, or the audio loop would run on and the join would not
    // return.
    running = false;
    audio.join();

    EXPECT_EQ (callsOffTheMessageThread, 0);
    EXPECT_GT (callsDelivered, 0);
}

TEST (GlommetProcessor, StateRoundTripRestoresParametersAndRefusesJunk)
{
    NimbralBassAudioProcessor source;
    test::setParameter (source, "splitFrequency", 321.0f);
    test::setParameter (source, "hotDrive", 1.0f);
    test::setParameter (source, "tuner-pitch", 432.0f);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_EQ (juce::String (static_cast<const char*> (state.getData()), 4), "DA2!");

    NimbralBassAudioProcessor target;
    // The target starts from defaults, so values such as 321 can only have come from the blob.
    target.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (target.stateRestored);
    EXPECT_FLOAT_EQ (target.parameters.getRawParameterValue ("splitFrequency")->load(), 321.0f);
    EXPECT_FLOAT_EQ (target.parameters.getRawParameterValue ("hotDrive")->load(), 1.0f);
    EXPECT_FLOAT_EQ (target.parameters.getRawParameterValue ("tuner-pitch")->load(), 432.0f);
    // The source's own changes marked its preset modified; the state carries the marker.
    EXPECT_TRUE (source.isPresetChanged);
    EXPECT_TRUE (target.isPresetChanged);

    // Junk, a truncated blob and an empty call leave everything as it was but the selected
    // preset, which is forgotten before the blob is looked at.
    NimbralBassAudioProcessor untouched;
    untouched.selectedPresetId = 7;
    // Opens with the same four characters as a real state, so it cannot be turned away by that
    // mark alone.
    const char junk[] = "DA2!\xff\xff\xff\x7fnot xml";
    untouched.setStateInformation (junk, (int) sizeof (junk));
    // Half of a real state: its beginning is genuine and holds other values, yet none of it may be
    // applied.
    untouched.setStateInformation (state.getData(), (int) state.getSize() / 2);
    untouched.setStateInformation (nullptr, 0);
    EXPECT_FALSE (untouched.stateRestored);
    EXPECT_EQ (untouched.selectedPresetId, 0);
    // Still the default of 200, not the 321 saved in the blob that was cut short.
    EXPECT_FLOAT_EQ (untouched.parameters.getRawParameterValue ("splitFrequency")->load(), 200.0f);
}
