// The processor base: buses, fixed answers to the host, the store's older form, the saved
// state's product attributes (fine tune, user impulse responses) and their round trip in the
// "DA2!" envelope, refusal of broken blobs, concurrent save and load, and the MIDI map.

#include "products/corvald/tests/BareCorvald.h"

#include "framework/ui/state/StateBlob.h"

#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

namespace
{
using pelmark::NimbralProcessorBase;

using corvaldtest::BareCorvald;
using corvaldtest::plain;
using corvaldtest::setPlain;

// Goes through the same call a host uses to save, so the result includes the envelope and the
// product's own attributes.
juce::MemoryBlock hostState (NimbralProcessorBase& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::MemoryBlock defaultHostState();

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    return nimbral::StateBlob::read (blob.getData(), blob.getSize());
}

// The inverse of xmlOf. Tests unpack a good state, edit its attributes and pack it again, so the
// envelope stays valid and the edit is the one thing under test.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    return nimbral::StateBlob::write (xml);
}

/** A ramp in channel 0 (and its negation in channel 1 when stereo), on 16-bit steps so the
    saved WAV image holds it exactly. */
juce::AudioBuffer<float> rampResponse (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        // Runs from -100/128 to 99/128 and repeats after 200 samples, so it stays inside -1..1. A
        // step of 1/128 equals 256 steps of 16-bit audio, which is why the conversion loses
        // nothing; sample 150, for example, is 50/128 = 0.390625.
        const auto v = (float) ((i % 200) - 100) / 128.0f;
        b.setSample (0, i, v);
        if (channels > 1)
            b.setSample (1, i, -v);
    }
    return b;
}

// Writes straight into the processor's slot and takes no lock, so call it before other threads use
// the processor. Slots count from 0 here, while the saved attribute names count from 1.
void setUserResponse (NimbralProcessorBase& p, int slot, const juce::AudioBuffer<float>& samples,
                      const juce::String& name, const juce::String& folder)
{
    auto& ir = p.getUserImpulseResponse (slot);
    // Resizes the slot's buffer to the source's channels and length, so the 4096-sample default
    // doesn't limit a test response.
    ir.buffer.makeCopyOf (samples);
    ir.name = name;
    ir.folder = folder;
}

// The tolerance of 1/16384 is two 16-bit steps, enough for a re-encoded sample that moved by one.
// Neighbouring ramp values differ by 128 times as much, so a shifted response still fails. Both
// channel indexes must exist in their buffers.
bool sameChannel (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    // Lengths are compared first, since the loop would otherwise read past the end of a shorter
    // second buffer.
    if (a.getNumSamples() != b.getNumSamples())
        return false;
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)) > 1.0f / 16384.0f)   // 16-bit steps
            return false;
    return true;
}

// Builds a new processor for each call, so the state is not affected by what a test did to its own
// processor.
juce::MemoryBlock defaultHostState()
{
    BareCorvald p;
    return hostState (p);
}

/** What a refused blob must leave exactly as it was. */
struct Snapshot
{
    // Copies the values and the samples out of the processor, so later changes there can't alter
    // what is compared. Take it after the test's own edits and before the first load.
    explicit Snapshot (NimbralProcessorBase& p)
        : master (plain (p, "master")), tube (plain (p, "diode-|-tube")), name (p.getStore().getCurrentPresetName()),
          width (p.getStore().lastUIWidth.load()), fineTune (p.getStore().fineTune.load()),
          irName (p.getUserImpulseResponse (0).name), irSamples (p.getUserImpulseResponse (0).buffer) {}

    // Plain equality is right for the floats, because a refused load should not write them at all.
    // Of the responses, slot 0 and its first channel are compared.
    void expectUnchanged (NimbralProcessorBase& p) const
    {
        EXPECT_EQ (plain (p, "master"), master);
        EXPECT_EQ (plain (p, "diode-|-tube"), tube);
        EXPECT_EQ (p.getStore().getCurrentPresetName(), name);
        EXPECT_EQ (p.getStore().lastUIWidth.load(), width);
        EXPECT_EQ (p.getStore().fineTune.load(), fineTune);
        EXPECT_EQ (p.getUserImpulseResponse (0).name, irName);
        EXPECT_TRUE (sameChannel (p.getUserImpulseResponse (0).buffer, 0, irSamples, 0));
    }

    float master, tube;
    juce::String name;
    int width;
    float fineTune;
    juce::String irName;
    juce::AudioBuffer<float> irSamples;
};
}

//==============================================================================
TEST (CorvaldProcessorBase, BusesAndFixedAnswers)
{
    BareCorvald p;
    EXPECT_EQ (p.getName(), "Mr Corvald");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    // Null tells JUCE that none of the processor's parameters serves as the host's bypass control.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    // Both counts must hold before the buses are fetched, because the pointers from getBus are
    // used without a check.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    using Set = juce::AudioChannelSet;
    // Covers the four combinations of mono and stereo, then one unsupported set on each side: 5.1
    // at the input and three channels at the output.
    struct Case { Set in, out; bool supported; };
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::mono(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::create5point1(), Set::stereo(), false },
                           Case { Set::stereo(), Set::createLCR(), false } })
    {
        // The layout needs exactly one input and one output bus; JUCE refuses a layout whose bus
        // counts differ from the processor's before asking about channel sets.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // Defaults before the first prepare.
    EXPECT_EQ (p.processSpec.sampleRate, 44100.0);
    EXPECT_EQ (p.processSpec.maximumBlockSize, 128u);
    EXPECT_EQ (p.processSpec.numChannels, 2u);
    for (int slot : { 0, 1 })
    {
        // An unused slot still holds a buffer, 4096 silent mono samples. The empty name and folder
        // are what mark it as having no source.
        const auto& ir = p.getUserImpulseResponse (slot);
        EXPECT_EQ (ir.buffer.getNumChannels(), 1);
        EXPECT_EQ (ir.buffer.getNumSamples(), 4096);
        EXPECT_EQ (nimbral::test::peak (ir.buffer), 0.0f);
        EXPECT_TRUE (ir.name.isEmpty() && ir.folder.isEmpty());
    }
    EXPECT_EQ (p.getStore().fineTune.load(), 440.0f);
    EXPECT_EQ (p.getStore().lastUIWidth.load(), 1350);
    EXPECT_EQ (p.getStore().getCurrentPresetName(), "Default");
}

TEST (CorvaldProcessorBase, OnlyPresetParametersMarkThePresetModified)
{
    BareCorvald p;
    // These are the three IDs that the preset list leaves out, so setting them must not mark the
    // preset.
    for (const char* id : { "mono-on", "section-selection", "tuner-mute" })
    {
        setPlain (p, id, 1.0f);
        EXPECT_FALSE (p.getStore().isPresetModified()) << id;
    }

    // The switch is off by default and belongs to the preset, so this is a real change and the
    // shown name gains a "*".
    setPlain (p, "diode-|-tube", 1.0f);
    EXPECT_TRUE (p.getStore().isPresetModified());
    EXPECT_EQ (p.getStore().getCurrentPresetName(), "Default*");
}

//==============================================================================
TEST (CorvaldProcessorBase, HostStateCarriesTheProductAttributes)
{
    BareCorvald p;
    // Differs from the default of 3.6, so the preset counts as modified; the "presetWasModified"
    // check below depends on this line.
    setPlain (p, "master", -6.0f);
    p.getStore().fineTune = 432.0f;
    p.getStore().lastUIWidth = 1600;
    // Slot index 1 becomes the attributes ending in 2. The response is stereo so that the saved
    // image can be seen to hold one channel.
    setUserResponse (p, 1, rampResponse (2, 1000), "Greenback.wav", "/home/player/IRs");

    const auto blob = hostState (p);
    // The envelope starts with four characters and a four-byte length, so a blob of eight bytes or
    // fewer would carry no XML.
    ASSERT_GT (blob.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) blob.getData(), 4), "DA2!");

    auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAM");
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), "Default");   // written without the "*"
    EXPECT_EQ (xml->getStringAttribute ("presetWasModified"), "1");
    EXPECT_EQ (xml->getStringAttribute ("lastUIWidth"), "1600");
    EXPECT_FALSE (xml->hasAttribute ("lastUIHeight"));
    // Compared as text: a whole number is written with its decimal, "432.0".
    EXPECT_EQ (xml->getStringAttribute ("fineTune"), "432.0");

    // Slot 1 has no source: none of its three attributes. Slot 2 has all three.
    for (const char* a : { "externalIRName1", "externalIRDirectory1", "externalCab1Buffer" })
        EXPECT_FALSE (xml->hasAttribute (a)) << a;
    EXPECT_EQ (xml->getStringAttribute ("externalIRName2"), "Greenback.wav");
    EXPECT_EQ (xml->getStringAttribute ("externalIRDirectory2"), "/home/player/IRs");

    // JUCE's base-64 memory form ("<bytes>.<text>") of a mono 16-bit 44100 Hz WAV image.
    const auto text = xml->getStringAttribute ("externalCab2Buffer");
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));
    juce::MemoryBlock image;
    // Decoding uses the byte count in front of the dot to size the block, so the prefix must be
    // intact.
    ASSERT_TRUE (image.fromBase64Encoding (text));
    juce::WavAudioFormat wav;
    // The format takes ownership of the stream, and the final argument has it deleted if opening
    // fails. The stream refers to the image without copying it, so the image has to outlive the
    // reader; declaring it first ensures that.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (image, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // The slot held two channels, yet one is saved, at the full length of 1000 samples.
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->lengthInSamples, 1000);
}

TEST (CorvaldProcessorBase, HostStateRoundTrips)
{
    BareCorvald source;
    // The three parameters are set away from their defaults (3.6, off and index 3), so a load that
    // did nothing could not pass the checks on the target.
    setPlain (source, "master", -6.0f);
    setPlain (source, "diode-|-tube", 1.0f);
    setPlain (source, "cab-1-mic", 1.0f);
    source.getStore().fineTune = 436.5f;
    source.getStore().lastUIWidth = 1720;
    // Kept in a variable because the restored samples are compared with its first channel later.
    const auto stereo = rampResponse (2, 3000);
    setUserResponse (source, 0, stereo, "V30 57.wav", "/irs/a");
    setUserResponse (source, 1, rampResponse (1, 512), "Alnico.wav", "/irs/b");
    const auto blob = hostState (source);

    BareCorvald target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (plain (target, "master"), -6.0f);
    EXPECT_EQ (plain (target, "diode-|-tube"), 1.0f);
    EXPECT_EQ (plain (target, "cab-1-mic"), 1.0f);
    EXPECT_FLOAT_EQ (target.getStore().fineTune.load(), 436.5f);
    EXPECT_EQ (target.getStore().lastUIWidth.load(), 1720);
    // The blob holds the name without the star; the mark comes back through "presetWasModified".
    EXPECT_EQ (target.getStore().getCurrentPresetName(), "Default*");
    EXPECT_TRUE (target.getStore().isPresetModified());

    // A stereo response is saved as its first channel only.
    const auto& ir1 = target.getUserImpulseResponse (0);
    EXPECT_EQ (ir1.name, "V30 57.wav");
    EXPECT_EQ (ir1.folder, "/irs/a");
    EXPECT_EQ (ir1.buffer.getNumChannels(), 1);
    // The second channel is the negation of the first, so saving the wrong one would flip the
    // signs and mixing the two would give silence.
    EXPECT_TRUE (sameChannel (ir1.buffer, 0, stereo, 0));
    // The two responses have different lengths, 3000 and 512, so swapped slots would show up.
    EXPECT_EQ (target.getUserImpulseResponse (1).buffer.getNumSamples(), 512);

    // And the restored processor saves the same state again (the WAV images are compared as
    // samples above: a 16-bit re-encoding may move a sample by one step).
    const auto again = xmlOf (hostState (target));
    const auto first = xmlOf (blob);
    // Walks the attributes of the first save; the count comparison after the loop catches any that
    // exist in the second save alone.
    for (int i = 0; i < first->getNumAttributes(); ++i)
        if (! first->getAttributeName (i).endsWith ("Buffer"))
            EXPECT_EQ (again->getStringAttribute (first->getAttributeName (i)), first->getAttributeValue (i))
            << first->getAttributeName (i);
    EXPECT_EQ (again->getNumAttributes(), first->getNumAttributes());
    // Parameters are matched by their ID and not by position, so the order of the children may
    // differ between the two saves.
    for (auto* param : first->getChildIterator())
        EXPECT_EQ (again->getChildByAttribute ("id", param->getStringAttribute ("id"))->getStringAttribute ("value"),
                   param->getStringAttribute ("value")) << param->getStringAttribute ("id");
}

TEST (CorvaldProcessorBase, MissingAttributesTakeTheirDefaults)
{
    BareCorvald p;
    // The processor starts with non-default values, so finding 440 and 1350 afterwards proves that
    // the load wrote them.
    p.getStore().fineTune = 415.0f;
    p.getStore().lastUIWidth = 2000;
    setUserResponse (p, 0, rampResponse (1, 700), "Old.wav", "/old");

    // A state without PresetName, fineTune, lastUIWidth, presetWasModified and responses.
    auto xml = xmlOf (defaultHostState());
    // The default state has no response attributes to begin with, since its slots have no source;
    // these four are what is left to remove.
    for (const char* a : { "PresetName", "fineTune", "lastUIWidth", "presetWasModified" })
        xml->removeAttribute (a);
    const auto blob = blobOf (*xml);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (p.getStore().getCurrentPresetName(), "Default");
    EXPECT_FALSE (p.getStore().isPresetModified());
    EXPECT_EQ (p.getStore().fineTune.load(), 440.0f);
    EXPECT_EQ (p.getStore().lastUIWidth.load(), 1350);

    // The slot's samples stay, its name and folder are emptied, so nothing will load them.
    const auto& ir = p.getUserImpulseResponse (0);
    EXPECT_TRUE (ir.name.isEmpty() && ir.folder.isEmpty());
    EXPECT_TRUE (sameChannel (ir.buffer, 0, rampResponse (1, 700), 0));
}

TEST (CorvaldProcessorBase, ModifiedMarkAndPresetNameFromTheHost)
{
    auto xml = xmlOf (defaultHostState());
    xml->setAttribute ("PresetName", "Crunch Lead");
    // The name itself carries no star. This attribute alone makes the store show "Crunch Lead*"
    // after the load, while the program name given to the host stays without it.
    xml->setAttribute ("presetWasModified", 1);
    const auto blob = blobOf (*xml);

    BareCorvald p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.getStore().getCurrentPresetName(), "Crunch Lead*");
    EXPECT_EQ (p.getProgramName (0), "Crunch Lead");

    // Saved again, the name loses everything from the first "*".
    EXPECT_EQ (xmlOf (hostState (p))->getStringAttribute ("PresetName"), "Crunch Lead");
}

TEST (CorvaldProcessorBase, UserPresetFileCarriesNoEditorAttributes)
{
    BareCorvald p;
    p.getStore().fineTune = 442.0f;
    setUserResponse (p, 0, rampResponse (1, 300), "Cab.wav", "/irs");
    // The checks below read the file from disk, so a failed save has to end the test here.
    ASSERT_TRUE (p.getStore().saveUserPreset ("Warm Clean", true));

    const auto file = p.getStore().getPresetsFolder().getChildFile ("Warm Clean.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    // The file lies in the presets folder, and that folder's parent carries the product's name.
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "Mr Corvald");

    juce::MemoryBlock data;
    file.loadFileAsData (data);
    // Reading through the same helper shows that a preset file uses the same envelope as the host
    // state, despite its .xml extension. It is not plain XML text.
    auto xml = xmlOf (data);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), "Warm Clean");
    EXPECT_EQ (xml->getStringAttribute ("fineTune"), "442.0");
    EXPECT_EQ (xml->getStringAttribute ("externalIRName1"), "Cab.wav");
    EXPECT_TRUE (xml->hasAttribute ("externalCab1Buffer"));
    // A host state does carry this attribute and the modified mark below, so the two kinds of
    // saved state differ in exactly this respect.
    EXPECT_FALSE (xml->hasAttribute ("lastUIWidth"));
    EXPECT_FALSE (xml->hasAttribute ("presetWasModified"));
    file.deleteFile();
}

//==============================================================================
TEST (CorvaldProcessorBase, BrokenBlobsChangeNothing)
{
    BareCorvald p;
    // Like the fine tune below, this differs from the default (3.6), so a refused load that reset
    // the processor would be noticed as well as one that applied the blob.
    setPlain (p, "master", 9.0f);
    setUserResponse (p, 0, rampResponse (1, 400), "Keep.wav", "/keep");
    p.getStore().fineTune = 430.0f;
    const Snapshot before (p);

    const auto good = defaultHostState();
    // Builds an envelope by hand so that the stored length can disagree with the text: four
    // characters, the length as a little-endian 32-bit number, then the XML with its terminating
    // zero.
    auto withLength = [] (juce::uint32 length, const char* xml)
    {
        juce::MemoryBlock b ("DA2!", 4);
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        b.append (&le, 4);
        b.append (xml, std::strlen (xml) + 1);
        return b;
    };
    // The envelope and the XML of this case are well formed; the root's name is the one thing that
    // can get it refused.
    auto otherRoot = xmlOf (good);
    otherRoot->setTagName ("PRESET");

    // The cases fail at successive stages: too few bytes, a wrong start, an unusable length, text
    // that doesn't parse, and a wrong root. The length 11 is correct for "not at all", ten
    // characters and the zero, so that case gets as far as the parser. A length with the top bit
    // set would be negative as a signed int. JUCE's own form starts with a different magic number.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", [&] { auto b = good; static_cast<char*> (b.getData())[0] = 'X'; return b; }() },
        { "zero length", withLength (0, "<PARAMETERS/>") },
        { "top bit set", withLength (0x80000010u, "<PARAMETERS/>") },
        { "not XML", withLength (11, "not at all") },
        { "truncated XML", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "other root", blobOf (*otherRoot) },
        { "JUCE's own binary form", [&] { juce::MemoryBlock b; juce::AudioProcessor::copyXmlToBinary (*xmlOf (good), b); return b; }() },
    };

    // The same processor takes the blobs one after another, so each case also depends on the
    // earlier ones having changed nothing.
    for (const auto& [what, blob] : cases)
    {
        SCOPED_TRACE (what);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        before.expectUnchanged (p);
    }
}

TEST (CorvaldProcessorBase, UndecodableResponseKeepsTheSlotSamples)
{
    BareCorvald p;
    setUserResponse (p, 0, rampResponse (1, 400), "Keep.wav", "/keep");
    // A copy, not a reference, so it keeps the original samples while the slot goes through the
    // loads below.
    const auto samples = p.getUserImpulseResponse (0).buffer;

    auto xml = xmlOf (defaultHostState());
    xml->setAttribute ("externalIRName1", "New.wav");
    xml->setAttribute ("externalIRDirectory1", "/new");

    // The length of 31 leaves out the terminating zero. The bytes begin like a WAV file but lack
    // the format's header.
    juce::MemoryBlock notWav ("RIFF but not really a wave file", 31);
    // The three texts fail at different points: the first is not in the base-64 memory form, the
    // second decodes but is not a WAV image, and the third is empty.
    for (const auto& text : { juce::String ("@@@ not base64 @@@"), notWav.toBase64Encoding(), juce::String() })
    {
        SCOPED_TRACE (text);
        xml->setAttribute ("externalCab1Buffer", text);
        const auto blob = blobOf (*xml);
        p.setStateInformation (blob.getData(), (int) blob.getSize());

        const auto& ir = p.getUserImpulseResponse (0);
        // The name and folder are taken from the state even though the samples could not be
        // decoded, so after such a load they no longer describe the buffer.
        EXPECT_EQ (ir.name, "New.wav");
        EXPECT_EQ (ir.folder, "/new");
        EXPECT_TRUE (sameChannel (ir.buffer, 0, samples, 0));
    }

    // A fine tune that is no usable frequency falls back to 440 Hz.
    for (const char* tune : { "nan", "-5", "0", "inf" })
    {
        // Set again for each text, so the 440 of the previous round can't be mistaken for a
        // fallback in this one.
        p.getStore().fineTune = 435.0f;
        xml->setAttribute ("fineTune", tune);
        const auto blob = blobOf (*xml);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.getStore().fineTune.load(), 440.0f) << tune;
    }
}

// Three threads save, load and move a parameter on one processor at the same time. The test passes
// when none of them blocks another for good and the response is intact at the end.
TEST (CorvaldProcessorBase, ConcurrentSaveLoadAndAutomationFinish)
{
    BareCorvald p;
    // Stored before the threads start and part of the blob that the loader applies, so whichever
    // thread acts last, the slot should end with this response.
    setUserResponse (p, 0, rampResponse (1, 2000), "Cab.wav", "/irs");
    const auto blob = hostState (p);

    std::atomic<bool> stop { false };
    // The main thread watches these while the workers run, so they must be atomic. Each worker
    // also returns a count of its own through its future.
    std::atomic<int> saves { 0 }, loads { 0 }, moves { 0 };
    auto saver = std::async (std::launch::async, [&]
    {
        int n = 0;
        while (! stop) { hostState (p); ++n; ++saves; }
        return n;
    });
    auto loader = std::async (std::launch::async, [&]
    {
        int n = 0;
        while (! stop) { p.setStateInformation (blob.getData(), (int) blob.getSize()); ++n; ++loads; }
        return n;
    });
    auto automation = std::async (std::launch::async, [&]
    {
        int n = 0;
        // Runs from -24 to 23, which stays inside the master's range of -24..24.
        while (! stop) { setPlain (p, "master", (float) (n % 48 - 24)); ++n; ++moves; }
        return n;
    });

    // Until each has run many times alongside the others, however the threads are scheduled.
    nimbral::test::waitUntil ([&] { return saves.load() >= 20 && loads.load() >= 20 && moves.load() >= 200; });
    // Has to come before the futures are waited for, because the workers loop until they see it.
    stop = true;

    for (auto* f : { &saver, &loader, &automation })
    {
        // Waits with a limit, since get() on a deadlocked worker would never return.
        if (f->wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        {
            std::fputs ("state save, load and automation deadlocked\n", stderr);
            // Returning from the test would not help: the destructor of a future made by
            // std::async waits for its thread, so a deadlock would hang the whole run. Aborting
            // ends it with a message.
            std::abort();
        }
        EXPECT_GT (f->get(), 0);
    }

    // The master value is not checked, because either the loader or the automation may have
    // written it last.
    EXPECT_EQ (p.getUserImpulseResponse (0).name, "Cab.wav");
    EXPECT_TRUE (sameChannel (p.getUserImpulseResponse (0).buffer, 0, rampResponse (1, 2000), 0));
}

//==============================================================================
TEST (CorvaldProcessorBase, DiodeTubeIsAUsableMidiMapTarget)
{
    BareCorvald p;
    p.setRateAndBufferSizeDetails (48000.0, 64);
    // The processor is prepared with the same block size of 64 that the buffer below uses.
    p.prepareToPlay (48000.0, 64);
    auto* map = p.getMidiManager();
    ASSERT_NE (map, nullptr);

    // "C7" stands for controller 7 and "P3" for program change 3, matching the two messages sent
    // at the end.
    map->learnKey ("diode-|-tube", "C7");
    map->learnKey ("channel", "P3");

    // The file keeps the assignment through a reload, under the product's root element.
    const auto file = map->getMapFile();
    EXPECT_EQ (file.getFileName(), "MidiMap.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Mr Corvald");
    auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    // The root is the product's name with its blank replaced by an underscore, since an XML tag
    // name can't contain blanks.
    EXPECT_EQ (document->getTagName(), "Mr_Corvald_Midi_Map");
    // The file is loaded first and its mappings read after that; the lookups below then check both
    // directions, from key to target and back.
    map->loadMidiMapFile();
    map->readMappings();
    EXPECT_EQ (map->getTargetForKey ("C7"), "diode-|-tube");
    EXPECT_EQ (map->getKeyForTarget ("diode-|-tube"), "C7");

    // And the audio thread drives the parameter from it.
    juce::AudioBuffer<float> audio (2, 64);
    juce::MidiBuffer midi;
    // 127 is the highest controller value and takes the switch from its default of off to 1.0.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    p.processBlock (audio, midi);
    EXPECT_EQ (plain (p, "diode-|-tube"), 1.0f);

    // Removes the controller event, so the second block carries the program change alone.
    midi.clear();
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 0);
    const auto channelBefore = plain (p, "channel");
    p.processBlock (audio, midi);
    // A program change has no value to pass on, so it flips the switch: from its default of on,
    // 1.0, to 0.0. Writing the expectation as one minus the earlier value holds from either
    // position.
    EXPECT_EQ (plain (p, "channel"), 1.0f - channelBefore);
}
