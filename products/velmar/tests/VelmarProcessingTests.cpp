// Velmar's stages and processor in-process: band law, drive law, the audio road and state.

#include <gtest/gtest.h>

#include "products/velmar/VelmarAudioProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"

#include <cmath>

using namespace nimbral::test;

namespace
{
// Takes the value in the parameter's own units (decibels, drive) and normalises it, since the
// host-facing setter expects 0 to 1. A failed ASSERT in a void helper returns from the helper
// alone, so with an unknown id the calling test records the failure and carries on.
void setPlain (VelmarAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Measures steady gain as output RMS over input RMS for one second of a quiet sine. The stage
// works in place, so the input level has to be taken before process overwrites it.
float gainAtFrequency (juce::dsp::ProcessorBase& stage, double rate, double frequency)
{
    auto signal = makeSine (1, (int) rate, rate, frequency, 0.1f);
    const float inRms = rms (signal);
    juce::dsp::AudioBlock<float> block (signal);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
    // Skip the first half: the bells' transients.
    juce::AudioBuffer<float> tail (signal.getArrayOfWritePointers(), 1, (int) rate / 2, (int) rate / 2);
    return rms (tail) / inRms;
}

float decibels (float gain) { return 20.0f * std::log10 (gain); }
}

TEST (VelmarEQ, BandLawWidensAndSoftensNearZero)
{
    struct Case { float setting, gain, q; };
    // The expected values fit gain = 12 (s/12)^3 and Q = 0.2 + 0.4 |s/12|^3. A setting of 6 gives
    // 12 × 0.125 = 1.5 dB and Q 0.2 + 0.05 = 0.25. The cube keeps the sign of the gain, while Q
    // depends on the magnitude alone.
    for (const auto c : { Case { 0.0f, 0.0f, 0.2f }, Case { -0.0f, 0.0f, 0.2f }, Case { 3.0f, 0.1875f, 0.20625f },
                          Case { 6.0f, 1.5f, 0.25f }, Case { -6.0f, -1.5f, 0.25f },
                          Case { 12.0f, 12.0f, 0.6f }, Case { -12.0f, -12.0f, 0.6f } })
    {
        velmar::EQ eq;
        eq.setBandGain (3, c.setting);
        EXPECT_FLOAT_EQ (eq.getBandGain (3), c.gain) << c.setting;
        EXPECT_FLOAT_EQ (eq.getBandQ (3), c.q) << c.setting;
    }
}

TEST (VelmarEQ, FlatIsTransparentAndFullBandsReachTwelveDecibels)
{
    constexpr double rate = 44100.0;
    velmar::EQ eq;
    eq.prepareBands ({ rate, 1024, 1 });

    auto signal = makeNoise (1, 4096, 0.5f);
    // A copy, because the EQ overwrites signal and the comparison needs the untouched noise.
    const auto input = signal;
    juce::dsp::AudioBlock<float> block (signal);
    eq.process (juce::dsp::ProcessContextReplacing<float> (block));
    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_NEAR (signal.getSample (0, i), input.getSample (0, i), 1.0e-5f);

    struct Case { int band; float setting; double frequency; float expectedDecibels; };
    // A bell's gain at its centre does not depend on its Q, so the reading there is the band law's
    // gain: setting 6 on band 5 must read 1.5 dB at 1 kHz, not 6.
    for (const auto c : { Case { 5, 12.0f, 1000.0, 12.0f }, Case { 5, -12.0f, 1000.0, -12.0f },
                          Case { 5, 6.0f, 1000.0, 1.5f }, Case { 9, 12.0f, 16000.0, 12.0f } })
    {
        // A new EQ for each case, so neither a band setting nor filter memory carries over from
        // the one before.
        velmar::EQ single;
        single.prepareBands ({ rate, 1024, 1 });
        single.setBandGain (c.band, c.setting);
        EXPECT_NEAR (decibels (gainAtFrequency (single, rate, c.frequency)), c.expectedDecibels, 0.1f)
            << "band " << c.band << " at " << c.setting;
    }
}

TEST (VelmarEQ, SixteenKilohertzBandIsClampedBelowHalfTheRate)
{
    velmar::EQ eq;
    // Half of 22050 Hz is 11025 Hz, below the 16 kHz band's nominal centre. A filter designed at
    // 16 kHz could be unstable here, which would show up as non-finite samples in the sweep.
    eq.prepareBands ({ 22050.0, 256, 1 });
    eq.setBandGain (9, 12.0f);
    auto signal = makeSweep (1, 22050, 22050.0, 1.0f);
    juce::dsp::AudioBlock<float> block (signal);
    eq.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_TRUE (allFiniteAndNormal (signal));
}

TEST (VelmarCascade, MatchesAChainOfFrameworkFilterBanks)
{
    constexpr double rate = 48000.0;
    const int types[] = { IIRFilterType::lowShelf, IIRFilterType::peak, IIRFilterType::highShelf, IIRFilterType::peak };
    const float frequencies[] = { 80.0f, 1000.0f, 4800.0f, 16000.0f };
    const juce::dsp::ProcessSpec spec { rate, 300, 2 };

    BiquadCascade<4> cascade;
    std::array<IIRFilterBank, 4> banks;
    cascade.prepare (2);

    for (size_t k = 0; k < 4; ++k)
    {
        // Alternates cut and boost: both shelves (k = 0 and 2) get -9 dB and both peaks (k = 1 and
        // 3) get +7 dB, so sections that were swapped or skipped would change the result.
        const float gain = k % 2 == 0 ? -9.0f : 7.0f;
        const auto c = designIIRCoefficients (types[k], rate, frequencies[k], gain, 0.7f);
        // The design returns an optional, so it must be checked before the dereference on the next
        // line.
        ASSERT_TRUE (c.has_value());
        cascade.setSection (k, *c);
        prepareIIRFilter (banks[k], spec);
        setIIRFilterCoefficients (banks[k], types[k], rate, frequencies[k], gain, 0.7f);
    }

    auto viaCascade = makeNoise (2, 4800, 0.8f);
    auto viaBanks = viaCascade;
    // 4800 samples in blocks of 300 make 16 calls. The filter memory has to survive from call to
    // call, or the two paths would part at the block edges.
    renderBlocks (viaCascade, 300, [&] (juce::AudioBuffer<float>& b) { cascade.process (juce::dsp::AudioBlock<float> (b)); });
    renderBlocks (viaBanks, 300, [&] (juce::AudioBuffer<float>& b)
    {
        for (auto& bank : banks)
            processIIRFilter (bank, juce::dsp::AudioBlock<float> (b));
    });

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < viaCascade.getNumSamples(); ++i)
            ASSERT_NEAR (viaCascade.getSample (ch, i), viaBanks.getSample (ch, i), 1.0e-6f) << ch << ", " << i;
}

TEST (VelmarPreamp, DriveSetsInputAndMakeUpGains)
{
    struct Case { float drive, preGain, makeUp; };
    // Input gain is drive + 1, so drive 2 gives 3 and drive 20 gives 21. The make-up gain falls
    // more slowly than the input gain rises: the products are about 1.17 and 4.2, not 1.
    for (const auto c : { Case { 0.0f, 1.0f, 1.0f }, Case { 2.0f, 3.0f, 0.3907f }, Case { 20.0f, 21.0f, 0.2f } })
    {
        velmar::Preamp preamp;
        preamp.configure ({ 48000.0, 256, 2 });
        preamp.setDrive (c.drive);
        // The input gain is not stored as one number; it is rebuilt here from the two fields that
        // make it up.
        EXPECT_FLOAT_EQ ((preamp.drive + 1.0f) * preamp.preGainScale, c.preGain);
        EXPECT_NEAR (preamp.makeUpGain, c.makeUp, 1.0e-4f);
    }
}

class VelmarProcessor : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each one starts from default parameters,
    // with "on" not yet set.
    VelmarAudioProcessor processor;
};

TEST_F (VelmarProcessor, FreshInstancePassesAudioUnchangedAndMetersShowTheInput)
{
    ASSERT_TRUE (prepareWithLayout (processor, 48000.0, 256, 2, 2));
    auto signal = makePluck (2, 4800, 48000.0, 196.0, 0.6f);
    const auto input = signal;
    renderProcessor (processor, signal, 256);

    // Compared without tolerance: in the default state even a gain of almost 1 would fail.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));

    // The expected value is the peak of the whole 4800-sample render, so the meters must hold the
    // maximum across blocks instead of showing the latest block.
    EXPECT_FLOAT_EQ (processor.inputPeak.load(), peak (input));
    EXPECT_FLOAT_EQ (processor.outputPeak.load(), peak (input));
    EXPECT_TRUE (processor.inputNewPeak.load());
    EXPECT_TRUE (processor.outputNewPeak.load());
}

TEST_F (VelmarProcessor, MonoInputIntoStereoOutput)
{
    ASSERT_TRUE (prepareWithLayout (processor, 48000.0, 256, 1, 2));
    auto standby = makeSine (2, 2048, 48000.0, 440.0, 0.5f);
    renderProcessor (processor, standby, 256);
    EXPECT_GT (rms (standby, 0), 0.1f);
    // Wraps the second channel's pointer as a one-channel buffer, so peak sees the right side
    // alone. In standby the single input stays on the left and the right must be exactly silent.
    EXPECT_EQ (peak (juce::AudioBuffer<float> (standby.getArrayOfWritePointers() + 1, 1, 2048)), 0.0f);

    // Switched on after preparing and without preparing again, so the change has to take effect on
    // a running processor. The right channel then becomes an exact copy of the left.
    setPlain (processor, "on", 1.0f);
    auto on = makeSine (2, 2048, 48000.0, 440.0, 0.5f);
    renderProcessor (processor, on, 256);
    EXPECT_GT (rms (on, 0), 0.05f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (on.getSample (1, i), on.getSample (0, i));
}

TEST_F (VelmarProcessor, FirstBlockFadesInAndLowestOutputLevelStillPasses)
{
    // The parameters are set before preparing, so the run starts with these values in place.
    setPlain (processor, "on", 1.0f);
    setPlain (processor, "drive", 0.0f);
    setPlain (processor, "out-level", -48.0f);
    ASSERT_TRUE (prepareWithLayout (processor, 48000.0, 512, 1, 1));

    // Forty blocks of 512 samples last about 0.43 s at 48 kHz, which leaves time for the fade and
    // the filters to settle before the last sample is read.
    juce::AudioBuffer<float> dc (1, 512 * 40);
    dc.clear();
    for (int i = 0; i < dc.getNumSamples(); ++i)
        dc.setSample (0, i, 0.5f);
    renderProcessor (processor, dc, 512);

    // Samples 0, 8 and 500 all lie in the first block of 512, so the fade must ramp within the
    // block and start from exactly zero.
    EXPECT_EQ (dc.getSample (0, 0), 0.0f);
    EXPECT_LT (std::abs (dc.getSample (0, 8)), std::abs (dc.getSample (0, 500)));

    // The shelves give back what they take, so a steady level settles at input × 10^(-48/20).
    const float settled = dc.getSample (0, dc.getNumSamples() - 1);
    // At -48 dB the factor is about 0.00398, so 0.5 settles near 0.00199. The bottom of the range
    // is thus a real level and not a mute.
    EXPECT_NEAR (settled, 0.5f * std::pow (10.0f, -48.0f / 20.0f), 2.0e-4f);
    EXPECT_GT (settled, 0.0f);
}

TEST_F (VelmarProcessor, ProcessesWithoutAllocatingEvenWhileParametersMove)
{
    setPlain (processor, "on", 1.0f);
    ASSERT_TRUE (prepareWithLayout (processor, 48000.0, 256, 2, 2));
    auto block = makeNoise (2, 256, 0.5f);
    juce::MidiBuffer midi;
    // One block runs before counting starts, so that any work done once on the first call is not
    // counted.
    processor.processBlock (block, midi);

    ScopedAllocationCounter counter;
    for (int i = 0; i < 50; ++i)
    {
        // Hits i = 5, 15, 25, 35 and 45, giving drive 1 to 9, the 1 kHz band -4 to 4 and the level
        // -0.5 to -4.5. The setters run inside the counted scope, so they must not allocate
        // either.
        if (i % 10 == 5)
        {
            setPlain (processor, "drive", (float) i / 5.0f);
            setPlain (processor, "eq-1k", (float) i / 5.0f - 5.0f);
            setPlain (processor, "out-level", -(float) i / 10.0f);
        }
        processor.processBlock (block, midi);
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST_F (VelmarProcessor, BlocksLongerThanPreparedAreProcessedWhole)
{
    setPlain (processor, "on", 1.0f);
    setPlain (processor, "drive", 20.0f);
    ASSERT_TRUE (prepareWithLayout (processor, 44100.0, 64, 2, 2));
    auto signal = makeSweep (2, 4096, 44100.0, 1.0f);
    // Prepared for 64 samples but called with up to 1000, so buffers sized in prepare are too
    // short for a call handled in one piece.
    renderProcessor (processor, signal, 1000);
    EXPECT_TRUE (allFiniteAndNormal (signal));
    EXPECT_GT (rms (signal, 1), 0.01f);
}

TEST_F (VelmarProcessor, RunsOverRatesAndBlockSizes)
{
    setPlain (processor, "on", 1.0f);
    setPlain (processor, "drive", 20.0f);
    setPlain (processor, "eq-16k", 12.0f);
    // One processor instance goes through the whole series, so state left from one rate or block
    // size must not spoil the next. The lower RMS limit rules out passing with silence.
    forEachRateAndBlock (processor,
                         [] (double rate, int channels, int samples) { return makeSweep (channels, samples, rate, 1.0f); },
                         [] (double rate, int block, const juce::AudioBuffer<float>& out)
                         {
                             EXPECT_TRUE (allFiniteAndNormal (out)) << rate << " / " << block;
                             EXPECT_GT (rms (out), 1.0e-3f) << rate << " / " << block;
                         });
}

namespace
{
// Builds the state envelope by hand: four tag bytes, a little-endian 32-bit length, the UTF-8 XML
// and a closing zero that the length leaves out. The 14 bytes of "not xml at all" become a 23-byte
// blob.
juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    const auto utf8 = xmlText.toUTF8();
    // Counts bytes, not characters, as the length field must match what is written.
    const auto length = (juce::uint32) std::strlen (utf8);
    juce::MemoryOutputStream out;
    out.write ("DA2!", 4);
    out.writeInt ((int) length);
    out.write (utf8, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}
}

TEST_F (VelmarProcessor, StateCarriesUiWidthInTheEnvelope)
{
    processor.editorWidth = 1234;
    setPlain (processor, "drive", 7.0f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The length field occupies bytes 4 to 7, so the size is checked before it is read.
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_EQ (std::memcmp (state.getData(), "DA2!", 4), 0);
    EXPECT_EQ (static_cast<const char*> (state.getData())[state.getSize() - 1], 0);
    // The 9 extra bytes are the tag (4), the length field (4) and the closing zero (1).
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4) + 9, state.getSize());

    // Loads into a second instance, so the values can only have come from the blob.
    VelmarAudioProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other.editorWidth.load(), 1234);
    EXPECT_NEAR (other.parameters.getRawParameterValue ("drive")->load(), 7.0f, 1.0e-5f);

    // Without the attribute the width falls back to 700; the parameters still come in.
    const auto withoutWidth = blobOf ("<PARAMETERS><PARAM id=\"drive\" value=\"4.5\"/></PARAMETERS>");
    // This instance still holds 1234 from the load above, so reading 700 shows that the width was
    // reset and not just left alone.
    other.setStateInformation (withoutWidth.getData(), (int) withoutWidth.getSize());
    EXPECT_EQ (other.editorWidth.load(), 700);
    EXPECT_NEAR (other.parameters.getRawParameterValue ("drive")->load(), 4.5f, 1.0e-5f);
}

TEST_F (VelmarProcessor, ForeignOrBrokenStateChangesNothing)
{
    // 900 differs from both the 700 fallback and the 300 in the blobs below, so a partial load
    // would be noticed.
    processor.editorWidth = 900;
    setPlain (processor, "drive", 5.0f);
    juce::MemoryBlock good;
    processor.getStateInformation (good);

    juce::MemoryBlock juceBlob;
    // The same XML in the framework's own envelope: the content is good and only the wrapping is
    // foreign.
    juce::AudioProcessor::copyXmlToBinary (*processor.parameters.copyState().createXml(), juceBlob);

    // The header still announces the full length while half of the bytes are there.
    const auto truncated = juce::MemoryBlock (good.getData(), good.getSize() / 2);
    juce::MemoryBlock hugeLength = good;
    // Byte 7 is the top byte of the little-endian length, so the blob now claims over two billion
    // bytes, still positive as a signed int.
    static_cast<char*> (hugeLength.getData())[7] = 0x7f;

    // The nan and inf blobs have the right root and a readable width, so the values must be
    // checked before anything is applied; otherwise uiWidth 300 would get through.
    std::vector<juce::MemoryBlock> broken {
        juceBlob, truncated, hugeLength,
        juce::MemoryBlock ("DA2!", 4),
        juce::MemoryBlock ("DA2!\0\0\0\0", 8),
        blobOf ("<OTHER uiWidth=\"300\"><PARAM id=\"drive\" value=\"1\"/></OTHER>"),
        blobOf ("<PARAMETERS uiWidth=\"300\"><PARAM id=\"drive\" value=\"nan\"/></PARAMETERS>"),
        blobOf ("<PARAMETERS uiWidth=\"300\"><PARAM id=\"eq-1k\" value=\"inf\"/></PARAMETERS>"),
        blobOf ("not xml at all"),
    };
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    broken.push_back (noise);

    // The blobs go into the same processor in turn, so a change made by one also shows in the
    // checks after it; the first index reported is the one to look at.
    for (size_t i = 0; i < broken.size(); ++i)
    {
        processor.setStateInformation (broken[i].getData(), (int) broken[i].getSize());
        EXPECT_EQ (processor.editorWidth.load(), 900) << "blob " << i;
        EXPECT_NEAR (processor.parameters.getRawParameterValue ("drive")->load(), 5.0f, 1.0e-5f) << "blob " << i;
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("eq-1k")->load(), 0.0f) << "blob " << i;
    }

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (processor.editorWidth.load(), 900);
}
