// Tessaro's state blob in process: attributes, user impulse responses, the tone-match store,
// restores before the rate is known, and broken blobs.

#include "products/tessaro/tests/TessaroTestSupport.h"

#include "framework/ui/state/StateBlob.h"
#include "tests/support/HostedChecks.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

using tessaro::NimbralGuitarAudioProcessor;
using tessaro::test::set;
using tessaro::test::xmlOf;

namespace
{
// Saves the processor into a fresh block, so two calls can be compared byte for byte, as
// BrokenBlobsChangeNothing does.
juce::MemoryBlock stateOf (NimbralGuitarAudioProcessor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

void restore (NimbralGuitarAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Packs hand-built or edited XML as a state blob that restore() accepts, so a test can change
// single attributes without touching the binary header.
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    return nimbral::StateBlob::write (xml);
}

/** A processor with user responses in slots 1 and 3 and the reverb, and a finished tone
    match whose spectrum holds values far above 1. */
void furnish (NimbralGuitarAudioProcessor& p)
{
    const auto a = tessaro::test::writeResponseFile ("Cab A.wav", 3000, 44100.0, 1);
    // The extra dots check that only the final extension is dropped from the name: "Cab.B.old.wav"
    // must be saved as "Cab.B.old".
    const auto b = tessaro::test::writeResponseFile ("Cab.B.old.wav", 2000, 44100.0, 2);
    const auto r = tessaro::test::writeResponseFile ("Room.wav", 9000, 44100.0, 3);
    // Slots count from 0 here but from 1 in the saved attributes, so slot 0 becomes irData1 and
    // slot 2 becomes irData3. Slot 1 stays empty on purpose. A failed ASSERT leaves furnish, not
    // the calling test.
    ASSERT_TRUE (p.loadCabinetImpulseResponseFile (0, a.getFullPathName()));
    ASSERT_TRUE (p.loadCabinetImpulseResponseFile (2, b.getFullPathName()));
    ASSERT_TRUE (p.loadReverbImpulseResponseFile (r.getFullPathName()));

    // The fixed seed gives the same spectrum on every run.
    juce::Random random (5);
    for (int k = 0; k < 2048; ++k)
        p.toneMatch.toneMatchSignalSpectrum[(size_t) k] = 50.0f * random.nextFloat();
    p.storeToneMatchSignalSpectrum();
    p.finishToneMatchCapture();

    // These values differ from what a restore falls back to (width 1750, height 735, curve 0,
    // stock reverb 1), so an attribute lost on the way shows up as a mismatch.
    p.uiWidth = 1500;
    p.uiHeight = 640;
    p.isThemeDark = false;
    p.selectedPresetId = 7;
    p.isPresetModified = true;
    p.setChosenToneMatchCurve (2);
    // Choosing a stock reverb must not discard the user reverb loaded above; the round trip
    // expects both index 12 and the 9000 samples of "Room".
    p.selectStockReverbImpulseResponse (12);
    set (p, "eq3Gain", -5.0f);
    set (p, "preamp", 4.0f);
}
}

TEST (TessaroState, RoundTripsEveryAttributeResponseAndTheToneMatch)
{
    NimbralGuitarAudioProcessor a;
    // The rate equals that of the response files, so no conversion alters the lengths or samples
    // compared below.
    ASSERT_TRUE (nimbral::test::prepareWithLayout (a, 44100.0, 256, 2, 2));
    furnish (a);
    const auto blob = stateOf (a);
    const auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasAttribute ("irData1"));
    EXPECT_FALSE (xml->hasAttribute ("irData2"));
    EXPECT_TRUE (xml->hasAttribute ("irData3"));
    EXPECT_FALSE (xml->hasAttribute ("externalIRName4"));
    EXPECT_EQ (xml->getStringAttribute ("externalIRName3"), "Cab.B.old");
    // Without this mark a restore adds 17 to the preset number, and the 7 expected below would
    // come back as 24.
    EXPECT_EQ (xml->getStringAttribute ("hasNewPresets"), "1");

    NimbralGuitarAudioProcessor b;
    ASSERT_TRUE (nimbral::test::prepareWithLayout (b, 44100.0, 256, 2, 2));
    restore (b, blob);

    EXPECT_EQ (b.uiWidth.load(), 1500);
    EXPECT_EQ (b.uiHeight.load(), 640);
    EXPECT_FALSE (b.isThemeDark.load());
    EXPECT_EQ (b.selectedPresetId.load(), 7);
    EXPECT_TRUE (b.isPresetModified.load());
    EXPECT_EQ (b.toneMatch.chosenToneMatchCurve.load(), 2);
    EXPECT_EQ (b.indexOfChosenStockRevIR.load(), 12);
    EXPECT_FLOAT_EQ (tessaro::test::get (b, "eq3Gain"), -5.0f);
    EXPECT_FLOAT_EQ (tessaro::test::get (b, "preamp"), 4.0f);

    for (int slot : { 0, 2 })
    {
        const auto& original = a.impulseResponses.userCabinetImpulseResponses[(size_t) slot];
        const auto& restored = b.impulseResponses.userCabinetImpulseResponses[(size_t) slot];
        EXPECT_EQ (restored.name, original.name);
        EXPECT_EQ (restored.folder, original.folder);
        // Must stop the test on a mismatch, because the loop below reads the restored buffer up to
        // the original's length.
        ASSERT_EQ (restored.buffer.getNumSamples(), original.buffer.getNumSamples());
        // One 16-bit step of error is allowed for the responses, whereas the filters built from
        // the tone-match spectrum must match exactly.
        for (int i = 0; i < original.buffer.getNumSamples(); ++i)
            ASSERT_NEAR (restored.buffer.getSample (0, i), original.buffer.getSample (0, i), 1.0f / 32768.0f);
    }
    EXPECT_FALSE (b.impulseResponses.userCabinetImpulseResponses[1].hasSamples());
    EXPECT_EQ (b.impulseResponses.userReverbImpulseResponse.name, "Room");
    EXPECT_EQ (b.impulseResponses.userReverbImpulseResponse.buffer.getNumSamples(), 9000);

    // The stored spectrum (values up to 50) comes back exactly, so the editor's finish
    // rebuilds the very same filters.
    EXPECT_TRUE (b.toneMatch.toneMatchDone.load());
    b.storeToneMatchSignalSpectrum();
    b.finishToneMatchCapture();
    for (int target = 0; target < 3; ++target)
        for (int amount = 1; amount <= 10; ++amount)
        {
            // a's filters were designed from a's spectrum, b's from the restored one.
            const auto* fa = a.toneMatch.getFilter (target, amount);
            const auto* fb = b.toneMatch.getFilter (target, amount);
            ASSERT_TRUE (fa != nullptr && fb != nullptr);
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (fa->getSample (0, i), fb->getSample (0, i)) << target << " " << amount << " " << i;
        }
}

// A response has two lengths to keep apart: the file's own samples, which are what gets saved, and
// the version converted to the current rate. Saving the converted one would alter the response a
// little more with each change of rate.
TEST (TessaroState, RestoredBeforePrepareResponsesFollowTheRateAndSaveWhole)
{
    NimbralGuitarAudioProcessor a;
    ASSERT_TRUE (nimbral::test::prepareWithLayout (a, 44100.0, 256, 2, 2));
    furnish (a);
    const auto blob = stateOf (a);

    NimbralGuitarAudioProcessor b;   // as the standalone does: state first, then prepare
    restore (b, blob);
    // With no rate known yet the response stays at the file's length.
    EXPECT_EQ (b.impulseResponses.userCabinetImpulseResponses[0].buffer.getNumSamples(), 3000);

    // Saved again before any prepare: nothing is lost.
    const auto again = xmlOf (stateOf (b));
    const auto first = xmlOf (blob);
    ASSERT_TRUE (again != nullptr && first != nullptr);
    for (auto* attribute : { "irData1", "irData3", "revIrData", "toneMatchSignalData", "externalIRName1" })
        EXPECT_EQ (again->getStringAttribute (attribute), first->getStringAttribute (attribute)) << attribute;

    ASSERT_TRUE (nimbral::test::prepareWithLayout (b, 48000.0, 256, 2, 2));
    // The length is cut down to a whole number, not rounded: 3000 * 48000 / 44100 is 3265.3 and
    // gives 3265, while 2000 gives 2176.87 and so 2176.
    EXPECT_EQ (b.impulseResponses.userCabinetImpulseResponses[0].buffer.getNumSamples(), (int) (3000 * 48000 / 44100));
    EXPECT_EQ (b.impulseResponses.userCabinetImpulseResponses[2].buffer.getNumSamples(), (int) (2000 * 48000 / 44100));
    EXPECT_GT (b.slotImpulseResponses[0].getNumSamples(), 0);

    // A later save at the new rate still holds the file's own samples.
    const auto later = xmlOf (stateOf (b));
    EXPECT_EQ (later->getStringAttribute ("irData1"), first->getStringAttribute ("irData1"));
}

TEST (TessaroState, AttributeDefaultsRangesAndForeignRoots)
{
    NimbralGuitarAudioProcessor p;
    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("selectedPresetId", 3);
    // Values out of range fall back to a default instead of being clamped to the nearest limit:
    // curve 7 becomes 0 and stock reverb 99 becomes 1.
    root.setAttribute ("chosenToneMatchCurve", 7);
    root.setAttribute ("indexOfChosenStockRevIR", 99);
    restore (p, blobOf (root));
    EXPECT_EQ (p.selectedPresetId.load(), 20);   // no hasNewPresets: the old list had 17 more
    EXPECT_EQ (p.uiHeight.load(), 735);
    EXPECT_EQ (p.uiWidth.load(), 1750);
    EXPECT_EQ (p.toneMatch.chosenToneMatchCurve.load(), 0);
    EXPECT_EQ (p.indexOfChosenStockRevIR.load(), 1);

    // Another root tag restores the attributes but no parameter.
    juce::XmlElement preset ("PRESET");
    preset.setAttribute ("uiWidth", 1234);
    preset.setAttribute ("hasNewPresets", "1");
    // The child has the same id and value layout as a saved parameter, so the root tag alone
    // decides that eq1Gain stays at 2 and does not become 9.
    auto* param = preset.createNewChildElement ("PARAM");
    param->setAttribute ("id", "eq1Gain");
    param->setAttribute ("value", 9.0);
    restore (p, blobOf (preset));
    EXPECT_EQ (p.uiWidth.load(), 1234);
    EXPECT_FLOAT_EQ (tessaro::test::get (p, "eq1Gain"), 2.0f);
}

// Two rules are checked. A blob that fails as a whole must leave the state identical, while a
// readable blob with damaged response attributes still applies everything else.
TEST (TessaroState, BrokenBlobsChangeNothing)
{
    NimbralGuitarAudioProcessor p;
    ASSERT_TRUE (nimbral::test::prepareWithLayout (p, 44100.0, 256, 2, 2));
    furnish (p);
    const auto before = stateOf (p);
    const auto good = xmlOf (before);

    std::vector<juce::MemoryBlock> broken;
    // The header is a four-character tag and a little-endian text length. This one announces 16
    // bytes and then ends. Sizes are passed explicitly because the literals contain zero bytes.
    broken.push_back (juce::MemoryBlock ("DA2!\x10\0\0\0", 8));
    // The text is present but the header gives its length as 0.
    broken.push_back (juce::MemoryBlock ("DA2!\0\0\0\0<PARAMETERS/>", 21));
    // The length is right, 13 for the text plus a closing zero, so only the tag is wrong.
    broken.push_back (juce::MemoryBlock ("XYZ!\x0d\0\0\0<PARAMETERS/>\0", 22));
    {
        auto cut = before;
        // The front half is kept, so the header still announces the full length.
        cut.setSize (cut.getSize() / 2);   // truncated
        broken.push_back (cut);
    }
    {
        // Tag and length (8) are both right, so the failure comes only when the text is parsed.
        juce::MemoryBlock notXml ("DA2!\x08\0\0\0not xml!\0", 17);
        broken.push_back (notXml);
    }
    {
        auto nan = std::make_unique<juce::XmlElement> (*good);
        nan->getChildByAttribute ("id", "eq1Gain")->setAttribute ("value", "nan");
        // A valid attribute beside the bad parameter: if attributes were applied before the
        // parameters were checked, the width would turn to 99 and the comparison would fail.
        nan->setAttribute ("uiWidth", 99);
        broken.push_back (nimbral::test::unmendedStateBlob (*nan));
    }

    for (size_t i = 0; i < broken.size(); ++i)
    {
        restore (p, broken[i]);
        EXPECT_EQ (stateOf (p), before) << "blob " << i;
    }

    // Damaged response attributes count as missing: the slot keeps what it had, the rest
    // of the blob applies.
    for (auto* damaged : { "99999999999.abcd", "-5.abcd", "12.!!", "", "4294967296.xy" })
    {
        // JUCE's text form is a byte count, a dot and the encoded characters. The samples include
        // counts that are huge, negative or exactly 2^32, which would wrap to 0 in 32 bits, and
        // characters outside the alphabet.
        auto xml = std::make_unique<juce::XmlElement> (*good);
        xml->setAttribute ("irData1", damaged);
        xml->setAttribute ("revIrData", damaged);
        xml->setAttribute ("toneMatchSignalData", damaged);
        // Slot 2 was never filled, so there is no earlier response to keep and the next save must
        // leave the attribute out.
        xml->setAttribute ("irData2", damaged);
        xml->setAttribute ("uiWidth", 1111);
        restore (p, blobOf (*xml));
        EXPECT_EQ (p.uiWidth.load(), 1111);
        // What could not be read is not written back as if it were a response.
        const auto saved = xmlOf (stateOf (p));
        EXPECT_FALSE (saved->hasAttribute ("irData2")) << damaged;
        EXPECT_EQ (saved->getStringAttribute ("irData1"), good->getStringAttribute ("irData1")) << damaged;
        EXPECT_EQ (p.impulseResponses.userCabinetImpulseResponses[0].buffer.getNumSamples(), 3000) << damaged;
        EXPECT_EQ (p.impulseResponses.userReverbImpulseResponse.buffer.getNumSamples(), 9000) << damaged;
    }

    // A WAV whose header claims far more audio than the bytes hold, at an absurd rate.
    {
        juce::MemoryBlock wav;
        juce::MemoryOutputStream out (wav, false);
        // A mono 16-bit PCM header at 1 Hz. The data chunk claims 2147483392 bytes but a single
        // two-byte sample follows, so neither the claimed size nor a conversion from 1 to 44100 Hz
        // may drive an allocation.
        out.write ("RIFF", 4); out.writeInt (0x7fffff00); out.write ("WAVEfmt ", 8); out.writeInt (16);
        out.writeShort (1); out.writeShort (1); out.writeInt (1); out.writeInt (2); out.writeShort (2); out.writeShort (16);
        out.write ("data", 4); out.writeInt (0x7fffff00); out.writeShort (1000);
        // Flushing trims the block to the bytes written, so it has to come before the encoding.
        out.flush();
        auto xml = std::make_unique<juce::XmlElement> (*good);
        // The encoding itself is valid here, so the rejection has to come from reading the WAV,
        // and the slot keeps its 3000 samples.
        xml->setAttribute ("irData1", wav.toBase64Encoding());
        restore (p, blobOf (*xml));
        EXPECT_EQ (p.impulseResponses.userCabinetImpulseResponses[0].buffer.getNumSamples(), 3000);
    }
}
