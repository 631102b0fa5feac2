/*
 * Checks a newly built processor's parameter tree, its plain fields and its change notification
 * against values typed in by hand. The first test walks the processor's list and the expected
 * table with one index, so the order of the parameters counts as much as their content. The later
 * tests read public fields directly, and in the notification test the flag and the call counter
 * carry over from step to step, so its lines cannot be reordered.
 */
#include "products/glommet/tests/GlommetFixture.h"

#include "tests/support/TestHome.h"

using namespace glommet;

namespace
{
// F rows must be float parameters and have their range compared; B rows must be bool parameters,
// and their minimum, maximum and step are not read.
enum Kind { F, B };

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
};

// The product's parameter list, typed independently of the product's own table.
const Row expected[] {
    { "inputGain", "Input Gain", F, -20, 20, 0.1f, 0 },
    { "splitFrequency", "Split Frequency", F, 0, 800, 1, 200 },
    { "trebleGain", "Treble Gain", F, 0, 20, 0.1f, 1 },
    { "hotDrive", "Hot On/Off", B, 0, 1, 1, 0 },
    { "meltDrive", "Melt On/Off", B, 0, 1, 1, 0 },
    { "bruteDrive", "Brute On/Off", B, 0, 1, 1, 0 },
    { "driveModel", "Drive model", F, 1, 4, 1, 1 },
    { "iRValue", "IR", F, 1, 4, 1, 1 },
    { "toneLow", "Tone Low", F, -8, 8, 0.1f, 0 },
    { "toneMid", "Tone Mid", F, -8, 8, 0.1f, 0 },
    { "toneHigh", "Tone High", F, -8, 8, 0.1f, 0 },
    { "glommetGain", "Glommet Gain", F, 0, 10, 0.1f, 1 },
    { "trebleMix", "Drive Mix", F, 0, 100, 0.5f, 100 },
    { "bassGain", "Bass Gain", F, 0, 10, 0.1f, 0 },
    { "bassGrowl", "Bass Growl", F, 0, 10, 0.1f, 0 },
    { "blend", "Blend", F, 0, 100, 0.5f, 50 },
    { "slam", "Slam Amount", F, -24, 0, 0.1f, 0 },
    { "outputLevel", "Output Level", F, -48, 0, 0.1f, 0 },
    { "hQValue", "HQ On/Off", B, 0, 1, 1, 0 },
    { "tuner-pitch", "Tuner Pitch", F, 370, 520, 1, 440 },
};
}

TEST (GlommetParameters, TreeHoldsTheTwentyParametersInOrderWithTheirRangesAndDefaults)
{
    NimbralBassAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Fatal because the loop indexes the table by the processor's count: a longer list would read
    // past the table's end.
    ASSERT_EQ (params.size(), (int) std::size (expected));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getVersionHint(), 1);

        if (row.kind == B)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
        }
        else
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
            const auto& range = p->getNormalisableRange();
            EXPECT_FLOAT_EQ (range.start, row.minimum);
            EXPECT_FLOAT_EQ (range.end, row.maximum);
            EXPECT_FLOAT_EQ (range.interval, row.step);
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
        }

        // The default is stored normalised, so it is converted back first: a split frequency of
        // 200 in 0 to 800 is held as 0.25.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);
    }
}

TEST (GlommetParameters, NewProcessorStartsWithItsBookkeeping)
{
    NimbralBassAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Glommet");
    EXPECT_EQ (processor.selectedPresetId, 0);
    EXPECT_EQ (processor.uiWidth, 1200);
    EXPECT_EQ (processor.uiHeight, 500);
    EXPECT_TRUE (processor.trebleBandEnabled);
    EXPECT_TRUE (processor.bassBandEnabled);
    EXPECT_FALSE (processor.stateRestored);
    EXPECT_FALSE (processor.isPresetChanged);
    EXPECT_EQ (processor.chosenIR, 0);
    EXPECT_EQ (processor.presetNames.size(), 10);
    EXPECT_EQ (processor.presetNames[4], "Piri Piri");
    ASSERT_EQ (processor.newPresetNames.size(), 2);
    // Spelled as UTF-8 bytes and wrapped in CharPointer_UTF8, since a juce::String built from a
    // plain literal expects ASCII.
    EXPECT_EQ (processor.newPresetNames[0], juce::String (juce::CharPointer_UTF8 ("D\xc3\xa4ngle")));
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0);   // its filters ring on
    EXPECT_EQ (processor.getNumPrograms(), 1);

    // The first prepare moves chosenIR from 0 to 1, with the IR parameter at its default of 1.
    nimbral::test::prepareWithLayout (processor, 44100.0, 256, 2, 2);
    EXPECT_EQ (processor.chosenIR, 1);
}

TEST (GlommetParameters, FirstChangeMarksThePresetModifiedOnceAndTheTunerPitchNever)
{
    NimbralBassAudioProcessor processor;
    int calls = 0;
    processor.onParameterChanged = [&] { ++calls; };

    // Comes first, while the flag is still clear; after toneLow a mark left by the tuner could not
    // be told apart.
    test::setParameter (processor, "tuner-pitch", 450.0f);
    EXPECT_FALSE (processor.isPresetChanged);

    test::setParameter (processor, "toneLow", 3.0f);
    EXPECT_TRUE (processor.isPresetChanged);
    test::setParameter (processor, "toneMid", 3.0f);
    // The second change finds the flag already set and is not reported. No messages are pumped, so
    // the one call came from within the parameter change itself.
    EXPECT_EQ (calls, 1);

    // After a restore nothing is reported until the editor clears the flag.
    processor.isPresetChanged = false;
    // With isPresetChanged cleared just before, stateRestored alone can hold the report back.
    processor.stateRestored = true;
    test::setParameter (processor, "blend", 20.0f);
    EXPECT_FALSE (processor.isPresetChanged);
    EXPECT_EQ (calls, 1);

    processor.stateRestored = false;
    test::setParameter (processor, "blend", 30.0f);
    EXPECT_EQ (calls, 2);
}
