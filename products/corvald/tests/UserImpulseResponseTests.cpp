// The cabinet's user impulse responses: reading the start of a file at 44100 Hz, naming it
// from the path, refusing files that cannot be read without changing anything, the state
// round trip; and the export of the mixed response, coloured at its own rate and written
// with that rate in its header.

#include "products/corvald/tests/CorvaldRig.h"

#include "framework/dsp/NimbralEmbeddedWav.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace ids = pelmark::ids;
using pelmark::PelmarkAudioProcessor;

/** A decaying test response, different in every channel. */
juce::AudioBuffer<float> decayingResponse (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    // Each channel starts at 0.8 and falls by a factor of e every 300 samples. The cosine turns by
    // 0.05 radians a sample in the first channel and 0.1 in the second, so mixed-up channels are
    // noticed.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, 0.8f * std::exp (-(float) i / 300.0f) * std::cos (0.05f * (float) (i * (ch + 1))));
    return b;
}

/** A 32-bit float WAV, so that what is read back is exactly what was written. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // A JUCE file stream opens an existing file at its end, so without this the new WAV would be
    // appended to the old content.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    // The writer takes over the stream only if it is created. The stream therefore stays owned
    // here until the null check has passed, and is released after it; releasing earlier would leak
    // it on failure, and not releasing would delete it twice.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// The shapes have to match before any sample is read. With the default tolerance of 0 the samples
// must be equal exactly.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance = 0.0f)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::abs (a.getSample (ch, i) - b.getSample (ch, i)) > tolerance)
                return false;
    return true;
}

/** The cabinet's mix is the response alone: its samples, then the silence that stands for
    the muted slot's longer response. */
bool playsAlone (const juce::AudioBuffer<float>& mixed, const juce::AudioBuffer<float>& response)
{
    const auto n = response.getNumSamples();
    // The mix has to be mono and may be longer than the response, but not shorter.
    if (mixed.getNumChannels() != 1 || mixed.getNumSamples() < n)
        return false;
    // With a 2000-sample response, samples 0 to 1999 must equal its first channel exactly and
    // everything from 2000 on must be zero. Any gain or delay in the cabinet's path would fail.
    for (int i = 0; i < mixed.getNumSamples(); ++i)
        if (mixed.getSample (0, i) != (i < n ? response.getSample (0, i) : 0.0f))
            return false;
    return true;
}

// Copies under the store's lock, so the caller can compare at leisure without holding it.
juce::AudioBuffer<float> slotAudio (PelmarkAudioProcessor& p, int slot)
{
    const juce::ScopedLock sl (p.getStore().userImpulseResponseLock);
    juce::AudioBuffer<float> copy;
    copy.makeCopyOf (p.getUserImpulseResponse (slot).buffer);
    return copy;
}

// Gives the value in the parameter's own units, not scaled to 0..1. The id has to exist, since
// JUCE returns a null pointer for an unknown one.
float plainValue (PelmarkAudioProcessor& p, const char* id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// A fresh directory for one test, removed with everything in it when the test ends, also when an
// ASSERT leaves early.
struct Folder
{
    juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
    juce::TemporaryFile temporary { "corvald_irs" };
    // Has to stay declared after temporary, whose unused name it turns into a directory: members
    // are initialised in the order they are declared.
    juce::File dir = [this] { temporary.getFile().createDirectory(); return temporary.getFile(); }();
    // Runs before temporary is destroyed, so the directory is already gone when temporary tries to
    // delete its path. That deletion could not remove a directory with files in it.
    ~Folder() { dir.deleteRecursively(); }
};
}

TEST (CorvaldUserImpulseResponses, FilesAreCutAndResampledTo44100)
{
    Folder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Above 48 kHz the first 8192 samples are taken, then resampled.
    const auto high = decayingResponse (1, 10000);
    ASSERT_TRUE (writeWav (folder.file ("high.wav"), high, 96000.0));
    juce::AudioBuffer<float> first8192 (1, 8192), expected;
    first8192.copyFrom (0, 0, high, 0, 0, 8192);
    // The ratio is source rate over target rate, about 2.177, so 8192 samples become 3763.
    resampleBuffer (first8192, expected, 96000.0 / 44100.0);

    juce::AudioBuffer<float> read;
    ASSERT_TRUE (PelmarkAudioProcessor::readImpulseResponseFile (folder.file ("high.wav").getFullPathName(), read,
                                                                 44100.0, formats));
    EXPECT_EQ (read.getNumSamples(), 3763);
    // Exact equality holds because the expected response went through the same resampler with the
    // same input and ratio.
    EXPECT_TRUE (sameAudio (read, expected));

    // At 44100 Hz the file is taken as it is, every channel; at 48 kHz at most 4096 samples.
    const auto stereo = decayingResponse (2, 3000);
    ASSERT_TRUE (writeWav (folder.file ("stereo.wav"), stereo, 44100.0));
    ASSERT_TRUE (PelmarkAudioProcessor::readImpulseResponseFile (folder.file ("stereo.wav").getFullPathName(), read,
                                                                 44100.0, formats));
    EXPECT_TRUE (sameAudio (read, stereo));

    ASSERT_TRUE (writeWav (folder.file ("long.wav"), decayingResponse (1, 6000), 48000.0));
    ASSERT_TRUE (PelmarkAudioProcessor::readImpulseResponseFile (folder.file ("long.wav").getFullPathName(), read,
                                                                 44100.0, formats));
    // 4096 samples at 48 kHz also come to 3763. Both limits cover the same time, about 85 ms,
    // although the sample counts differ.
    EXPECT_EQ (read.getNumSamples(), (int) (4096 / (48000.0 / 44100.0)));
}

TEST (CorvaldUserImpulseResponses, LoadingNamesTheSlotSwitchesItOnAndCabinetPlaysIt)
{
    Folder folder;
    corvaldtest::CorvaldRig rig (44100.0, 256);
    auto& p = rig.processor;
    int changed = 0;
    // Listens to slot 1 only, and is attached before the load so that the single notification is
    // counted.
    p.onImpulseResponseChanged[1] = [&changed] { ++changed; };

    const auto response = decayingResponse (1, 2000);
    // No extension, and a backslash that is part of the file's name on this platform.
    const auto file = folder.file ("Big\\Cab");
    ASSERT_TRUE (writeWav (file, response, 44100.0));

    ASSERT_TRUE (p.loadExternalImpulseResponse (file.getFullPathName(), 1));
    EXPECT_EQ (p.getExternalImpulseResponseName (1), "Big\\Cab");
    EXPECT_EQ (p.getExternalImpulseResponseDirectory (1), folder.dir.getFullPathName());
    // Index 7 answers with the same name as index 1, so a slot index that is too high still gets a
    // name.
    EXPECT_EQ (p.getExternalImpulseResponseName (7), "Big\\Cab");
    EXPECT_TRUE (p.getExternalImpulseResponseName (0).isEmpty());
    EXPECT_EQ (changed, 1);
    // Loading switches on the external response of the slot it loads into and leaves the other
    // slot's switch alone.
    EXPECT_EQ (plainValue (p, ids::cab2ExternalIR), 1.0f);
    EXPECT_EQ (plainValue (p, ids::cab1ExternalIR), 0.0f);
    EXPECT_TRUE (p.getStore().isPresetModified());
    EXPECT_TRUE (sameAudio (slotAudio (p, 1), response));

    // Slot 2 alone: the cabinet's mix is the user's response.
    rig.set (ids::cab1On, 0.0f);
    // The cabinet's mix is not expected right after the change, so the rig is given the condition
    // the mix has to meet.
    rig.waitForCabinet ([&] (const juce::AudioBuffer<float>& mix) { return playsAlone (mix, response); });

    // "a.wav" names the slot "a".
    ASSERT_TRUE (writeWav (folder.file ("a.wav"), response, 44100.0));
    ASSERT_TRUE (p.loadExternalImpulseResponse (folder.file ("a.wav").getFullPathName(), 0));
    EXPECT_EQ (p.getExternalImpulseResponseName (0), "a");
}

TEST (CorvaldUserImpulseResponses, UnreadableFilesChangeNothing)
{
    Folder folder;
    // Starts with the letters of a real WAV header, so the refusal has to come from the rest of
    // the content.
    folder.file ("junk.wav").replaceWithText ("RIFF, but not a sound file");
    writeWav (folder.file ("tooslow.wav"), decayingResponse (1, 500), 4000.0);
    writeWav (folder.file ("crowded.wav"), decayingResponse (9, 500), 44100.0);
    writeWav (folder.file ("empty.wav"), juce::AudioBuffer<float> (1, 0), 44100.0);

    // Besides the bad files, the list holds a file that does not exist, a directory, a relative
    // path and an empty path.
    const juce::String paths[] = {
        folder.file ("junk.wav").getFullPathName(),
        folder.file ("missing.wav").getFullPathName(),
        folder.file ("tooslow.wav").getFullPathName(),    // would resample to 11 times its length
        folder.file ("crowded.wav").getFullPathName(),
        folder.file ("empty.wav").getFullPathName(),
        folder.dir.getFullPathName(),
        "relative/ir.wav",
        {},
    };

    corvaldtest::CorvaldRig rig (44100.0, 256);
    auto& p = rig.processor;
    const auto good = decayingResponse (1, 1000);
    ASSERT_TRUE (writeWav (folder.file ("good.wav"), good, 44100.0));
    // A good response is loaded first, so that there is a name, a directory and audio for a failed
    // load to disturb.
    ASSERT_TRUE (p.loadExternalImpulseResponse (folder.file ("good.wav").getFullPathName(), 0));
    // The good load switched the external response on and marked the preset as modified. Both are
    // put back, the mark last, so that a failed load which touches either one is seen.
    rig.set (ids::cab1ExternalIR, 0.0f);
    p.getStore().setPresetWasModified (false);

    // Attached only after the good load, so the count covers the failed loads alone.
    int changed = 0;
    p.onImpulseResponseChanged[0] = [&changed] { ++changed; };

    for (const auto& path : paths)
    {
        EXPECT_FALSE (p.loadExternalImpulseResponse (path, 0)) << path;
        EXPECT_EQ (p.getExternalImpulseResponseName (0), "good") << path;
        EXPECT_EQ (p.getExternalImpulseResponseDirectory (0), folder.dir.getFullPathName()) << path;
        EXPECT_TRUE (sameAudio (slotAudio (p, 0), good)) << path;
        EXPECT_EQ (plainValue (p, ids::cab1ExternalIR), 0.0f) << path;
        EXPECT_FALSE (p.getStore().isPresetModified()) << path;
    }
    EXPECT_EQ (changed, 0);
}

TEST (CorvaldUserImpulseResponses, TheStateCarriesTheResponseToTheNextInstance)
{
    Folder folder;
    const auto response = decayingResponse (2, 1500);
    ASSERT_TRUE (writeWav (folder.file ("room mic.wav"), response, 44100.0));

    juce::MemoryBlock state;
    {
        // The inner scope destroys the first rig before the second is built, leaving the state
        // block as what passes between them here.
        corvaldtest::CorvaldRig rig (48000.0, 256);
        ASSERT_TRUE (rig.processor.loadExternalImpulseResponse (folder.file ("room mic.wav").getFullPathName(), 0));
        rig.processor.getStateInformation (state);
    }

    corvaldtest::CorvaldRig rig (48000.0, 256);
    auto& p = rig.processor;
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (p.getExternalImpulseResponseName (0), "room mic");
    EXPECT_EQ (p.getExternalImpulseResponseDirectory (0), folder.dir.getFullPathName());
    EXPECT_EQ (plainValue (p, ids::cab1ExternalIR), 1.0f);

    // The first channel, on 16-bit steps, and the cabinet plays it.
    juce::AudioBuffer<float> firstChannel (1, response.getNumSamples());
    firstChannel.copyFrom (0, 0, response, 0, 0, response.getNumSamples());
    // The expected buffer is mono, so a slot that came back with both channels would fail on its
    // shape. The tolerance of 1 / 16384 is two steps of a 16-bit sample.
    EXPECT_TRUE (sameAudio (slotAudio (p, 0), firstChannel, 1.0f / 16384.0f));

    rig.set (ids::cab2On, 0.0f);
    // Compared with the slot's restored audio and not with the file's response: playsAlone allows
    // no tolerance, and the 16-bit rounding would make it fail.
    rig.waitForCabinet ([&] (const juce::AudioBuffer<float>& mix) { return playsAlone (mix, slotAudio (p, 0)); });
}

//==============================================================================
TEST (CorvaldImpulseResponseExport, ThroughTheEqualiserOrAsTheCabinetMixesIt)
{
    // Correlates the response with a 1 kHz cosine and sine, which is a single Fourier bin worked
    // out by hand, and gives its power in dB. Nothing is normalised, so only differences between
    // responses mean something.
    const auto energyNear1k = [] (const juce::AudioBuffer<float>& ir)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < ir.getNumSamples(); ++i)
        {
            const auto w = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0;
            re += ir.getSample (0, i) * std::cos (w);
            im -= ir.getSample (0, i) * std::sin (w);
        }
        return 10.0 * std::log10 (re * re + im * im);
    };

    corvaldtest::CorvaldRig rig (44100.0, 256);
    auto& p = rig.processor;
    rig.set (ids::fxEq1k, 12.0f);
    rig.set (ids::cabAir, 5.0f);
    rig.waitForCabinet();
    ASSERT_TRUE (p.isImpulseResponseExportReady());
    const auto mixed = p.cab.getMixedImpulseResponse();
    EXPECT_GT (mixed.getNumSamples(), 1000);

    p.exportThroughEqualiser = false;
    // With the switch off the export is the cabinet's mix, sample for sample, even though the
    // equaliser and air are set.
    EXPECT_TRUE (sameAudio (p.getImpulseResponseForExport(), mixed));

    p.exportThroughEqualiser = true;
    const auto boosted = p.getImpulseResponseForExport();
    EXPECT_FALSE (sameAudio (boosted, mixed, 1.0e-3f));
    // Only the 1 kHz band goes back to flat while air stays at 5, so the difference in energy
    // comes from that band alone. Its 12 dB have to show as more than 6.
    rig.set (ids::fxEq1k, 0.0f);
    EXPECT_GT (energyNear1k (boosted) - energyNear1k (p.getImpulseResponseForExport()), 6.0);

    // The colouring is the same whatever rate the chain runs at: the response is 44100 Hz
    // material.
    corvaldtest::CorvaldRig fast (96000.0, 256);
    fast.set (ids::fxEq1k, 12.0f);
    fast.set (ids::cabAir, 5.0f);
    fast.waitForCabinet();
    // This rig leaves exportThroughEqualiser at its initial value, and the match relies on that
    // being on.
    EXPECT_TRUE (sameAudio (fast.processor.getImpulseResponseForExport(), boosted, 1.0e-6f));
}

TEST (CorvaldImpulseResponseExport, WrittenFileStatesTheRateOfItsSamples)
{
    Folder folder;
    const auto response = decayingResponse (1, 1881);
    const auto file = folder.file ("export.wav");
    // Older content is put in the way on purpose: if writing appended to it, the file would not
    // start with a WAV header and the reader below would be null.
    file.replaceWithText ("an older export");

    ASSERT_TRUE (PelmarkAudioProcessor::writeImpulseResponseFile (file, response));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, PelmarkAudioProcessor::impulseResponseExportRate);
    // Checked against the number as well as the constant, so that changing the constant alone does
    // not go unnoticed.
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 1u);
    ASSERT_EQ (reader->lengthInSamples, 1881);

    juce::AudioBuffer<float> back (1, 1881);
    reader->read (&back, 0, 1881, 0, true, false);
    // The tolerance leaves room for 24-bit rounding, whose step is about 1.2e-7.
    EXPECT_TRUE (sameAudio (back, response, 1.0e-6f));

    // Missing parent folders are a failure and are not created.
    EXPECT_FALSE (PelmarkAudioProcessor::writeImpulseResponseFile (folder.file ("no/such/folder/x.wav"), response));
    // An empty response is refused even though this file could be written a moment ago.
    EXPECT_FALSE (PelmarkAudioProcessor::writeImpulseResponseFile (file, juce::AudioBuffer<float>()));
}
