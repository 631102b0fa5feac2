/*
 * Feeds WAV data from embedded XML documents, disk files and memory blocks into
 * TessaroImpulseResponses and checks the buffers, names and return values that come out. One
 * helper encodes a buffer as an in-memory WAV, the input for the damaged-entry, user-file and
 * saved-state cases; the other reduces a response to decibels per frequency band, so that cabinets
 * can be compared by sound rather than by sample. Each case builds its own objects, so no state
 * passes between them. Within a case the order matters, because failure checks compare against
 * what the last successful load left behind.
 */
#include "products/tessaro/processor/TessaroImpulseResponses.h"

#include "framework/dsp/NimbralEmbeddedWav.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include "TessaroBinary.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
using tessaro::TessaroImpulseResponses;
using tessaro::UserImpulseResponse;

// The 16-bit format quantises the samples, so audio read back from this block matches its source
// within a tolerance, not exactly.
juce::MemoryBlock wavOf (const juce::AudioBuffer<float>& audio, double rate)
{
    juce::MemoryBlock block;
    {
        // The inner scope destroys the writer, and with it the stream it owns, before the block is
        // returned. Until then the WAV header and the block's size may not be final.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), rate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return block;
}

// Band energies in dB of a response, from its magnitude spectrum.
std::vector<float> bandLevels (const juce::AudioBuffer<float>& ir, double rate, const std::vector<std::pair<double, double>>& bands)
{
    // Order 15 gives 32768 points, so at 44100 Hz a bin is about 1.35 Hz wide and the narrow 30 to
    // 50 Hz band still holds 15 bins.
    juce::dsp::FFT fft (15);
    // The in-place transform needs twice as many floats as it has points; the magnitudes then
    // replace the samples at the front.
    std::vector<float> data (2 * 32768, 0.0f);
    // A shorter response is padded with the zeros already there, a longer one is cut at 32768
    // samples. The first channel alone is measured.
    for (int i = 0; i < juce::jmin (32768, ir.getNumSamples()); ++i)
        data[(size_t) i] = ir.getSample (0, i);
    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<float> levels;
    for (const auto& [lo, hi] : bands)
    {
        double e = 0.0;
        int n = 0;
        // Starting at 1 leaves out the constant offset, and stopping before 16384 leaves out the
        // bin at half the sample rate.
        for (int k = 1; k < 16384; ++k)
        {
            const double f = k * rate / 32768.0;
            // The upper limit is excluded, so a bin lying on the edge shared by two bands counts
            // once.
            if (f >= lo && f < hi) { e += (double) data[(size_t) k] * data[(size_t) k]; ++n; }
        }
        // Dividing by the bin count gives a mean, which makes wide and narrow bands comparable.
        // The count is held at 1 or more for a band without bins, and the small addend turns
        // silence into -200 dB instead of minus infinity.
        levels.push_back ((float) (10.0 * std::log10 (e / juce::jmax (1, n) + 1.0e-20)));
    }
    return levels;
}

TEST (TessaroImpulseResponses, DocumentsHaveTheirFormat)
{
    namespace bin = TessaroBinary;
    // The count is used twice: as the exact number of root attributes, so a surplus entry fails,
    // and as the range of numbered names to look up. Length is in samples.
    const struct { const char* data; int size; const char* root; const char* prefix; int count; int length; } docs[] = {
        { bin::tessaro_pack1_xml, bin::tessaro_pack1_xmlSize, "pack_vals", "pack1_", 4, 6615 },
        { bin::tessaro_pack2_xml, bin::tessaro_pack2_xmlSize, "pack_vals", "pack2_", 4, 6615 },
        { bin::tessaro_pack3_xml, bin::tessaro_pack3_xmlSize, "pack_vals", "pack3_", 4, 6615 },
        { bin::tessaro_pregain_xml, bin::tessaro_pregain_xmlSize, "corn_mod_vals", "mod_", 17, 2756 },
        { bin::tessaro_postgain_xml, bin::tessaro_postgain_xmlSize, "kraken_mod_vals", "mod_", 17, 2756 },
    };
    for (const auto& d : docs)
    {
        const auto text = juce::String::fromUTF8 (d.data, d.size);
        // Windows and Unix line ends both pass, but the blank line between the declaration and the
        // root element is required in either form.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<")
                     || text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<")) << d.prefix;
        auto root = juce::XmlDocument::parse (text);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), d.root);
        EXPECT_EQ (root->getNumAttributes(), d.count);
        for (int i = 0; i < d.count; ++i)
        {
            const auto name = d.prefix + juce::String (i);
            const auto encoded = root->getStringAttribute (name);
            juce::MemoryBlock wav;
            ASSERT_TRUE (wav.fromBase64Encoding (encoded)) << name;
            // Encoding the decoded bytes again must give the same text, which also catches padding
            // or a size prefix that decoding alone would tolerate.
            EXPECT_EQ (encoded, wav.toBase64Encoding());   // JUCE's own base-64 form
            juce::WavAudioFormat format;
            // The stream reads the block in place without copying it, so the block has to outlive
            // the reader; being declared first, it is destroyed last.
            std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
            ASSERT_NE (reader, nullptr) << name;
            EXPECT_EQ (reader->numChannels, 1u);
            EXPECT_EQ (reader->bitsPerSample, 16u);
            EXPECT_EQ (reader->sampleRate, 44100.0);
            // The first entry of the first pack is 15 samples shorter than its neighbours, which
            // is why the loading case below has a length of its own for that slot.
            EXPECT_EQ (reader->lengthInSamples, juce::String (name) == "pack1_0" ? 6600 : d.length) << name;
        }
    }
}

TEST (TessaroImpulseResponses, EmbeddedSetsLoadAtTheRunningRate)
{
    // Lengths scale with the rate and drop the fraction: 6600 * 48000 / 44100 = 7183.67 gives
    // 7183, and 2756 gives 2999 from 2999.73. The tone-match targets keep 1024 samples at each of
    // the three rates.
    const struct { double rate; int pack, firstPack, gain, target; } cases[] = {
        { 44100.0, 6615, 6600, 2756, 1024 },
        { 48000.0, 7200, 7183, 2999, 1024 },
        { 96000.0, 14400, 14367, 5999, 1024 },
    };
    for (const auto& c : cases)
    {
        TessaroImpulseResponses sets;
        sets.loadImpulseResponsePacks (c.rate);
        sets.loadPreampGainPreResponses (c.rate);
        sets.loadPreampGainPostResponses (c.rate);
        int shaped = 0;
        // The callback only counts here and leaves the buffer as it is, so the target contents
        // checked below are the loader's own.
        sets.loadToneMatchTargets ([&] (juce::AudioBuffer<float>&) { ++shaped; });

        for (int bank = 0; bank < 3; ++bank)
            for (int slot = 0; slot < 4; ++slot)
            {
                const auto& b = sets.stockCabinetImpulseResponses[(size_t) bank][(size_t) slot];
                EXPECT_EQ (b.getNumChannels(), 1);
                EXPECT_EQ (b.getNumSamples(), bank == 0 && slot == 0 ? c.firstPack : c.pack) << c.rate;
            }
        for (int k = 0; k < 17; ++k)
        {
            EXPECT_EQ (sets.preGainResponses[(size_t) k].getNumSamples(), c.gain) << c.rate;
            EXPECT_EQ (sets.postGainResponses[(size_t) k].getNumSamples(), c.gain) << c.rate;
        }
        EXPECT_EQ (shaped, 3);
        for (int t = 0; t < 3; ++t)
        {
            const auto& target = sets.toneMatchTargets[(size_t) t];
            EXPECT_EQ (target.getNumSamples(), c.target);
            // The recording ends at sample 575 whatever the running rate, in contrast to the
            // packs, whose lengths follow it.
            EXPECT_GT (target.getMagnitude (0, 0, 575), 0.1f);
            EXPECT_EQ (target.getMagnitude (0, 575, 1024 - 575), 0.0f);   // recording, then silence
            // The work copy starts with the target's samples and is longer than the target: index
            // 2000 lies past the target's 1024 samples and must be readable and zero.
            EXPECT_EQ (sets.toneMatchTargetWork[(size_t) t][10], target.getSample (0, 10));
            EXPECT_EQ (sets.toneMatchTargetWork[(size_t) t][2000], 0.0f);
        }
    }
}

// Cabinets: closed low end, strong roll-off above 6 kHz, a mid body; and twelve different
// voices (no two within 1.5 dB of each other over the bands).
TEST (TessaroImpulseResponses, CabinetsArePlausibleAndDistinct)
{
    constexpr double rate = 44100.0;
    TessaroImpulseResponses sets;
    sets.loadImpulseResponsePacks (rate);
    const std::vector<std::pair<double, double>> bands {
        { 30, 50 }, { 80, 160 }, { 160, 320 }, { 320, 640 }, { 640, 1280 }, { 1280, 2560 }, { 2560, 5120 },
        { 5120, 8000 }, { 10000, 16000 } };

    std::vector<std::vector<float>> voices;
    for (const auto& bank : sets.stockCabinetImpulseResponses)
        for (const auto& ir : bank)
        {
            const auto l = bandLevels (ir, rate, bands);
            // The body is the loudest of bands 1 to 6, 80 to 5120 Hz. The end iterator is
            // exclusive, so the 5120 to 8000 Hz band does not count towards it.
            const float body = *std::max_element (l.begin() + 1, l.begin() + 7);
            EXPECT_LT (l[0], body - 6.0f);    // no sub-bass
            EXPECT_LT (l[8], body - 20.0f);   // speakers roll off the fizz
            voices.push_back (l);
        }
    for (size_t a = 0; a < voices.size(); ++a)
        for (size_t b = a + 1; b < voices.size(); ++b)
        {
            // Root mean square difference over the seven bands between the lowest and the highest.
            // Plain loudness counts as well: two equal shapes 2 dB apart give sqrt(28 / 7) = 2 and
            // pass the limit of 1.5.
            double d = 0.0;
            for (size_t k = 1; k < bands.size() - 1; ++k)
                d += std::pow (voices[a][k] - voices[b][k], 2.0);
            EXPECT_GT (std::sqrt (d / (double) (bands.size() - 2)), 1.5) << a << " vs " << b;
        }
}

TEST (TessaroImpulseResponses, DamagedEntriesLeaveOnlyTheirBuffer)
{
    juce::AudioBuffer<float> good (1, 300);
    good.clear();
    good.setSample (0, 0, 0.5f);
    juce::XmlElement root ("pack_vals");
    root.setAttribute ("pack1_0", wavOf (good, 44100.0).toBase64Encoding());
    root.setAttribute ("pack1_1", "12.notbase64");
    juce::MemoryBlock notWav (100);
    notWav.fillWith (7);
    root.setAttribute ("pack1_2", notWav.toBase64Encoding());

    // The odd length of 17 marks a slot as untouched. The fourth slot has no attribute at all, so
    // it covers a missing entry next to the two damaged ones.
    std::array<juce::AudioBuffer<float>, 4> slots;
    for (auto& s : slots)
    {
        s.setSize (1, 17);
        s.clear();
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (tessaro::readDocumentEntry (root, "pack1_" + juce::String (i), slots[(size_t) i], 48000.0), i == 0);
    // 300 samples at 44100 Hz become 326.5 at 48000 Hz, cut to 326.
    EXPECT_EQ (slots[0].getNumSamples(), (int) (300 / (44100.0 / 48000.0)));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (slots[(size_t) i].getNumSamples(), 17);
}

TEST (TessaroImpulseResponses, PreampGainChoosesItsResponse)
{
    // From 2 upwards the index rises by one for each half step of gain and is cut, not rounded:
    // 7.3 gives (7.3 - 2) * 2 = 10.6, so 10. Gains below 2 share index 0, and 10.5 lies beyond the
    // last of the 17 responses and gives -1, which must not be used as an index.
    const struct { float gain; int index; } cases[] = {
        { 0.0f, 0 }, { 2.0f, 0 }, { 2.4f, 0 }, { 2.5f, 1 }, { 4.0f, 4 }, { 7.3f, 10 }, { 10.0f, 16 }, { 10.5f, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (TessaroImpulseResponses::preampGainResponseIndex (c.gain), c.index) << c.gain;
}

TEST (TessaroImpulseResponses, PathsSplitIntoNameAndFolder)
{
    // Only the last extension is removed, so "My Cab.old" keeps its dot. Both kinds of slash
    // separate, a file in the root keeps the slash as its folder, and a path without a separator
    // comes back whole, extension included, in both outputs.
    const struct { const char* path; const char* name; const char* folder; } cases[] = {
        { "C:\\IRs\\My Cab.old.wav", "My Cab.old", "C:\\IRs" },
        { "/home/me/irs/V30 57.wav", "V30 57", "/home/me/irs" },
        { "/home/me/irs/noextension", "noextension", "/home/me/irs" },
        { "\\cab.wav", "cab", "\\" },
        { "loose.wav", "loose.wav", "loose.wav" },
    };
    for (const auto& c : cases)
    {
        juce::String name, folder;
        TessaroImpulseResponses::splitPath (c.path, name, folder);
        EXPECT_EQ (name, juce::String (c.name)) << c.path;
        EXPECT_EQ (folder, juce::String (c.folder)) << c.path;
    }
}

// A user's file is converted to the running rate, and after a rate change it is read again
// from its own samples, not from the copy made for the old rate.
TEST (TessaroImpulseResponses, UserFilesLoadAndFollowTheRate)
{
    auto stereo = nimbral::test::makeNoise (2, 4410, 0.5f, 3);
    const auto dir = nimbral::test::testHome().getChildFile ("irs");
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("My Cab.old.wav");
    // The two temporary blocks have the same size because their input is the same, and they live
    // until the full expression ends, so the pointer is valid during the write.
    ASSERT_TRUE (file.replaceWithData (wavOf (stereo, 44100.0).getData(), wavOf (stereo, 44100.0).getSize()));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    TessaroImpulseResponses sets;
    auto& slot = sets.userCabinetImpulseResponses[1];
    ASSERT_TRUE (sets.loadExternalImpulseResponseFile (file.getFullPathName(), slot, 48000.0, formats));
    EXPECT_EQ (slot.name, "My Cab.old");
    EXPECT_EQ (slot.folder, dir.getFullPathName());
    EXPECT_EQ (sets.lastUsedFolder, dir.getFullPathName());
    EXPECT_EQ (slot.buffer.getNumChannels(), 2);
    EXPECT_EQ (slot.buffer.getNumSamples(), 4800);

    sets.followRate (96000.0);
    EXPECT_EQ (slot.buffer.getNumSamples(), 9600);
    juce::AudioBuffer<float> direct;
    // The third argument is the source rate over the target rate, about 0.459 here. Exact equality
    // below shows that the slot was resampled straight from its original and not from the 48000 Hz
    // copy, and the second channel is compared so that it cannot be forgotten.
    resampleBuffer (slot.original, direct, 44100.0 / 96000.0);
    for (int i = 0; i < 9600; i += 97)
        ASSERT_EQ (slot.buffer.getSample (1, i), direct.getSample (1, i));

    // Back at the file's own rate the samples return to the source values. The tolerance covers
    // 16-bit steps of about 0.00003.
    sets.followRate (44100.0);
    EXPECT_EQ (slot.buffer.getNumSamples(), 4410);
    EXPECT_NEAR (slot.buffer.getSample (1, 100), stereo.getSample (1, 100), 1.0e-4f);

    // An unreadable file changes nothing.
    const auto junk = dir.getChildFile ("junk.wav");
    junk.replaceWithText ("not audio");
    EXPECT_FALSE (sets.loadExternalImpulseResponseFile (junk.getFullPathName(), slot, 44100.0, formats));
    EXPECT_FALSE (sets.loadExternalImpulseResponseFile (dir.getChildFile ("missing.wav").getFullPathName(), slot, 44100.0, formats));
    // Name and length still belong to the last good load, so a failed load must not write to the
    // slot before it knows that the file is readable.
    EXPECT_EQ (slot.name, "My Cab.old");
    EXPECT_EQ (slot.buffer.getNumSamples(), 4410);
}

TEST (TessaroImpulseResponses, StateWavRestoresAtTheRunningRate)
{
    auto stereo = nimbral::test::makeNoise (2, 441, 0.5f, 4);
    UserImpulseResponse user;

    // The block is passed by reference and emptied by the call, so it is encoded anew before each
    // further load.
    auto wav = wavOf (stereo, 44100.0);
    ASSERT_TRUE (TessaroImpulseResponses::readWavIntoBuffer (user, wav, 44100.0));
    EXPECT_EQ (wav.getSize(), 0u);   // consumed
    EXPECT_EQ (user.buffer.getNumChannels(), 2);
    EXPECT_EQ (user.buffer.getMagnitude (1, 0, 441), 0.0f);   // same rate: first channel only
    EXPECT_GT (user.buffer.getMagnitude (0, 0, 441), 0.1f);

    wav = wavOf (stereo, 44100.0);
    ASSERT_TRUE (TessaroImpulseResponses::readWavIntoBuffer (user, wav, 48000.0));
    // 441 * 48000 / 44100 = 480 samples.
    EXPECT_EQ (user.buffer.getNumSamples(), (int) (441 * 48000.0 / 44100.0));
    EXPECT_GT (user.buffer.getMagnitude (1, 0, user.buffer.getNumSamples()), 0.1f);

    // Not prepared yet: the file's own rate is kept, nothing divides by zero.
    wav = wavOf (stereo, 44100.0);
    ASSERT_TRUE (TessaroImpulseResponses::readWavIntoBuffer (user, wav, 0.0));
    EXPECT_EQ (user.buffer.getNumSamples(), 441);

    juce::MemoryBlock notWav (64);
    notWav.fillWith (1);
    EXPECT_FALSE (TessaroImpulseResponses::readWavIntoBuffer (user, notWav, 48000.0));
    // The 441 samples are those of the load at rate 0, left alone by the rejected block.
    EXPECT_EQ (user.buffer.getNumSamples(), 441);
}
}
