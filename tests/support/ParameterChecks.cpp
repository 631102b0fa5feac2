/*
 * Compares one live parameter with one row of a typed table, from its ID to its default.
 */
#include "tests/support/ParameterChecks.h"

#include <gtest/gtest.h>

namespace nimbral::test
{
void expectParameterMatches (const juce::AudioProcessorParameter& parameter, const ExpectedParameter& row)
{
    SCOPED_TRACE (row.id);
    auto* p = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
    // A failed ASSERT returns from this function alone, so the null pointer is not used below and
    // the caller goes on to its next row.
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->getParameterID(), row.id);
    EXPECT_EQ (p->getName (100), row.name);
    EXPECT_EQ (p->getVersionHint(), 1);

    switch (row.kind)
    {
        case ExpectedParameter::Float:  EXPECT_NE (dynamic_cast<const juce::AudioParameterFloat*> (p), nullptr); break;
        case ExpectedParameter::Bool:   EXPECT_NE (dynamic_cast<const juce::AudioParameterBool*> (p), nullptr); break;
        case ExpectedParameter::Choice: EXPECT_NE (dynamic_cast<const juce::AudioParameterChoice*> (p), nullptr); break;
    }

    const auto& range = p->getNormalisableRange();
    EXPECT_FLOAT_EQ (range.start, row.minimum);
    EXPECT_FLOAT_EQ (range.end, row.maximum);
    EXPECT_FLOAT_EQ (range.interval, row.step);
    EXPECT_FLOAT_EQ (range.skew, 1.0f);
    // The row's plain default is snapped and normalised before comparing: in a range of 0 to 10
    // with step 1, 2.4 becomes 2 and then 0.2.
    EXPECT_NEAR (p->getDefaultValue(), range.convertTo0to1 (range.snapToLegalValue (row.defaultValue)), 1.0e-6f);
}
}
