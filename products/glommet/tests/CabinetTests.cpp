#include "products/glommet/tests/GlommetFixture.h"

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestHome.h"

#include <sys/stat.h>

#include <thread>

using namespace glommet;
using namespace nimbral::test;

namespace
{
/** Renders a quiet note through a prepared processor (treble only, below every limiter). */
juce::AudioBuffer<float> renderTreble (NimbralBassAudioProcessor& p, double rate = 48000.0, int block = 256)
{
    auto signal = makePluck (2, (int) (rate * 0.2), rate, 110.0, 0.01f);
    test::render (p, signal, block);
    return signal;
}

/** A reference and a tested processor, each prepared on its own response number and fed
    the same noise block by block; the tested one's blocks must not allocate. */
struct CabinetPair
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 256;

    CabinetPair (float referenceResponse, float testedResponse)
    {
        test::setParameter (reference, "iRValue", referenceResponse);
        test::setParameter (tested, "iRValue", testedResponse);
        for (auto* p : { &reference, &tested })
            EXPECT_TRUE (prepareWithLayout (*p, rate, block, 2, 2));
    }

    void renderBoth()
    {
        a.makeCopyOf (input, true);
        b.makeCopyOf (input, true);
        reference.processBlock (a, midi);
        const ScopedAllocationCounter counter;
        tested.processBlock (b, midi);
        EXPECT_EQ (counter.count(), 0u);
    }

    float difference() const { return test::maxDifference (a, 0, b, 0); }

    /** Plays, running the message thread between blocks, until both sound the same (the
        convolution swaps a new response in on its own thread) or the deadline passes; the
        last difference. */
    float renderUntilTheyMatch()
    {
        float last = 1.0f;
        pumpMessagesUntil ([&]
        {
            renderBoth();
            last = difference();
            return last <= 1.0e-6f;
        });
        return last;
    }

    NimbralBassAudioProcessor reference, tested;
    const juce::AudioBuffer<float> input = makeNoise (2, block, 0.01f, 9);
    juce::AudioBuffer<float> a { 2, block }, b { 2, block };
    juce::MidiBuffer midi;
};

juce::File emptyFile (const juce::String& name)
{
    auto f = testHome().getChildFile (name);
    f.deleteFile();
    f.create();
    return f;
}
}

TEST (GlommetCabinet, EveryEmbeddedResponseDecodesWithItsLength)
{
    const std::pair<CabinetSource, int> responses[] {
        { CabinetSource::stock610, 5313 }, { CabinetSource::stock412, 16384 }, { CabinetSource::stock810, 5050 },
        { CabinetSource::godzilla, 17294 }, { CabinetSource::lambskin, 17294 }, { CabinetSource::piriPiri, 17294 },
        { CabinetSource::dangle, 72302 },   { CabinetSource::grind, 72302 },
    };

    juce::WavAudioFormat wav;
    for (auto [source, length] : responses)
    {
        const auto embedded = embeddedResponseFor (source);
        juce::AudioBuffer<float> samples;
        double rate = 0.0;
        ASSERT_TRUE (readWavImage (embedded.data, embedded.size, samples, rate, 0.0, wav)) << (int) source;
        EXPECT_EQ (samples.getNumChannels(), 1);
        EXPECT_EQ (samples.getNumSamples(), length) << (int) source;
        EXPECT_EQ (rate, 44100.0);
        EXPECT_GT (samples.getMagnitude (0, 0, length), 0.1f);
    }

    EXPECT_EQ (embeddedResponseFor (CabinetSource::user).data, nullptr);
}

TEST (GlommetCabinet, TheChoiceFollowsResponseNumberPresetPickedNameAndUserData)
{
    const auto userFile = test::writeWavFile ("user_ir.wav", test::testResponse (1, 2000), 44100.0);
    const auto zeroBytes = emptyFile ("empty_ir.wav");
    const auto missing = testHome().getChildFile ("missing.wav");

    struct Case
    {
        const char* what;
        int chosen, preset;
        bool usingCustom;
        juce::File file;
        const char* picked;
        bool buffer;
        CabinetSource expected;   // none: what was there (stock 810) stays
    };
    const Case cases[] {
        { "stock 1",                    1, 0,  false, {},        "",          false, CabinetSource::stock610 },
        { "stock 2 over a user file",   2, 5,  true,  userFile,  "Grind",     true,  CabinetSource::stock412 },
        { "preset's own response",      4, 5,  false, {},        "",          false, CabinetSource::piriPiri },
        { "preset 11",                  4, 11, false, userFile,  "",          false, CabinetSource::dangle },
        { "user file wins when chosen", 4, 5,  true,  userFile,  "",          false, CabinetSource::user },
        { "empty file loads nothing",   4, 2,  true,  zeroBytes, "",          false, CabinetSource::none },
        { "file not chosen",            4, 3,  false, userFile,  "",          false, CabinetSource::lambskin },
        { "missing file: preset's",     4, 12, true,  missing,   "",          false, CabinetSource::grind },
        { "picked name, any ID",        4, 17, false, userFile,  "Grind",     false, CabinetSource::grind },
        { "picked name, exact only",    4, 17, false, {},        "grind",     false, CabinetSource::none },
        { "picked Piri Piri",           4, 0,  false, {},        "Piri Piri", false, CabinetSource::piriPiri },
        { "user file",                  4, 0,  false, userFile,  "",          false, CabinetSource::user },
        { "empty file: the buffer",     4, 14, false, zeroBytes, "",          true,  CabinetSource::user },
        { "missing file: nothing",      4, 0,  false, missing,   "",          true,  CabinetSource::user },
        { "nothing at all",             4, 0,  false, missing,   "",          false, CabinetSource::none },
        { "no response number",         0, 5,  false, {},        "",          false, CabinetSource::none },
        { "out of range",               5, 5,  false, {},        "",          false, CabinetSource::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        NimbralBassAudioProcessor p;
        p.chosenIR = 3;
        p.loadSelectedImpulseResponse();
        ASSERT_EQ (p.getCabinetSource(), CabinetSource::stock810);

        p.chosenIR = c.chosen;
        p.selectedPresetId = c.preset;
        p.isUsingCustomIR = c.usingCustom;
        p.customIRFile = c.file;
        p.pickedIRName = c.picked;
        if (c.buffer)
            p.userImpulseResponseBuffer = test::testResponse (1, 500, 3);
        p.loadSelectedImpulseResponse();

        const auto expected = c.expected == CabinetSource::none ? CabinetSource::stock810 : c.expected;
        // "missing file: nothing" hands the buffer over first (a response held in memory is
        // always handed over before the choice); the choice then loads nothing.
        EXPECT_EQ (p.getCabinetSource(), expected);
    }
}

TEST (GlommetCabinet, AStoredLocationNamesOnlyAFileOnThisMachine)
{
    const auto userFile = test::writeWavFile ("stored_ir.wav", test::testResponse (1, 1500), 48000.0);

    NimbralBassAudioProcessor p;
    p.chosenIR = 4;
    p.customIRURL = juce::URL (userFile);
    p.loadSelectedImpulseResponse();
    EXPECT_EQ (p.customIRFile, userFile);
    EXPECT_EQ (p.getCabinetSource(), CabinetSource::user);
    EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 1500);
    EXPECT_EQ (p.userImpulseResponseRate, 48000.0);   // not prepared: the file's own rate

    // Anything but a file URL names no file; nothing is read.
    NimbralBassAudioProcessor q;
    q.chosenIR = 4;
    q.customIRURL = juce::URL ("http://example.invalid/ir.wav");
    q.loadSelectedImpulseResponse();
    EXPECT_EQ (q.customIRFile, juce::File());
    EXPECT_EQ (q.getCabinetSource(), CabinetSource::none);
}

TEST (GlommetCabinet, UserFilesAreResampledToTheRunningRateAndOnlyReadAsRegularWavFiles)
{
    const auto file48k = test::writeWavFile ("ir48k.wav", test::testResponse (2, 3000), 48000.0);

    test::PreparedProcessor p (96000.0, 256);
    p.processor.customIRFile = file48k;
    p.processor.loadUserImpulseResponseFile();
    EXPECT_EQ (p.processor.userImpulseResponseBuffer.getNumChannels(), 2);
    EXPECT_EQ (p.processor.userImpulseResponseBuffer.getNumSamples(), 6000);
    EXPECT_EQ (p.processor.userImpulseResponseRate, 96000.0);
    EXPECT_EQ (p.processor.getCabinetSource(), CabinetSource::user);

    // Files that cannot be read change nothing: the previous response stays.
    const auto before = p.processor.userImpulseResponseBuffer;
    auto aiff = testHome().getChildFile ("ir.aiff");
    {
        juce::AiffAudioFormat format;
        juce::MemoryBlock bytes;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 1, 16, {}, 0));
        auto r = test::testResponse (1, 1000);
        writer->writeFromAudioSampleBuffer (r, 0, 1000);
        writer.reset();
        aiff.replaceWithData (bytes.getData(), bytes.getSize());
    }
    auto text = testHome().getChildFile ("notes.wav");
    text.replaceWithText ("RIFF but not really a wave file");
    auto pipe = testHome().getChildFile ("pipe.wav");
    pipe.deleteFile();   // left by an earlier repetition of this test in the same run
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& unreadable : { aiff, text, pipe, testHome(), testHome().getChildFile ("gone.wav"), juce::File() })
    {
        SCOPED_TRACE (unreadable.getFullPathName());
        p.processor.customIRFile = unreadable;
        p.processor.loadUserImpulseResponseFile();   // a pipe is never opened, so this returns
        EXPECT_EQ (p.processor.userImpulseResponseBuffer.getNumSamples(), before.getNumSamples());
        EXPECT_EQ (test::maxDifference (p.processor.userImpulseResponseBuffer, 1, before, 1), 0.0f);
    }

    // The editor's check agrees: its format manager knows WAV only.
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (p.processor.formatManager.createReaderFor (aiff)), nullptr);
    EXPECT_NE (std::unique_ptr<juce::AudioFormatReader> (p.processor.formatManager.createReaderFor (file48k)), nullptr);
}

TEST (GlommetCabinet, ResponseFourWithNothingToPlayPassesTheTrebleAtUnity)
{
    // With nothing to play the cabinet stage is bypassed at -9 dB before the +9 dB that
    // follows: unity. A one-sample response convolves at JUCE's normalised level (0.125)
    // instead, with the stage's correction for the rate, and then gets the +9 dB; with the
    // bass band off and a signal below every limiter the two outputs differ by exactly that
    // factor.
    NimbralBassAudioProcessor bypassed, unitResponse;
    for (auto* p : { &bypassed, &unitResponse })
    {
        test::setParameter (*p, "iRValue", 4.0f);
        p->bassBandEnabled = false;
    }

    unitResponse.userImpulseResponseBuffer.setSize (1, 1);
    unitResponse.userImpulseResponseBuffer.setSample (0, 0, 1.0f);
    unitResponse.userImpulseResponseRate = 48000.0;

    for (auto* p : { &bypassed, &unitResponse })
        prepareWithLayout (*p, 48000.0, 256, 2, 2);

    EXPECT_EQ (bypassed.getCabinetSource(), CabinetSource::none);
    EXPECT_EQ (unitResponse.getCabinetSource(), CabinetSource::user);

    const auto a = renderTreble (bypassed), b = renderTreble (unitResponse);
    ASSERT_GT (rms (a), 1.0e-4f);
    ASSERT_LT (peak (a), 0.5f);
    const float convolvedGain = 0.125f * std::pow (10.0f, 0.45f)
                                * juce::Decibels::decibelsToGain (ConvolutionStage::rateCompensationFor (48000.0));
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (ch, i) * convolvedGain - b.getSample (ch, i)));
    EXPECT_LT (worst, 1.0e-6f);
}

TEST (GlommetCabinet, EachStockResponseSoundsItsOwnFromTheFirstBlock)
{
    std::vector<juce::AudioBuffer<float>> outputs;
    for (float ir : { 1.0f, 2.0f, 3.0f })
    {
        NimbralBassAudioProcessor p;
        test::setParameter (p, "iRValue", ir);
        prepareWithLayout (p, 44100.0, 512, 2, 2);
        EXPECT_EQ (p.getCabinetSource(), stockResponse ((int) ir));
        outputs.push_back (renderTreble (p, 44100.0, 512));

        // The response is there at once: the first block already differs from a bypass.
        EXPECT_GT (outputs.back().getMagnitude (0, 0, 512), 0.0f);
    }

    for (size_t a = 0; a < outputs.size(); ++a)
        for (size_t b = a + 1; b < outputs.size(); ++b)
            EXPECT_GT (test::maxDifference (outputs[a], 0, outputs[b], 0), 1.0e-5f) << a << " / " << b;
}

TEST (GlommetCabinet, ANewResponseReachesTheAudioThreadWithoutAllocatingEvenAfterAFullQueue)
{
    // Two processors get the same input; one stays on stock response 1, the other starts on
    // 2 and is switched to 3, 2 and 1 while no audio runs: the convolution's queue holds
    // two, so the last waits for a retry on the message thread. Once everything has been
    // handed over and swapped in, both play the same.
    CabinetPair pair (1.0f, 2.0f);
    auto& switched = pair.tested;

    for (int i = 0; i < 20; ++i)
        pair.renderBoth();
    EXPECT_GT (pair.difference(), 1.0e-6f);

    for (int ir : { 3, 2, 1 })
    {
        switched.chosenIR = ir;
        switched.loadSelectedImpulseResponse();
    }
    EXPECT_EQ (switched.getCabinetSource(), CabinetSource::stock610);

    EXPECT_LE (pair.renderUntilTheyMatch(), 1.0e-6f);
}

TEST (GlommetCabinet, NothingIsHandedOverBeforeARealRate)
{
    // A user response restored before the first prepare keeps its own rate and length (at
    // rate 0 a resampling would leave nothing); the first prepare plays it.
    const auto response = test::testResponse (1, 800);
    NimbralBassAudioProcessor p;
    test::setParameter (p, "iRValue", 4.0f);
    ASSERT_TRUE (p.restoreUserImpulseResponse (test::wavBytes (response, 44100.0).toBase64Encoding()));
    EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 800);
    EXPECT_EQ (p.userImpulseResponseRate, 44100.0);

    // A host that prepares at rate 0 gets silence, not a cabinet resampled by infinity.
    prepareWithLayout (p, 0.0, 256, 2, 2);
    auto silent = makeNoise (2, 1024, 0.5f);
    test::render (p, silent, 256);
    EXPECT_EQ (peak (silent), 0.0f);
    p.loadSelectedImpulseResponse();

    prepareWithLayout (p, 48000.0, 256, 2, 2);
    EXPECT_EQ (p.getCabinetSource(), CabinetSource::user);
    auto heard = renderTreble (p);
    EXPECT_TRUE (allFiniteAndNormal (heard));
    EXPECT_GT (rms (heard), 1.0e-4f);
}

TEST (GlommetCabinet, AResponseNumberChangedFromAnySourceReloadsTheCabinetWithNoEditor)
{
    // No editor is open. Whoever moves "iRValue" (the host's audio thread, a state restore,
    // a control on the message thread), once the message thread has run the cabinet plays
    // the new response, as a processor prepared with that choice does.
    juce::MemoryBlock stateChoosingThree;
    {
        NimbralBassAudioProcessor source;
        test::setParameter (source, "iRValue", 3.0f);
        source.getStateInformation (stateChoosingThree);
    }

    enum class Change { hostAudioThread, stateRestore, messageThread };
    for (auto change : { Change::hostAudioThread, Change::stateRestore, Change::messageThread })
    {
        SCOPED_TRACE ((int) change);
        CabinetPair pair (3.0f, 1.0f);
        auto& changed = pair.tested;
        ASSERT_EQ (changed.getCabinetSource(), CabinetSource::stock610);

        for (int i = 0; i < 20; ++i)
            pair.renderBoth();
        EXPECT_GT (pair.difference(), 1.0e-6f);

        if (change == Change::hostAudioThread)
        {
            // Automation moves the choice between blocks; nothing there allocates or loads.
            size_t allocations = 0;
            std::thread audio ([&]
            {
                auto* parameter = changed.parameters.getParameter ("iRValue");
                for (float ir : { 2.0f, 4.0f, 2.0f, 3.0f })
                {
                    const ScopedAllocationCounter counter;
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (ir));
                    for (int ch = 0; ch < 2; ++ch)
                        pair.b.copyFrom (ch, 0, pair.input, ch, 0, CabinetPair::block);
                    changed.processBlock (pair.b, pair.midi);
                    allocations += counter.count();
                }
            });
            audio.join();
            EXPECT_EQ (allocations, 0u);
            EXPECT_EQ (changed.chosenIR.load(), 1);
            EXPECT_EQ (changed.getCabinetSource(), CabinetSource::stock610);
        }
        else if (change == Change::stateRestore)
        {
            changed.setStateInformation (stateChoosingThree.getData(), (int) stateChoosingThree.getSize());
        }
        else
        {
            test::setParameter (changed, "iRValue", 3.0f);
        }

        pumpMessagesUntil ([&] { return changed.chosenIR.load() == 3 && changed.getCabinetSource() == CabinetSource::stock810; });
        EXPECT_EQ (changed.chosenIR.load(), 3);
        EXPECT_EQ (changed.getCabinetSource(), CabinetSource::stock810);
        EXPECT_LE (pair.renderUntilTheyMatch(), 1.0e-6f);
    }
}

TEST (GlommetCabinet, TheResponseNumberWaitsForTheFirstPrepareAndAButtonsOwnLoadStands)
{
    // Before the first prepare a change only records the parameter: the prepare chooses.
    NimbralBassAudioProcessor p;
    test::setParameter (p, "iRValue", 2.0f);
    pumpMessages (40);
    EXPECT_EQ (p.chosenIR.load(), 0);
    EXPECT_EQ (p.getCabinetSource(), CabinetSource::none);

    ASSERT_TRUE (prepareWithLayout (p, 48000.0, 256, 2, 2));
    EXPECT_EQ (p.getCabinetSource(), CabinetSource::stock412);

    // A button chooses response 4 with a picked response and loads it, then moves the
    // parameter: the notice finds the cabinet already chosen for 4 and leaves it.
    p.chosenIR = 4;
    p.pickedIRName = "Grind";
    p.loadSelectedImpulseResponse();
    p.pickedIRName = "Lambskin";   // a later load would pick this one
    test::setParameter (p, "iRValue", 4.0f);
    pumpMessages (40);
    EXPECT_EQ (p.getCabinetSource(), CabinetSource::grind);
}
