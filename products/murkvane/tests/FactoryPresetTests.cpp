/*
 * Holds the embedded factory presets against the table they come from, then follows them through
 * loading, playing and browsing. For the values the table is the reference: valuesOf turns one
 * entry into a map by parameter ID, which is compared with the stored blobs directly and with live
 * parameters after snapped has applied the parameter's own range. Loading goes through the
 * processor's store, reached by storeOf. The last tests cover the preset list shared across the
 * process and the browser component the store creates.
 */
#include <gtest/gtest.h>

#include "framework/ui/state/StateBlob.h"
#include "products/murkvane/PluginStateAndPresetManager.h"
#include "products/murkvane/tests/MurkvaneFixture.h"

using namespace murkvane;
using namespace murkvane::test;
using namespace nimbral::test;

namespace
{
PluginStateAndPresetManager& storeOf (BrackwellProcessor& p)
{
    return p.getStateAndPresetManagerAs<PluginStateAndPresetManager>();
}

/** The preset's values by parameter ID, as the table gives them. */
std::map<juce::String, float> valuesOf (const FactoryPreset& preset)
{
    std::map<juce::String, float> values;
    const auto state = createFactoryPresetState (preset);
    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
    return values;
}

/** What the tree holds for a value once the parameter has taken it (snapped to its step). */
float snapped (const juce::String& parameterID, float value, BrackwellProcessor& p)
{
    // Going to 0..1 and back clamps to the range, snaps to the step and picks up the same float
    // rounding as a real load, so the result can be compared with the tree directly.
    auto* parameter = p.getParameterTree().getParameter (parameterID);
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
}
}

TEST (MurkvaneFactoryPresets, EmbeddedBlobsHoldTheTableInTheFrameworksForm)
{
    const auto& table = factoryPresetTable();
    ASSERT_EQ (table.size(), 26u);

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (table[i].name);
        size_t size = 0;
        const auto* blob = static_cast<const char*> (PluginStateAndPresetManager::factoryPresetBlob ((int) i, size));
        ASSERT_NE (blob, nullptr);
        // Keeps the reads at size - 2 and size - 1 below inside the blob; as an ASSERT it ends the
        // test before they happen.
        ASSERT_GT (size, 10u);
        EXPECT_EQ (juce::String (blob, 4), "DA2!");
        EXPECT_EQ (blob[size - 2], '\0');
        EXPECT_EQ (blob[size - 1], '\n');

        auto xml = nimbral::StateBlob::readWithRoot (blob, size, "PARAMETERS");
        ASSERT_NE (xml, nullptr);
        // The XML text starts at byte 8, after the four-character tag and four more bytes.
        EXPECT_TRUE (juce::String (blob + 8, 38).startsWith ("<?xml"));
        EXPECT_EQ (xml->getStringAttribute ("PresetName"), table[i].name);

        juce::StringArray ids;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            ids.add (param->getStringAttribute ("id"));
            // The last entry of ids is the one added just above, so each stored value is looked up
            // under its own ID.
            EXPECT_FLOAT_EQ ((float) param->getDoubleAttribute ("value"), valuesOf (table[i])[ids.strings.getLast()]);
        }

        // The sort is case-sensitive and by character, so "Pre/PostFilter" comes before "Preamp".
        // Comparing whole lists catches a missing, extra, repeated or misplaced ID.
        auto sorted = getAllParameterIDs();
        sorted.sort (false);
        EXPECT_EQ (ids, sorted) << "one PARAM per parameter, ordered by ID";
        // Indexing the map with an ID it lacks gives 0, so this check relies on the ID comparison
        // above to show that the entry exists.
        EXPECT_EQ (valuesOf (table[i])["Bypass"], 0.0f);
    }

    // Starts at 1 so that the 0 expected below can only come from the call. Index 26 is one past
    // the last preset, 25.
    size_t size = 1;
    EXPECT_EQ (PluginStateAndPresetManager::factoryPresetBlob (26, size), nullptr);
    EXPECT_EQ (size, 0u);
}

TEST (MurkvaneFactoryPresets, EveryPresetLoadsByNameAndPlaysClean)
{
    Murkvane m (48000.0, 512);
    auto& store = storeOf (m.processor);
    ASSERT_EQ (store.factoryPresetNames.size(), 26);
    EXPECT_EQ (store.factoryPresetNames[0], "Insert - Default");
    EXPECT_EQ (store.factoryPresetNames[11], "Send - Default");

    // One note serves all presets, because render works on a copy and leaves it unchanged.
    const auto note = makePluck (2, 9600, 48000.0, 110.0, 0.5f);

    for (const auto& preset : factoryPresetTable())
    {
        SCOPED_TRACE (preset.name);
        store.loadPreset (preset.name);
        EXPECT_EQ (store.getCurrentPresetName(), preset.name);
        EXPECT_FALSE (store.isPresetModified());

        // The processor is reused from preset to preset, so a value left over from the previous
        // one shows up here.
        for (const auto& [parameterID, value] : valuesOf (preset))
            ASSERT_FLOAT_EQ (m.raw (parameterID), snapped (parameterID, value, m.processor)) << parameterID;

        // The preset's own responses, built at prepare as a host's next prepare would.
        m.settle ({});
        const auto out = m.render (note);
        EXPECT_TRUE (allFiniteAndNormal (out));
        // Wide limits, about -60 dB and +29.5 dB: they catch silence and runaway gain, not
        // differences in level between presets.
        EXPECT_GT (peak (out), 1.0e-3f);
        EXPECT_LT (peak (out), 30.0f);
    }
}

TEST (MurkvaneFactoryPresets, SendDefaultIsTheDefaultsFullyWet)
{
    Murkvane m (44100.0, 256);
    storeOf (m.processor).loadPreset ("Send - Default");

    for (const auto& row : parameterTable())
    {
        // Starts from the table's default and replaces just two values, so a preset that moves any
        // other parameter off its default fails under that parameter's ID.
        float expected = row.defaultValue;
        if (*row.id == ParameterIDs::mix)
            expected = 100.0f;
        if (*row.id == ParameterIDs::highCutFreq)
            expected = 10.9f;
        EXPECT_FLOAT_EQ (m.raw (*row.id), snapped (*row.id, expected, m.processor)) << *row.id;
    }
}

TEST (MurkvaneFactoryPresets, UnknownNamesLoadNothingAndPresetsLeaveTheEditorSize)
{
    Murkvane m (44100.0, 256);
    auto& store = storeOf (m.processor);
    m.set (id::decay, 3.0f);
    store.lastUIWidth = 1234;
    store.lastUIHeight = 617;

    store.loadFactoryPreset ("Send - Nothing Like This");
    EXPECT_FLOAT_EQ (m.raw (id::decay), 3.0f);

    store.loadPreset ("Insert - Snare Fattness");
    // Decay moving from 3 to 13.28 proves that the preset loaded; without that, the unchanged
    // editor size below would show nothing.
    EXPECT_FLOAT_EQ (m.raw (id::decay), 13.28f);
    EXPECT_EQ (store.lastUIWidth.load(), 1234);
    EXPECT_EQ (store.lastUIHeight.load(), 617);
}

TEST (MurkvaneFactoryPresets, OneListServesEveryStoreAndBrowserOfTheProcess)
{
    const juce::SharedResourcePointer<FactoryPresetList> observer;
    // The observer holds a reference itself, and others in the process may too, so the counts
    // below are taken relative to this one.
    const auto alone = observer.getReferenceCount();

    {
        // Each processor's store adds one reference, and the browser below adds the third. The
        // inner scope destroys them before the final count.
        BrackwellProcessor first, second;
        EXPECT_EQ (observer.getReferenceCount(), alone + 2);
        EXPECT_EQ (&*storeOf (first).factoryPresets, &*observer);

        juce::Component editor;
        std::unique_ptr<PresetManagerComponent> browser (storeOf (second).createPresetManagerComponent (editor, false));
        EXPECT_EQ (observer.getReferenceCount(), alone + 3);
    }

    EXPECT_EQ (observer.getReferenceCount(), alone);
}

TEST (MurkvaneFactoryPresets, BrowserShowsBothCategoriesWithThePicturesAndItsRow)
{
    BrackwellProcessor processor;
    auto& store = storeOf (processor);
    juce::Component editor;
    std::unique_ptr<PresetManagerComponent> owned (store.createPresetManagerComponent (editor, false));
    auto* browser = dynamic_cast<PluginPresetManagerComponent*> (owned.get());
    ASSERT_NE (browser, nullptr);
    // The store keeps a pointer to the browser it made, while the caller owns it through the
    // unique_ptr.
    EXPECT_EQ (store.presetManagerComponent.getComponent(), browser);
    EXPECT_EQ (browser->categories, juce::StringArray ("Insert", "Send"));

    juce::StringArray listed;
    for (int i = 0; i < browser->presetList.getNumItems(); ++i)
        listed.add (browser->presetList.getItemText (i));
    EXPECT_EQ (listed, store.factoryPresetNames) << "the user folders are empty";

    EXPECT_FALSE (browser->saveButton.isEnabled());
    EXPECT_FALSE (browser->deleteButton.isEnabled());
    EXPECT_FALSE (browser->undoButton.isEnabled());

    // The eight pictures, cached under the product's key; nothing for other names.
    for (auto* name : { "preset_left", "preset_left_down", "preset_right", "preset_right_down",
                        "preset_save", "preset_save_down", "preset_delete", "preset_delete_down" })
    {
        EXPECT_TRUE (PluginPresetManagerComponent::getPresetImage (name).isValid()) << name;
        // Must follow the getPresetImage call, which puts the picture in the cache; this lookup
        // only finds what is already there.
        EXPECT_TRUE (juce::ImageCache::getFromHashCode ((juce::String (name) + "@Murkvane_assets").hashCode64()).isValid());
    }
    EXPECT_FALSE (PluginPresetManagerComponent::getPresetImage ("knob").isValid());

    // h = 40: s = 32, g = 11.2; the list 9.9 x 38 wide.
    browser->setFloatBounds (10.0f, 0.0f, 900.0f, 40.0f);
    // Spans 11.2 to 43.2, and the whole pixels enclosing that are 11 to 44, hence a width of 33.
    // The browser's own x of 10 plays no part, as children are placed relative to it.
    EXPECT_EQ (browser->previousButton.getBounds(), juce::Rectangle<int> (11, 4, 33, 32));
    EXPECT_EQ (browser->presetList.getX(), (int) (11.2f + 32.0f + 11.2f));
    // 11.2 + 32 + 11.2 + 376.2 + 11.2 = 441.8, cut to 441. Save then lands at 490.6, so 490, and
    // delete at 536.04, so 536: the fractions are carried along and dropped only at the end.
    const auto nextX = 11.2f + 32.0f + 11.2f + 9.9f * 38.0f + 11.2f;
    EXPECT_EQ (browser->nextButton.getX(), (int) nextX);
    EXPECT_EQ (browser->saveButton.getX(), (int) (nextX + 32.0f + 1.5f * 11.2f));
    EXPECT_EQ (browser->deleteButton.getX(), (int) (nextX + 32.0f + 1.5f * 11.2f + 32.0f + 1.2f * 11.2f));

    // A changed parameter enables SAVE in the next browser.
    processor.getParameterTree().getParameter ("Murk")->setValueNotifyingHost (0.5f);
    // The first browser is still open here. Locals are destroyed in reverse order, so both
    // browsers go before the editor component and the processor whose store made them.
    std::unique_ptr<PresetManagerComponent> next (store.createPresetManagerComponent (editor, false));
    EXPECT_TRUE (next->saveButton.isEnabled());
}
