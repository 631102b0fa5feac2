/*
 * Compares the product's parameters with tables typed by hand: the tree's contents and order, the
 * preamp model's choices, the list from getAllParameterIDs and the helper that builds choice
 * parameters. Tests that need a tree build a fresh one, so the values they read are defaults. The
 * two tables follow different orders, the first that of the tree and the second that of
 * getAllParameterIDs, so a parameter added to both needs an entry at the right place in each.
 */
#include <gtest/gtest.h>

#include "products/brontak/tests/StageFixture.h"
#include "tests/support/ParameterChecks.h"

using namespace brontak;
using nimbral::test::ExpectedParameter;

namespace
{
// Short names keep the rows readable. A row gives ID, display name, kind, minimum, maximum, step
// and default; switches run from 0 to 1, and a choice counts its entries from 0, so three models
// span 0 to 2.
constexpr auto F = ExpectedParameter::Float;
constexpr auto B = ExpectedParameter::Bool;
constexpr auto C = ExpectedParameter::Choice;

// The product's parameter list, typed independently of the product's own table.
const ExpectedParameter expected[] {
    { "inputGain", "Input Gain", F, -20, 20, 0.1f, 0 },
    { "OctaverLowOn", "OctaverLow On", B, 0, 1, 1, 1 },
    { "OctaverHighOn", "OctaverHigh On", B, 0, 1, 1, 1 },
    { "OctaverLowAmount", "Octaver Low Amount", F, 0, 100, 1, 0 },
    { "OctaverHighAmount", "Octaver High Amount", F, 0, 100, 1, 0 },
    { "BassMidSplitFreq", "Bass/Mid Crossover Freq", F, 50, 500, 1, 200 },
    { "MidTrebleSplitFreq", "Mid/Treble Crossover Freq", F, 700, 1500, 10, 1000 },
    { "PreampOn", "Preamp On", B, 0, 1, 1, 1 },
    { "PreampModel", "Preamp Model", C, 0, 2, 1, 1 },
    { "PreampGain", "Preamp Gain", F, 0, 20, 0.1f, 1 },
    { "PreampHotDrive", "Preamp Hot Drive", B, 0, 1, 1, 0 },
    { "PreampClean", "Preamp Clean", B, 0, 1, 1, 1 },
    { "ToneStackOn", "Tone Stack On", B, 0, 1, 1, 1 },
    { "ToneStackLow", "Tone Stack Low", F, -12, 12, 0.1f, 0 },
    { "ToneStackLowMid", "Tone Stack Low Mid", F, -12, 12, 0.1f, 0 },
    { "ToneStackHighMid", "Tone Stack  High Mid", F, -12, 12, 0.1f, 0 },
    { "ToneStackHigh", "Tone Stack High", F, -12, 12, 0.1f, 0 },
    { "PreampMix", "Preamp Mix", F, 0, 100, 1, 100 },
    { "BassPreampBypass", "Bass Preamp Bypass", B, 0, 1, 1, 0 },
    { "TrebleAmount", "Treble Amount", F, 0, 150, 1, 100 },
    { "MidAmount", "Mid Amount", F, 0, 150, 1, 100 },
    { "BassAmount", "Bass Amount", F, 0, 150, 1, 100 },
    { "Gentle", "Gentle", B, 0, 1, 1, 0 },
    { "Bright", "Bright", B, 0, 1, 1, 0 },
    { "BrontakAmount", "Brontak Amount", F, 0, 10, 0.1f, 0 },
    { "MidMaximizer", "Mid Maximizer", F, 0, 10, 0.1f, 0 },
    { "BassMaximizer", "Bass Maximizer", F, 0, 10, 0.1f, 0 },
    { "MidGrowl", "Mid Growl", F, 0, 10, 0.1f, 0 },
    { "BassGrowl", "Bass Growl", F, 0, 10, 0.1f, 0 },
    { "CabOn", "Cab On", B, 0, 1, 1, 1 },
    { "CabX", "Cab X", F, 0, 1, 0.01f, 0.5f },
    { "CabY", "Cab Y", F, 0, 1, 0.01f, 0.5f },
    { "CabCustomIR", "Cab Custom IR", B, 0, 1, 1, 0 },
    { "OutputLimiterThreshold", "Output Limiter Threshold", F, -24, 0, 0.1f, 0 },
    { "outputLevel", "Output Gain", F, -48, 10, 0.1f, 0 },
    { "mono", "Mono", B, 0, 1, 1, 0 },
    { "tunerPitch", "Tuner Pitch", F, 370, 520, 1, 440 },
};
}

TEST (BrontakParameters, TreeHoldsTheProductsParametersInOrder)
{
    test::ParameterTreeHost host;
    const auto& params = host.getParameters();
    // Has to stop the test on a mismatch, because the loop below runs to the tree's size and would
    // read past the table if the tree held more.
    ASSERT_EQ (params.size(), (int) std::size (expected));

    for (int i = 0; i < params.size(); ++i)
    {
        // Raw values are in the parameter's own units: tunerPitch reads 440, not its normalised
        // position (440 - 370) / 150, about 0.47.
        const auto& row = expected[i];
        nimbral::test::expectParameterMatches (*params[i], row);
        // A fresh tree reads the defaults as raw values.
        EXPECT_NEAR (host.raw (row.id), row.defaultValue, 1.0e-6f) << row.id;
    }
}

TEST (BrontakParameters, PreampModelOffersThreeModelsAndStartsAtTheSecond)
{
    test::ParameterTreeHost host;
    // The cast gives null both for a missing ID and for a parameter of another kind, so the check
    // must come before the pointer is used.
    auto* model = dynamic_cast<juce::AudioParameterChoice*> (host.tree.getParameter ("PreampModel"));
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->choices, juce::StringArray ({ "Preamp 1", "Preamp 2", "Preamp 3" }));
    EXPECT_EQ (model->getCurrentChoiceName(), "Preamp 2");
}

TEST (BrontakParameters, AllParameterIDsAreTheSectionListsWithoutMonoAndTuner)
{
    // The order counts, as string arrays compare element by element. The 35 entries are the tree's
    // 37 parameters less mono and tunerPitch.
    const juce::StringArray expectedIds {
        "inputGain", "OctaverHighAmount", "OctaverLowAmount", "BassMidSplitFreq", "MidTrebleSplitFreq",
        "OctaverLowOn", "OctaverHighOn",
        "PreampOn", "PreampModel", "PreampHotDrive", "PreampClean", "PreampGain", "PreampMix",
        "ToneStackOn", "ToneStackLow", "ToneStackLowMid", "ToneStackHighMid", "ToneStackHigh",
        "Gentle", "Bright", "BrontakAmount",
        "MidMaximizer", "BassMaximizer", "MidGrowl", "BassGrowl", "BassPreampBypass",
        "TrebleAmount", "MidAmount", "BassAmount",
        "CabOn", "CabX", "CabY", "CabCustomIR",
        "OutputLimiterThreshold", "outputLevel" };

    const auto all = getAllParameterIDs();
    EXPECT_EQ (all, expectedIds);
    EXPECT_EQ (all.size(), 35);
    EXPECT_FALSE (all.contains ("mono"));
    EXPECT_FALSE (all.contains ("tunerPitch"));

    // Every listed ID names a parameter of the tree.
    test::ParameterTreeHost host;
    for (const auto& id : all)
        EXPECT_NE (host.tree.getParameter (id), nullptr) << id;
}

TEST (BrontakParameters, ChoiceBuilderShowsDashesAsBlanksAndStartsAtSecondEntry)
{
    ParameterList list;
    // No default is passed in, so starting at index 1, the entry "two", is the helper's own doing.
    // Callers need at least two entries for that index to exist.
    addChoiceParameter (list, "x", "A-B", { "one", "two", "three" });
    ASSERT_EQ (list.size(), 1u);
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (list[0].get());
    ASSERT_NE (choice, nullptr);
    // The argument is a maximum length; 100 is far above the three characters here, so nothing is
    // cut off.
    EXPECT_EQ (choice->getName (100), "A B");
    EXPECT_EQ (choice->getIndex(), 1);
    // JUCE uses the version hint when it orders Audio Unit parameters, so another value could
    // change the order a host sees.
    EXPECT_EQ (choice->getVersionHint(), 1);
}
