// The factory preset catalogue: banks, names and IDs; each embedded blob a complete state
// with the catalogue's values and attributes; loading by exact name with the preset's own
// cabinet response; the browser's banks; and every preset playing a riff at a sane level.

#include "products/corvald/presets/FactoryPresets.h"
#include "products/corvald/presets/PelmarkPresetBrowser.h"
#include "products/corvald/tests/CorvaldRig.h"

#include "framework/ui/state/StateBlob.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
namespace ids = pelmark::ids;
using pelmark::factoryPresetTable;

// IDs start at 1. The result is null when the ID has no blob, so callers that dereference it
// directly depend on a valid ID. `size` is filled in by the lookup before the reader uses it.
std::unique_ptr<juce::XmlElement> blobXml (int id)
{
    int size = 0;
    const auto* data = pelmark::factoryPresetBlob (id, size);
    return data != nullptr ? nimbral::StateBlob::readWithRoot (data, (size_t) size, "PARAMETERS") : nullptr;
}

// Searches the table row by row and returns a pointer into it, which the caller must not delete;
// null means that the processor's table has no such ID.
const pelmark::ParameterSpec* specOf (const juce::String& id)
{
    for (const auto& row : pelmark::parameterTable)
        if (id == row.id)
            return &row;
    return nullptr;
}

// A repeated ID keeps its last value and counts once, so the map's size is the number of different
// IDs. A PARAM without a value attribute reads as 0.
std::map<juce::String, double> paramsOf (const juce::XmlElement& root)
{
    std::map<juce::String, double> values;
    for (const auto* p : root.getChildWithTagNameIterator ("PARAM"))
        values[p->getStringAttribute ("id")] = p->getDoubleAttribute ("value");
    return values;
}

// Reads the parameter in its own units, such as 5.76 for a gain, not the host's 0 to 1 range. The
// ID must exist in the tree, as an unknown one gives a null pointer here.
float plain (pelmark::PelmarkAudioProcessor& p, const char* id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

const juce::String halvornWarmLead = "Halvorn Warm Lead";
}

TEST (CorvaldFactoryPresets, BanksNamesAndIdsFollowTheCatalogue)
{
    const juce::StringArray banks { "Nimbral DSP", "Halvorn", "Quessly", "Tarrowmoor", "Bexdal", "Yorrit", "Fenwile" };
    EXPECT_EQ (pelmark::factoryBankNames(), banks);

    // The counts add up to 43. IDs run on across the banks, so the banks begin at 1, 8, 11, 14,
    // 18, 30 and 33; adding a preset in the middle shifts every ID after it.
    const int counts[] = { 7, 3, 3, 4, 12, 3, 11 };
    int firstId = 1;
    for (int bank = 0; bank < banks.size(); ++bank)
    {
        const auto names = pelmark::factoryPresetNamesOfBank (bank);
        ASSERT_EQ (names.size(), counts[bank]) << banks[bank];
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ (pelmark::factoryPresetId (names[i]), firstId + i) << names[i];
        firstId += names.size();
    }

    const auto all = pelmark::factoryPresetNameList();
    ASSERT_EQ (all.size(), pelmark::numFactoryPresets);
    // Presets are looked up by name, so two with the same name would leave one of them out of
    // reach.
    EXPECT_EQ (std::set<juce::String> (all.begin(), all.end()).size(), 43u);

    // Names are matched as they stand, commas, blanks and case included.
    EXPECT_EQ (pelmark::factoryPresetId ("Ambient Clean"), 1);
    EXPECT_EQ (pelmark::factoryPresetId ("H2SO4"), 20);
    EXPECT_EQ (pelmark::factoryPresetId ("Hear me Roar"), 21);
    EXPECT_EQ (pelmark::factoryPresetId ("Single Coil, Single Life"), 26);
    EXPECT_EQ (pelmark::factoryPresetId ("Let your mom do the cleans"), 23);
    EXPECT_EQ (pelmark::factoryPresetId ("Lofi Riff Intro"), 43);
    // 0 stands for no match, which works because the first preset has ID 1. The wrong case, a near
    // miss and an empty name all give it.
    EXPECT_EQ (pelmark::factoryPresetId ("hear me roar"), 0);
    EXPECT_EQ (pelmark::factoryPresetId ("Tikitikitiki"), 0);
    EXPECT_EQ (pelmark::factoryPresetId ({}), 0);
}

TEST (CorvaldFactoryPresets, EveryBlobIsACompleteStateWithTheCatalogueValues)
{
    // IDs that a blob may carry although the parameter table has no row for them; they are let
    // through the check below.
    const std::set<juce::String> foreignIds { "fx-reverb-side", "tuner-fine-tune" };
    const std::set<juce::String> withResponse { "Halvorn Brootal Chugga", "Halvorn Vocal Mids", "Halvorn Warm Lead",
                                                "Drones", "Let your mom do the cleans", "Plastic Clean",
                                                "Single Coil, Single Life", "TikiTikiTiki" };
    const std::set<juce::String> withWidth { "Ambient Clean", "Classic Rhythm", "Gentle Clean" };
    juce::WavAudioFormat wav;

    for (int id = 1; id <= pelmark::numFactoryPresets; ++id)
    {
        // The table counts from 0 and the IDs from 1, hence the step back by one.
        const auto& preset = factoryPresetTable()[(size_t) id - 1];
        SCOPED_TRACE (preset.name);

        // The envelope: magic, the XML's length, the XML itself, a terminating zero.
        int size = 0;
        const auto* data = pelmark::factoryPresetBlob (id, size);
        ASSERT_NE (data, nullptr);
        ASSERT_GT (size, 8);
        EXPECT_EQ (juce::String (data, 4), "DA2!");
        const auto length = (int) juce::ByteOrder::littleEndianInt (data + 4);
        // The size has to fit exactly: 100 bytes of XML make a blob of 109, with 8 ahead of the
        // text and the zero after it. Spare bytes at the end would fail.
        ASSERT_EQ (size, 8 + length + 1);
        EXPECT_EQ (data[8 + length], 0);
        EXPECT_TRUE (juce::String (data + 8, 5) == "<?xml");

        const auto root = blobXml (id);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute ("PresetName"), preset.name);

        const auto values = paramsOf (*root);
        // The number of stored parameters may differ between presets, so a range is checked. What
        // a blob leaves out is not reset on loading, as the loading test shows.
        EXPECT_GE (values.size(), 76u);
        EXPECT_LE (values.size(), 85u);
        for (const auto& [paramId, value] : values)
            if (foreignIds.count (paramId) == 0)
                ASSERT_NE (specOf (paramId), nullptr) << paramId;
        // The tuner's mute must stay out of the presets, so that loading one cannot change it.
        EXPECT_EQ (values.count (ids::tunerMute), 0u);

        // The preset's own values win over its style's.
        for (const auto& v : preset.values)
        {
            // Asserted first, because `at` throws on a missing ID.
            ASSERT_EQ (values.count (v.id), 1u) << v.id;
            EXPECT_NEAR (values.at (v.id), v.value, 1.0e-9) << v.id;
        }

        // Checked both ways: the named presets must have the attribute and the others must not.
        EXPECT_EQ (root->hasAttribute ("lastUIWidth"), withWidth.count (preset.name) == 1);
        if (withWidth.count (preset.name) == 1)
            EXPECT_EQ (root->getIntAttribute ("lastUIWidth"), 1664);

        if (withResponse.count (preset.name) == 1)
        {
            EXPECT_EQ (values.at (ids::cab1ExternalIR), 1.0);
            EXPECT_EQ (root->getStringAttribute ("externalIRDirectory1"), "C:\\");
            juce::MemoryBlock image;
            ASSERT_TRUE (image.fromBase64Encoding (root->getStringAttribute ("externalCab1Buffer")));
            // The stream reads straight from `image` without a copy, so `image` must outlive the
            // reader; being declared first, it is destroyed last. The reader owns the stream, and
            // the `true` has it deleted if no reader can be made.
            std::unique_ptr<juce::AudioFormatReader> reader (
                wav.createReaderFor (new juce::MemoryInputStream (image, false), true));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->numChannels, 1u);
            EXPECT_EQ (reader->bitsPerSample, 16u);
            EXPECT_EQ (reader->sampleRate, 44100.0);
        }
        else
        {
            // A response left in a preset that does not use one would be loaded data without a
            // purpose, so both the name and the audio must be absent.
            EXPECT_FALSE (root->hasAttribute ("externalIRName1"));
            EXPECT_FALSE (root->hasAttribute ("externalCab1Buffer"));
        }
        // Presets bring a response for the first slot alone.
        EXPECT_FALSE (root->hasAttribute ("externalIRName2"));
    }

    // A few of the catalogue's values as it gives them.
    struct Expected { const char* preset; const char* id; double value; };
    // Written out here by hand, apart from the table: the loop above compares the blobs with the
    // table and would not notice a wrong value that both share.
    const Expected spots[] = {
        { "H2SO4", ids::leadGain, 0.0 }, { "H2SO4", ids::tcOn, 1.0 }, { "H2SO4", ids::cab412, 0.0 },
        { "Single Coil, Single Life", ids::cleanGain, 9.08 }, { "Single Coil, Single Life", ids::channel, 0.0 },
        { "Single Coil, Single Life", ids::fxReverbOn, 0.0 }, { "Left Feet Path", ids::leadGain, 7.12 },
        { "Left Feet Path", ids::cab2On, 0.0 }, { "Drone Chords", ids::cleanGain, 2.49 },
        { "Halvorn Warm Lead", ids::diodeTube, 1.0 }, { "Geiger Grind", ids::cab1ExternalIR, 0.0 },
    };
    for (const auto& s : spots)
        EXPECT_NEAR (paramsOf (*blobXml (pelmark::factoryPresetId (s.preset))).at (s.id), s.value, 1.0e-9)
            << s.preset << " " << s.id;

    const auto names = [] (int id) { return blobXml (id)->getStringAttribute ("externalIRName1"); };
    EXPECT_EQ (names (pelmark::factoryPresetId ("Halvorn Brootal Chugga")), "Halvorn Corvald IR");
    EXPECT_EQ (names (pelmark::factoryPresetId ("Drones")), "Drones412EQ");
    EXPECT_EQ (names (pelmark::factoryPresetId ("Let your mom do the cleans")), "Drive412EQ");
    EXPECT_EQ (names (pelmark::factoryPresetId ("Plastic Clean")), "Clean412EQ");
    EXPECT_EQ (names (pelmark::factoryPresetId ("Single Coil, Single Life")), "SingleCoil Single Life");
    EXPECT_EQ (names (pelmark::factoryPresetId ("TikiTikiTiki")), "Clean412EQ2");
}

TEST (CorvaldFactoryPresets, LoadsByExactNameWithItsOwnCabinetResponse)
{
    corvaldtest::CorvaldRig rig (44100.0, 256);
    auto& p = rig.processor;
    auto& store = p.getStore();
    // An editor width different from the 1664 stored in some presets, so that the check after
    // loading "Ambient Clean" can tell whether the preset's width was taken over.
    store.lastUIWidth = 1400;

    store.loadPreset (halvornWarmLead);
    EXPECT_EQ (store.getCurrentPresetName(), halvornWarmLead);
    EXPECT_FALSE (store.isPresetModified());
    EXPECT_EQ (plain (p, ids::cab1ExternalIR), 1.0f);
    EXPECT_NEAR (plain (p, ids::leadGain), 5.76f, 1.0e-4f);
    EXPECT_EQ (plain (p, ids::diodeTube), 1.0f);
    EXPECT_EQ (p.getExternalImpulseResponseName (0), "Halvorn Corvald IR");
    EXPECT_EQ (p.getExternalImpulseResponseDirectory (0), "C:\\");
    {
        // The response buffer is read under the store's lock, so that it cannot be replaced during
        // the read.
        const juce::ScopedLock sl (store.userImpulseResponseLock);
        EXPECT_GT (p.getUserImpulseResponse (0).buffer.getMagnitude (0, 0, p.getUserImpulseResponse (0).buffer.getNumSamples()), 0.5f);
    }

    // Slot 2 is off in this preset: the cabinet plays the preset's response alone.
    juce::AudioBuffer<float> user;
    {
        // A copy is taken under the lock, so the comparison below can run repeatedly without
        // holding it.
        const juce::ScopedLock sl (store.userImpulseResponseLock);
        user.makeCopyOf (p.getUserImpulseResponse (0).buffer);
    }
    // The wait ends when the cabinet's mix begins with the preset's response. A mix that is still
    // too short or differs counts as not ready. Every 97th sample is compared for exact equality,
    // so a second response mixed in or a change of level would not pass.
    rig.waitForCabinet ([&user] (const juce::AudioBuffer<float>& mix)
    {
        if (mix.getNumSamples() < user.getNumSamples())
            return false;
        for (int i = 0; i < user.getNumSamples(); i += 97)
            if (mix.getSample (0, i) != user.getSample (0, i))
                return false;
        return true;
    });

    // A preset's editor width is not used; a name that matches none loads nothing.
    store.loadPreset ("Ambient Clean");
    EXPECT_EQ (store.lastUIWidth.load(), 1400);
    EXPECT_EQ (plain (p, ids::channel), 0.0f);
    // "Ambient Clean" carries no response, so the name left by the previous preset has to be
    // cleared.
    EXPECT_TRUE (p.getExternalImpulseResponseName (0).isEmpty());

    // The name differs in case alone, and the preset loaded before must stay current.
    store.loadPreset ("ambient clean");
    EXPECT_EQ (store.getCurrentPresetName(), "Ambient Clean");
    store.loadPreset ("Single Coil, Single Life");
    EXPECT_NEAR (plain (p, ids::cleanGain), 9.08f, 1.0e-4f);
    EXPECT_EQ (p.getExternalImpulseResponseName (0), "SingleCoil Single Life");

    // What a preset leaves out keeps its value; foreign IDs are ignored.
    rig.set (ids::tunerMute, 1.0f);
    rig.set (ids::cabOn, 0.0f);
    store.loadPreset ("Drone Chords");
    EXPECT_EQ (plain (p, ids::tunerMute), 1.0f);
    EXPECT_EQ (plain (p, ids::cabOn), 0.0f);
    EXPECT_NEAR (plain (p, ids::cleanGain), 2.49f, 1.0e-4f);

    store.loadPreset ("Lofi Riff Intro");
    EXPECT_EQ (store.getCurrentPresetName(), "Lofi Riff Intro");
    EXPECT_EQ (plain (p, ids::tunerMute), 1.0f);
    EXPECT_EQ (plain (p, ids::cabOn), 1.0f);   // this one stores the section switches
    EXPECT_NEAR (plain (p, ids::leadGain), 3.55f, 1.0e-4f);
    // The blobs may hold this ID, but loading them must not add a parameter to the tree.
    EXPECT_EQ (p.getParameterTree().getParameter ("tuner-fine-tune"), nullptr);
}

TEST (CorvaldFactoryPresets, APresetWithoutAResponseSwitchesTheSlotBackToItsStockSet)
{
    // The preset's response would otherwise go on playing under a name that no state keeps.
    corvaldtest::CorvaldRig rig (44100.0, 256);
    auto& p = rig.processor;
    p.getStore().loadPreset ("Drones");
    // Makes sure that the external response is in use first; otherwise the checks after the second
    // preset could pass without any switch back.
    ASSERT_EQ (plain (p, ids::cab1ExternalIR), 1.0f);

    p.getStore().loadPreset ("Gentle Clean");
    EXPECT_EQ (plain (p, ids::cab1ExternalIR), 0.0f);
    EXPECT_TRUE (p.getExternalImpulseResponseName (0).isEmpty());
    // Asks the cabinet itself as well as the parameter, since the two could disagree.
    EXPECT_FALSE (p.cab.isExternal (0));
}

TEST (CorvaldFactoryPresets, BrowserListsTheBanksThenTheUserPresets)
{
    corvaldtest::CorvaldRig rig (44100.0, 256);
    auto& store = rig.processor.getStore();
    // Saved before the browser is created, so that it is there when the list is filled.
    ASSERT_TRUE (store.saveUserPreset ("My Tone", false));

    juce::Component editor;
    editor.setSize (1350, 700);
    std::unique_ptr<PresetManagerComponent> browser (store.createPresetManagerComponent (editor, true));
    ASSERT_NE (dynamic_cast<pelmark::PelmarkPresetBrowser*> (browser.get()), nullptr);

    auto& list = browser->presetList;
    // 43 factory presets and the one just saved.
    ASSERT_EQ (list.getNumItems(), 44);
    const auto names = pelmark::factoryPresetNameList();
    for (int i = 0; i < 43; ++i)
    {
        // Rows count from 0 and item IDs from 1, so a factory preset's item ID equals its preset
        // ID. The user preset follows on with 44.
        EXPECT_EQ (list.getItemId (i), i + 1);
        EXPECT_EQ (list.getItemText (i), names[i]);
    }
    EXPECT_EQ (list.getItemId (43), 44);
    EXPECT_EQ (list.getItemText (43), "My Tone");

    juce::StringArray groups;
    // The combo box numbers its items across the submenus, so the banks do not show up there. This
    // walk stays on the top level of the menu and gathers the entries that open a submenu, in
    // order.
    for (juce::PopupMenu::MenuItemIterator it (*list.getRootMenu()); it.next();)
        if (it.getItem().subMenu != nullptr)
            groups.add (it.getItem().text);
    EXPECT_EQ (groups, juce::StringArray ({ "Nimbral DSP_category", "Halvorn_category", "Quessly_category",
                                            "Tarrowmoor_category", "Bexdal_category", "Yorrit_category",
                                            "Fenwile_category", "User_category" }));
    // Removed while the editor component and the store that it was made from still exist.
    browser.reset();
}

//==============================================================================
namespace
{
/** A short riff: low chugs, a few higher notes and a ringing chord, like a DI guitar. */
juce::AudioBuffer<float> testRiff (double rate)
{
    const double notes[] = { 82.41, 82.41, 98.0, 82.41, 110.0, 146.83, 196.0, 246.94 };
    // At 48 kHz a note is 8640 samples. Eight of them take 69120, and the 0.6 s for the chord adds
    // 28800, so the riff has 97920 samples, just over two seconds.
    const auto noteLength = (int) (rate * 0.18);
    juce::AudioBuffer<float> riff (2, noteLength * (int) std::size (notes) + (int) (rate * 0.6));
    riff.clear();

    int at = 0;
    for (const auto f : notes)
    {
        const auto note = nimbral::test::makePluck (2, noteLength, rate, f, 0.35f);
        for (int ch = 0; ch < 2; ++ch)
            riff.addFrom (ch, at, note, ch, 0, noteLength);
        at += noteLength;
    }
    // `at` now stands after the last note. The three chord notes are added on top of one another
    // from there to the end, each at 0.2 rather than 0.35 as their levels sum.
    for (const auto f : { 82.41, 123.47, 164.81 })
    {
        const auto ring = nimbral::test::makePluck (2, riff.getNumSamples() - at, rate, f, 0.2f);
        for (int ch = 0; ch < 2; ++ch)
            riff.addFrom (ch, at, ring, ch, 0, ring.getNumSamples());
    }
    return riff;
}

/** The riff's level through the processor after the given preset (none: the default state). */
float riffLevelDb (const juce::String& preset, bool& finite)
{
    // A new rig for each call, so no echo, reverb tail or setting from one preset reaches the next
    // measurement.
    corvaldtest::CorvaldRig rig (48000.0, 256);
    if (preset.isNotEmpty())
        rig.processor.getStore().loadPreset (preset);
    // Comes after loading, so the cabinet that is waited for is the one this preset asks for.
    rig.prepareWithCabinetLoaded();

    const auto out = rig.render (testRiff (48000.0));
    finite = nimbral::test::allFiniteAndNormal (out);
    // Silence gives -200 dB, a finite number far outside the tolerance, so a mute preset fails
    // plainly.
    return juce::Decibels::gainToDecibels (nimbral::test::rms (out), -200.0f);
}

float defaultLevelDb()
{
    // Rendered on the first call and kept for later ones in the same run. A failure of the inner
    // check is reported in whichever test calls first.
    static const float level = []
    {
        bool finite = false;
        const auto db = riffLevelDb ({}, finite);
        EXPECT_TRUE (finite);
        return db;
    }();
    return level;
}

// The parameter is the preset's index in the table, from 0, not its ID.
struct EveryFactoryPreset : testing::TestWithParam<int> {};

std::string presetTestName (const testing::TestParamInfo<int>& info)
{
    // GoogleTest accepts letters, digits and underscores in such names, so "Single Coil, Single
    // Life" becomes "SingleCoilSingleLife". The shortened names must still differ from one
    // another.
    auto name = juce::String (factoryPresetTable()[(size_t) info.param].name).retainCharacters (
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    return name.toStdString();
}
}

TEST_P (EveryFactoryPreset, PlaysTheRiffCleanlyNearTheDefaultLevel)
{
    const juce::String name = factoryPresetTable()[(size_t) GetParam()].name;
    bool finite = false;
    const auto level = riffLevelDb (name, finite);
    EXPECT_TRUE (finite);
    // 12 dB either way is about a quarter to four times the default state's level: wide enough for
    // clean and high-gain presets, yet narrow enough to catch silence or a runaway level.
    EXPECT_NEAR (level, defaultLevelDb(), 12.0) << name;
}

// The upper end of the range is left out, giving indices 0 to 42 and one test per preset.
INSTANTIATE_TEST_SUITE_P (CorvaldFactoryPresets, EveryFactoryPreset, testing::Range (0, pelmark::numFactoryPresets),
                          presetTestName);
