/*
 * Exercises saving and restoring through getStateInformation and setStateInformation, with real
 * blobs from a processor and with hand-made ones. A blob is the four bytes "DA2!", a little-endian
 * length, the XML text and one zero byte. After a load the tests compare parameters, preset name,
 * note and stored editor size; a rejected blob must leave them as they were. When the load runs on
 * another thread, the browser hears of it once the events are delivered on the message thread.
 */
#include <gtest/gtest.h>

#include "ProductTestHelpers.h"
#include "RecordingBrowser.h"
#include "framework/ui/state/StateBlob.h"

#include <cstring>
#include <thread>

using namespace frameworkproduct;

namespace
{
juce::MemoryBlock hostState (FrameworkTestProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Everything a rejected blob must leave as it was. */
struct Snapshot
{
    explicit Snapshot (FrameworkTestProcessor& p)
        : gain (plain (p, gainId)), drive (plain (p, driveId)), boost (plain (p, boostId)),
          name (p.store().getCurrentPresetName()), note (p.store().productNote),
          width (p.store().lastUIWidth.load()), height (p.store().lastUIHeight.load()) {}

    // Floats are compared exactly, since an untouched parameter keeps its very value and a
    // tolerance would hide a small change. The modified flag has no field of its own but shows in
    // the name, which gains a "*" when the preset is modified.
    bool operator== (const Snapshot& o) const
    {
        return gain == o.gain && drive == o.drive && boost == o.boost && name == o.name && note == o.note
            && width == o.width && height == o.height;
    }

    float gain, drive, boost;
    juce::String name, note;
    int width, height;
};

// Takes an explicit byte count so that text which is not valid UTF-8 can be wrapped unchanged. For
// "<PARAMETERS/>", 13 bytes, the result is 4 + 4 + 13 + 1 = 22 bytes.
juce::MemoryBlock blobWithXmlBytes (const char* text, size_t bytes)
{
    juce::MemoryBlock b;
    b.append ("DA2!", 4);
    // The swap does nothing on a little-endian machine and reverses the bytes on a big-endian one,
    // so the field is little-endian on both.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) bytes);
    b.append (&length, 4);
    b.append (text, bytes);
    // The closing zero byte is not counted in the length field.
    b.append ("\0", 1);
    return b;
}

juce::MemoryBlock blobWithXmlText (const juce::String& text)
{
    // The count is in bytes, not characters, and leaves out the string's own terminator, which
    // blobWithXmlBytes adds.
    return blobWithXmlBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
}

TEST (HostState, IsTheEnvelopeWithHostAttributesAndRoundTrips)
{
    FrameworkTestProcessor source ("State Product");
    source.store().loadPreset (factoryClean);
    // These edits come after the preset load, so the preset counts as modified. The XML carries
    // that as a separate attribute beside the bare name, and the restored store shows it as a "*"
    // again.
    setPlain (source, driveId, 7.5f);
    setPlain (source, boostId, 1.0f);
    source.store().productNote = "amp & cab";
    source.store().lastUIWidth = 1500;
    source.store().lastUIHeight = 820;

    const auto blob = hostState (source);
    const auto* bytes = static_cast<const char*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "DA2!", 4), 0);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The 9 is the magic (4), the length field (4) and the closing zero byte (1).
    EXPECT_EQ ((size_t) length + 9, blob.getSize());
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    // strlen stops at the first zero, so this shows that the text holds none and that the
    // terminator follows it directly.
    EXPECT_EQ (std::strlen (bytes + 8), (size_t) length);

    auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) length));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), factoryClean);   // without the "*"
    EXPECT_EQ (xml->getIntAttribute ("lastUIWidth"), 1500);
    EXPECT_EQ (xml->getIntAttribute ("lastUIHeight"), 820);
    EXPECT_EQ (xml->getStringAttribute ("presetWasModified"), "1");
    EXPECT_EQ (xml->getStringAttribute ("productNote"), "amp & cab");
    EXPECT_EQ (xml->getNumChildElements(), getAllParameterIDs().size());

    FrameworkTestProcessor restored ("State Product");
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (plain (restored, driveId), 7.5f);
    EXPECT_FLOAT_EQ (plain (restored, boostId), 1.0f);
    // The gain was not edited by hand: -3 comes from Factory Clean, so values a preset has set
    // travel in the host state as well.
    EXPECT_FLOAT_EQ (plain (restored, gainId), -3.0f);
    EXPECT_EQ (restored.store().getCurrentPresetName(), factoryClean + "*");
    EXPECT_TRUE (restored.store().isPresetModified());
    EXPECT_EQ (restored.store().productNote, "amp & cab");
    EXPECT_EQ (restored.store().lastUIWidth.load(), 1500);
    EXPECT_EQ (restored.store().lastUIHeight.load(), 820);

    // Restoring a host state never marks the preset modified on its own.
    juce::XmlElement clean ("PARAMETERS");
    clean.setAttribute ("PresetName", "Mine");
    clean.setAttribute ("presetWasModified", "0");
    const auto cleanBlob = nimbral::StateBlob::write (clean);
    // The processor still counts as modified from the restore above, so this also shows that an
    // explicit "0" clears an earlier mark.
    restored.setStateInformation (cleanBlob.getData(), (int) cleanBlob.getSize());
    EXPECT_EQ (restored.store().getCurrentPresetName(), "Mine");
    EXPECT_FALSE (restored.store().isPresetModified());
}

TEST (HostState, MissingAttributesGiveDefaultsAndCountAsModified)
{
    FrameworkTestProcessor p ("Defaults Product");
    // A width other than the default, so that finding 1800 afterwards proves the load wrote the
    // default and did not just leave the old value.
    p.store().lastUIWidth = 900;

    const auto blob = blobWithXmlText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS/>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    // The default name and the mark in one: a missing presetWasModified counts as modified in this
    // store, while olderOptions turns that off.
    EXPECT_EQ (p.store().getCurrentPresetName(), "Default*");
    EXPECT_EQ (p.store().lastUIWidth.load(), 1800);
    EXPECT_EQ (p.store().lastUIHeight.load(), 1000);
}

TEST (HostState, OlderFormKeepsWidthOnlyAndReadsMissingMarkAsUnmodified)
{
    FrameworkTestProcessor p ("Older Store Product", true);
    // The width from olderOptions applies before any state has been loaded.
    EXPECT_EQ (p.store().lastUIWidth.load(), 1350);

    p.store().loadPreset (factoryDrive);
    setPlain (p, gainId, 1.0f);
    const auto blob = hostState (p);
    auto xml = nimbral::StateBlob::read (blob.getData(), blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasAttribute ("lastUIWidth"));
    EXPECT_FALSE (xml->hasAttribute ("lastUIHeight"));

    // A name with a "*" in the middle and no modified mark. Loading a host state keeps the name
    // whole; the cut to "A" shows up further down, when the state is written as a preset.
    const auto bare = blobWithXmlText ("<PARAMETERS PresetName=\"A*b\"/>");
    p.setStateInformation (bare.getData(), (int) bare.getSize());
    EXPECT_EQ (p.store().getCurrentPresetName(), "A*b");
    EXPECT_FALSE (p.store().isPresetModified());

    juce::MemoryBlock preset;
    // With false the store writes a preset and not a host state, so the editor width and the
    // modified mark stay out of it.
    p.store().getState (preset, false);
    auto presetXml = nimbral::StateBlob::read (preset.getData(), preset.getSize());
    ASSERT_NE (presetXml, nullptr);
    EXPECT_EQ (presetXml->getStringAttribute ("PresetName"), "A");   // up to the first "*"
    EXPECT_FALSE (presetXml->hasAttribute ("lastUIWidth"));
    EXPECT_FALSE (presetXml->hasAttribute ("presetWasModified"));
}

TEST (HostState, RejectedBlobsChangeNothing)
{
    FrameworkTestProcessor p ("Reject Product");
    p.store().loadPreset (factoryDrive);
    p.store().productNote = "kept";
    RecordingBrowser browser (p.store());

    const auto good = hostState (p);
    const auto* g = static_cast<const char*> (good.getData());
    const juce::uint32 goodLength = juce::ByteOrder::littleEndianInt (g + 4);

    // Copies the good blob and overwrites just the four length bytes at offset 4, so that these
    // cases are wrong in their length alone.
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (static_cast<char*> (b.getData()) + 4, &le, 4);
        return b;
    };

    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] = 'V';

    // A state another processor would accept, so that a slip in the checks would show.
    setPlain (p, gainId, 12.0f);
    // The gain is 12 here but 6 in Factory Drive, so a case cut from this blob would move the gain
    // in the snapshot if any of it were applied.
    const auto other = hostState (p);
    setPlain (p, gainId, 6.0f);
    p.store().loadPreset (factoryDrive);

    struct Case { const char* what; juce::MemoryBlock blob; };
    // "Length past the data" claims the full blob size N although the text has N - 9 bytes, so it
    // would end at 8 + N. In "invalid UTF-8", 0xc3 opens a two-byte sequence that 0x28 cannot
    // finish; its 29 bytes are passed raw because the text is not a valid string.
    const std::vector<Case> cases {
        { "eight bytes", juce::MemoryBlock (other.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (0) },
        { "top bit set", withLength (goodLength | 0x80000000u) },
        { "length past the data", withLength ((juce::uint32) good.getSize()) },
        { "cut short", juce::MemoryBlock (other.getData(), other.getSize() / 2) },
        { "not XML", blobWithXmlText ("PARAMETERS gain=1") },
        { "wrong root", blobWithXmlText ("<STATE PresetName=\"x\"><PARAM id=\"Gain\" value=\"12\"/></STATE>") },
        { "invalid UTF-8", blobWithXmlBytes ("<PARAMETERS PresetName=\"\xc3\x28\"/>", 29) },
        { "entity bomb", blobWithXmlText ("<!DOCTYPE x [<!ENTITY a \"&a;&a;\">]><PARAMETERS PresetName=\"&a;\"/>") },
    };

    const Snapshot before (p);
    // Drops what the setup loads reported, so that the count at the end covers the rejected blobs
    // alone.
    browser.calls.clear();

    for (const auto& c : cases)
    {
        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_TRUE (Snapshot (p) == before) << c.what;
    }

    // Null data of size zero is one more rejected load, hence the + 1 in the count below.
    p.setStateInformation (nullptr, 0);
    EXPECT_TRUE (Snapshot (p) == before);

    // The browser still hears that a load ended (its PREVIOUS and NEXT come back).
    EXPECT_EQ (browser.countOf ("stateLoaded"), (int) cases.size() + 1);
}

TEST (HostState, FuzzedBlobsNeverCrashOrChangeState)
{
    FrameworkTestProcessor p ("Fuzz Product");
    p.store().loadPreset (factoryClean);
    setPlain (p, gainId, 5.0f);
    p.store().productNote = "fuzz";

    // The blob is taken with the drive at 9 and the processor then goes back to 1, so a blob
    // accepted by mistake would show in the snapshot.
    setPlain (p, driveId, 9.0f);
    const auto valid = hostState (p);
    setPlain (p, driveId, 1.0f);

    const Snapshot before (p);
    // A fixed seed gives the same blobs on each run, so the case number in a failure message is
    // enough to reproduce it.
    juce::Random random (0x5eed);

    for (int i = 0; i < 3000; ++i)
    {
        juce::MemoryBlock blob;
        switch (i % 3)
        {
            case 0:   // every strict prefix of a valid blob that cuts into its XML
                // nextInt excludes its bound, so the longest prefix has size - 2 bytes: the zero
                // byte and at least the last character of the XML are missing.
                blob = juce::MemoryBlock (valid.getData(), (size_t) random.nextInt ((int) valid.getSize() - 1));
                break;
            case 1:   // random bytes behind a valid header and a plausible length
            {
                const auto n = (size_t) random.nextInt (600);
                blob.append ("DA2!", 4);
                // The length lies between 0 and n + 1, so it may fall short of the n bytes that
                // follow, match them or run one past them.
                const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) random.nextInt ((int) n + 2));
                blob.append (&length, 4);
                for (size_t k = 0; k < n; ++k)
                    blob.append (std::array<char, 1> { (char) random.nextInt (256) }.data(), 1);
                break;
            }
            default:  // the valid blob with a few bytes of its header or text scrambled into garbage
            {
                blob = valid;
                auto* b = static_cast<unsigned char*> (blob.getData());
                const auto hits = 1 + random.nextInt (4);
                // The index stops at size - 2, so the closing zero byte is not hit. Bytes from
                // 0x80 to 0xbf cannot start a UTF-8 sequence, so one alone in ASCII text makes it
                // invalid, and one in the magic breaks the match.
                for (int k = 0; k < hits; ++k)
                    b[random.nextInt ((int) blob.getSize() - 1)] = (unsigned char) (0x80 + random.nextInt (0x40));   // stray continuation bytes
                break;
            }
        }

        p.setStateInformation (blob.getData(), (int) blob.getSize());
        // ASSERT ends the test at the first change, because later comparisons with the same
        // snapshot would fail too and hide which blob did it.
        ASSERT_TRUE (Snapshot (p) == before) << "case " << i;
    }
}

TEST (HostState, BrowserIsOnlyTouchedOnTheMessageThread)
{
    FrameworkTestProcessor p ("Thread Product");
    RecordingBrowser browser (p.store());
    p.store().loadPreset (factoryDrive);
    const auto blob = hostState (p);
    browser.calls.clear();

    // Stands in for a host that restores state from a thread of its own.
    std::thread host ([&]
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        p.store().setPresetModified();
    });
    // Joining first means the recorded calls are read after the other thread has finished with the
    // store.
    host.join();

    // Nothing has reached the browser yet: the events wait until deliverPendingEditorEvents runs
    // on this thread.
    EXPECT_TRUE (browser.calls.isEmpty());
    p.deliverPendingEditorEvents();
    EXPECT_GE (browser.countOf ("stateLoaded"), 1);
    EXPECT_FALSE (browser.offMessageThread);
}
