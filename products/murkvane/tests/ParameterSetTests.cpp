/*
 * Holds the product's parameters against a table typed here by hand: order, names, ranges, steps,
 * defaults and empty labels. Two further tests move parameters with setValueNotifyingHost, as a
 * host would, then read the store's modified flag or the raw value the tree holds. Each test
 * builds its own Murkvane, so no setting carries over to the next.
 */
#include <gtest/gtest.h>

#include "products/murkvane/tests/MurkvaneFixture.h"
#include "tests/support/ParameterChecks.h"

using namespace murkvane::test;
using nimbral::test::ExpectedParameter;
using nimbral::test::expectParameterMatches;

namespace
{
constexpr auto F = ExpectedParameter::Float;
constexpr auto B = ExpectedParameter::Bool;

// The product's parameter list, typed independently of the product's own table.
const ExpectedParameter expected[] {
    { "Bypass", "Bypass", B, 0, 1, 1, 0 },
    { "DarkBright", "Dark/Bright", F, 0, 2, 1, 2 },
    { "FarClose", "Far/Close", F, 0, 1, 1, 1 },
    { "RawSmoked", "Raw/Smoked", F, 0, 1, 1, 0 },
    { "Preamp", "Preamp", F, 0, 1, 1, 1 },
    { "Decay", "Decay", F, 0.15f, 14, 0.01f, 14 },
    { "Murk", "Murk", F, 0, 24, 0.1f, 0 },
    { "Predelay", "Predelay", F, 0, 200, 1, 0 },
    { "Level", "Level", F, 0, 10, 0.1f, 7.6f },
    { "Meat", "Meat", F, 0, 10, 0.1f, 2.6f },
    { "Mix", "Mix", F, 0, 100, 1, 51 },
    { "Out", "Out", F, -24, 24, 0.1f, 9.6f },
    { "Pre/PostFilter", "Pre/Post Filter", B, 0, 1, 1, 0 },
    { "LowCutFreq", "Low Cut Frequency", F, 20, 300, 1, 105 },
    { "HighCutFreq", "High Cut Frequency", F, 3, 20, 0.1f, 10.89f },
};
}

TEST (MurkvaneParameters, TreeHoldsTheFifteenParametersInOrderWithTheirRangesAndDefaults)
{
    Murkvane m;
    const auto& params = m.processor.getParameters();
    // A wrong count must end the test here: the loop indexes the table by the tree's position and
    // would read past its end if the tree held more.
    ASSERT_EQ (params.size(), (int) std::size (expected));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expected[i];
        expectParameterMatches (*params[i], row);
        EXPECT_EQ (params[i]->getLabel(), "") << row.id;

        // A fresh processor reads the defaults as raw values, held to the step (High Cut's
        // 10.89 kHz reads 10.9).
        const juce::NormalisableRange<float> range { row.minimum, row.maximum, row.step };
        // Snapping counts whole steps from the minimum. For High Cut, (10.89 - 3) / 0.1 is 78.9,
        // which rounds to 79 steps: 3 + 7.9 = 10.9.
        EXPECT_FLOAT_EQ (m.raw (row.id), range.snapToLegalValue (row.defaultValue)) << row.id;
    }
    // Typed as a literal because the loop's expectation is itself computed by NormalisableRange.
    EXPECT_FLOAT_EQ (m.raw ("HighCutFreq"), 10.9f);
}

TEST (MurkvaneParameters, StoreListensToEveryIdInTheProductsOrder)
{
    const juce::StringArray order { "Bypass", "FarClose", "DarkBright", "RawSmoked", "Decay", "Murk", "Predelay",
                                    "Level", "Meat", "Pre/PostFilter", "LowCutFreq", "HighCutFreq", "Mix", "Out",
                                    "Preamp" };
    // Not the tree's order: here FarClose precedes DarkBright and Preamp comes last.
    EXPECT_EQ (murkvane::getAllParameterIDs(), order);

    // Every listed parameter marks the preset modified when it moves.
    Murkvane m;
    auto& store = *m.processor.getStateAndPresetManager();
    for (const auto& parameterID : order)
    {
        SCOPED_TRACE (parameterID);
        // Cleared for every ID, or the flag left by the previous one would let this one pass.
        store.setPresetWasModified (false);
        auto* p = m.processor.getParameterTree().getParameter (parameterID);
        // Jumps to the end farther from the current value, so that it really changes: Mix at 0.51
        // goes to 0, Bypass at 0 goes to 1.
        p->setValueNotifyingHost (p->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (store.isPresetModified());
    }
}

TEST (MurkvaneParameters, ResponseSelectorsTakeWholePositionsOnly)
{
    Murkvane m;
    auto* darkBright = m.processor.getParameterTree().getParameter ("DarkBright");
    auto* farClose = m.processor.getParameterTree().getParameter ("FarClose");

    // The range is 0 to 2, so the normalised value is doubled and then rounded: 0.74 gives 1.48
    // and position 1, 0.8 gives 1.6 and position 2.
    const std::pair<float, float> darkBrightCases[] { { 0.0f, 0.0f }, { 0.2f, 0.0f }, { 0.3f, 1.0f }, { 0.5f, 1.0f },
                                                      { 0.74f, 1.0f }, { 0.8f, 2.0f }, { 1.0f, 2.0f } };
    for (auto [normalised, position] : darkBrightCases)
    {
        darkBright->setValueNotifyingHost (normalised);
        EXPECT_FLOAT_EQ (m.raw ("DarkBright"), position) << normalised;
    }

    for (auto [normalised, position] : { std::pair { 0.3f, 0.0f }, std::pair { 0.6f, 1.0f } })
    {
        farClose->setValueNotifyingHost (normalised);
        EXPECT_FLOAT_EQ (m.raw ("FarClose"), position) << normalised;
    }
}
