/*
 * Saves, restores and loads presets through a whole processor, then checks what arrives in its
 * parameters, its user response and its cabinet. The helpers turn a state into XML and back, so
 * that a test can read single attributes or hand in a crafted tree. The response tests compare
 * three places that must agree: the audio buffer, the store's rate, name and folder, and the
 * attributes in the saved state. The preset tests follow a preset from its blob to the parameter
 * values, the rendered sound and the browser's list.
 */
#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"
#include "products/brontak/BrontakProcessor.h"
#include "products/brontak/PluginPresetManagerComponent.h"
#include "products/brontak/tests/StageFixture.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/Signals.h"
#include "tests/support/TestHome.h"

#include <BrontakFactoryPresets.h>

using namespace brontak;
using namespace nimbral::test;

namespace
{
/** A user response as the file loaders leave it in the store: audio, then rate, name, folder. */
void loadUserResponse (BrontakProcessor& p, int samples, double rate, const juce::String& name, const juce::String& folder)
{
    // The lock is held over the samples, the info and the callback, so code that takes the same
    // lock never meets new audio beside the old rate.
    auto& store = p.externalIRStore;
    const juce::ScopedLock sl (store.lock);
    p.userImpulseResponseBuffer.setSize (1, samples);
    // A decaying cosine: at sample 100, which a test compares later, the envelope is still about
    // 0.8 * exp (-2) = 0.11, so the response is not just silence there.
    for (int i = 0; i < samples; ++i)
        p.userImpulseResponseBuffer.setSample (0, i, 0.8f * std::exp (-i / 50.0f) * std::cos (i * 0.3f));
    store.setExternalIRInfo (0, rate, name, folder);
    store.onExternalIRChanged (0);
}

// Goes through the same call a host uses to save. The result can be null, so the first test
// asserts on it before it reads attributes.
std::unique_ptr<juce::XmlElement> stateXml (BrontakProcessor& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    return nimbral::StateBlob::read (state.getData(), state.getSize());
}

// Packs a hand-built tree as a blob, so a test can offer attributes, or leave them out, in ways
// the processor's own save would not.
void setState (BrontakProcessor& p, const juce::XmlElement& xml)
{
    const auto blob = nimbral::StateBlob::write (xml);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// The value is in the parameter's own units, such as 440 for a pitch or 70 for a mix, not 0 to 1.
// The id must exist, because the pointer is used unchecked.
float raw (BrontakProcessor& p, const juce::String& id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// Takes plain units and converts them, because setValueNotifyingHost expects a value from 0 to 1.
void setParameter (BrontakProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameterTree().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
}

TEST (BrontakState, FreshStateHoldsNoUserResponseAt44100)
{
    BrontakProcessor p;
    auto xml = stateXml (p);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("irNameID0"), "");
    EXPECT_EQ (xml->getStringAttribute ("irDirectoryID0"), "");
    // JUCE writes a memory block as its size in bytes, a dot and then the encoded characters, so
    // an empty block reads "0.".
    EXPECT_EQ (xml->getStringAttribute ("irBufferID0"), "0.");
    EXPECT_EQ (xml->getDoubleAttribute ("irSampleRateID0"), 44100.0);
}

TEST (BrontakState, UserResponseRoundTripsWithItsNameFolderAndRate)
{
    BrontakProcessor source;
    loadUserResponse (source, 3000, 48000.0, "bass cab.dark", "/irs/bass");
    juce::MemoryBlock state;
    source.getStateInformation (state);

    BrontakProcessor restored;
    double rateSeen = 0.0;
    juce::String nameSeen;
    // The handler already installed is kept and called from the replacement, so the restore still
    // does everything it normally sets off. Without that call the check on the cabinet below would
    // lose its meaning.
    auto toCabinet = restored.externalIRStore.onExternalIRChanged;
    restored.externalIRStore.onExternalIRChanged = [&] (int slot)
    {
        // The store holds the new rate and name by the time it says so.
        rateSeen = restored.externalIRStore.sampleRates[0];
        nameSeen = restored.externalIRStore.names[0];
        toCabinet (slot);
    };
    restored.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (rateSeen, 48000.0);
    EXPECT_EQ (nameSeen, "bass cab.dark");
    EXPECT_EQ (restored.externalIRStore.folders[0], "/irs/bass");
    ASSERT_EQ (restored.userImpulseResponseBuffer.getNumSamples(), 3000);
    // Every 37th sample stands for the rest. The small tolerance is there because the audio has
    // been through an encoded image on its way.
    for (int i = 0; i < 3000; i += 37)
        EXPECT_NEAR (restored.userImpulseResponseBuffer.getSample (0, i), source.userImpulseResponseBuffer.getSample (0, i), 1.0e-4f);

    // The stored response is also what the cabinet plays with the custom switch on.
    const auto custom = restored.cabStage.getCustomImpulseResponse();
    ASSERT_EQ (custom.getNumSamples(), 3000);
    // Exact equality here, unlike above: both sides are taken after the restore, so the cabinet's
    // copy must be the buffer's audio without any scaling or resampling.
    EXPECT_EQ (custom.getSample (0, 100), restored.userImpulseResponseBuffer.getSample (0, 100));
}

TEST (BrontakState, FactoryPresetOrOlderStateKeepsTheResponseAndItsRate)
{
    BrontakProcessor p;
    // 96000 differs from the 44100 of a fresh state, so a rate that fell back to the default would
    // show.
    loadUserResponse (p, 2000, 96000.0, "di", "/irs");

    // A factory preset clears name and folder and leaves the audio; its rate stays with it.
    p.getPluginStateManager().loadPreset ("Dystopia");
    EXPECT_EQ (p.externalIRStore.names[0], "");
    EXPECT_EQ (p.externalIRStore.folders[0], "");
    EXPECT_EQ (p.externalIRStore.sampleRates[0], 96000.0);
    EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 2000);

    // An older state without the attributes does the same.
    juce::XmlElement older ("PARAMETERS");
    // With no attributes at all, a plain XML read yields an empty string and 0.0. Storing that 0.0
    // would strip the kept audio of its rate.
    setState (p, older);
    EXPECT_EQ (p.externalIRStore.sampleRates[0], 96000.0);

    // So a later save still writes a WAV image at the audio's rate, never at 0 Hz.
    auto xml = stateXml (p);
    EXPECT_EQ (xml->getDoubleAttribute ("irSampleRateID0"), 96000.0);
    juce::MemoryBlock wav;
    ASSERT_TRUE (wav.fromBase64Encoding (xml->getStringAttribute ("irBufferID0")));
    juce::WavAudioFormat format;
    // The reader owns the stream, but the stream reads from wav without copying it, so wav has to
    // outlive the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 96000.0);
    EXPECT_EQ (reader->lengthInSamples, 2000);
}

// Audio and rate are one unit: a refused response must leave both as they were, and an accepted
// one must replace both. The 500 samples at 44100 Hz loaded first are the mark to compare with.
TEST (BrontakState, MalformedOrHugeStoredResponsesAreRefused)
{
    BrontakProcessor p;
    loadUserResponse (p, 500, 44100.0, "kept", "/k");

    juce::WavAudioFormat format;
    // Builds a mono 16-bit WAV image in memory, silent but for its first sample, with a chosen
    // length and rate.
    auto wavOf = [&format] (int samples, double rate)
    {
        juce::MemoryBlock block;
        juce::AudioBuffer<float> audio (1, samples);
        audio.clear();
        audio.setSample (0, 0, 0.5f);
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (block, false), rate, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (audio, 0, samples);
        // Destroying the writer completes the WAV header and ends the stream, which trims the
        // block to the bytes written. It has to happen before the block is returned.
        w.reset();
        return block;
    };

    // In turn: a huge size with three characters behind it, a negative size, no dot, characters
    // outside the encoding's alphabet, and a well-formed but empty block.
    for (const juce::String bad : { "2000000000.abc", "-5.abc", "12", "40.!!!!", "0." })
    {
        juce::XmlElement xml ("PARAMETERS");
        xml.setAttribute ("irBufferID0", bad);
        xml.setAttribute ("irSampleRateID0", 0.0);
        setState (p, xml);
        // Each bad string comes with a rate of 0, so these two checks also show that the rate is
        // not taken over when the audio is refused.
        EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 500) << bad;
        EXPECT_EQ (p.externalIRStore.sampleRates[0], 44100.0) << bad;
    }

    // A rate of 0 beside a readable image: the image's own rate counts.
    juce::XmlElement zeroRate ("PARAMETERS");
    // The length going from 500 to 700 shows that the image was accepted, and 48000 can only come
    // from its header.
    zeroRate.setAttribute ("irBufferID0", wavOf (700, 48000.0).toBase64Encoding());
    zeroRate.setAttribute ("irSampleRateID0", 0.0);
    setState (p, zeroRate);
    EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 700);
    EXPECT_EQ (p.externalIRStore.sampleRates[0], 48000.0);

    // Longer than the file loaders keep: cut to their limit.
    juce::XmlElement longOne ("PARAMETERS");
    // The limit goes with the rate: the file loader's tests keep 8192 samples at 96000 Hz and 4096
    // at 48000 Hz. So 20000 samples at 96000 Hz end at 8192.
    longOne.setAttribute ("irBufferID0", wavOf (20000, 96000.0).toBase64Encoding());
    setState (p, longOne);
    EXPECT_EQ (p.userImpulseResponseBuffer.getNumSamples(), 8192);
}

TEST (BrontakPresets, EighteenInFourCategoriesSharedByEveryProcessor)
{
    BrontakProcessor a, b;
    auto& manager = a.getPluginStateManager();
    // Compared by address, not by content: two processors must reach one and the same list.
    EXPECT_EQ (&manager.factoryPresets.get(), &b.getPluginStateManager().factoryPresets.get());

    const auto& list = *manager.factoryPresets;
    EXPECT_EQ (list.makerCategoryName, "Nimbral DSP");
    EXPECT_EQ (list.artistCategoryNames[2], "Guest Artist 3");
    // The groups hold 8, 3, 1 and 6 names, 18 in all, so the joined list runs from index 0 to 17
    // and the second group begins at index 8.
    EXPECT_EQ (list.makerPresetNames.size(), 8);
    EXPECT_EQ (list.artist1PresetNames.size(), 3);
    EXPECT_EQ (list.artist2PresetNames, juce::StringArray ({ "Groove Monster Munk" }));
    EXPECT_EQ (list.artist3PresetNames.size(), 6);
    EXPECT_EQ (manager.factoryPresetNames, list.allPresetNames());
    EXPECT_EQ (manager.factoryPresetNames[0], "Bright Slapper");
    EXPECT_EQ (manager.factoryPresetNames[17], "Surrender");
}

TEST (BrontakPresets, EveryBlobNamesItsPresetAndOnlyKnownParameters)
{
    BrontakProcessor p;
    const auto& list = *p.getPluginStateManager().factoryPresets;
    // The ids come from the parameter table itself, so a renamed or removed parameter that a
    // preset still mentions is caught here.
    juce::StringArray known;
    for (const auto& row : parameterTable())
        known.add (*row.id);

    for (const auto& name : list.allPresetNames())
    {
        int size = 0;
        const auto* data = list.findBlob (name, size);
        ASSERT_NE (data, nullptr) << name;
        auto xml = nimbral::StateBlob::readWithRoot (data, (size_t) size, "PARAMETERS");
        ASSERT_NE (xml, nullptr) << name;
        EXPECT_EQ (xml->getStringAttribute ("PresetName"), name);
        // An empty response is what the state reader refuses, which is how loading a factory
        // preset leaves the user's audio in place.
        EXPECT_EQ (xml->getStringAttribute ("irBufferID0"), "0.");
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            EXPECT_TRUE (known.contains (param->getStringAttribute ("id"))) << name << ": " << param->getStringAttribute ("id");
            // Checked apart from the table, because an id the table knows would pass the line
            // above.
            EXPECT_NE (param->getStringAttribute ("id"), "mono") << name;
        }
    }

    int size = 0;
    // The lookup minds upper and lower case: "Bright Slapper" exists, this spelling does not.
    EXPECT_EQ (list.findBlob ("bright slapper", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BrontakPresets, LoadByNameWithTheirValues)
{
    BrontakProcessor p;
    auto& manager = p.getPluginStateManager();

    manager.loadPreset ("Tolmar Growly PickAttack");
    EXPECT_EQ (manager.getCurrentPresetName(), "Tolmar Growly PickAttack");
    EXPECT_EQ (raw (p, ParameterIDs::preampModel), 1.0f);
    EXPECT_EQ (raw (p, ParameterIDs::preampMix), 70.0f);
    // Switches are stored as floats, and above 0.5 counts as on. The low octave is on here with an
    // amount of 0, so switch and amount have to load independently.
    EXPECT_GT (raw (p, ParameterIDs::octaverLowOn), 0.5f);
    EXPECT_GT (raw (p, ParameterIDs::octaverHighOn), 0.5f);
    EXPECT_EQ (raw (p, ParameterIDs::octaverLowAmount), 0.0f);
    EXPECT_NEAR (raw (p, ParameterIDs::inputGain), -3.0f, 1.0e-4f);
    EXPECT_NEAR (raw (p, ParameterIDs::cabX), 0.38f, 1.0e-4f);
    EXPECT_NEAR (raw (p, ParameterIDs::outputLevel), 3.4f, 1.0e-4f);

    // A value the preset leaves open takes its default.
    setParameter (p, ParameterIDs::outputLevel, -20.0f);
    manager.loadPreset ("Bright Slapper");
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::outputLevel), 0.0f);
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::bassMidSplitFreq), 200.0f);
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::midTrebleSplitFreq), 900.0f);
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::tunerPitch), 440.0f);
    // Loading moves many parameters, yet it must not count as an edit by the user.
    EXPECT_FALSE (manager.isPresetModified());

    // An unknown name changes nothing.
    manager.loadFactoryPreset ("No Such Preset");
    EXPECT_FLOAT_EQ (raw (p, ParameterIDs::midTrebleSplitFreq), 900.0f);
}

TEST (BrontakPresets, EveryPresetPlaysARiffWithoutNaN)
{
    BrontakProcessor p;
    ASSERT_TRUE (prepareWithLayout (p, 48000.0, 256, 2, 2));
    // A quarter of a second, 12000 samples. The note an octave higher is added to the left channel
    // only, so left and right differ and a stereo path gets real work.
    auto riff = makePluck (2, 48000 / 4, 48000.0, 41.2, 0.7f);
    riff.addFrom (0, 0, makePluck (1, riff.getNumSamples(), 48000.0, 82.4, 0.4f), 0, 0, riff.getNumSamples());

    for (const auto& name : p.getPluginStateManager().factoryPresets->allPresetNames())
    {
        // The processor is not prepared again between presets, so each one starts with what the
        // last left in filters and delays. That tests the switch as well as the sound.
        p.getPluginStateManager().loadPreset (name);
        // Rendering overwrites its buffer, so every preset gets a fresh copy of the riff.
        auto signal = riff;
        renderProcessor (p, signal, 256);
        EXPECT_TRUE (allFiniteAndNormal (signal)) << name;
        // 8.0 is about 18 dB above full scale: loose enough for loud presets, tight enough to
        // catch a runaway.
        EXPECT_LT (peak (signal), 8.0f) << name;
    }
}

TEST (BrontakPresets, BrowserListsTheFactoryGroupsThenTheUsersAndLoadsByName)
{
    BrontakProcessor p;
    auto& manager = p.getPluginStateManager();
    juce::Component editor;
    // The editor component is declared before the browser and so outlives it.
    std::unique_ptr<PresetManagerComponent> browser (manager.createPresetManagerComponent (editor, true));
    ASSERT_NE (dynamic_cast<PluginPresetManagerComponent*> (browser.get()), nullptr);
    EXPECT_TRUE (browser->options.triangleArrowButtons);
    EXPECT_FALSE (browser->options.categorised);

    // Eighteen factory items numbered from 1 in list order (no user presets in a test home).
    ASSERT_EQ (browser->presetList.getNumItems(), 18);
    EXPECT_EQ (browser->presetList.getItemText (0), "Bright Slapper");
    // Item ids start at 1 because a JUCE combo box uses 0 for no selection. Eighteen items use up
    // 1 to 18, which leaves 19 as the next free id.
    EXPECT_EQ (browser->presetList.getItemId (0), 1);
    EXPECT_EQ (browser->presetList.getItemText (8), "Tolmar Growly PickAttack");
    EXPECT_EQ (browser->presetList.getItemText (17), "Surrender");
    EXPECT_EQ (browser->nextItemId, 19);

    EXPECT_FALSE (browser->saveButton.isEnabled());
    EXPECT_FALSE (browser->deleteButton.isEnabled());
    EXPECT_FALSE (browser->undoButton.isEnabled());

    browser->selectPresetByName ("Heavy Tube");
    // The choice takes effect through the message queue, so the test pumps messages until the name
    // arrives. The check after it reports the failure if it never does.
    pumpMessagesUntil ([&] { return manager.getCurrentPresetName() == "Heavy Tube"; });
    EXPECT_EQ (manager.getCurrentPresetName(), "Heavy Tube");
    EXPECT_NEAR (raw (p, ParameterIDs::preampGain), 6.9f, 1.0e-4f);

    // The manager must notice that its browser is gone, or it would go on believing one is open.
    browser.reset();
    EXPECT_FALSE (manager.hasPresetBrowser());
}
