// The Tessaro processor in process: life cycle, listener and editor hand-over, real-time
// behaviour of the block, latency in FL Studio, waveform display, the equaliser curve's band
// designs.

#include "products/tessaro/tests/TessaroTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <thread>

using tessaro::NimbralGuitarAudioProcessor;
using tessaro::test::set;
using tessaro::test::settle;
using tessaro::test::settleUntil;

namespace
{
// Stands in for the plug-in's editor and keeps what the processor tells it. The members have no
// lock, so a test reads them only after the other thread has been joined.
struct RecordingEditor : tessaro::TessaroEditorInterface
{
    void markPresetNameModified() override
    {
        ++presetMarks;
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void markSectionModified (const juce::String& id) override
    {
        sections.add (id);
        allOnMessageThread = allOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    int presetMarks = 0;
    juce::StringArray sections;
    // Starts true and can only fall to false, so it also stays true when no mark arrives. A test
    // that checks it must also check that marks were recorded.
    bool allOnMessageThread = true;
};
}

TEST (TessaroProcessor, BeforePrepareBlocksPassUnchangedAndZeroRatePreparesNothing)
{
    NimbralGuitarAudioProcessor p;
    // A rate of zero leaves the processor unprepared: the stored rate stays 0, and the block below
    // must come back bit for bit, which is why the samples are compared with exact equality.
    p.prepareToPlay (0.0, 256);
    EXPECT_EQ (p.currentSampleRate.load(), 0);

    auto signal = nimbral::test::makeNoise (2, 256);
    // processBlock works in place, so the input has to be copied beforehand to have something to
    // compare with.
    auto copy = signal;
    juce::MidiBuffer midi;
    p.processBlock (signal, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (signal.getSample (ch, i), copy.getSample (ch, i));

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.currentSampleRate.load(), 48000);
    // The limit is half the rate less 10 Hz: 48000 / 2 - 10 = 23990. The first display frequency
    // is a thousandth of that limit, 23.99 Hz, so the display points depend on the prepared rate.
    EXPECT_FLOAT_EQ (p.frequencyLimit, 23990.0f);
    EXPECT_NEAR (p.eqDisplayFrequencies[0], 23.99, 1.0e-6);
}

TEST (TessaroProcessor, BusLayouts)
{
    NimbralGuitarAudioProcessor p;
    const auto layout = [] (int in, int out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (in));
        l.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (out));
        return l;
    };
    // The first element spells out std::pair so that the bare braces after it take the same type.
    for (auto [in, out] : { std::pair { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 } })
        EXPECT_TRUE (p.checkBusesLayoutSupported (layout (in, out))) << in << " " << out;
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (3, 2)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (2, 6)));
}

TEST (TessaroProcessor, ListenerMarksThePresetAndSchedulesTheCabinetRemix)
{
    NimbralGuitarAudioProcessor p;
    // The flag holds back only the preset mark. A change of a cabinet parameter must still request
    // a remix, or the cabinet would keep sounding with the old mix.
    p.ignoreParameterChanges = true;
    set (p, "irXValue", 0.7f);
    EXPECT_TRUE (p.cabinetRemixPending.load());
    EXPECT_FALSE (p.isPresetModified.load());

    p.ignoreParameterChanges = false;
    set (p, "eq1Gain", 3.0f);
    EXPECT_TRUE (p.isPresetModified.load());
}

TEST (TessaroProcessor, EditorMarksRunOnTheMessageThreadWhateverThreadChangedTheParameter)
{
    NimbralGuitarAudioProcessor p;
    RecordingEditor editor;
    p.setEditorInterface (&editor);

    // Automation as a VST3 host applies it: on another thread, many changes of one parameter.
    std::thread automation ([&]
    {
        // The values run from -20 to 19 and start again, so neighbouring calls differ and each one
        // is a real change.
        for (int i = 0; i < 500; ++i)
            set (p, "inputGain", (float) (i % 40) - 20.0f);
        // A single change after the flood of another parameter: its mark must not be lost among
        // the 500 before it.
        set (p, "presence", 3.0f);
    });
    // The join comes before any look at the editor, so the next check sees everything the thread
    // could have done and does not race with it.
    automation.join();
    EXPECT_EQ (editor.sections.size(), 0);   // nothing ran on the automation thread

    // Hands over on the calling thread, here the message thread, what the automation left pending.
    // The checks ask for at least one preset mark and not for 501, so repeated changes may be
    // merged into one.
    p.deliverPendingEditorNotifications();
    EXPECT_TRUE (editor.allOnMessageThread);
    EXPECT_TRUE (editor.sections.contains ("inputGain"));
    EXPECT_TRUE (editor.sections.contains ("presence"));
    EXPECT_GE (editor.presetMarks, 1);

    // From the message thread the marks run at once; with no editor nothing is called.
    editor.sections.clear();
    set (p, "formLow", 2.0f);
    EXPECT_TRUE (editor.sections.contains ("formLow"));

    p.setEditorInterface (nullptr);
    editor.sections.clear();
    set (p, "formMid", 2.0f);
    // Lets the message loop run, so that a mark posted for later would also have arrived before
    // the check.
    nimbral::test::pumpMessages (60);
    EXPECT_EQ (editor.sections.size(), 0);
}

TEST (TessaroProcessor, BlocksAllocateNothingWhileParametersAndResponsesChange)
{
    NimbralGuitarAudioProcessor p;
    // The stages are switched on before preparing and settling, so the counted blocks run through
    // them. The editor is attached only afterwards and records nothing of this set-up.
    for (auto* id : { "bruteOn", "pushOn", "fuzzOn", "flangerOn", "chorusOn", "phaserOn", "delayOn", "reverbOn",
                      "toneMatchingOn", "outputBassCompOn" })
        set (p, id, 1.0f);
    set (p, "tessaro", 40.0f);
    set (p, "preamp", 0.0f);
    ASSERT_TRUE (nimbral::test::prepareWithLayout (p, 48000.0, 256, 2, 2));
    settle (p, 256);
    RecordingEditor editor;
    p.setEditorInterface (&editor);

    // The buffers and the source signal are allocated here, outside the counted stretch. The
    // signal holds 64 blocks of 256 samples, so the last copy starts at 63 * 256 = 16128 and ends
    // exactly at its end, 16384.
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    const auto signal = nimbral::test::makePluck (2, 256 * 64, 48000.0, 110.0);

    for (int model = 0; model <= 4; ++model)
    {
        set (p, "preamp", (float) model);
        // A new cabinet mix and reverb response are handed over; the block takes them.
        set (p, "irXValue", 0.2f + 0.1f * (float) model);
        // Called directly on this thread, before the audio thread starts, so the work of building
        // the responses stays out of the count and only their takeover by the block falls into it.
        p.remixCabinetSlots();
        p.selectStockReverbImpulseResponse (model + 2);
        set (p, "reverbMode", (float) (model % 2));

        // The audio thread, with automation applied on it as VST3 hosts do, and an editor open.
        std::size_t allocations = 0;
        std::string described;
        bool finite = true;
        std::thread audio ([&]
        {
            // Created inside the thread, so the cost of starting the thread is not counted. The
            // parameter changes below are counted along with the block, since the listener they
            // call must not allocate either.
            nimbral::test::ScopedAllocationCounter counter;
            for (int b = 0; b < 64; ++b)
            {
                // These are normalised values from 0 to 1. The step of 7 modulo 10 gives 0.0, 0.7,
                // 0.4, 0.1 and so on, reaching ten different values before it repeats, so each
                // block brings a new one.
                for (auto* id : { "eq2Gain", "screamTone", "delayTime", "preamp5G2", "irYValue" })
                    p.parameters.getParameter (id)->setValueNotifyingHost ((float) ((b * 7) % 10) / 10.0f);
                // The previous block was overwritten with the output, so fresh input is copied in
                // each time.
                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, signal, ch, b * 256, 256);
                p.processBlock (block, midi);
                finite = finite && nimbral::test::allFiniteAndNormal (block);
            }
            // The count is taken before the description is built, because building that string may
            // allocate. The results go into locals and are checked after the join, which keeps the
            // test framework's own work out of the counted stretch.
            allocations = counter.count();
            if (allocations > 0)
                described = counter.describe();
        });
        audio.join();
        EXPECT_TRUE (finite) << "model " << model;
        EXPECT_EQ (allocations, 0u) << "model " << model << ": " << described;
        p.deliverPendingEditorNotifications();
        EXPECT_TRUE (editor.sections.contains ("eq2Gain"));
    }
    // The editor is declared after the processor and is destroyed first, so it is detached before
    // both go out of scope.
    p.setEditorInterface (nullptr);
}

TEST (TessaroProcessor, LongerBlocksThanPreparedAndEveryLayoutStayFinite)
{
    for (auto [in, out] : { std::pair { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 } })
    {
        NimbralGuitarAudioProcessor p;
        set (p, "monoOn", 1.0f);
        set (p, "chorusOn", 1.0f);
        ASSERT_TRUE (nimbral::test::prepareWithLayout (p, 44100.0, 64, in, out));
        // Input and output share one buffer in JUCE, so it needs as many channels as the larger
        // side: 1 in and 2 out take two.
        auto signal = nimbral::test::makeSweep (juce::jmax (in, out), 44100 / 4, 44100.0);
        // Blocks four times the prepared size run in pieces.
        nimbral::test::renderProcessor (p, signal, 256);
        EXPECT_TRUE (nimbral::test::allFiniteAndNormal (signal)) << in << " -> " << out;
        // Silence would pass the finite check, so some output is required as well.
        EXPECT_GT (nimbral::test::peak (signal), 0.0f);
    }
}

TEST (TessaroProcessor, WaveformSnapshotsComeFromShortAndLongBlocks)
{
    // The signal is 4800 samples long. At a block size of 1 each call brings a single sample, so
    // the snapshot has to be gathered over many calls; at 300 it has to come from 16 larger ones.
    for (int blockSize : { 1, 100, 200, 300 })
    {
        NimbralGuitarAudioProcessor p;
        ASSERT_TRUE (nimbral::test::prepareWithLayout (p, 48000.0, blockSize, 2, 2));
        auto signal = nimbral::test::makeSine (2, 48000 / 10, 48000.0, 220.0, 0.3f);
        nimbral::test::renderProcessor (p, signal, blockSize);
        ASSERT_TRUE (p.waveformReady.load()) << blockSize;
        float largest = 0.0f;
        for (auto v : p.waveformSnapshot)
        {
            ASSERT_TRUE (std::isfinite (v));
            largest = juce::jmax (largest, std::abs (v));
        }
        // A snapshot left at zero would be finite too; the largest value shows that the signal
        // reached it.
        EXPECT_GT (largest, 0.0f) << blockSize;
    }
}

TEST (TessaroProcessor, InFlStudioTheReportedLatencyIsTheRealOneOfTheConvolutionsThatRan)
{
    // The override is static and applies to the whole class, so it is set before the processor is
    // built and taken back after the inner scope has destroyed it. Otherwise later processors
    // would also take the host for FL Studio.
    NimbralGuitarAudioProcessor::overrideHostIsFlStudio (true);
    {
        NimbralGuitarAudioProcessor p;
        ASSERT_TRUE (nimbral::test::prepareWithLayout (p, 48000.0, 512, 2, 2));
        ASSERT_TRUE (p.hostIsFlStudio);
        // Builds the condition settleUntil waits for. The expected latency is passed as a function
        // and read again at each try, because the reverb's own latency can change while things
        // settle. Pending notifications are delivered first, so that the comparison sees the
        // current report.
        const auto reports = [&p] (std::function<int()> latency)
        {
            return [&p, latency]
            {
                p.deliverPendingEditorNotifications();
                return p.getLatencySamples() == latency();
            };
        };

        // Default state: the power amp and the cabinet run, each with the latency its engine
        // has at this block size (512, not the 32 it was asked for).
        settleUntil (p, 512, reports ([] { return 2 * 512; }));
        EXPECT_EQ (p.convolutionLatency.load(), 512);
        EXPECT_EQ (p.getLatencySamples(), 2 * 512);

        set (p, "reverbOn", 1.0f);
        set (p, "reverbMode", 1.0f);
        // The reverb's convolution adds its delay to the other two, so the expected sum is 1024
        // samples plus whatever its engine has.
        settleUntil (p, 512, reports ([&p] { return 2 * 512 + p.reverbConvolutionLatency.load(); }));
        EXPECT_EQ (p.getLatencySamples(), 2 * 512 + p.reverbConvolutionLatency.load());

        // This switch takes both the power amp and the cabinet out of the sum: the full 2 * 512
        // disappears and only the reverb's share remains.
        set (p, "irSectionOn", 0.0f);
        settleUntil (p, 512, reports ([&p] { return p.reverbConvolutionLatency.load(); }));
        EXPECT_EQ (p.getLatencySamples(), p.reverbConvolutionLatency.load());
    }
    NimbralGuitarAudioProcessor::overrideHostIsFlStudio (std::nullopt);

    NimbralGuitarAudioProcessor other;
    ASSERT_TRUE (nimbral::test::prepareWithLayout (other, 48000.0, 512, 2, 2));
    settle (other, 512, 4);
    other.deliverPendingEditorNotifications();
    EXPECT_FALSE (other.hostIsFlStudio);
    // The same set-up outside FL Studio reports no latency.
    EXPECT_EQ (other.getLatencySamples(), 0);
}

TEST (TessaroProcessor, HostDetectionByExecutableNameOrBridgePath)
{
    EXPECT_TRUE (NimbralGuitarAudioProcessor::isFlStudioHostPath ("/opt/fl/FL64.exe"));
    EXPECT_TRUE (NimbralGuitarAudioProcessor::isFlStudioHostPath ("/opt/x/ilbridge.exe"));
    EXPECT_FALSE (NimbralGuitarAudioProcessor::isFlStudioHostPath ("/usr/bin/reaper"));
    // A folder whose name begins with FL is not enough; the executable here is another one.
    EXPECT_FALSE (NimbralGuitarAudioProcessor::isFlStudioHostPath ("/opt/FLdir/reaper"));
}


TEST (TessaroProcessor, ConvolutionReverbAndCabinetPlayFromTheFirstBlock)
{
    // The responses are built while preparing, so the first blocks already play through the
    // cabinet and the stock reverb; the reverb leaves a tail after the note.
    const auto tailAfterNote = [] (bool reverb)
    {
        NimbralGuitarAudioProcessor p;
        set (p, "reverbOn", reverb ? 1.0f : 0.0f);
        set (p, "reverbMode", 1.0f);
        set (p, "reverbMix", 60.0f);
        EXPECT_TRUE (nimbral::test::prepareWithLayout (p, 48000.0, 256, 2, 2));
        auto note = nimbral::test::makePluck (2, 4800, 48000.0, 196.0);
        nimbral::test::renderProcessor (p, note, 256);
        EXPECT_GT (nimbral::test::peak (note), 0.01f);
        juce::AudioBuffer<float> after (2, 24000);
        after.clear();
        nimbral::test::renderProcessor (p, after, 256);
        // The last argument is a number of samples and not an end: 9600 + 14400 = 24000, the end
        // of the buffer.
        return after.getRMSLevel (0, 9600, 14400);   // 0.2 s to 0.5 s after the note
    };
    const float dry = tailAfterNote (false);
    const float wet = tailAfterNote (true);
    // The tail is compared with the run without reverb, so whatever the rest of the chain lets
    // ring on does not count as reverb. A factor of ten is 20 dB.
    EXPECT_GT (wet, 10.0f * dry);
}

//==============================================================================
namespace
{
// The type uses the numbering of the band's type parameter: 0 high pass, 1 low shelf, 2 peak, 3
// high shelf, 4 low pass. The gain has no effect for 0 and 4.
struct EqBand
{
    int type;
    float frequency, gainDecibels, q;
};

/** A band's magnitude at the processor's display frequencies by JUCE's own design of its
    filter type at the rate (the frequency held to half the rate less 10 Hz), evaluated at the
    integer rate. */
std::array<double, NimbralGuitarAudioProcessor::numEqDisplayFrequencies> designedMagnitudes (
    const NimbralGuitarAudioProcessor& p, const EqBand& band, double rate)
{
    using Design = juce::dsp::IIR::Coefficients<float>;
    const auto f = juce::jmin (band.frequency, (float) (rate / 2.0 - 10.0));
    // JUCE's shelf and peak designs take a linear gain and not decibels: 10 dB becomes about 3.16,
    // -6 dB about 0.5.
    const auto gain = juce::Decibels::decibelsToGain (band.gainDecibels);
    Design::Ptr design;
    switch (band.type)
    {
        case 0:  design = Design::makeHighPass (rate, f, band.q); break;
        case 1:  design = Design::makeLowShelf (rate, f, band.q, gain); break;
        case 2:  design = Design::makePeakFilter (rate, f, band.q, gain); break;
        case 3:  design = Design::makeHighShelf (rate, f, band.q, gain); break;
        default: design = Design::makeLowPass (rate, f, band.q); break;
    }
    std::array<double, NimbralGuitarAudioProcessor::numEqDisplayFrequencies> magnitudes {};
    design->getMagnitudeForFrequencyArray (p.eqDisplayFrequencies.data(), magnitudes.data(), magnitudes.size(),
                                           (double) (int) rate);
    return magnitudes;
}
}

TEST (TessaroEqualiserCurve, BandsAreDesignedFromTheirParametersBeforeAndAfterPrepare)
{
    NimbralGuitarAudioProcessor p;
    // A high cut at 20 kHz lies above the limit at 32 kHz (15990 Hz) and is designed there.
    std::array<EqBand, 4> bands { { { 0, 120.0f, 0.0f, 0.7f }, { 2, 1000.0f, 10.0f, 2.0f },
                                    { 3, 3000.0f, -6.0f, 0.8f }, { 4, 20000.0f, 0.0f, 1.0f } } };
    // Bands are numbered from 1 in the parameter names and from 0 in the array, so setBand (2)
    // writes bands[1] to the eq2 parameters. The array is captured by reference, so a band
    // replaced later is picked up.
    const auto setBand = [&p, &bands] (int number)
    {
        const auto& b = bands[(size_t) number - 1];
        const auto id = "eq" + juce::String (number);
        set (p, id + "Type", (float) b.type);
        set (p, id + "Frequency", b.frequency);
        set (p, id + "Gain", b.gainDecibels);
        set (p, id + "Q", b.q);
    };
    const auto expectCurveOfTheBands = [&p, &bands] (double rate)
    {
        SCOPED_TRACE (rate);
        // The curve is computed afresh before each comparison, and the expected values use the
        // processor's current display frequencies, so both sides follow a change of rate.
        p.computeEqBandMagnitudes();
        for (size_t b = 0; b < bands.size(); ++b)
        {
            const auto expected = designedMagnitudes (p, bands[b], rate);
            // The tolerance is relative, one millionth of the expected value. The small constant
            // keeps it from vanishing where a cut filter's magnitude comes close to zero.
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR (p.eqBandMagnitudes[b][i], expected[i], 1.0e-6 * expected[i] + 1.0e-12) << "band " << b + 1 << " point " << i;
        }
    };

    // Never prepared: at 48 kHz, and a band's change marks the curve for the editor.
    for (int number = 1; number <= 4; ++number)
        setBand (number);
    // Setting the parameters may already have raised the flag, so it is cleared to show that
    // updateEqBand raises it by itself.
    p.eqCurveChanged = false;
    p.updateEqBand (2);
    EXPECT_TRUE (p.eqCurveChanged.load());
    expectCurveOfTheBands (48000.0);

    // Changes the band's type as well, from a peak to a low shelf, so a curve that kept the old
    // design would fail.
    bands[1] = { 1, 400.0f, -8.0f, 0.5f };
    setBand (2);
    p.eqCurveChanged = false;
    p.updateEqBand (2);
    EXPECT_TRUE (p.eqCurveChanged.load());
    expectCurveOfTheBands (48000.0);

    // Prepared, the rate of the prepare, kept after the release.
    for (const double rate : { 32000.0, 96000.0 })
    {
        ASSERT_TRUE (nimbral::test::prepareWithLayout (p, rate, 256, 2, 2));
        expectCurveOfTheBands (rate);
        p.releaseResources();
        expectCurveOfTheBands (rate);
    }
}
