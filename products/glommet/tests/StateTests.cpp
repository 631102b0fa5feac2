/*
 * Saves processor states, restores them into other processors and checks which members, parameters
 * and audio survive. Each test takes an XML root from a live processor through stateOf or builds
 * one by hand, and passes it on through restore, so both directions run through the same envelope
 * a host would store. storedAudio decodes the embedded WAV separately, which lets the stored rate
 * and samples be checked apart from the processor's own reading. The tests of a broken envelope
 * and of a throwing listener call setStateInformation directly, since they need raw bytes or a
 * load that does not finish.
 */
#include "products/glommet/tests/GlommetFixture.h"

#include "framework/ui/state/StateBlob.h"
#include "tests/support/TestHome.h"

#include <limits>
#include <stdexcept>

using namespace glommet;
using namespace nimbral::test;

namespace
{
// The tree is parsed from the written bytes, so the caller owns it and later changes to the
// processor do not reach it.
std::unique_ptr<juce::XmlElement> stateOf (NimbralBassAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return nimbral::StateBlob::read (blob.getData(), blob.getSize());
}

// Wraps the root in the envelope first, so the processor's whole reading path runs and not only
// its handling of the XML.
void restore (NimbralBassAudioProcessor& p, const juce::XmlElement& root)
{
    const auto blob = nimbral::StateBlob::write (root);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

/** The WAV image inside an "AudioFile" attribute, read back as it was stored. */
struct StoredAudio
{
    // A rate and channel count of zero mean that nothing could be decoded, so a failed read shows
    // up as a failed expectation in the caller.
    double rate = 0.0;
    int channels = 0;
    juce::AudioBuffer<float> samples;
};

StoredAudio storedAudio (const juce::XmlElement& root)
{
    StoredAudio stored;
    juce::MemoryBlock image;
    if (! image.fromBase64Encoding (root.getStringAttribute ("AudioFile")))
        return stored;

    juce::WavAudioFormat wav;
    // The stream reads from image without copying it, so image has to outlive the reader; being
    // declared earlier, it is destroyed later. The reader takes over the stream, and the final
    // true has the stream deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (image, false), true));
    if (reader == nullptr)
        return stored;

    stored.rate = reader->sampleRate;
    stored.channels = (int) reader->numChannels;
    stored.samples.setSize (stored.channels, (int) reader->lengthInSamples);
    reader->read (&stored.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return stored;
}

}

TEST (GlommetState, RootAttributesAreWrittenInTheirOrderAndRoundTrip)
{
    const auto irFile = test::writeWavFile ("state_ir.wav", test::testResponse (1, 400), 44100.0);

    NimbralBassAudioProcessor source;
    test::setParameter (source, "toneMid", 3.5f);
    source.uiWidth = 900;
    source.uiHeight = 420;
    // Only the location is set and no response is loaded, so this state carries a path but no
    // audio.
    source.customIRURL = juce::URL (irFile);
    source.pickedIRName = "Lambskin";
    source.chosenIR = 3;
    source.isUsingCustomIR = true;
    source.selectedPresetId = 14;
    source.isPresetChanged = true;

    const auto root = stateOf (source);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("PARAMETERS"));

    const juce::StringArray order { "uiWidth", "uiHeight", "customIRPath", "pickedIRName", "chosenIR",
                                    "isUsingCustomIR", "selectedPresetId", "isPresetChanged", "hasNewPresets" };
    // The count is checked before the names, so an extra attribute at the end cannot slip past the
    // loop.
    ASSERT_EQ (root->getNumAttributes(), order.size());   // no "AudioFile" without a user response
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (root->getAttributeName (i), order[i]);
    // The test never sets this one: the writer adds it by itself. It marks the preset ID as
    // already in the current numbering, which is why 14 comes back below as 14 and not as 16.
    EXPECT_EQ (root->getStringAttribute ("hasNewPresets"), "1");
    EXPECT_EQ (root->getStringAttribute ("isUsingCustomIR"), "1");
    EXPECT_EQ (root->getStringAttribute ("customIRPath"), juce::URL (irFile).toString (false));

    NimbralBassAudioProcessor target;
    restore (target, *root);
    EXPECT_EQ (target.uiWidth, 900);
    EXPECT_EQ (target.uiHeight, 420);
    EXPECT_EQ (target.customIRURL.getLocalFile(), irFile);
    EXPECT_EQ (target.pickedIRName, "Lambskin");
    EXPECT_EQ (target.chosenIR.load(), 3);
    EXPECT_TRUE (target.isUsingCustomIR);
    EXPECT_EQ (target.selectedPresetId, 14);
    EXPECT_TRUE (target.isPresetChanged);
    EXPECT_TRUE (target.hasNewPresets);
    EXPECT_TRUE (target.stateRestored);
    EXPECT_FLOAT_EQ (target.parameters.getRawParameterValue ("toneMid")->load(), 3.5f);

    // The tree keeps the parameters only, so the next state is written afresh.
    const auto again = stateOf (target);
    EXPECT_EQ (again->getNumAttributes(), order.size());
    EXPECT_EQ (again->getIntAttribute ("uiWidth"), 900);
}

TEST (GlommetState, SelectedPresetIdsOfOlderStatesMoveUpByTwo)
{
    // An ID moves up by two unless hasNewPresets is 1, and a missing ID counts as 2. So "11"
    // without the flag gives 13, a missing ID gives 2 + 2 = 4 without the flag and 2 with it, and
    // a flag of "0" is treated like a missing one: 12 becomes 14.
    struct Case
    {
        const char* hasNewPresets;   // nullptr: absent
        const char* id;              // nullptr: absent
        int expected;
    };
    // The extremes of a foreign or damaged state move nothing past the int range.
    const Case cases[] { { nullptr, "11", 13 }, { nullptr, "3", 5 }, { nullptr, "0", 2 }, { nullptr, nullptr, 4 },
                         { "1", nullptr, 2 },   { "1", "7", 7 },     { "0", "12", 14 },
                         { nullptr, "2147483647", std::numeric_limits<int>::max() },
                         { nullptr, "-2147483648", std::numeric_limits<int>::min() + 2 } };

    for (const auto& c : cases)
    {
        juce::XmlElement root ("PARAMETERS");
        if (c.hasNewPresets != nullptr)
            root.setAttribute ("hasNewPresets", c.hasNewPresets);
        if (c.id != nullptr)
            root.setAttribute ("selectedPresetId", c.id);

        // A new processor for each case, so that an ID left by the case before cannot pass for a
        // restored one.
        NimbralBassAudioProcessor p;
        restore (p, root);
        EXPECT_EQ (p.selectedPresetId, c.expected) << (c.hasNewPresets ? c.hasNewPresets : "-") << " / " << (c.id ? c.id : "-");
    }

    // An ID that names no preset, at either end of the range, names the program "Default".
    for (const auto id : { std::numeric_limits<int>::min(), -1, 0, 14, std::numeric_limits<int>::max() })
    {
        // Restoring can leave such IDs in place, as the largest int above shows, so the name
        // lookup has to cope with them itself.
        NimbralBassAudioProcessor p;
        p.selectedPresetId = id;
        EXPECT_EQ (p.getProgramName (0), "Default") << id;
    }

    // Defaults of a state that says nothing: chosenIR 1, flags off, the editor size kept.
    NimbralBassAudioProcessor p;
    // Set away from the expected results first, so that the empty root has to reset the flag and
    // the name, while the width must stay at 1000.
    p.uiWidth = 1000;
    p.isUsingCustomIR = true;
    p.pickedIRName = "Grind";
    restore (p, juce::XmlElement ("PARAMETERS"));
    EXPECT_EQ (p.uiWidth, 1000);
    EXPECT_EQ (p.uiHeight, 500);
    EXPECT_EQ (p.chosenIR.load(), 1);
    EXPECT_FALSE (p.isUsingCustomIR);
    EXPECT_EQ (p.pickedIRName, "");
    EXPECT_FALSE (p.isPresetChanged);
}

TEST (GlommetState, TheUserResponseKeepsItsRateInTheHeaderAndIsResampledWhenReadAtAnother)
{
    // Recorded at 44100 Hz: stored with 44100 in its header, first channel only, and read
    // back sample for sample where 44100 Hz runs.
    test::PreparedProcessor source (44100.0, 256);
    // The file has to be set before the load, which takes it from this member.
    source.processor.customIRFile = test::writeWavFile ("recorded.wav", test::testResponse (2, 2205), 44100.0);
    source.processor.loadUserImpulseResponseFile();
    // A reference into the source, used as the yardstick to the end of the test; the source must
    // not load another response meanwhile.
    const auto& response = source.processor.userImpulseResponseBuffer;
    ASSERT_EQ (response.getNumChannels(), 2);

    const auto root = stateOf (source.processor);
    const auto stored = storedAudio (*root);
    EXPECT_EQ (stored.rate, 44100.0);
    EXPECT_EQ (stored.channels, 1);
    ASSERT_EQ (stored.samples.getNumSamples(), 2205);
    // A difference of exactly zero requires that the stored WAV keeps the samples without
    // rounding.
    EXPECT_EQ (test::maxDifference (stored.samples, 0, response, 0), 0.0f);

    test::PreparedProcessor same (44100.0, 256);
    // A location that the restore has to clear, because the state brings the audio itself.
    same.processor.customIRURL = juce::URL (testHome().getChildFile ("elsewhere.wav"));
    restore (same.processor, *root);
    EXPECT_EQ (same.processor.customIRURL.toString (false), "");   // the stored response wins
    EXPECT_EQ (same.processor.userImpulseResponseRate, 44100.0);
    ASSERT_EQ (same.processor.userImpulseResponseBuffer.getNumSamples(), 2205);
    EXPECT_EQ (test::maxDifference (same.processor.userImpulseResponseBuffer, 0, response, 0), 0.0f);

    // A project reopened at 96000 Hz: the response is resampled, not time-scaled, and the
    // next state says so.
    test::PreparedProcessor faster (96000.0, 256);
    restore (faster.processor, *root);
    EXPECT_EQ (faster.processor.userImpulseResponseRate, 96000.0);
    // 2205 samples at 44100 Hz last 50 ms, and 50 ms at 96000 Hz are 4800 samples.
    EXPECT_EQ (faster.processor.userImpulseResponseBuffer.getNumSamples(), 4800);
    // The header must follow the resampled data: 4800 samples labelled 44100 Hz would last about
    // 109 ms at the next load instead of 50.
    EXPECT_EQ (storedAudio (*stateOf (faster.processor)).rate, 96000.0);
}

TEST (GlommetState, AnUnreadableAudioFileLeavesTheUserResponseAndLocation)
{
    const auto good = test::testResponse (1, 300);
    // 26 is the length of the text without its terminator. It encodes properly, so the failure
    // comes only when the bytes are opened as a WAV.
    const auto notWav = juce::MemoryBlock ("definitely not a RIFF file", 26).toBase64Encoding();
    const auto noSamples = test::wavBytes (juce::AudioBuffer<float> (1, 0), 48000.0).toBase64Encoding();

    // JUCE's text form is a decimal byte count, a dot and the encoded data. The cases cover no
    // count, a negative one, two beyond the int range, 300 bytes promised with three characters
    // behind them, good encoding of something other than a WAV, and a WAV without samples.
    for (const juce::String audioFile : { juce::String ("not base 64 at all"), juce::String ("-5.AAAAAAAA"),
                                          juce::String ("99999999999.AAAA"), juce::String ("4000000000.AAAA"),
                                          juce::String ("300.ABC"), notWav, noSamples })
    {
        SCOPED_TRACE (audioFile.substring (0, 30));
        NimbralBassAudioProcessor p;
        p.userImpulseResponseBuffer.makeCopyOf (good);
        p.userImpulseResponseRate = 48000.0;
        p.customIRURL = juce::URL (testHome().getChildFile ("kept.wav"));

        juce::XmlElement root ("PARAMETERS");
        root.setAttribute ("pickedIRName", "Dangle");
        root.setAttribute ("customIRPath", p.customIRURL.toString (false));
        root.setAttribute ("AudioFile", audioFile);
        restore (p, root);

        // The other attributes still apply; only the audio is passed over.
        EXPECT_EQ (p.pickedIRName, "Dangle");
        // A readable response would have cleared the location, so its presence shows that the bad
        // one did not count as loaded.
        EXPECT_TRUE (p.customIRURL.toString (false).isNotEmpty());
        ASSERT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 300);
        EXPECT_EQ (test::maxDifference (p.userImpulseResponseBuffer, 0, good, 0), 0.0f);
    }
}

TEST (GlommetState, ABadEnvelopeForgetsOnlyThePresetSelectionAndOtherRootsKeepTheParameters)
{
    NimbralBassAudioProcessor p;
    p.selectedPresetId = 6;
    p.pickedIRName = "Grind";
    p.uiWidth = 1111;
    const char junk[] = "DA2!\x10\x00\x00\x00<PARAMETERS/>";
    // sizeof is used because the array holds zero bytes that would end a string early; the 1 taken
    // off is the terminator. The length field, read as little-endian, says 16, but only the 13
    // characters of the tag follow.
    p.setStateInformation (junk, (int) sizeof (junk) - 1);   // length runs past the data
    EXPECT_EQ (p.selectedPresetId, 0);
    EXPECT_EQ (p.pickedIRName, "Grind");
    EXPECT_EQ (p.uiWidth, 1111);
    EXPECT_FALSE (p.stateRestored);

    // Another root delivers its attributes; the parameters stay.
    test::setParameter (p, "blend", 80.0f);
    juce::XmlElement other ("SOMETHING_ELSE");
    other.setAttribute ("uiWidth", 777);
    // Shaped like a stored parameter, so that only the root's foreign tag keeps blend at 80
    // instead of 10.
    auto* param = other.createNewChildElement ("PARAM");
    param->setAttribute ("id", "blend");
    param->setAttribute ("value", 10.0);
    restore (p, other);
    EXPECT_EQ (p.uiWidth, 777);
    EXPECT_TRUE (p.stateRestored);
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("blend")->load(), 80.0f);
}

TEST (GlommetState, AClearedUserResponseIsNotWrittenAgain)
{
    const auto response = test::testResponse (1, 500);
    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("hasNewPresets", 1);
    root.setAttribute ("AudioFile", test::wavBytes (response, 48000.0).toBase64Encoding());

    NimbralBassAudioProcessor p;
    restore (p, root);
    ASSERT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 500);
    EXPECT_TRUE (stateOf (p)->hasAttribute ("AudioFile"));

    // A preset load clears it (on the message thread, through the members).
    p.userImpulseResponseBuffer.setSize (0, 0);
    p.loadSelectedImpulseResponse();
    EXPECT_FALSE (stateOf (p)->hasAttribute ("AudioFile"));
}

TEST (GlommetState, ARestoredStateDoesNotMarkThePresetModifiedUntilTheEditorSaysSo)
{
    NimbralBassAudioProcessor p;
    int calls = 0;
    p.onParameterChanged = [&calls] { ++calls; };

    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("isPresetChanged", 0);
    auto* param = root.createNewChildElement ("PARAM");
    param->setAttribute ("id", "slam");
    param->setAttribute ("value", -6.0);
    restore (p, root);

    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("slam")->load(), -6.0f);
    // While stateRestored is set, a parameter change neither marks the preset nor calls the
    // callback.
    test::setParameter (p, "toneLow", 2.0f);
    EXPECT_FALSE (p.isPresetChanged);
    EXPECT_EQ (calls, 0);

    p.stateRestored = false;
    // A value other than the 2 set above, since the parameter tree tells its listeners only about
    // values that differ.
    test::setParameter (p, "toneLow", 3.0f);
    EXPECT_TRUE (p.isPresetChanged);
    EXPECT_EQ (calls, 1);
}

TEST (GlommetState, ALoadEndedByAnExceptionLeavesCabinetFollowUpsAndTheModifiedMarkWorking)
{
    // A listener of the parameters throws while a state replaces them: the load ends there.
    // Afterwards no load runs: a change marks the preset modified (the load did not finish,
    // so it is no restored state) and a new response number reloads the cabinet.
    juce::MemoryBlock state;
    {
        NimbralBassAudioProcessor source;
        test::setParameter (source, "toneLow", 3.0f);
        // The parameter change just above may mark the preset as modified; clearing the mark keeps
        // it out of the saved state, so it cannot be what sets the mark on the target.
        source.isPresetChanged = false;
        source.getStateInformation (state);
    }

    test::PreparedProcessor prepared (44100.0, 256);
    auto& p = prepared.processor;
    // Starting from 1 makes the 3 at the end a real change of response.
    ASSERT_EQ (p.chosenIR.load(), 1);

    struct Throwing final : juce::AudioProcessorValueTreeState::Listener
    {
        // The exception leaves from the middle of the load, so the checks below hold only if
        // whatever the load sets for its duration is undone while the stack unwinds.
        void parameterChanged (const juce::String&, float) override { throw std::runtime_error ("listener"); }
    } throwing;
    p.parameters.addParameterListener ("toneLow", &throwing);
    EXPECT_THROW (p.setStateInformation (state.getData(), (int) state.getSize()), std::runtime_error);
    // Removed before the next changes and before the local listener goes out of scope, or the tree
    // would keep a dangling pointer.
    p.parameters.removeParameterListener ("toneLow", &throwing);

    EXPECT_FALSE (p.stateRestored);
    ASSERT_FALSE (p.isPresetChanged);
    test::setParameter (p, "toneMid", 3.0f);
    EXPECT_TRUE (p.isPresetChanged);

    test::setParameter (p, "iRValue", 3.0f);
    // The response number follows the parameter through the message loop, so the test pumps
    // messages until it arrives.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return p.chosenIR.load() == 3; }));
}
